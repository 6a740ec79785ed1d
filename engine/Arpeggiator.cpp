#include "Arpeggiator.h"
#include <cstdint>
#include <cstring>

namespace
{
    // Far below a sample, far above the rounding of a position computed from the host's.
    constexpr double boundaryTolerance = 1.0e-6;

    /** The power of two just above a positive, finite, normal value: its exponent bits alone,
        doubled, without the library's calls. */
    double nextPowerOfTwoAbove (double value) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        bits &= 0x7ff0000000000000ull;
        double power;
        std::memcpy (&power, &bits, sizeof (power));
        return 2.0 * power;
    }

    /** How far a phase may move on by whole samples in one addition, rounding as that many
        additions of one would: inside its power of two every such addition is exact. The room
        itself is exact, the phase being at least half the power; 0 outside the range where that
        holds. */
    double exactRoom (double phase) noexcept
    {
        return phase >= 1.0 && phase < 0x1p52 ? nextPowerOfTwoAbove (phase) - phase : 0.0;
    }
}

Arpeggiator::Arpeggiator()
{
    for (size_t row = 0; row < grid.size(); ++row)
    {
        notes[row] = tamborell::instruments[row].defaultNote;
        randomRows[row] = false;

        for (auto& step : grid[row])
            step = false;
    }

    startTimerHz (30);
}

Arpeggiator::~Arpeggiator()
{
    stopTimer();
}

void Arpeggiator::reset() noexcept
{
    newStep = true;
    phase = 0.0;
    currentStep = 0;
    gate = idle;
}

void Arpeggiator::setTiming (double tempo, double stepLengthWholeNotes, double sampleRate) noexcept
{
    if (tempo == cachedTempo && stepLengthWholeNotes == cachedStepLength && sampleRate == cachedSampleRate)
        return;

    cachedTempo = tempo;
    cachedStepLength = stepLengthWholeNotes;
    stepsPerBeat = 0.25 / stepLengthWholeNotes;
    cachedSampleRate = sampleRate;
    samplesPerStep = 240000.0 / tempo * stepLengthWholeNotes * sampleRate / 1000.0;
}

void Arpeggiator::setNumSteps (int steps) noexcept
{
    numSteps = juce::jlimit (1, tamborell::numSteps, steps);
}

void Arpeggiator::syncToPosition (double position) noexcept
{
    const auto steps = getNumSteps();

    auto s = stepsPerBeat * position;

    if (position < 0.0)
    {
        // Before the host's zero: wait on the last step, timed so that the clock crosses into
        // step 0 exactly when the host reaches zero.
        currentStep = steps - 1;
        phase = s > -1.0 ? (1.0 + s) * samplesPerStep : 0.0;
        gate = idle;
        newStep = false;
        return;
    }

    // The whole steps before the position and the next boundary, from one truncation where the
    // count fits in 62 bits: exactly floor and ceil there, in a shorter chain of instructions.
    const auto fits = s < 0x1p62;
    auto count = fits ? (std::int64_t) s : std::int64_t { 0 };
    auto wholeSteps = fits ? (double) count : std::floor (s);
    const auto nextBoundary = fits ? (wholeSteps < s ? wholeSteps + 1.0 : wholeSteps) : std::ceil (s);

    // A position a rounding error short of a step boundary is on the boundary: otherwise the
    // clock would step back and play the previous step again.
    if ((nextBoundary - s) * samplesPerStep < boundaryTolerance)
    {
        count += nextBoundary != wholeSteps ? 1 : 0;
        s = wholeSteps = nextBoundary;
    }

    phase = (s - wholeSteps) * samplesPerStep;

    const auto step = fits ? stepOfCount (count, steps) : (int) std::fmod (wholeSteps, (double) steps);

    if (step == currentStep)
        return;

    currentStep = step;
    newStep = true;

    if (step == 0)
        redrawRandomRows();
}

int Arpeggiator::stepOfCount (std::int64_t count, int steps) noexcept
{
    // A host that plays on finds the clock on the step of the last block or the next one: the
    // remainder follows from the last without a division.
    if (steps != countedSteps || count < lastCount || count > lastCount + 1)
        lastStepOfCount = (int) (count % steps);
    else if (count == lastCount + 1)
        lastStepOfCount = lastStepOfCount + 1 < steps ? lastStepOfCount + 1 : 0;

    lastCount = count;
    countedSteps = steps;
    return lastStepOfCount;
}

