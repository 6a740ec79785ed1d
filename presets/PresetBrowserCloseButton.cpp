/*
 * Draws a cross over a rounded fill that appears only under the pointer or a press; its colours
 * are read afresh at each paint.
 */
#include "PresetBrowserCloseButton.h"

namespace vortel
{
    PresetBrowserCloseButton::PresetBrowserCloseButton() : juce::Button ("Close")
    {
    }

    void PresetBrowserCloseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        const juce::Rectangle<float> r (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));

        if (highlighted || down)
        {
            g.setColour (hoverColour.withAlpha (down ? 0.95f : 0.75f));
            g.fillRoundedRectangle (r, 5.0f);
        }

        // A 24 x 24 button gives 12, so the strokes run from 6 to 18.
        const auto dx = juce::jmax (w - 12.0f, 0.0f), dy = juce::jmax (h - 12.0f, 0.0f);
        g.setColour (down ? downColour : normalColour);
        g.drawLine (6.0f, 6.0f, 6.0f + dx, 6.0f + dy, 1.6f);
        g.drawLine (6.0f + dx, 6.0f, 6.0f, 6.0f + dy, 1.6f);
    }
}
