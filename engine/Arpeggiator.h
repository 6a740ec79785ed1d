// The step sequencer: a grid of six rows (instrument order) by 32 steps and a clock counted in
// samples. It writes note-ons and note-offs into the block's MIDI, which the instruments then
// play. A random row is re-drawn at the start of every cycle.
//
// The editor writes the grid, random flags and step count from the message thread while the
// audio thread plays them, so those fields are atomic. The change message that announces a
// re-draw can't be sent from the audio thread; the re-draw raises a flag that a message-thread
// timer turns into the message.
#pragma once

#include "Instrument.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <array>
#include <atomic>
#include <cstdint>

class Arpeggiator : public juce::ChangeBroadcaster,
                    private juce::Timer
{
public:
    using Row = std::array<std::atomic<bool>, tamborell::numSteps>;

    Arpeggiator();
    ~Arpeggiator() override;

    /** Back to step 0 with a fresh step due at the next rendered sample. */
    void reset() noexcept;

    /** Recomputes the step length in samples when tempo, step length or rate changed. */
    void setTiming (double tempo, double stepLengthWholeNotes, double sampleRate) noexcept;

    /** Moves the clock to the host's position, in quarter notes. */
    void syncToPosition (double positionInQuarterNotes) noexcept;

    /** Runs the clock over a span of the block, adding its notes at their sample positions. */
    void renderMidi (juce::MidiBuffer& midi, int firstSample, int numSamples) noexcept;

    /** A note-off at the position for every held note. */
    void stopAll (juce::MidiBuffer& midi, int samplePosition) noexcept;

    /** Steps per cycle, limited to 1..32 so that it can index the grid. */
    void setNumSteps (int steps) noexcept;
    int getNumSteps() const noexcept { return juce::jlimit (1, tamborell::numSteps, numSteps.load (std::memory_order_relaxed)); }

    double getSamplesPerStep() const noexcept { return samplesPerStep; }

    enum Gate { idle = 0, notesOn = 1, noteOffsDue = 2 };

    int gate = idle;
    std::atomic<int> currentStep { -1 };
    double samplesPerStep = 22050.0;
    double phase = 0.0;
    std::atomic<bool> running { false };
    std::array<std::atomic<int>, tamborell::numInstruments> notes;
    std::array<Row, tamborell::numInstruments> grid;
    std::array<bool, tamborell::numInstruments> noteHeld {};
    std::array<int, tamborell::numInstruments> heldNote {};
    std::array<std::atomic<bool>, tamborell::numInstruments> randomRows;
    juce::Random random; // seeded once, when built, so instances and quick re-draws differ
    bool newStep = false;

private:
    void redrawRandomRows() noexcept;
    void sendNoteOffs (juce::MidiBuffer& midi, int samplePosition) noexcept;
    void advancePhase (int numSamples) noexcept;
    int stepOfCount (std::int64_t count, int steps) noexcept;
    void timerCallback() override;

    double cachedTempo = 0.0, cachedSampleRate = 42.0, cachedStepLength = 42.0;
    double stepsPerBeat = 0.25 / 42.0; // worked out with the step length, not on every block
    std::atomic<int> numSteps { tamborell::numSteps }; // written through setNumSteps only
    std::atomic<bool> redrawPending { false };

    // The last whole-step count that syncToPosition turned into a step, for the next one.
    std::int64_t lastCount = -2;
    int countedSteps = 0, lastStepOfCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Arpeggiator)
};
