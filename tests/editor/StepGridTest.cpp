// The step grid and the step-count bar in an open window: where their buttons lie, which button a
// point hits, clicks and drags that switch steps or choose the count, hidden columns, the built-in
// rhythms, the step cursor, and the processor's sequencer on both sides of their change messages.
#include "EditorFixture.h"

using namespace tamborell::test;

namespace
{
    juce::MouseEvent eventAt (juce::Component& c, juce::Point<int> position, juce::Point<int> down)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), juce::ModifierKeys::currentModifiers,
                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down.toFloat(), now, 1, position != down };
    }

    /** A press, moves through the points, and the release, as the mouse sends them. */
    void gesture (juce::Component& c, std::initializer_list<juce::Point<int>> points)
    {
        const auto down = *points.begin();
        c.mouseDown (eventAt (c, down, down));

        for (auto it = points.begin() + 1; it != points.end(); ++it)
            c.mouseDrag (eventAt (c, *it, down));

        c.mouseUp (eventAt (c, *(points.end() - 1), down));
    }

    // In the grid's coordinates: the middle of a step button, and the gap after its column.
    juce::Point<int> cell (int row, int column) { return { 2 + 20 * column + 9, 122 - 20 * row + 9 }; }
    juce::Point<int> gapAfter (int row, int column) { return { 2 + 20 * column + 19, 122 - 20 * row + 9 }; }

    // In the count bar's coordinates: the middle of number n.
    juce::Point<int> count (int n) { return { 4 + 20 * (n - 1) + 9, 8 }; }

    struct ChangeCounter : juce::ChangeListener
    {
        explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
        ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }

        juce::ChangeBroadcaster& broadcaster;
        int calls = 0;
    };

    bool buttonOn (TamborellPluginWindow& w, int row, int column)
    {
        return w.sequencerWindow.rows[(size_t) row][column]->getToggleState();
    }

    bool stepOn (TamborellAudioProcessor& p, int row, int column)
    {
        return p.arpeggiator.grid[(size_t) row][(size_t) column].load();
    }

    /** Both sides agree on every step: the buttons show the processor's grid. */
    void expectGridShown (TamborellPluginWindow& w, TamborellAudioProcessor& p)
    {
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 32; ++column)
                ASSERT_EQ (buttonOn (w, row, column), stepOn (p, row, column)) << "row " << row << ", column " << column;
    }
}

TEST (StepGrid, ButtonsLieWhereTheSkinDrawsTheirSocketsAndNumbers)
{
    OpenEditor open;
    auto& window = open.window();
    auto& grid = window.sequencerWindow;
    auto& bar = window.stepsWindow;

    EXPECT_EQ (grid.getBounds(), juce::Rectangle<int> (148, 410, 645, 145));
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (146, 413, 645, 20));
    EXPECT_GT (window.getIndexOfChildComponent (&bar), window.getIndexOfChildComponent (&grid)) << "the bar lies over the grid";

    for (int row = 0; row < 6; ++row)
    {
        ASSERT_EQ (grid.rows[(size_t) row].size(), 32);

        for (int column = 0; column < 32; ++column)
        {
            auto* button = grid.rows[(size_t) row][column];
            // The bass drum at the bottom (window y 532), the maracas at the top (432).
            EXPECT_EQ (button->getBounds() + grid.getPosition(), juce::Rectangle<int> (150 + 20 * column, 532 - 20 * row, 19, 19));
            bool self = true, children = true;
            button->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self);
        }
    }

    for (int n = 1; n <= 32; ++n)
    {
        auto* button = bar.countButtons[n - 1];
        EXPECT_EQ (button->getName(), juce::String (n));
        // Number c + 1 stands over grid column c.
        EXPECT_EQ (button->getBounds() + bar.getPosition(), juce::Rectangle<int> (150 + 20 * (n - 1), 413, 19, 16));
    }

    // Every picture is embedded, at its size.
    for (const auto* image : { &grid.stepOnA, &grid.stepOffA, &grid.stepOnB, &grid.stepOffB })
        EXPECT_EQ (image->getBounds(), juce::Rectangle<int> (0, 0, 19, 19));

    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (bar.onImages[(size_t) i].getBounds(), juce::Rectangle<int> (0, 0, 19, 16)) << i;
        EXPECT_EQ (bar.offImages[(size_t) i].getBounds(), juce::Rectangle<int> (0, 0, 19, 16)) << i;
    }

    EXPECT_EQ (bar.indicatorImage.getBounds(), juce::Rectangle<int> (0, 0, 21, 16));

    // The look changes every four columns.
    EXPECT_TRUE (grid.rows[0][3]->getNormalImage() == grid.stepOffA);
    EXPECT_TRUE (grid.rows[0][4]->getNormalImage() == grid.stepOffB);
    EXPECT_TRUE (grid.rows[0][8]->getDownImage() == grid.stepOnA);
}

