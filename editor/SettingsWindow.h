// The settings overlay: which note each instrument answers to, the notes that start and stop the
// sequencer, and its start and stop switches. It dims the whole window around a small panel.
// "Save" writes the product settings file and tells the main window ("SettingsUpdated"), which
// copies the values into the processor; "Default" puts the defaults in and writes them; "Cancel"
// or a click beside the controls closes it without saving. It also owns the plug-in window's one
// tooltip window, which serves every component of the window.
#pragma once

#include "engine/Instrument.h"
#include "engine/VortelSettings.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

class SettingsWindow : public juce::Component,
                       public juce::Button::Listener,
                       public juce::TextEditor::Listener,
                       public juce::ActionBroadcaster
{
public:
    static constexpr int panelWidth = 329, panelHeight = 268;

    SettingsWindow();
    ~SettingsWindow() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;

    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override {}

    /** Shows the working notes' names in the eight editors (an unknown note leaves its editor
        empty) and enables the stop note's editor only while stopping follows the start note's
        release is off. */
    void updateNoteEditors();

    /** Writes the working values into the product settings file as it stands now, so that keys
        written by others stay; false when the file could not be written. */
    bool saveSettings();

    /** Shows or hides the line that says the last save failed. */
    void showSaveFailure (bool failed);
    bool isShowingSaveFailure() const;

    juce::Rectangle<int> getPanelBounds() const { return { panelX, panelY, panelWidth, panelHeight }; }

    //==============================================================================
    // The working copy, which the main window fills before it shows the overlay and reads back
    // on "SettingsUpdated".
    std::array<int, tamborell::numInstruments> notes {};
    int startNote = tamborell::defaultStartNote, stopNote = tamborell::defaultStopNote;

    std::unique_ptr<juce::GroupComponent> sequencerGroup, noteMappingGroup;
    std::array<std::unique_ptr<juce::Label>, tamborell::numInstruments> noteLabels;
    std::array<std::unique_ptr<juce::TextEditor>, tamborell::numInstruments> noteEditors;
    std::unique_ptr<juce::TextButton> cancelButton, defaultButton, saveButton;
    std::unique_ptr<juce::Label> startLabel;
    std::unique_ptr<juce::TextEditor> startEditor;
    std::unique_ptr<juce::Label> stopLabel;
    std::unique_ptr<juce::TextEditor> stopEditor;
    std::unique_ptr<juce::ToggleButton> resetToggle, startStopWithKeysToggle, stopWithNoteOffToggle;
    std::unique_ptr<juce::Label> saveFailedLabel;

    juce::Label titleLabel;

private:
    // The panel's controls draw in the toolkit's plain style, with the product's embedded face
    // in place of any system font, so the panel looks the same on every machine.
    struct PanelLookAndFeel : public juce::LookAndFeel_V3
    {
        PanelLookAndFeel();
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    };

    void layoutPanel();
    void setDefaults();
    int* noteFieldFor (const juce::TextEditor&);

    VortelSettings settings;
    PanelLookAndFeel panelLookAndFeel;
    int panelX = 1, panelY = 1;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsWindow)
};
