// A text field of the preset browser (the search box and the name and cell fields): a rounded
// fill and outline of its own and a placeholder drawn while the field is empty.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vortel
{
    class PresetBrowserMetadataEditor : public juce::TextEditor
    {
    public:
        PresetBrowserMetadataEditor();

        juce::String placeholderText;
        juce::Colour placeholderColour { 0xbf74746f };
        juce::Colour backgroundColour { juce::Colours::white };
        juce::Colour outlineColour { 0xffa8aca8 };
        juce::Colour focusedOutlineColour { 0xff777d77 };

        void paint (juce::Graphics&) override;
        void paintOverChildren (juce::Graphics&) override;
    };
}
