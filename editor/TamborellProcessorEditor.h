// The plug-in's editor: a thin shell that draws the whole user interface, one 915 x 585 window,
// at the scale the host or the user gives it, and remembers that scale in the settings.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TamborellAudioProcessor;
class TamborellPluginWindow;

class TamborellProcessorEditor : public juce::AudioProcessorEditor,
                                 private juce::Timer
{
public:
    static constexpr int designWidth = 915, designHeight = 585;

    explicit TamborellProcessorEditor (TamborellAudioProcessor&);
    ~TamborellProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    TamborellPluginWindow* getWindow() const noexcept { return window.get(); }

    /** The editor's size at a scale: the width truncated, the height in the design's proportions. */
    static juce::Point<int> sizeForScale (double scale);

private:
    // The scale is saved 1.5 s after the first resize of a burst; a running countdown is kept.
    static constexpr int saveDelayMs = 1500;

    void timerCallback() override;
    void rescale();


    std::unique_ptr<TamborellPluginWindow> window;
    TamborellAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamborellProcessorEditor)
};
