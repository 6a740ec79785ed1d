// The window's controls against the processor: knob placement and binding, parameter writes
// with gestures, the refresh from the host's side, parameter locks and MIDI learn.
#include "EditorFixture.h"
#include "ui_kit/ParameterMenu.h"

using namespace tamborell::test;

namespace
{
    // Counts the gestures and values a host would receive.
    struct HostListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { values.emplace_back (index, value); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun.push_back (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.push_back (index); }

        std::vector<std::pair<int, float>> values;
        std::vector<int> begun, ended;
    };

    juce::MouseEvent eventFor (juce::Component& c, juce::Point<float> position, juce::Point<float> down)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::currentModifiers,
                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1, position != down };
    }

    // The knobs read the modifier state of the moment, which the event loop keeps in
    // currentModifiers while no window of this process is on the desktop. Shift can be held
    // from a step of the drag on (Shift at the press would open the value entry instead).
    void dragUp (vortel::VortelKnob& knob, float distance, float shiftFrom = -1.0f)
    {
        const juce::Point<float> down { 20.0f, 30.0f };
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        knob.mouseDown (eventFor (knob, down, down));

        for (float dy = 5.0f; dy <= distance; dy += 5.0f)
        {
            if (shiftFrom >= 0.0f && dy >= shiftFrom)
                juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                                                           | juce::ModifierKeys::shiftModifier);

            knob.mouseDrag (eventFor (knob, down - juce::Point<float> (0.0f, dy), down));
        }

        knob.mouseUp (eventFor (knob, down - juce::Point<float> (0.0f, distance), down));
        juce::ModifierKeys::currentModifiers = {};
    }

    juce::MidiBuffer controller (int number, int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), 10);
        return midi;
    }
}

TEST (WindowControls, TheKnobsSitWhereTheSkinDrawsThemBoundToTheirParameters)
{
    OpenEditor open;
    auto& window = open.window();
    ASSERT_EQ (window.knobs.size(), 21);

    struct Expected { int parameter, x, y; };
    const Expected expected[] = {
        { 1, 50, 96 }, { 2, 54, 140 }, { 0, 45, 243 }, { 5, 169, 96 }, { 6, 174, 140 }, { 4, 174, 243 },
        { 9, 293, 96 }, { 10, 292, 140 }, { 8, 290, 243 }, { 13, 410, 96 }, { 14, 411, 140 }, { 12, 411, 243 },
        { 17, 528, 96 }, { 18, 530, 140 }, { 16, 531, 243 }, { 21, 648, 96 }, { 22, 646, 140 }, { 20, 651, 243 },
        { 24, 763, 82 }, { 25, 764, 184 }, { 26, 764, 286 },
    };

    for (int i = 0; i < 21; ++i)
    {
        auto* knob = window.knobs[i];
        EXPECT_EQ (knob->getParameter(), open.processor.params[(size_t) expected[i].parameter]) << i;
        EXPECT_EQ (knob->getName(), knob->getParameter()->getName (50)) << i;
        EXPECT_EQ (knob->getPosition(), juce::Point<int> (expected[i].x, expected[i].y)) << i;
        // One filmstrip frame, and the whole knob inside the window.
        EXPECT_GT (knob->getWidth(), 20) << i;
        EXPECT_TRUE (window.getLocalBounds().contains (knob->getBounds())) << i;
    }

    EXPECT_EQ (window.bypassButton.getBounds(), juce::Rectangle<int> (869, 25, 20, 20));
    EXPECT_EQ (window.parameterButtons.size(), 1);
}

TEST (WindowControls, AKnobMoveReachesTheHostWithAGestureAndAHostMoveReachesTheKnob)
{
    OpenEditor open;
    auto& window = open.window();
    HostListener host;
    open.processor.addListener (&host);

    // An upward drag on Drive: one gesture around the moves, the parameter where the knob is.
    auto* drive = window.knobs[18];
    const auto before = drive->getValue();
    dragUp (*drive, 40.0f);

    EXPECT_GT (drive->getValue(), before);
    EXPECT_FLOAT_EQ (open.processor.params[24]->getValue(), (float) drive->getValue());
    EXPECT_EQ (host.begun, std::vector<int> { 24 });
    EXPECT_EQ (host.ended, std::vector<int> { 24 });

    // Automation from the host shows within one refresh tick.
    open.processor.params[1]->setValueNotifyingHost (0.8f);
    window.timerCallback (TamborellPluginWindow::refreshTimer);
    EXPECT_FLOAT_EQ ((float) window.knobs[0]->getValue(), 0.8f);

    // The Bypass button writes its parameter with a gesture; the parameter shows on it.
    host.begun.clear();
    window.bypassButton.triggerClick();
    pumpMessagesFor (50);
    EXPECT_FLOAT_EQ (open.processor.params[27]->getValue(), window.bypassButton.getToggleState() ? 1.0f : 0.0f);
    EXPECT_EQ (host.begun, std::vector<int> { 27 });

    open.processor.params[27]->setValueNotifyingHost (0.0f);
    window.timerCallback (TamborellPluginWindow::refreshTimer);
    EXPECT_FALSE (window.bypassButton.getToggleState());

    open.processor.removeListener (&host);
}