TEST (StepGrid, TheWindowOpensWithTheProcessorsPatternAndCount)
{
    OpenEditor open ([] (TamborellAudioProcessor& p)
    {
        p.arpeggiator.grid[3][7] = true; // the bongo, which the default pattern leaves silent
        p.arpeggiator.setNumSteps (12);
        p.stepCount = 12;
    });

    auto& window = open.window();
    expectGridShown (window, open.processor);
    EXPECT_TRUE (buttonOn (window, 0, 0));   // the default bass drum
    EXPECT_TRUE (buttonOn (window, 3, 7));

    for (int column = 0; column < 32; ++column)
        EXPECT_EQ (window.sequencerWindow.rows[0][column]->isVisible(), column < 12) << column;

    for (int n = 1; n <= 32; ++n)
        EXPECT_EQ (window.stepsWindow.countButtons[n - 1]->getToggleState(), n <= 12) << n;
}

TEST (StepGrid, APointHitsTheVisibleStepButtonUnderItOnly)
{
    OpenEditor open;
    auto& grid = open.window().sequencerWindow;
    grid.setNumSteps (16);

    struct Case { const char* what; juce::Point<int> point; int row, column; };
    const Case cases[] = {
        { "a button's middle", cell (2, 5), 2, 5 },
        { "a button's top-left pixel", { 2, 122 }, 0, 0 },
        { "a button's bottom-right pixel", { 2 + 20 * 15 + 18, 122 - 20 * 5 + 18 }, 5, 15 },
        { "the gap between two columns", gapAfter (1, 3), -1, -1 },
        { "the gap between two rows", { cell (1, 3).x, 122 - 20 * 1 + 19 }, -1, -1 },
        { "left of the first column", { 1, cell (0, 0).y }, -1, -1 },
        { "below the bass drum", { cell (0, 0).x, 141 }, -1, -1 },
        { "where a hidden column lies", cell (0, 16), -1, -1 },
        { "the last hidden column", cell (5, 31), -1, -1 },
    };

    for (const auto& c : cases)
    {
        auto* expected = c.row < 0 ? nullptr : grid.rows[(size_t) c.row][c.column];
        EXPECT_EQ (grid.findStepButtonAt (c.point), expected) << c.what;
    }

    // The count bar's numbers, its gaps and its cursor's place.
    auto& bar = open.window().stepsWindow;
    EXPECT_EQ (bar.findCountButtonAt (count (1)), bar.countButtons[0]);
    EXPECT_EQ (bar.findCountButtonAt (count (32)), bar.countButtons[31]);
    EXPECT_EQ (bar.findCountButtonAt ({ 3, 8 }), nullptr);
    EXPECT_EQ (bar.findCountButtonAt ({ 4 + 19, 8 }), nullptr);
    EXPECT_EQ (bar.findCountButtonAt ({ count (7).x, 16 }), nullptr);

    // In the window, the bar takes presses on its band of numbers only: the top row of maracas
    // cells, which its lower edge overlaps, belongs to the grid.
    auto& window = open.window();
    EXPECT_EQ (window.getComponentAt (159, 420), &bar);
    EXPECT_EQ (window.getComponentAt (149, 428), &bar);
    EXPECT_EQ (window.getComponentAt (159, 432), &grid);
    EXPECT_EQ (grid.findStepButtonAt (juce::Point<int> (159, 432) - grid.getPosition()), grid.rows[5][0]);
}

TEST (StepGrid, AClickSwitchesOneStepAndReachesTheSequencer)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;
    ChangeCounter messages (window.sequencerWindow);

    ASSERT_FALSE (stepOn (p, 3, 2));
    gesture (window.sequencerWindow, { cell (3, 2) });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stepOn (p, 3, 2); }, 2000));
    EXPECT_TRUE (buttonOn (window, 3, 2));
    EXPECT_EQ (messages.calls, 1);

    // Any mouse button does it; a second click switches the step off again.
    gesture (window.sequencerWindow, { cell (3, 2) });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! stepOn (p, 3, 2); }, 2000));
    expectGridShown (window, p);
}

