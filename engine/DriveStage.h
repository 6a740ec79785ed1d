// The saturation behind "Drive": the positive half of the waveform passes a tanh whose steepness
// follows the parameter; the negative half is left as it is.
#pragma once

#include "DspPrimitives.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

class DriveStage
{
public:
    DriveStage();

    /** Drive from 0 to 1; the steepness glides to 24 x drive squared. Any thread. */
    void setDrive (float value) noexcept;

    void prepare (double sampleRate) noexcept;
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    float getOutputScale() const noexcept { return outputScale; }

    /** How a settled Drive shapes: eight samples at a time where the processor has AVX2 (the
        default there), or four; both give the same samples. Not while it processes. Returns
        whether the build asked for is the one that shapes (eight needs AVX2 and GCC's build). */
    enum class Shaping { fourAtATime, eightAtATime };
    bool setShaping (Shaping) noexcept;

private:
    static constexpr float maximumAmount = 24.0f;

    bool eightAtATime; // eight samples at a time, where the processor has AVX2
    LinearRamp amount;
    std::atomic<float> pendingTarget { 1.0f };
    float outputScale = 0.2f;
    std::atomic<float> driveSquared { 1.0f };
};
