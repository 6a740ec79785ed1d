#include "TamborellProcessorEditor.h"
#include "TamborellPluginWindow.h"
#include "engine/TamborellAudioProcessor.h"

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
    const auto size = sizeForScale (scale);
    setSize (size.x, size.y);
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

    if (std::isfinite (current) && sizeForScale (current).x == getWidth())
        scale = current;

    scale = juce::jlimit (0.5, 2.0, scale);
    processor.uiScale = scale;

    window->setTransform (juce::AffineTransform::scale ((float) scale));
    window->setTopLeftPosition (0, 0);
}

juce::Point<int> TamborellProcessorEditor::sizeForScale (double scale)
{
    // A scale taken from a width times the design width is that width give or take a rounding
    // error, which plain truncation would turn into one pixel less. The height follows the width
    // as the resize corner's fixed aspect ratio makes it, so a window the user sized opens again
    // at just that size.
    const auto width = (int) (designWidth * scale + 1.0e-6);
    return { width, juce::roundToInt (width * (double) designHeight / (double) designWidth) };
}

void TamborellProcessorEditor::timerCallback()
{
    processor.saveSettings();
    stopTimer();
}
