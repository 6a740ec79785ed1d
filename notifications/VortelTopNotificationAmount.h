// The red count badge at the top bar's notifications button: the number of unread notices, or
// nothing at all while there are none.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vortel
{
    class VortelTopNotificationAmount : public juce::Component
    {
    public:
        VortelTopNotificationAmount() = default;

        void paint (juce::Graphics&) override;

        int count = 0;
        int cornerSize = 1;
        juce::Colour fillColour { 0xffe74f47 };
        juce::Colour outlineColour { 0xff000000 };
        juce::Colour textColour { 0xfff2f2f2 };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortelTopNotificationAmount)
    };
}
