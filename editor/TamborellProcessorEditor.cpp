#include "TamborellProcessorEditor.h"
#include "engine/TamborellAudioProcessor.h"

TamborellProcessorEditor::TamborellProcessorEditor (TamborellAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p)
{
    setResizable (true, true);
    setResizeLimits (designWidth / 2, designHeight / 2, designWidth * 2, designHeight * 2);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    const auto scale = juce::jlimit (0.5, 2.0, processor.uiScale.load());
    setSize (juce::roundToInt (designWidth * scale), juce::roundToInt (designHeight * scale));
}

void TamborellProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff20201f));
    g.setColour (juce::Colours::white);
    g.setFont ((float) getHeight() * 0.08f);
    g.drawText (processor.getName(), getLocalBounds(), juce::Justification::centred);
}
