// The preset browser's two colour schemes, light and dark; one set of colours is in force at a
// time and every part of the panel paints from it.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vortel
{
    struct PresetBrowserColours
    {
        juce::Colour panel, separator, border, accent, text, title, secondary,
                     editorBackground, editorOutline, editorFocus, header, stripe, rowText, shade;

        // Sets every field, so a whole struct can replace another on a switch. A colour added
        // above needs a line here too, or it stays at juce::Colour's default, transparent black.
        static PresetBrowserColours forScheme (bool dark)
        {
            PresetBrowserColours c;
            c.panel            = juce::Colour (dark ? 0xff242522 : 0xfff7f7f4);
            c.separator        = juce::Colour (dark ? 0xff3a3c37 : 0xffd8d8d2);
            c.border           = juce::Colour (dark ? 0xff55584f : 0xffbdbdb7);
            c.accent           = juce::Colour (dark ? 0xff4e5b4f : 0xffd8ded8);
            c.text             = juce::Colour (dark ? 0xfff0f0ea : 0xff202020);
            c.title            = juce::Colour (dark ? 0xfff7f7ef : 0xff4a4a46);
            c.secondary        = juce::Colour (dark ? 0xffaaa99f : 0xff74746f);
            c.editorBackground = juce::Colour (dark ? 0xff30312d : 0xffffffff);
            c.editorOutline    = juce::Colour (dark ? 0xff55584f : 0xffa8aca8);
            c.editorFocus      = juce::Colour (dark ? 0xff858a7c : 0xff777d77);
            c.header           = juce::Colour (dark ? 0xff30312d : 0xffeeeeee);
            // Derived from header, so this must come after header is set. The fill is translucent
            // and blends with what was painted beneath it.
            c.stripe           = c.header.withAlpha (0.55f);
            c.rowText          = juce::Colour (dark ? 0xffe2e2da : 0xff2a2a2a);
            // Black in both schemes, only the strength differs: over white, 0.28 leaves about 72
            // percent of the brightness and 0.44 about 56.
            c.shade            = juce::Colours::black.withAlpha (dark ? 0.44f : 0.28f);
            return c;
        }
    };
}
