// A small icon button of the preset browser: one of the browser's embedded icons, tinted with the
// panel's colours, on a rounded fill while the pointer is over it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vortel
{
    class PresetBrowserIconButton : public juce::Button
    {
    public:
        enum Icon
        {
            plusIcon = 0,
            minusIcon,
            assignIcon,
            importIcon,
            exportIcon,
            deleteIcon,
            folderIcon,
            darkModeIcon,
            numIcons
        };

        PresetBrowserIconButton (const juce::String& name, int iconIndex, const juce::String& tooltip);

        const int iconIndex;
        juce::Colour hoverColour { 0xffd8ded8 }, normalColour { 0xff74746f }, downColour { 0xff202020 };

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        /** The icon's outline in a 100 x 100 box; the dark-mode switch shows a sun while it is on
            and a moon while it is off. Empty for an index out of range. */
        static juce::Path getIconPath (int iconIndex, bool on);
    };
}
