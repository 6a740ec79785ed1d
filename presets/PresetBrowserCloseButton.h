// The preset browser's close button: a cross on a rounded hover fill.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vortel
{
    class PresetBrowserCloseButton : public juce::Button
    {
    public:
        PresetBrowserCloseButton();

        juce::Colour hoverColour { 0xffd8ded8 }, normalColour { 0xff74746f }, downColour { 0xff202020 };

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };
}
