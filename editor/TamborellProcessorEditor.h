// The plug-in window. It keeps the 915 x 585 design at a scale the user chooses.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TamborellAudioProcessor;

class TamborellProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int designWidth = 915, designHeight = 585;

    explicit TamborellProcessorEditor (TamborellAudioProcessor&);
    ~TamborellProcessorEditor() override = default;

    void paint (juce::Graphics&) override;

private:
    TamborellAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamborellProcessorEditor)
};
