// The top bar's randomizer: a new sound from the knobs the user has not locked.
#include "TamborellPluginWindow.h"
#include "engine/TamborellAudioProcessor.h"

void TamborellPluginWindow::placeRandomizerButton()
{
    // A push button: it flashes while pressed, and neither a click nor the wheel toggles it.
    addAndMakeVisible (randomizerButton);
    randomizerButton.setupImageButton (topBarImages[9], topBarImages[8], 611, 22, this);
    randomizerButton.setClickingTogglesState (false);
    randomizerButton.imageScale = 2;
    randomizerButton.setSize (31, 25);
    randomizerButton.setTitle ("Randomizer");
}

void TamborellPluginWindow::randomizeControls()
{
    // Values on a grid of 0.01 from 0.00 to 0.99, so that they read as round numbers and never
    // reach a knob's end. Mute and Bypass have no knob and are never touched; a locked knob
    // keeps its value and draws no number.
    for (auto& knob : knobMembers)
    {
        auto* parameter = knob.getParameter();

        if (parameter == nullptr || (knob.lockable && knob.locked))
            continue;

        const auto r = juce::jmin (random.nextFloat(), 0.9999999f);
        parameter->setValueNotifyingHost (std::floor (r * 100.0f) / 100.0f);
    }
}
