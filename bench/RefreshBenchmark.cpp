// What the window's 55 ms refresh costs while the host plays: one tick of the refresh timer with
// the step cursor following the sequencer, and the repaint of the bar where the cursor moved, as
// a ratio to the same tick in a window whose sequencer is switched off, where the cursor has
// nothing to do and the tick does only what it did before the window had a step grid.
#include "PlayingProcessor.h"
#include "editor/TamborellPluginWindow.h"
#include "editor/TamborellProcessorEditor.h"
#include <benchmark/benchmark.h>
#include <chrono>

namespace
{
    using Clock = std::chrono::steady_clock;

    double microsecondsSince (Clock::time_point start)
    {
        return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - start).count() / 1000.0;
    }

    /** A playing processor with its editor open, which the host plays for one refresh period
        between ticks. */
    struct PlayingWindow
    {
        explicit PlayingWindow (bool sequencerOn)
        {
            playing.processor.sequencerPower = sequencerOn;
            editor.reset (dynamic_cast<TamborellProcessorEditor*> (playing.processor.createEditor()));
        }

        TamborellPluginWindow& window() { return *editor->getWindow(); }

        /** The audio of one refresh period (55 ms) in whole blocks, the remainder carried over. */
        void playOnePeriod()
        {
            due += 0.055 * PlayingProcessor::sampleRate / PlayingProcessor::blockSize;

            for (; due >= 1.0; due -= 1.0)
                playing.renderBlock();
        }

        /** One tick, and the repaint of what the cursor's move uncovered and covers, as the
            window's peer would paint it. */
        double timedTick()
        {
            auto& w = window();
            const auto before = w.stepsWindow.indicator.getBounds();
            const auto start = Clock::now();

            w.timerCallback (TamborellPluginWindow::refreshTimer);
            timerOnly += microsecondsSince (start);

            if (const auto after = w.stepsWindow.indicator.getBounds(); after != before)
            {
                const auto dirty = before.getUnion (after) + w.stepsWindow.getPosition();
                const auto painted = w.createComponentSnapshot (dirty, true, 1.0f);
                benchmark::DoNotOptimize (painted.getPixelAt (0, 0));
                ++cursorMoves;
            }

            return microsecondsSince (start);
        }

        PlayingProcessor playing;
        std::unique_ptr<TamborellProcessorEditor> editor;
        double due = 0.0, timerOnly = 0.0;
        int cursorMoves = 0;
    };
}

/** "tick_us" is one refresh tick with the cursor following the host's playing (the repaint of its
    move included), "baseline_us" the tick of a window whose cursor stays put; "cursor_moves" how
    many of the ticks moved the cursor (at 120 BPM and 1/8 a step lasts 250 ms: about one in 4.5);
    "timer_us" the tick with the cursor without the repaint. */
static void windowRefresh (benchmark::State& state)
{
    PlayingWindow withCursor (true), withoutCursor (false);
    double ticking = 0.0, baseline = 0.0;

    for (auto _ : state)
    {
        withCursor.playOnePeriod();
        withoutCursor.playOnePeriod();
        ticking += withCursor.timedTick();
        baseline += withoutCursor.timedTick();
    }

    if (withoutCursor.cursorMoves != 0)
        state.SkipWithError ("the baseline's cursor moved");

    const auto n = (double) state.iterations();
    state.counters["tick_us"] = ticking / n;
    state.counters["baseline_us"] = baseline / n;
    state.counters["timer_us"] = withCursor.timerOnly / n;
    state.counters["cursor_moves"] = withCursor.cursorMoves / n;
    state.counters["ratio"] = ticking / juce::jmax (1.0e-9, baseline);
}

BENCHMARK (windowRefresh)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
