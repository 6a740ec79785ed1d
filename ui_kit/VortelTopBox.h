// A framed rounded box drawn behind a group of top-bar controls. Its owner sets the corner size
// and the three colours, and makes it ignore the mouse.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vortel
{
    class VortelTopBox : public juce::Component
    {
    public:
        VortelTopBox() = default;

        void paint (juce::Graphics&) override;

        int cornerSize = 3;
        juce::Colour fillColour { 0xff1f2020 };
        juce::Colour innerLineColour { 0xff000000 };
        juce::Colour outerLineColour { 0xff1f2122 };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortelTopBox)
    };
}
