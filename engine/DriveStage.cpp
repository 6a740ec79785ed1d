#include "DriveStage.h"

namespace
{
    // tanh for a positive argument through one exponential, several times cheaper than the
    // library's tanh and within a rounding step of it; a huge argument gives exactly 1.
    inline float positiveTanh (float y) noexcept
    {
        return 1.0f - 2.0f / (std::exp (2.0f * y) + 1.0f);
    }
}

DriveStage::DriveStage()
{
    amount.setTarget (1.0f);
}

void DriveStage::setDrive (float value) noexcept
{
    driveSquared.store (value * value, std::memory_order_relaxed);
    pendingTarget.store (maximumAmount * value * value, std::memory_order_relaxed);
}

void DriveStage::prepare (double sampleRate) noexcept
{
    amount.setTarget (pendingTarget.load (std::memory_order_relaxed));
    amount.reset (sampleRate);
    outputScale = 0.6f;
}

void DriveStage::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // The target is handed over once per block, so only the audio thread touches the ramp.
    amount.setTarget (pendingTarget.load (std::memory_order_relaxed));

    const auto numChannels = juce::jmin (2, buffer.getNumChannels());
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    for (int i = 0; i < numSamples; ++i)
    {
        const auto a = amount.next();

        if (a <= 0.0f)
            continue;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& x = buffer.getWritePointer (ch)[i];

            if (x > 0.0f)
                x = positiveTanh (x * a) * outputScale;
        }
    }
}
