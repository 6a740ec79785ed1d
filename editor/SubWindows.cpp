// How the window opens its settings and about overlays and takes what the settings window saved.
#include "TamborellPluginWindow.h"
#include "engine/TamborellAudioProcessor.h"

// Keeps the two overlays as hidden children and passes settings in a round trip. Opening copies
// the processor's notes and switches into the settings window; nothing here writes them back until
// settingsUpdated gathers them into one SequencerSettings for applySequencerSettings.
void TamborellPluginWindow::buildSubWindows()
{
    for (auto* overlay : { static_cast<juce::Component*> (&aboutWindow), static_cast<juce::Component*> (&settingsWindow) })
    {
        addChildComponent (overlay, -1);
        // Sized once from the window, so the constructor's setSize must come first, or both would
        // be empty.
        overlay->setBounds (0, 0, getWidth(), getHeight());
    }

    settingsWindow.addActionListener (this);
}

void TamborellPluginWindow::showSettingsWindow()
{
    auto& w = settingsWindow;

    for (size_t i = 0; i < w.notes.size(); ++i)
        w.notes[i] = processor->instrumentNotes[i];

    w.startNote = processor->startNote;
    w.stopNote = processor->stopNote;

    // Set silently: filling in the stored values must not reach button listeners as a click.
    w.startStopWithKeysToggle->setToggleState (processor->startWithKey, juce::dontSendNotification);
    w.stopWithNoteOffToggle->setToggleState (processor->detectNoteOff, juce::dontSendNotification);
    w.resetToggle->setToggleState (processor->arpReset, juce::dontSendNotification);

    w.updateNoteEditors();
    w.showSaveFailure (false);
    w.setVisible (true);
    // Raises it over overlays added later, such as the preset browser, without taking keyboard
    // focus.
    w.toFront (false);
}

void TamborellPluginWindow::showAboutWindow()
{
    aboutWindow.showAnimated();
    aboutWindow.toFront (false);
}

void TamborellPluginWindow::settingsUpdated()
{
    const auto& w = settingsWindow;
    SequencerSettings values;

    for (size_t i = 0; i < w.notes.size(); ++i)
        values.instrumentNotes[i] = w.notes[i];

    values.startNote = w.startNote;
    values.stopNote = w.stopNote;
    values.startWithKeys = w.startStopWithKeysToggle->getToggleState();
    values.stopWithNoteOff = w.stopWithNoteOffToggle->getToggleState();
    values.resetAtEveryStart = w.resetToggle->getToggleState();

    // The values are in use either way; a failed write keeps the window open to say so.
    const auto saved = applySequencerSettings (values);
    // Also called after success, with false, to clear the message of an earlier failed try.
    settingsWindow.showSaveFailure (! saved);

    if (saved)
        settingsWindow.setVisible (false);
}
