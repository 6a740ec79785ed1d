#include "VortelTopNotificationAmount.h"
#include "ui_kit/VortelLookAndFeel.h"

namespace vortel
{
    void VortelTopNotificationAmount::paint (juce::Graphics& g)
    {
        if (count <= 0)
            return;

        const auto w = getWidth(), h = getHeight();
        g.setColour (fillColour);
        g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (w - 2, 0), (float) juce::jmax (h - 2, 0), (float) cornerSize);

        g.setColour (textColour);
        g.setFont (juce::Font (VortelLookAndFeel::getRegularTypeface()).withHeight (12.0f));
        g.drawFittedText (juce::String (count), 2, 2, juce::jmax (w - 4, 0), juce::jmax (h - 4, 0), juce::Justification::centred, 1);
    }
}
