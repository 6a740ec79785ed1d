// The lower part of the window: the three knobs of each instrument, Drive, Reverb and Master
// Gain, the sequencer's power and play toggles, its pattern and tempo labels with the menu
// buttons over them, and the five buttons of each row (Mute, Solo, "Randomize at every cycle",
// "Randomize", "Clear track"); and how the window answers them.
#include "TamborellPluginWindow.h"
#include "engine/TamborellAudioProcessor.h"

namespace
{
    // Knob kinds within an instrument, in member order; the parameter of kind k of instrument i
    // is 4 i + k, its filmstrip 3 i + k + 1.
    enum KnobKind { volume = 0, pan = 1, pitch = 2 };
    constexpr int firstEffectKnob = 3 * tamborell::numInstruments; // Drive, Reverb, Master Gain

    struct KnobPlacement
    {
        int member, parameter, x, y;
    };

    constexpr int instrumentKnob (int instrument, KnobKind kind) { return 3 * instrument + kind; }
    constexpr int instrumentParameter (int instrument, KnobKind kind) { return 4 * instrument + kind; }

    // In the order the knobs are added, which is also their tab and refresh order.
    const KnobPlacement knobPlacements[] = {
        { instrumentKnob (0, pan), instrumentParameter (0, pan), 50, 96 },
        { instrumentKnob (0, pitch), instrumentParameter (0, pitch), 54, 140 },
        { instrumentKnob (0, volume), instrumentParameter (0, volume), 45, 243 },
        { instrumentKnob (1, pan), instrumentParameter (1, pan), 169, 96 },
        { instrumentKnob (1, pitch), instrumentParameter (1, pitch), 174, 140 },
        { instrumentKnob (1, volume), instrumentParameter (1, volume), 174, 243 },
        { instrumentKnob (2, pan), instrumentParameter (2, pan), 293, 96 },
        { instrumentKnob (2, pitch), instrumentParameter (2, pitch), 292, 140 },
        { instrumentKnob (2, volume), instrumentParameter (2, volume), 290, 243 },
        { instrumentKnob (3, pan), instrumentParameter (3, pan), 410, 96 },
        { instrumentKnob (3, pitch), instrumentParameter (3, pitch), 411, 140 },
        { instrumentKnob (3, volume), instrumentParameter (3, volume), 411, 243 },
        { instrumentKnob (4, pan), instrumentParameter (4, pan), 528, 96 },
        { instrumentKnob (4, pitch), instrumentParameter (4, pitch), 530, 140 },
        { instrumentKnob (4, volume), instrumentParameter (4, volume), 531, 243 },
        { instrumentKnob (5, pan), instrumentParameter (5, pan), 648, 96 },
        { instrumentKnob (5, pitch), instrumentParameter (5, pitch), 646, 140 },
        { instrumentKnob (5, volume), instrumentParameter (5, volume), 651, 243 },
        { firstEffectKnob + 0, TamborellAudioProcessor::driveIndex, 763, 82 },
        { firstEffectKnob + 1, TamborellAudioProcessor::reverbIndex, 764, 184 },
        { firstEffectKnob + 2, TamborellAudioProcessor::masterGainIndex, 764, 286 },
    };

    // Row r of the grid, the bass drum at the bottom.
    constexpr int rowY (int row) { return 535 - 20 * row; }
}

