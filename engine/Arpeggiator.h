// The step sequencer: a grid of six rows (instrument order) by 32 steps and a clock counted in
// samples. The editor writes the grid, random flags and step count from the message thread while
// the audio thread plays them, so every field either side writes is atomic.
#pragma once

#include "Instrument.h"
#include <juce_events/juce_events.h>
#include <array>
#include <atomic>

class Arpeggiator : public juce::ChangeBroadcaster
{
public:
    using Row = std::array<std::atomic<bool>, tamborell::numSteps>;

    Arpeggiator();

    /** Back to step 0 with a fresh step due at the next rendered sample. */
    void reset() noexcept;

    /** Recomputes the step length in samples when tempo, step length or rate changed. */
    void setTiming (double tempo, double stepLengthWholeNotes, double sampleRate) noexcept;

    /** Steps per cycle, limited to 1..32 so that it can index the grid. */
    void setNumSteps (int steps) noexcept;
    int getNumSteps() const noexcept { return numSteps.load (std::memory_order_relaxed); }

    int gate = 0;
    std::atomic<int> numSteps { tamborell::numSteps };
    std::atomic<int> currentStep { -1 };
    double samplesPerStep = 22050.0;
    double phase = 0.0;
    std::atomic<bool> running { false };
    std::array<std::atomic<int>, tamborell::numInstruments> notes;
    std::array<Row, tamborell::numInstruments> grid;
    std::array<bool, tamborell::numInstruments> noteHeld {};
    std::array<std::atomic<bool>, tamborell::numInstruments> randomRows;
    juce::Random random;
    bool newStep = false;

private:
    double cachedTempo = 0.0, cachedSampleRate = 42.0, cachedStepLength = 42.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arpeggiator)
};
