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

    /** Restores a state the host saved, as setStateInformation does, and says whether it was
        one this product could apply: a wrapper whose format reports failures passes it on. */
    virtual bool restoreState (const void* data, int sizeInBytes) = 0;
    bool isBypassed() const noexcept { return bypassed.load (std::memory_order_relaxed); }

    const juce::String getName() const override;

    /** A mono input with a mono or stereo output, or stereo to stereo. Instruments replace it. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The preset path and the locked parameters, which a host's state calls, the editor and
        the preset loader reach from different threads; these take a lock, the audio thread never. */
    void setPresetName (const juce::String& name);
    juce::String getPresetName() const;

    /** The current preset as a host shows it in its program list: the preset file's name without
        its folder or extension, or "(Init)" while none is loaded. */
    juce::String getPresetDisplayName() const;
    void setParameterLockText (const juce::String& text);
    juce::String getParameterLockText() const;
    bool isParameterLocked (const juce::String& name) const;
    juce::StringArray getParameterLocks() const;

    std::atomic<bool> bypassed { false };
    std::atomic<double> uiScale { 1.0 };
    std::atomic<float> brightness { 0.0f }, contrast { 0.0f };
    double sampleRate = 44100.0;
    int blockSize = 256;
    juce::AudioBuffer<float> monoWorkBuffer;
    int guiRefreshMs = 55;
    std::atomic<bool> leftHandedMouse { false };
    std::atomic<bool> accelerateGui { false };

private:
    juce::CriticalSection presetInfoLock;
    juce::String presetName { "(Init)" };   // "(Init)", or the preset file last loaded or saved
    juce::StringArray parameterLocks;       // names of the parameters a preset leaves alone
    juce::String parameterLockText;         // the same names joined by "|", as the state keeps them

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortelProcessor)
};
