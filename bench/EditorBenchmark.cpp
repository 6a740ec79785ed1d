// What opening the plug-in's window costs: building the editor with all its controls and
// painting its first frame, the first time in a process and again, as a ratio to painting the
// bare skin background at the same size in the same run (the least any window does to show).
#include "engine/TamborellAudioProcessor.h"
#include <benchmark/benchmark.h>
#include <chrono>

namespace
{
    using Clock = std::chrono::steady_clock;

    double millisecondsSince (Clock::time_point start)
    {
        return (double) std::chrono::duration_cast<std::chrono::microseconds> (Clock::now() - start).count() / 1000.0;
    }

    /** Builds the editor and paints it once, as a host showing it would. */
    double openEditor (TamborellAudioProcessor& processor)
    {
        const auto start = Clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        const auto frame = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (frame.getPixelAt (400, 300));
        editor.reset();
        return millisecondsSince (start);
    }

    double paintBackground (const juce::Image& background)
    {
        const auto start = Clock::now();
        juce::Image frame (juce::Image::ARGB, background.getWidth(), background.getHeight(), true);
        {
            juce::Graphics g (frame);
            g.drawImageAt (background, 0, 0);
        }
        benchmark::DoNotOptimize (frame.getPixelAt (400, 300));
        return millisecondsSince (start);
    }
}

/** "first_open_ms" is the first editor of the process (run this benchmark alone, with
    --benchmark_filter=editor, for that figure to mean it); "open_ms" every later one. */
static void editorOpen (benchmark::State& state)
{
    static double firstOpen = -1.0;

    TamborellAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    if (firstOpen < 0.0)
        firstOpen = openEditor (processor);

    const auto background = processor.sharedData->getImage (SharedData::background);
    double opening = 0.0, baseline = 0.0;

    for (auto _ : state)
    {
        opening += openEditor (processor);
        baseline += paintBackground (background);
    }

    const auto n = (double) state.iterations();
    state.counters["first_open_ms"] = firstOpen;
    state.counters["open_ms"] = opening / n;
    state.counters["background_ms"] = baseline / n;
    state.counters["ratio"] = opening / juce::jmax (1.0e-6, baseline);
}

BENCHMARK (editorOpen)->Unit (benchmark::kMillisecond)->MinTime (2.0);