TEST (StepGrid, APressOnAGapOrAHiddenColumnChangesNothing)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;
    window.sequencerWindow.setNumSteps (16);
    ChangeCounter messages (window.sequencerWindow);

    std::array<std::array<bool, 32>, 6> before {};

    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 32; ++column)
            before[(size_t) row][(size_t) column] = stepOn (p, row, column);

    for (const auto point : { gapAfter (0, 0), gapAfter (4, 9), cell (0, 16), cell (5, 20), juce::Point<int> (640, 140) })
        gesture (window.sequencerWindow, { point });

    pumpMessagesFor (100);
    EXPECT_EQ (messages.calls, 0);

    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 32; ++column)
            EXPECT_EQ (stepOn (p, row, column), before[(size_t) row][(size_t) column]) << "row " << row << ", column " << column;

    // A hidden step keeps its state and shows it when the count grows again.
    EXPECT_TRUE (stepOn (p, 0, 16));
    window.sequencerWindow.setNumSteps (32);
    EXPECT_TRUE (window.sequencerWindow.rows[0][16]->isVisible());
    EXPECT_TRUE (buttonOn (window, 0, 16));
}

TEST (StepGrid, ADragSwitchesEachStepItEntersOnce)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;
    auto& grid = window.sequencerWindow;
    constexpr int bongo = 3; // empty in the default pattern

    // Several moves within each button, from column 0 to 5 along the row.
    std::vector<juce::Point<int>> path;

    for (int column = 0; column <= 5; ++column)
        for (const auto dx : { -6, 0, 6 })
            path.push_back (cell (bongo, column) + juce::Point<int> (dx, 0));

    ChangeCounter messages (grid);
    grid.mouseDown (eventAt (grid, path.front(), path.front()));

    for (const auto& point : path)
        grid.mouseDrag (eventAt (grid, point, path.front()));

    grid.mouseUp (eventAt (grid, path.back(), path.front()));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stepOn (p, bongo, 5); }, 2000));
    pumpMessagesFor (50);

    for (int column = 0; column < 8; ++column)
        EXPECT_EQ (stepOn (p, bongo, column), column <= 5) << column;

    // JUCE merges the drag's messages into few callbacks.
    EXPECT_GE (messages.calls, 1);
    EXPECT_LE (messages.calls, 6);

    // Back over them, straight from one button to the next, switches them again.
    gesture (grid, { cell (bongo, 5), cell (bongo, 4), cell (bongo, 3), cell (bongo, 2), cell (bongo, 1), cell (bongo, 0) });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! stepOn (p, bongo, 0); }, 2000));

    for (int column = 0; column <= 5; ++column)
        EXPECT_FALSE (stepOn (p, bongo, column)) << column;

    // Over a gap and back onto the same button switches it again; over a hidden column, never.
    grid.setNumSteps (3);
    gesture (grid, { cell (bongo, 1), gapAfter (bongo, 1), cell (bongo, 1), cell (bongo, 2), cell (bongo, 3), cell (bongo, 4) });
    pumpMessagesFor (100);
    EXPECT_FALSE (stepOn (p, bongo, 1));
    EXPECT_TRUE (stepOn (p, bongo, 2));
    EXPECT_FALSE (stepOn (p, bongo, 3));
    EXPECT_FALSE (stepOn (p, bongo, 4));
    expectGridShown (window, p);
}

TEST (StepGrid, TheCountBarSetsTheSequencersLengthAndHidesTheColumnsBeyond)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;
    auto& bar = window.stepsWindow;

    const auto expectCount = [&] (int n)
    {
        EXPECT_EQ (bar.getNumSteps(), n);
        EXPECT_EQ (p.arpeggiator.getNumSteps(), n);
        EXPECT_EQ (p.stepCount.load(), n);

        for (int i = 1; i <= 32; ++i)
        {
            EXPECT_EQ (bar.countButtons[i - 1]->getToggleState(), i <= n) << "number " << i;
            EXPECT_EQ (window.sequencerWindow.rows[2][i - 1]->isVisible(), i <= n) << "column " << i - 1;
        }
    };

    // A click on one number; count 1 lights only the first, 32 all of them.
    for (const int n : { 16, 1, 32 })
    {
        SCOPED_TRACE (n);
        gesture (bar, { count (n) });
        ASSERT_TRUE (pumpMessagesUntil ([&] { return p.stepCount == n; }, 2000));
        expectCount (n);
    }

    // A drag from 1 to 8 ends at 8, whatever it passed; the gaps and the ends choose nothing.
    gesture (bar, { count (1), count (2), { 4 + 20 * 2 + 19, 8 }, count (4), count (6), count (8), { 4 + 20 * 7 + 19, 8 } });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.stepCount == 8; }, 2000));
    pumpMessagesFor (50);
    expectCount (8);

    gesture (bar, { { 2, 8 } });
    pumpMessagesFor (50);
    expectCount (8);

    // The toggle states of hidden steps stay as they were.
    EXPECT_TRUE (buttonOn (window, 5, 20));
    EXPECT_TRUE (stepOn (p, 5, 20));
}

