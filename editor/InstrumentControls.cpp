// The lower part of the window: the three knobs of each instrument, Drive, Reverb and Master
// Gain, the sequencer's power and play toggles, its pattern and tempo labels with the menu
// buttons over them, and the five buttons of each row (Mute, Solo, "Randomize at every cycle",
// "Randomize", "Clear track"); and how the window answers them.
#include "TamborellPluginWindow.h"
#include "engine/TamborellAudioProcessor.h"

namespace
{
    using Processor = TamborellAudioProcessor;

    // The knob members: per instrument Volume, Pan and Pitch (Mute is a button), then Drive,
    // Reverb and Master Gain. Member m shows filmstrip m + 1.
    constexpr int knobsPerInstrument = 3;
    constexpr int firstEffectKnob = knobsPerInstrument * tamborell::numInstruments;

    constexpr int instrumentKnob (int instrument, Processor::InstrumentControl control) { return knobsPerInstrument * instrument + control; }

    constexpr int parameterOfKnob (int member)
    {
        return member < firstEffectKnob ? Processor::parameterIndex (member / knobsPerInstrument, member % knobsPerInstrument)
                                        : Processor::driveIndex + member - firstEffectKnob;
    }

    static_assert (parameterOfKnob (TamborellPluginWindow::numKnobs - 1) == Processor::masterGainIndex);

    struct KnobPlacement
    {
        int member, x, y;
    };

    // In the order the knobs are added, which is also their tab and refresh order.
    constexpr KnobPlacement knobPlacements[] = {
        { instrumentKnob (0, Processor::panControl), 50, 96 },
        { instrumentKnob (0, Processor::pitchControl), 54, 140 },
        { instrumentKnob (0, Processor::volumeControl), 45, 243 },
        { instrumentKnob (1, Processor::panControl), 169, 96 },
        { instrumentKnob (1, Processor::pitchControl), 174, 140 },
        { instrumentKnob (1, Processor::volumeControl), 174, 243 },
        { instrumentKnob (2, Processor::panControl), 293, 96 },
        { instrumentKnob (2, Processor::pitchControl), 292, 140 },
        { instrumentKnob (2, Processor::volumeControl), 290, 243 },
        { instrumentKnob (3, Processor::panControl), 410, 96 },
        { instrumentKnob (3, Processor::pitchControl), 411, 140 },
        { instrumentKnob (3, Processor::volumeControl), 411, 243 },
        { instrumentKnob (4, Processor::panControl), 528, 96 },
        { instrumentKnob (4, Processor::pitchControl), 530, 140 },
        { instrumentKnob (4, Processor::volumeControl), 531, 243 },
        { instrumentKnob (5, Processor::panControl), 648, 96 },
        { instrumentKnob (5, Processor::pitchControl), 646, 140 },
        { instrumentKnob (5, Processor::volumeControl), 651, 243 },
        { firstEffectKnob + 0, 763, 82 },  // Drive
        { firstEffectKnob + 1, 764, 184 }, // Reverb
        { firstEffectKnob + 2, 764, 286 }, // Master Gain
    };

    template <size_t... member>
    std::array<vortel::VortelKnob, sizeof... (member)> knobsNamedAfterTheirParameters (std::index_sequence<member...>)
    {
        return { vortel::VortelKnob (Processor::parameterName (parameterOfKnob ((int) member)))... };
    }

    // Row r of the grid, the bass drum at the bottom.
    constexpr int rowY (int row) { return 535 - 20 * row; }
}

std::array<vortel::VortelKnob, TamborellPluginWindow::numKnobs> TamborellPluginWindow::createKnobs()
{
    return knobsNamedAfterTheirParameters (std::make_index_sequence<numKnobs>());
}

void TamborellPluginWindow::buildSequencerSection()
{
    auto& skin = *processor->sharedData;
    auto* listener = static_cast<juce::Button::Listener*> (this);

    buildStepGrid();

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

    buildDragOut();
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
        knob.setupFilmstrip (processor->params[(size_t) parameterOfKnob (placement.member)],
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
                group.add (processor->params[(size_t) Processor::parameterIndex (instrument, member % knobsPerInstrument)]);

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

        p.params[(size_t) Processor::parameterIndex ((int) row, Processor::muteControl)]->setValueNotifyingHost (muted ? 1.0f : 0.0f);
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