void TamborellPluginWindow::buildSequencerSection()
{
    auto& skin = *processor->sharedData;
    auto* listener = static_cast<juce::Button::Listener*> (this);

    const auto setUpToggle = [listener] (vortel::VortelButton& button, const juce::Image& off, const juce::Image& on,
                                         int x, int y, bool state)
    {
        button.setupImageButton (off, on, x, y, listener);
        button.setClickingTogglesState (true);
        button.setToggleState (state, juce::dontSendNotification);
    };

    addAndMakeVisible (powerButton);
    setUpToggle (powerButton, skin.getImage (SharedData::powerOff), skin.getImage (SharedData::powerOn),
                 24, 365, processor->sequencerPower);
    addAndMakeVisible (playButton);
    setUpToggle (playButton, skin.getImage (SharedData::playOff), skin.getImage (SharedData::playOn),
                 96, 365, processor->sequencerPlaying);

    buildSequencerMenus();

    for (int row = 0; row < tamborell::numInstruments; ++row)
    {
        auto& mute = muteButtons[(size_t) row];
        addAndMakeVisible (mute);
        // The maracas' Mute sits one pixel lower than the rest of its row.
        setUpToggle (mute, skin.getImage (SharedData::muteOff), skin.getImage (SharedData::muteOn),
                     101, row == 5 ? 436 : rowY (row), processor->mutes[(size_t) row]);
        mute.setTooltip (TRANS ("Mute"));
    }

    for (int row = 0; row < tamborell::numInstruments; ++row)
    {
        auto& solo = soloButtons[(size_t) row];
        addAndMakeVisible (solo);
        setUpToggle (solo, skin.getImage (SharedData::soloOff), skin.getImage (SharedData::soloOn),
                     123, rowY (row), solo.getToggleState());
        solo.setTooltip (TRANS ("Solo"));
    }

    for (int row = 0; row < tamborell::numInstruments; ++row)
    {
        auto& cycle = randomEveryCycleButtons[(size_t) row];
        addAndMakeVisible (cycle);
        setUpToggle (cycle, skin.getImage (SharedData::randomizeEveryCycleOff), skin.getImage (SharedData::randomizeEveryCycleOn),
                     801, rowY (row), processor->arpeggiator.randomRows[(size_t) row]);
        cycle.setTooltip (TRANS ("Randomize at every cycle"));
    }

    // Push buttons: they flash while pressed and act on the grid row, all 32 steps.
    const auto setUpPushButton = [listener] (vortel::VortelButton& button, const juce::Image& off, const juce::Image& on,
                                             int x, int y, const juce::String& tooltip)
    {
        button.setupImageButton (off, on, x, y, listener);
        button.setClickingTogglesState (false);
        button.setTooltip (tooltip);
    };

    for (int row = 0; row < tamborell::numInstruments; ++row)
    {
        addAndMakeVisible (randomizeButtons[(size_t) row]);
        setUpPushButton (randomizeButtons[(size_t) row], skin.getImage (SharedData::randomizeOff),
                         skin.getImage (SharedData::randomizeOn), 831, rowY (row), TRANS ("Randomize"));
    }

    for (int row = 0; row < tamborell::numInstruments; ++row)
    {
        addAndMakeVisible (clearTrackButtons[(size_t) row]);
        setUpPushButton (clearTrackButtons[(size_t) row], skin.getImage (SharedData::clearTrackOff),
                         skin.getImage (SharedData::clearTrackOn), 862, rowY (row), TRANS ("Clear track"));
    }

    for (const auto& placement : knobPlacements)
    {
        auto& knob = knobMembers[(size_t) placement.member];
        addAndMakeVisible (knob);
        knobs.add (&knob);
        knob.setupFilmstrip (processor->params[(size_t) placement.parameter],
                             skin.getImage (placement.member + 1), SharedData::framesPerFilmstrip,
                             placement.x, placement.y);
    }

    const bool leftHanded = processor->leftHandedMouse;

    for (auto* knob : knobs)
    {
        knob->setBubbleHost (this);
        knob->addListeners (this, this);
        knob->lockable = true;
        knob->showLockBadge();
        knob->visibilityChanged();
        knob->swapMouseButtons = leftHanded;
    }

    for (auto* button : parameterButtons)
    {
        button->setLockable (true);
        button->midiLearnable = true;

        const auto index = indexOfParameter (button->getParameter());
        const auto controller = index >= 0 ? processor->midiLearn.getControllerFor (index) : -1;

        if (controller != button->learnedCC)
        {
            button->learnedCC = controller;
            button->learnState = controller >= 0 ? 2 : 0;
        }

        button->buildContextMenu();
        // The window hears the learn items: they arm and clear the processor's learn request.
        button->addActionListener (this);
    }

    // Bypass is never left to a preset: it stays locked, without a badge.
    bypassButton.setLockable (false);

    applyStoredLocks();

    for (auto* button : parameterButtons)
        button->swapMouseButtons = leftHanded;

    startTimer (lockRefreshTimer, 1000);
}

int TamborellPluginWindow::indexOfParameter (const juce::AudioProcessorParameter* parameter) const
{
    for (size_t i = 0; i < processor->params.size(); ++i)
        if (processor->params[i] == parameter)
            return (int) i;

    return -1;
}

//==============================================================================
juce::Array<juce::AudioProcessorParameter*> TamborellPluginWindow::linkedParameters (juce::Slider* slider) const
{
    // With Shift held, a Volume, Pan or Pitch knob moves that control of all six instruments.
    for (int member = 0; member < firstEffectKnob; ++member)
    {
        if (&knobMembers[(size_t) member] != slider)
            continue;

        if (juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown())
        {
            juce::Array<juce::AudioProcessorParameter*> group;

            for (int instrument = 0; instrument < tamborell::numInstruments; ++instrument)
                group.add (processor->params[(size_t) instrumentParameter (instrument, (KnobKind) (member % 3))]);

            return group;
        }

        break;
    }

    if (auto* knob = dynamic_cast<vortel::VortelKnob*> (slider); knob != nullptr && knob->getParameter() != nullptr)
        return { knob->getParameter() };

    return {};
}

