// What the step sequencer costs per block while it follows a playing host, as the processor runs
// it: the default pattern at its default rate (1/8) and 120 BPM, 44.1 kHz, blocks of 256 or 32
// samples, the clock moved to the host's position and then run over the block. The ratio is to
// copying a stereo block of the same length, timed in alternate batches in the same run.
#include "engine/TamborellAudioProcessor.h"
#include <benchmark/benchmark.h>
#include <chrono>

namespace
{
    constexpr int framesPerBatch = 64 * 256; // a batch lasts long enough for the clock to resolve it
    constexpr double sampleRate = 44100.0, bpm = 120.0;
}

/** "ratio" is the sequencer's time over the copy's; "events_per_block" shows that it played. */
static void sequencerOverCopy (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto blockSize = (int) state.range (0);
    const auto blocksPerBatch = framesPerBatch / blockSize;

    auto processor = std::make_unique<TamborellAudioProcessor>(); // its sequencer holds the default pattern
    auto& sequencer = processor->arpeggiator;
    sequencer.setTiming (bpm, 0.125, sampleRate);
    sequencer.reset();
    sequencer.running = true;

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> source (2, blockSize), work (2, blockSize);
    source.clear();
    double ppq = 0.0;
    juce::int64 events = 0, blocks = 0;

    Clock::duration sequencerTime {}, copyTime {};

    for (auto _ : state)
    {
        const auto start = Clock::now();

        for (int b = 0; b < blocksPerBatch; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::copy (work.getWritePointer (ch), source.getReadPointer (ch), blockSize);

            benchmark::ClobberMemory();
        }

        const auto middle = Clock::now();

        for (int b = 0; b < blocksPerBatch; ++b)
        {
            midi.clear();
            sequencer.syncToPosition (ppq);
            sequencer.renderMidi (midi, 0, blockSize);
            events += midi.getNumEvents();
            ppq += blockSize * bpm / (60.0 * sampleRate);
            benchmark::ClobberMemory();
        }

        const auto end = Clock::now();
        sequencerTime += end - middle;
        copyTime += middle - start;
        blocks += blocksPerBatch;
    }

    if (events == 0)
    {
        state.SkipWithError ("the sequencer played nothing");
        return;
    }

    const auto frames = (double) blocks * blockSize;
    const auto nanoseconds = [] (Clock::duration d) { return std::chrono::duration<double, std::nano> (d).count(); };

    state.counters["sequencer_ns_per_frame"] = nanoseconds (sequencerTime) / frames;
    state.counters["copy_ns_per_frame"] = nanoseconds (copyTime) / frames;
    state.counters["ratio"] = nanoseconds (sequencerTime) / juce::jmax (1.0, nanoseconds (copyTime));
    state.counters["events_per_block"] = (double) events / (double) blocks;
}

BENCHMARK (sequencerOverCopy)->Arg (256)->Arg (32);
