/*
 * Draws a translucent veil with a caption, and steps the dots beside it: a timer tick changes them
 * and asks for a repaint, while paint only reads them.
 */
#include "LoadingOverlay.h"

namespace vortel
{
    void LoadingOverlay::timerCallback()
    {
        dots << ".";

        // The fourth tick makes four dots and clears them before the repaint, so a cycle lasts
        // four ticks.
        if (dots.length() > 3)
            dots.clear();

        repaint();
    }

    void LoadingOverlay::paint (juce::Graphics& g)
    {
        const auto w = getWidth(), h = getHeight();

        g.fillAll (juce::Colour (0xffc9c9c9).withAlpha (0.55f));

        g.setFont (50.0f);
        g.setColour (juce::Colour (0xff202020).brighter (0.15f));

        // Caption and dots meet 50 pixels right of the centre, so the growing dots don't shift the caption.
        g.drawText ("Loading", 0, h / 2 - 25, w / 2 + 50, 50, juce::Justification::centredRight, true);
        g.drawText (dots, w / 2 + 50, h / 2 - 25, w / 2, 50, juce::Justification::centredLeft, true);

        // Dashes and gaps are both 12 pixels; each side starts a fresh dash at its corner.
        const float dashes[] = { 12.0f, 12.0f };
        const auto left = 7.0f, top = 7.0f, right = (float) (w - 7), bottom = (float) (h - 7);

        g.drawDashedLine ({ left, top, right, top }, dashes, 2, 5.0f);
        g.drawDashedLine ({ right, top, right, bottom }, dashes, 2, 5.0f);
        g.drawDashedLine ({ right, bottom, left, bottom }, dashes, 2, 5.0f);
        g.drawDashedLine ({ left, bottom, left, top }, dashes, 2, 5.0f);
    }
}
