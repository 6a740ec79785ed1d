// What the window does with its controls' context-menu messages: parameter locks, which the
// processor keeps for presets and the plug-in state, and MIDI learn for parameter buttons; and
// with the name the pattern name window confirmed and the settings the settings window saved.
#include "TamborellPluginWindow.h"
#include "engine/TamborellAudioProcessor.h"
#include "presets/MessageBoxes.h"

void TamborellPluginWindow::actionListenerCallback (const juce::String& message)
{
    if (message == "LockParameterUpdate")
    {
        storeParameterLocks();
    }
    else if (message == "LockParameterAll" || message == "unLockParameterAll")
    {
        setAllLocked (message == "LockParameterAll");
        storeParameterLocks();
    }
    else if (message == "SavePatternButtonClicked")
    {
        savePatternNamed (patternNameWindow.getPatternName());
    }
    else if (message == "SettingsUpdated")
    {
        settingsUpdated();
    }
    else if (message == "midiLearning" || message == "midiLearnCancel" || message == "removeMidiLearned")
    {
        // Only parameter buttons offer learning, and only Bypass is one.
        const auto index = indexOfParameter (bypassButton.getParameter());

        if (index < 0)
            return;

        auto& map = processor->midiLearn;

        if (message == "midiLearning")
        {
            // The next controller the audio thread sees takes the parameter.
            map.learnRequest = index;
            armedLearnParameter = index;
        }
        else if (message == "midiLearnCancel")
        {
            auto expected = index;
            map.learnRequest.compare_exchange_strong (expected, -1);
            armedLearnParameter = -1;
        }
        else
        {
            map.assign (index, -1); // a controller outside 0..127 removes the mapping
        }

        followMidiLearn();
    }
}

void TamborellPluginWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &dragDropMidi)
    {
        dragOutPressed();
        return;
    }

    if (source == &presetsBox)
        loadPresetFromBox();

    stepGridChanged (source);

    // The processor announces an applied state, preset or paste, which bring their own tempo.
    if (source == processor)
        updateTempoMenu();
}

void TamborellPluginWindow::setAllLocked (bool shouldBeLocked)
{
    for (auto* knob : knobs)
        knob->setLocked (shouldBeLocked);

    // A parameter button that is not lockable stays locked whatever is asked.
    for (auto* button : parameterButtons)
        button->setLocked (shouldBeLocked);
}

void TamborellPluginWindow::storeParameterLocks()
{
    juce::StringArray names;

    for (auto* knob : knobs)
        if (auto* parameter = knob->getParameter(); parameter != nullptr && knob->lockable && knob->locked)
            names.add (parameter->getName (50));

    for (auto* button : parameterButtons)
        if (auto* parameter = button->getParameter(); parameter != nullptr && button->locked)
            names.add (parameter->getName (50));

    processor->setParameterLockText (names.joinIntoString ("|"));
}

void TamborellPluginWindow::followMidiLearn()
{
    // The learn state a button shows follows the processor's map: a request that the audio
    // thread resolved (or someone else replaced) ends the learning, and a controller learned or
    // removed elsewhere shows in the menu.
    const auto request = processor->midiLearn.learnRequest.load();

    for (auto* button : parameterButtons)
    {
        if (! button->midiLearnable)
            continue;

        const auto index = indexOfParameter (button->getParameter());

        if (index < 0)
            continue;

        if (button->learnState == 1 && (armedLearnParameter != index || request == index))
            continue; // still learning, or the request is not posted yet

        if (armedLearnParameter == index)
            armedLearnParameter = -1;

        const auto controller = processor->midiLearn.getControllerFor (index);

        if (controller != button->learnedCC || button->learnState != (controller >= 0 ? 2 : 0))
        {
            button->learnedCC = controller;
            button->learnState = controller >= 0 ? 2 : 0;
        }
    }
}

bool TamborellPluginWindow::applySequencerSettings (const SequencerSettings& values)
{
    auto& p = *processor;

    for (int i = 0; i < tamborell::numInstruments; ++i)
        p.setInstrumentNote (i, values.instrumentNotes[(size_t) i]);

    p.startNote = values.startNote;
    p.stopNote = values.stopNote;
    p.startWithKey = values.startWithKeys;
    p.detectNoteOff = values.stopWithNoteOff;
    p.arpReset = values.resetAtEveryStart;

    return p.saveSettings();
}

void TamborellPluginWindow::applySettings (const SequencerSettings& values)
{
    if (! applySequencerSettings (values))
        vortel::showAlertMessage (this, TRANS ("Settings"),
                                  TRANS ("The settings apply to this instance but could not be saved. Check that the settings folder can be written."));
}