void TamborellPluginWindow::sliderValueChanged (juce::Slider* slider)
{
    for (auto* parameter : linkedParameters (slider))
    {
        // Shift pressed during a drag brings in the other five: their gestures begin here, so
        // that every parameter the drag moves is inside a gesture the host sees begin and end.
        if (slider == gestureSlider && ! gestureParameters.contains (parameter))
        {
            parameter->beginChangeGesture();
            gestureParameters.add (parameter);
        }

        parameter->setValueNotifyingHost ((float) slider->getValue());
    }
}

void TamborellPluginWindow::sliderDragStarted (juce::Slider* slider)
{
    endGestures();
    gestureSlider = slider;
    gestureParameters = linkedParameters (slider);

    for (auto* parameter : gestureParameters)
        parameter->beginChangeGesture();
}

void TamborellPluginWindow::sliderDragEnded (juce::Slider*)
{
    // Ends exactly the gestures this drag began, whatever Shift does now.
    endGestures();
}

void TamborellPluginWindow::endGestures()
{
    for (auto* parameter : gestureParameters)
        parameter->endChangeGesture();

    gestureParameters.clear();
    gestureSlider = nullptr;
}

void TamborellPluginWindow::buttonClicked (juce::Button* button)
{
    auto& p = *processor;

    if (button == &powerButton)
    {
        p.sequencerPower = powerButton.getToggleState();
        return;
    }

    if (button == &playButton)
    {
        const bool playing = playButton.getToggleState();

        if (p.arpReset)
            p.sequencerRestartRequested = true;

        p.sequencerPlaying = playing;
        p.keyHeld = false;
        p.startedByKey = true; // a run started here outlasts a host transport stop

        if (playing)
            p.sequencerPower = true;

        return;
    }

    for (size_t row = 0; row < soloButtons.size(); ++row)
    {
        if (button != &soloButtons[row])
            continue;

        followSolos();
        return;
    }

    for (size_t row = 0; row < muteButtons.size(); ++row)
    {
        if (button != &muteButtons[row])
            continue;

        const bool muted = muteButtons[row].getToggleState();

        if (muted)
            soloButtons[row].setToggleState (false, juce::dontSendNotification);

        p.params[4 * row + 3]->setValueNotifyingHost (muted ? 1.0f : 0.0f);
        return;
    }

    for (size_t row = 0; row < randomEveryCycleButtons.size(); ++row)
    {
        if (button == &randomEveryCycleButtons[row])
        {
            p.arpeggiator.randomRows[row] = randomEveryCycleButtons[row].getToggleState();
            return;
        }
    }

    for (int row = 0; row < tamborell::numInstruments; ++row)
    {
        if (button == &randomizeButtons[(size_t) row])
        {
            std::array<bool, tamborell::numSteps> steps {};

            for (auto& step : steps)
                step = random.nextBool();

            setGridRow (row, steps);
            return;
        }

        if (button == &clearTrackButtons[(size_t) row])
        {
            setGridRow (row, {});
            return;
        }
    }

    if (button == &randomizerButton)
    {
        randomizeControls();
        return;
    }

    if (button == &sequencerMenuButton || button == &tempoValuesButton)
    {
        showSequencerMenu (*button);
        return;
    }

    if (auto* parameterButton = dynamic_cast<vortel::VortelButton*> (button))
    {
        if (auto* parameter = parameterButton->getParameter())
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameterButton->getToggleState() ? 1.0f : 0.0f);
            parameter->endChangeGesture();
        }
    }
}

void TamborellPluginWindow::followSolos()
{
    // Solo works on the processor's mute flags alone, so that no Mute parameter moves; with no
    // Solo on, every instrument's flag follows its Mute parameter again.
    const bool anySolo = std::any_of (soloButtons.begin(), soloButtons.end(),
                                      [] (const auto& solo) { return solo.getToggleState(); });

    for (size_t i = 0; i < soloButtons.size(); ++i)
    {
        const bool muted = anySolo ? ! soloButtons[i].getToggleState()
                                   : processor->params[4 * i + 3]->getValue() > 0.5f;
        processor->mutes[i] = muted;
        muteButtons[i].setToggleState (muted, juce::dontSendNotification);
    }
}

void TamborellPluginWindow::releaseSolos()
{
    // A preset, state or paste sets the Mute parameters; a Solo from before would hide them.
    if (std::none_of (soloButtons.begin(), soloButtons.end(), [] (const auto& solo) { return solo.getToggleState(); }))
        return;

    for (auto& solo : soloButtons)
        solo.setToggleState (false, juce::dontSendNotification);

    followSolos();
}