TEST (WindowControls, AShiftDragMovesThatControlOfAllSixInstrumentsInsideBalancedGestures)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;

    for (size_t instrument = 0; instrument < 6; ++instrument)
        p.params[4 * instrument]->setValueNotifyingHost (0.2f + 0.1f * (float) instrument);

    window.timerCallback (TamborellPluginWindow::refreshTimer);
    HostListener host;
    p.addListener (&host);

    // Conga high Volume, Shift pressed once the drag is under way: every Volume follows, the
    // Pans stay, and each moved parameter's gesture begins and ends once.
    auto* congaHighVolume = window.knobs[8];
    ASSERT_EQ (congaHighVolume->getParameter(), p.params[8]);
    dragUp (*congaHighVolume, 40.0f, 20.0f);

    EXPECT_GT (congaHighVolume->getValue(), 0.4 + 1e-3);

    for (size_t instrument = 0; instrument < 6; ++instrument)
    {
        EXPECT_FLOAT_EQ (p.params[4 * instrument]->getValue(), (float) congaHighVolume->getValue()) << instrument;
        EXPECT_FLOAT_EQ (p.params[4 * instrument + 1]->getValue(), p.params[4 * instrument + 1]->getDefaultValue()) << instrument;
    }

    auto begun = host.begun, ended = host.ended;
    std::sort (begun.begin(), begun.end());
    std::sort (ended.begin(), ended.end());
    EXPECT_EQ (begun, (std::vector<int> { 0, 4, 8, 12, 16, 20 }));
    EXPECT_EQ (ended, begun);

    // Drive has no group: Shift moves it alone.
    const auto reverb = p.params[25]->getValue();
    host.begun.clear();
    dragUp (*window.knobs[18], 30.0f, 10.0f);
    EXPECT_FLOAT_EQ (p.params[24]->getValue(), (float) window.knobs[18]->getValue());
    EXPECT_FLOAT_EQ (p.params[25]->getValue(), reverb);
    EXPECT_EQ (host.begun, std::vector<int> { 24 });

    p.removeListener (&host);
}

TEST (WindowControls, MuteWritesItsParameterAndSoloOnlyTheMuteFlags)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;

    window.soloButtons[3].setToggleState (true, juce::sendNotificationSync); // bongo solo

    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (p.mutes[i].load(), i != 3) << i;
        EXPECT_EQ (window.muteButtons[i].getToggleState(), i != 3) << i;
        EXPECT_EQ (p.params[4 * i + 3]->getValue(), 0.0f) << i; // no Mute parameter moved
    }

    // Mute on a soloed row drops its solo and sets that row's parameter.
    window.muteButtons[3].setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (window.soloButtons[3].getToggleState());
    EXPECT_EQ (p.params[15]->getValue(), 1.0f);

    // Play switches the power on and asks for a start from the first step.
    window.powerButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (p.sequencerPower);
    window.playButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (p.sequencerPlaying);
    EXPECT_TRUE (p.sequencerPower);
    EXPECT_TRUE (p.sequencerRestartRequested);

    window.randomEveryCycleButtons[2].setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (p.arpeggiator.randomRows[2]);

    // What the processor changes by itself shows at the next tick.
    p.sequencerPlaying = false;
    p.mutes[0] = true;
    p.arpeggiator.randomRows[2] = false;
    window.timerCallback (TamborellPluginWindow::refreshTimer);
    EXPECT_FALSE (window.playButton.getToggleState());
    EXPECT_TRUE (window.muteButtons[0].getToggleState());
    EXPECT_FALSE (window.randomEveryCycleButtons[2].getToggleState());
}

