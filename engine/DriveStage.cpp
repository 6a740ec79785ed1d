#include "DriveStage.h"
#include <cstdint>
#include <cstring>

namespace
{
    // tanh for a positive argument through one exponential, several times cheaper than the
    // library's tanh and within a rounding step of it; a huge argument gives exactly 1.
    inline float positiveTanh (float y) noexcept
    {
        return 1.0f - 2.0f / (std::exp (2.0f * y) + 1.0f);
    }

    // Past this argument of the exponential, 1 - 2 / (e + 1) rounds to exactly 1 in float,
    // so the shaped value no longer depends on the exponential's result.
    constexpr float saturatedArgument = 20.0f;

    /** exp (v) for v in [0, saturatedArgument], within about a float rounding step of
        std::exp, in plain arithmetic the compiler can vectorise: v = k ln 2 + r with
        |r| <= ln 2 / 2, a polynomial for exp (r), and 2^k put straight into the exponent. */
    inline float exponentOfSmallPositive (float v) noexcept
    {
        constexpr float log2e = 1.44269504f;
        constexpr float ln2High = 0.693359375f;     // few bits, so k * ln2High is exact
        constexpr float ln2Low = -2.12194440e-4f;

        const auto k = (std::int32_t) (v * log2e + 0.5f); // v >= 0: truncation rounds
        const auto kf = (float) k;
        const auto r = (v - kf * ln2High) - kf * ln2Low;

        // exp (r) = 1 + r + r^2 p (r), p fitted to exp's relative error over |r| <= ln 2 / 2:
        // at most 3e-9, far below a float step.
        auto p = 1.381461114e-3f;
        p = p * r + 8.368710036e-3f;
        p = p * r + 4.166838741e-2f;
        p = p * r + 1.666652069e-1f;
        p = p * r + 4.999999345e-1f;
        const auto expR = 1.0f + (r + r * r * p);

        const auto bits = (std::uint32_t) (k + 127) << 23;
        float twoToK;
        std::memcpy (&twoToK, &bits, sizeof (twoToK));
        return expR * twoToK;
    }

    /** The settled steepness over a stretch of one channel: the same float steps as
        positiveTanh, with no branch, so the loop runs several samples at a time. With GCC on
        x86-64 it is built twice, for AVX2 (eight samples at a time) and for any other processor,
        with the same operations in the same order and no fused multiply-add: the same samples. */
   #if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__)
    __attribute__ ((target_clones ("avx2", "default"), flatten))
   #endif
    void shapeStretch (float* samples, int numSamples, float a, float outputScale) noexcept
    {
        // Each step goes through a small array: in one loop the compiler would branch at the
        // limits and on the sign, and run the AVX2 build one sample at a time.
        constexpr int piece = 64;
        float arguments[piece];

        for (int start = 0; start < numSamples; start += piece)
        {
            auto* x = samples + start;
            const auto count = juce::jmin (piece, numSamples - start);

            for (int i = 0; i < count; ++i)
            {
                const auto v = 2.0f * (x[i] * a);
                arguments[i] = std::min (std::max (0.0f, v), saturatedArgument); // a NaN gives 0, and its sample passes unchanged
            }

            for (int i = 0; i < count; ++i)
                arguments[i] = (1.0f - 2.0f / (exponentOfSmallPositive (arguments[i]) + 1.0f)) * outputScale;

            for (int i = 0; i < count; ++i)
                x[i] = x[i] > 0.0f ? arguments[i] : x[i];
        }
    }

    int countPositive (const float* samples, int numSamples) noexcept
    {
        int count = 0;

        for (int i = 0; i < numSamples; ++i)
            count += samples[i] > 0.0f ? 1 : 0;

        return count;
    }

    /** A drum's waveform stays on one side of zero for many samples at a time, and silence is
        exact zeros: only stretches with a positive sample are shaped. */
    void shapeSettled (float* samples, int numSamples, float a, float outputScale) noexcept
    {
        constexpr int group = 32;
        int stretchStart = -1;

        for (int start = 0; start < numSamples; start += group)
        {
            const auto shaped = countPositive (samples + start, juce::jmin (group, numSamples - start)) > 0;

            if (shaped && stretchStart < 0)
                stretchStart = start;

            if (! shaped && stretchStart >= 0)
            {
                shapeStretch (samples + stretchStart, start - stretchStart, a, outputScale);
                stretchStart = -1;
            }
        }

        if (stretchStart >= 0)
            shapeStretch (samples + stretchStart, numSamples - stretchStart, a, outputScale);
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

    if (amount.isSettled())
    {
        const auto a = amount.getTarget();

        if (a <= 0.0f)
            return;

        if (a <= maximumAmount)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                shapeSettled (buffer.getWritePointer (ch), numSamples, a, outputScale);

            return;
        }
    }

    // A gliding block (or a steepness no parameter gives) steps the ramp sample by sample.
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