TEST (StepGrid, ReturnOnAFocusedButtonActsAsAClickOnIt)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;
    auto& bar = window.stepsWindow;
    // As the keyboard reaches a button that has the focus.
    const auto pressReturn = [] (juce::Component& focused) { return focused.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); };

    // A number chooses its count, and the lit numbers show that count.
    ASSERT_TRUE (pressReturn (*bar.countButtons[4]));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.stepCount == 5; }, 2000));
    pumpMessagesFor (50);
    EXPECT_EQ (bar.getNumSteps(), 5);
    EXPECT_EQ (p.arpeggiator.getNumSteps(), 5);
    EXPECT_EQ (window.sequencerWindow.getNumSteps(), 5);

    for (int n = 1; n <= 32; ++n)
        EXPECT_EQ (bar.countButtons[n - 1]->getToggleState(), n <= 5) << "number " << n;

    // A step switches and reaches the sequencer.
    constexpr int bongo = 3;
    ASSERT_FALSE (stepOn (p, bongo, 1));
    ASSERT_TRUE (pressReturn (*window.sequencerWindow.rows[bongo][1]));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stepOn (p, bongo, 1); }, 2000));
    expectGridShown (window, p);
}

TEST (StepGrid, CountsFromAnywhereAreBroughtIntoRange)
{
    SequencerWindow grid;
    StepsWindow bar;

    struct Case { int asked, shown; };

    for (const auto& c : { Case { 0, 1 }, Case { -5, 1 }, Case { 1, 1 }, Case { 32, 32 }, Case { 33, 32 }, Case { 999, 32 } })
    {
        grid.setNumSteps (c.asked);
        bar.setNumSteps (c.asked);
        EXPECT_EQ (grid.getNumSteps(), c.shown) << c.asked;
        EXPECT_EQ (bar.getNumSteps(), c.shown) << c.asked;
        EXPECT_TRUE (grid.rows[0][0]->isVisible()) << c.asked;
        EXPECT_EQ (grid.rows[0][31]->isVisible(), c.shown == 32) << c.asked;
        EXPECT_TRUE (bar.countButtons[0]->getToggleState()) << c.asked;
        EXPECT_EQ (bar.countButtons[31]->getToggleState(), c.shown == 32) << c.asked;
    }
}

TEST (StepGrid, ABuiltInRhythmFillsBothHalvesAndShowsAll32Columns)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;
    auto& grid = window.sequencerWindow;
    grid.setNumSteps (16);

    ChangeCounter messages (grid);
    grid.loadBuiltInPattern (0); // "Rumba"
    EXPECT_STREQ (SequencerWindow::builtInPatternNames[0], "Rumba");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return messages.calls > 0; }, 2000));
    EXPECT_EQ (messages.calls, 1);
    EXPECT_EQ (grid.getNumSteps(), 32);

    for (int column = 0; column < 32; ++column)
    {
        EXPECT_EQ (stepOn (p, 0, column), column % 2 == 0) << column;     // bass drum 0 2 4 ... 30
        EXPECT_TRUE (stepOn (p, 5, column)) << column;                    // maracas throughout
        EXPECT_FALSE (stepOn (p, 3, column)) << column;                   // no bongo
        EXPECT_TRUE (grid.rows[0][column]->isVisible()) << column;
    }

    const int rumbaClaves[] = { 0, 3, 6, 10, 12 };

    for (int column = 0; column < 32; ++column)
        EXPECT_EQ (stepOn (p, 4, column), std::find (std::begin (rumbaClaves), std::end (rumbaClaves), column % 16) != std::end (rumbaClaves)) << column;

    // The last rhythm of the table, and one past it, which does nothing.
    grid.loadBuiltInPattern (8);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! stepOn (p, 4, 0); }, 2000)); // "Samba Cansion" has no claves
    pumpMessagesFor (50);
    EXPECT_TRUE (stepOn (p, 2, 19)); // conga high 2 3 10 11

    messages.calls = 0;
    grid.loadBuiltInPattern (9);
    grid.loadBuiltInPattern (-1);
    pumpMessagesFor (50);
    EXPECT_EQ (messages.calls, 0);
    expectGridShown (window, p);
}