TEST (WindowControls, LockMessagesKeepTheProcessorsLockList)
{
    OpenEditor open;
    auto& window = open.window();

    // "Lock" from a knob's own menu locks it and, once the message arrives, the list follows.
    auto* bassDrumPan = window.knobs[0];
    bassDrumPan->handleMenuResult (vortel::ParameterMenu::lockItem);
    EXPECT_TRUE (bassDrumPan->locked);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return open.processor.getParameterLockText() == "Bass Drum Pan|Bypass"; }))
        << open.processor.getParameterLockText();

    window.actionListenerCallback ("LockParameterAll");
    juce::StringArray all;
    for (auto* knob : window.knobs)
        all.add (knob->getParameter()->getName (50));
    all.add ("Bypass");
    EXPECT_EQ (open.processor.getParameterLockText(), all.joinIntoString ("|"));
    EXPECT_EQ (all.size(), 22);

    window.actionListenerCallback ("unLockParameterAll");
    EXPECT_EQ (open.processor.getParameterLockText(), "Bypass");
    EXPECT_TRUE (window.bypassButton.locked);

    window.actionListenerCallback ("something else");
    EXPECT_EQ (open.processor.getParameterLockText(), "Bypass");
}

TEST (WindowControls, StoredLocksShowOnTheKnobsWhenTheWindowIsBuiltAndJustAfter)
{
    OpenEditor open ([] (TamborellAudioProcessor& p) { p.setParameterLockText ("Bass Drum Pan|Drive"); });
    auto& window = open.window();

    for (auto* knob : window.knobs)
    {
        const auto name = knob->getParameter()->getName (50);
        EXPECT_EQ (knob->locked, name == "Bass Drum Pan" || name == "Drive") << name;
    }

    // A state restored within a second of opening still shows its locks; nothing is unlocked.
    open.processor.setParameterLockText ("Reverb");
    window.timerCallback (TamborellPluginWindow::lockRefreshTimer);
    EXPECT_TRUE (window.knobs[19]->locked);
    EXPECT_TRUE (window.knobs[0]->locked);
}

TEST (WindowControls, MidiLearnFromTheBypassMenuWorksEndToEnd)
{
    OpenEditor open;
    auto& window = open.window();
    auto& map = open.processor.midiLearn;
    auto& bypass = window.bypassButton;

    bypass.handleMenuResult (vortel::ParameterMenu::learnItem);
    EXPECT_EQ (bypass.learnState, 1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return map.learnRequest == 27; }));

    // Ticks before the controller arrives keep it learning.
    window.timerCallback (TamborellPluginWindow::refreshTimer);
    EXPECT_EQ (bypass.learnState, 1);

    // The next controller takes the parameter and moves it.
    open.processBlock (controller (21, 127));
    EXPECT_EQ (map.getControllerFor (27), 21);
    EXPECT_EQ (map.learnRequest, -1);
    EXPECT_FLOAT_EQ (open.processor.params[27]->getValue(), 1.0f);

    window.timerCallback (TamborellPluginWindow::refreshTimer);
    EXPECT_EQ (bypass.learnState, 2);
    EXPECT_EQ (bypass.learnedCC, 21);
    EXPECT_TRUE (bypass.getToggleState());

    // The map file follows.
    const juce::File mapFile (VortelSettings().getMidiLearnFile());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return mapFile.loadFileAsString().contains ("\"21\""); }))
        << mapFile.loadFileAsString();

    // "Remove CC(21)" forgets it; the controller then moves nothing.
    bypass.handleMenuResult (vortel::ParameterMenu::removeLearnedItem);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return map.getControllerFor (27) == -1; }));
    open.processBlock (controller (21, 0));
    EXPECT_FLOAT_EQ (open.processor.params[27]->getValue(), 1.0f);
    window.timerCallback (TamborellPluginWindow::refreshTimer);
    EXPECT_EQ (bypass.learnState, 0);

    // "Stop Learning" withdraws the request: a later controller learns nothing.
    bypass.handleMenuResult (vortel::ParameterMenu::learnItem);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return map.learnRequest == 27; }));
    bypass.handleMenuResult (vortel::ParameterMenu::stopLearningItem);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return map.learnRequest == -1; }));
    open.processBlock (controller (30, 127));
    EXPECT_EQ (map.getControllerFor (27), -1);
    window.timerCallback (TamborellPluginWindow::refreshTimer);
    EXPECT_EQ (bypass.learnState, 0);

    // A window closed while learning takes its request with it.
    bypass.handleMenuResult (vortel::ParameterMenu::learnItem);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return map.learnRequest == 27; }));
    open.editor.reset();
    EXPECT_EQ (map.learnRequest, -1);
}

TEST (WindowControls, AClickOnTheWindowClosesAnOpenValueEntry)
{
    OpenEditor open;
    auto& window = open.window();
    auto* drive = window.knobs[18];

    drive->showEditValueBubble();
    auto* entry = drive->getEditBubble();
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE (entry->isVisible());

    window.mouseDown (eventFor (window, { 400.0f, 20.0f }, { 400.0f, 20.0f }));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! entry->isVisible(); }, 2000));
}
