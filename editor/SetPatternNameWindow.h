// The overlay that asks for the name under which the current pattern is saved: it dims the main
// window and shows a small panel with a caption, a one-line text field, "Cancel" and "Save". A
// confirmed name is kept and announced with "SavePatternButtonClicked"; the main window checks
// and saves it. The overlay never touches files or the processor.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SetPatternNameWindow : public juce::Component,
                             public juce::Button::Listener,
                             public juce::TextEditor::Listener,
                             public juce::ActionBroadcaster
{
public:
    static constexpr int panelWidth = 230, panelHeight = 108;

    SetPatternNameWindow();
    ~SetPatternNameWindow() override = default;

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    /** Keeps the typed text as the confirmed name and, when it is not empty, announces it. The
        overlay stays open; the main window closes it once the name is saved. */
    void confirmName();

    /** Sets the text field, and with it whether "Save" can be pressed. */
    void setPatternName (const juce::String& name);

    /** The last confirmed name, not the field's current text. */
    const juce::String& getPatternName() const noexcept { return patternName; }

    juce::Rectangle<int> getPanelBounds() const noexcept { return { panelX, panelY, panelWidth, panelHeight }; }

    juce::TextButton saveButton { "Save" }, cancelButton { "Cancel" };
    juce::Label captionLabel;
    juce::TextEditor nameEditor;

private:
    void layoutPanel();
    void updateSaveButton();

    // Takes the clicks that land on the panel, so that only the dimmed area closes the overlay.
    juce::Component panelArea;
    juce::String patternName;
    int panelX = 1, panelY = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetPatternNameWindow)
};
