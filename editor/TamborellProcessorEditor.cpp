#include "TamborellProcessorEditor.h"
#include "TamborellPluginWindow.h"
#include "engine/TamborellAudioProcessor.h"

// A design length at a scale, truncated; the tolerance keeps a scale made from a width (w / 915)
// from coming out a pixel short through rounding.
static int truncatedSize (int designLength, double scale)
{
    return (int) (designLength * scale + 1.0e-6);
}

TamborellProcessorEditor::TamborellProcessorEditor (TamborellAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p)
{
    setLookAndFeel (processor.lookAndFeel.get());
    setResizable (true, true);
    setResizeLimits (designWidth / 2, designHeight / 2, designWidth * 2, designHeight * 2);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    // The stored scale is clamped when the settings are read; a value set since then is not
    // trusted either.
    auto scale = processor.uiScale.load();
    scale = std::isfinite (scale) ? juce::jlimit (0.5, 2.0, scale) : 1.0;
    setSize (truncatedSize (designWidth, scale), truncatedSize (designHeight, scale));
    setOpaque (true);

    window = std::make_unique<TamborellPluginWindow> (processor, *this);
    addAndMakeVisible (*window);

    rescale();

    if (! isTimerRunning())
        startTimer (saveDelayMs);
}

TamborellProcessorEditor::~TamborellProcessorEditor()
{
    setLookAndFeel (nullptr);
    stopTimer();
    window.reset();
}

void TamborellProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2c2c2d));
}

void TamborellProcessorEditor::resized()
{
    if (window == nullptr)
        return;

    rescale();

    if (! isTimerRunning())
        startTimer (saveDelayMs);
}

void TamborellProcessorEditor::rescale()
{
    // All layout lives in the window's fixed design coordinates; scaling is one transform.
    // A width made from the current scale keeps that scale: deriving it again from the truncated
    // width would shrink the window by a pixel each time it is opened.
    const auto current = processor.uiScale.load();
    auto scale = getWidth() / (double) designWidth;

    if (std::isfinite (current) && truncatedSize (designWidth, current) == getWidth())
        scale = current;

    scale = juce::jlimit (0.5, 2.0, scale);
    processor.uiScale = scale;

    window->setTransform (juce::AffineTransform::scale ((float) scale));
    window->setTopLeftPosition (0, 0);
}

void TamborellProcessorEditor::timerCallback()
{
    processor.saveSettings();
    stopTimer();
}
