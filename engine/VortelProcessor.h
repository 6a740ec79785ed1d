// The in-house processor base: what every product of the maker's line shares. It holds the
// bypass flag, the engine's sample rate and block size, the current preset, the locked
// parameters and the window's scale and skin settings.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VortelProcessor : public virtual juce::AudioProcessor
{
public:
    VortelProcessor();
    ~VortelProcessor() override = default;

    virtual void setBypassed (bool on) noexcept { bypassed.store (on, std::memory_order_relaxed); }
    bool isBypassed() const noexcept { return bypassed.load (std::memory_order_relaxed); }

    const juce::String getName() const override;

    /** A mono input with a mono or stereo output, or stereo to stereo. Instruments replace it. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    std::atomic<bool> bypassed { false };
    juce::String presetName { "(Init)" };
    std::atomic<double> uiScale { 1.0 };
    std::atomic<float> brightness { 0.0f }, contrast { 0.0f };
    juce::StringArray parameterLocks;
    juce::String parameterLockText;
    double sampleRate = 44100.0;
    int blockSize = 256;
    juce::AudioBuffer<float> monoWorkBuffer;
    int guiRefreshMs = 55;
    std::atomic<bool> leftHandedMouse { false };
    std::atomic<bool> accelerateGui { false };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortelProcessor)
};
