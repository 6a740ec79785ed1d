#include "VortelTopBox.h"

namespace vortel
{
    void VortelTopBox::paint (juce::Graphics& g)
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        const auto corner = (float) cornerSize;

        g.setColour (fillColour);
        g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, corner);

        // The outer line reaches one pixel lower than the inner one: a thin lit lower edge.
        g.setColour (outerLineColour);
        g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, corner, 1.0f);

        g.setColour (innerLineColour);
        g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 3.0f, corner, 1.0f);
    }
}
