// Reading the screen in window tests: how far two colours are apart, where a design rectangle
// lies on the screen, and what changed between two screenshots.
#pragma once

#include "GuiDriver.h"

namespace tamborell::gui
{
    /** The largest difference of one colour channel between two colours, 0 to 255. */
    int channelDistance (juce::Colour a, juce::Colour b);

    /** A rectangle of the editor's design, in screen pixels. */
    juce::Rectangle<int> toScreen (const DesignMapping& mapping, juce::Rectangle<float> design);

    /** The smallest screen rectangle holding every pixel within an area that differs between two
        screenshots; empty when none does. */
    juce::Rectangle<int> changedArea (const Screenshot& before, const Screenshot& after, juce::Rectangle<int> within);

    /** A screenshot taken once something within an area has changed from before and stopped
        changing, as a menu looks once it has opened, however busy the machine; the last one taken
        if nothing changed within the time. */
    Screenshot shotOnceChanged (GuiDriver&, const juce::String& name, const Screenshot& before,
                                juce::Rectangle<int> within, int timeoutMs = 3000);

    /** The share of pixels in a screen area that differ between two screenshots. */
    double differingShare (const Screenshot& a, const Screenshot& b, juce::Rectangle<int> area);
}