TEST (StepGrid, TheCursorFollowsThePlayingStepOnTheRefreshTick)
{
    OpenEditor open;
    auto& window = open.window();
    auto& bar = window.stepsWindow;
    auto& sequencer = open.processor.arpeggiator;
    const auto tick = [&] { window.timerCallback (TamborellPluginWindow::refreshTimer); };

    EXPECT_EQ (bar.getShownStep(), StepsWindow::noStepShown);
    EXPECT_EQ (bar.indicator.getBounds(), juce::Rectangle<int> (3, 0, 21, 16));

    struct Case { int currentStep, shown, x; };
    const Case cases[] = {
        { -1, StepsWindow::noStepShown, 3 },   // not started: where it was built
        { 0, 0, 3 },
        { 5, 5, 103 },
        { -1, 5, 103 },                        // stopped: stays on the last step
        { 31, 31, 623 },
        { 32, 31, 623 },                       // no such step: ignored
    };

    for (const auto& c : cases)
    {
        sequencer.currentStep = c.currentStep;
        tick();
        EXPECT_EQ (bar.getShownStep(), c.shown) << c.currentStep;
        EXPECT_EQ (bar.indicator.getBounds(), juce::Rectangle<int> (c.x, 0, 21, 16)) << c.currentStep;
    }

    // The frame surrounds count button s + 1 with a pixel to spare on each side.
    sequencer.currentStep = 9;
    tick();
    EXPECT_EQ (bar.indicator.getBounds().reduced (1, 0), bar.countButtons[9]->getBounds());
    EXPECT_EQ (bar.indicator.getParentComponent(), &bar);
    EXPECT_EQ (bar.getIndexOfChildComponent (&bar.indicator), bar.getNumChildComponents() - 1) << "the frame lies over the numbers";
}

TEST (StepGrid, TheProcessorsChangeMessageShowsItsGridOnlyWhenTheGridChanged)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;

    // A message without the flag changes no button.
    p.arpeggiator.grid[3][1] = true;
    p.sendChangeMessage();
    pumpMessagesFor (50);
    EXPECT_FALSE (buttonOn (window, 3, 1));

    // A state restored while the window is open: the grid, and its step count, show at once.
    p.arpeggiator.grid[0][0] = false;
    p.arpeggiator.setNumSteps (16);
    const auto state = p.createStateXml();
    p.arpeggiator.grid[3][1] = false;
    p.arpeggiator.grid[0][0] = true;
    p.arpeggiator.setNumSteps (32);

    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (*state, bytes);
    ASSERT_TRUE (p.restoreState (bytes.getData(), (int) bytes.getSize()));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! p.gridChanged; }, 2000));
    pumpMessagesFor (50);

    expectGridShown (window, p);
    EXPECT_TRUE (buttonOn (window, 3, 1));
    EXPECT_FALSE (buttonOn (window, 0, 0));
    EXPECT_EQ (window.stepsWindow.getNumSteps(), 16);
    EXPECT_EQ (window.sequencerWindow.getNumSteps(), 16);

    // A cycle that re-drew a random row: the row shows the draw, and the buttons' states are
    // not copied back over it.
    p.arpeggiator.randomRows[4] = true;

    for (int column = 0; column < 32; ++column)
        p.arpeggiator.grid[4][(size_t) column] = column % 3 == 0;

    p.gridChanged = true;
    p.sendChangeMessage();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! p.gridChanged; }, 2000));
    pumpMessagesFor (50);
    expectGridShown (window, p);
    EXPECT_TRUE (buttonOn (window, 4, 30));
}

TEST (StepGrid, AStateRestoredWhileAClickIsOnItsWayKeepsItsStepsAndTheClick)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;
    constexpr int bongo = 3, claves = 4;

    // A state whose bongo plays steps 0 to 3, where the window shows none.
    for (size_t column = 0; column < 4; ++column)
        p.arpeggiator.grid[bongo][column] = true;

    const auto state = p.createStateXml();

    for (size_t column = 0; column < 4; ++column)
        p.arpeggiator.grid[bongo][column] = false;

    juce::MemoryBlock bytes;
    juce::AudioProcessor::copyXmlToBinary (*state, bytes);

    // A click has switched claves step 1 on; before its change message arrives, the host
    // restores the state.
    ASSERT_FALSE (buttonOn (window, claves, 1));
    window.sequencerWindow.rows[claves][1]->setToggleState (true, juce::sendNotification);
    ASSERT_TRUE (p.restoreState (bytes.getData(), (int) bytes.getSize()));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! p.gridChanged; }, 2000));
    pumpMessagesFor (50);

    for (int column = 0; column < 4; ++column)
        EXPECT_TRUE (stepOn (p, bongo, column)) << "the restored bongo step " << column;

    EXPECT_TRUE (stepOn (p, claves, 1)) << "the click";
    expectGridShown (window, p);
}