void Arpeggiator::renderMidi (juce::MidiBuffer& midi, int firstSample, int numSamples) noexcept
{
    if (! running)
        return;

    // The clock moves one sample at a time, but only a few samples of a block start a step or
    // make its note-offs due: the samples between two of them are passed in one go.
    const auto end = firstSample + numSamples;

    for (int t = firstSample; t < end;)
    {
        if (newStep)
        {
            const auto step = (size_t) juce::jlimit (0, tamborell::numSteps - 1, currentStep.load());

            for (size_t row = 0; row < grid.size(); ++row)
            {
                // A row mapped to no note (-1, an unknown name) plays nothing, rather than
                // another instrument's note 127.
                if (grid[row][step] && juce::isPositiveAndBelow ((int) notes[row], 128))
                {
                    heldNote[row] = notes[row];
                    const juce::uint8 noteOn[] = { 0x90, (juce::uint8) heldNote[row], 127 };
                    midi.addEvent (noteOn, 3, t);
                    noteHeld[row] = true;
                }
            }

            newStep = false;
            gate = notesOn;
        }
        else if (gate == noteOffsDue)
        {
            sendNoteOffs (midi, t); // once: later samples of the step find no note held
        }

        // A step whose start falls on a sample begins on that sample, whatever the rounding.
        const auto stepEnd = samplesPerStep - boundaryTolerance;
        const auto halfStep = samplesPerStep * 0.5;
        const auto nextThreshold = gate == notesOn ? juce::jmin (stepEnd, halfStep) : stepEnd;

        const auto remaining = end - t;

        // Most spans end before the next threshold, with a sample to spare, and inside the
        // phase's power of two: they pass in one addition, exact as the single ones would be.
        if (nextThreshold - phase > remaining + 1.0 && exactRoom (phase) > remaining)
        {
            phase += remaining;
            break;
        }

        // Samples whose phase surely stays below the next threshold, with a sample to spare for
        // rounding, pass at once; the last few are counted one by one.
        const auto surelyQuiet = std::ceil (nextThreshold - phase) - 2.0;
        const auto passed = surelyQuiet > 0.0 ? (int) juce::jmin ((double) remaining, surelyQuiet) : 0;
        advancePhase (passed);

        auto samples = passed;

        while (samples < remaining)
        {
            phase += 1.0;
            ++samples;

            if (phase >= stepEnd)
            {
                if (currentStep + 1 >= getNumSteps())
                {
                    currentStep = 0;
                    redrawRandomRows();
                }
                else
                {
                    ++currentStep;
                }

                newStep = true;
                phase -= samplesPerStep;
                break;
            }

            if (gate == notesOn && phase >= halfStep)
            {
                gate = noteOffsDue;
                break;
            }
        }

        t += samples;
    }
}

void Arpeggiator::advancePhase (int numSamples) noexcept
{
    // The same phase as that many additions of one sample each: within one power of two every
    // addition is exact, so only those that cross into the next power of two are made singly,
    // and they round as they always did.
    while (numSamples > 0)
    {
        const auto exact = (int) juce::jmin ((double) numSamples, std::ceil (exactRoom (phase)) - 1.0);

        if (exact > 0)
        {
            phase += (double) exact;
            numSamples -= exact;

            if (numSamples == 0)
                break;
        }

        phase += 1.0;
        --numSamples;
    }
}

void Arpeggiator::sendNoteOffs (juce::MidiBuffer& midi, int samplePosition) noexcept
{
    for (size_t row = 0; row < grid.size(); ++row)
    {
        if (noteHeld[row])
        {
            const juce::uint8 noteOff[] = { 0x80, (juce::uint8) heldNote[row], 0 }; // the note that was sent
            midi.addEvent (noteOff, 3, samplePosition);
            noteHeld[row] = false;
        }
    }
}

void Arpeggiator::stopAll (juce::MidiBuffer& midi, int samplePosition) noexcept
{
    sendNoteOffs (midi, samplePosition);
    gate = idle;
}

void Arpeggiator::redrawRandomRows() noexcept
{
    const auto steps = (size_t) getNumSteps();
    bool anyRandom = false;

    for (size_t step = 0; step < steps; ++step)
    {
        for (size_t row = 0; row < grid.size(); ++row)
        {
            if (! randomRows[row])
                continue;

            anyRandom = true;

            // The drums fill a quarter of their steps, claves and maracas half of theirs.
            if (row < 4)
                grid[row][step] = random.nextBool() ? random.nextBool() : false;
            else
                grid[row][step] = random.nextBool();
        }
    }

    if (anyRandom)
        redrawPending = true;
}

void Arpeggiator::timerCallback()
{
    if (redrawPending.exchange (false))
        sendChangeMessage();
}
