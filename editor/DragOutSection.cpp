// The MIDI drag-out in the window: where the drag area sits, and what a press on it does.
#include "TamborellPluginWindow.h"
#include "engine/TamborellAudioProcessor.h"
#include "presets/MessageBoxes.h"

void TamborellPluginWindow::buildDragOut()
{
    // Over the skin's MIDI tile, right of the tempo readout.
    addAndMakeVisible (dragDropMidi);
    dragDropMidi.setBounds (356, 366, 52, 34);
    dragDropMidi.addChangeListener (this);
}

void TamborellPluginWindow::dragOutPressed()
{
    const auto file = processor->writePatternMidiFile();
    dragDropMidi.setWrittenFile (file);
    powerButton.setToggleState (processor->sequencerPower, juce::dontSendNotification);

    if (file == juce::File())
        vortel::showAlertMessage (this, TRANS ("MIDI Drag Out"),
                                  TRANS ("The pattern could not be written as a MIDI file in the Temp folder, so there is nothing to drag."));
}
