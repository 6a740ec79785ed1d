/*
 * Paints the field in layers: the rounded fill, JUCE's own text drawing, the placeholder over it,
 * and last the outline, which waits for paintOverChildren so that the editor's inner components
 * can't cover it.
 */
#include "PresetBrowserMetadataEditor.h"

namespace vortel
{
    PresetBrowserMetadataEditor::PresetBrowserMetadataEditor()
    {
        // The placeholder is drawn here, so JUCE's own text-when-empty stays unused.
        setTextToShowWhenEmpty ({}, juce::Colours::transparentBlack);
    }

    void PresetBrowserMetadataEditor::paint (juce::Graphics& g)
    {
        g.setColour (backgroundColour);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

        juce::TextEditor::paint (g);

        if (isEmpty() && placeholderText.isNotEmpty())
        {
            g.setColour (placeholderColour);
            g.setFont (getFont());
            // The text keeps 5 pixels clear on both sides; jmax holds the width at 0 in a field
            // narrower than 10 pixels.
            g.drawText (placeholderText, juce::Rectangle<int> (5, 0, juce::jmax (getWidth() - 10, 0), getHeight()),
                        juce::Justification::centredLeft, true);
        }
    }

    void PresetBrowserMetadataEditor::paintOverChildren (juce::Graphics& g)
    {
        juce::TextEditor::paintOverChildren (g);

        g.setColour (hasKeyboardFocus (true) ? focusedOutlineColour : outlineColour);
        g.drawRoundedRectangle (0.5f, 0.5f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f, 5.0f, 1.0f);
    }
}
