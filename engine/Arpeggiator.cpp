#include "Arpeggiator.h"

Arpeggiator::Arpeggiator()
{
    for (size_t row = 0; row < grid.size(); ++row)
    {
        notes[row] = tamborell::instruments[row].defaultNote;
        randomRows[row] = false;

        for (auto& step : grid[row])
            step = false;
    }
}

void Arpeggiator::reset() noexcept
{
    newStep = true;
    phase = 0.0;
    currentStep = 0;
    gate = 0;
}

void Arpeggiator::setTiming (double tempo, double stepLengthWholeNotes, double sampleRate) noexcept
{
    if (tempo == cachedTempo && stepLengthWholeNotes == cachedStepLength && sampleRate == cachedSampleRate)
        return;

    cachedTempo = tempo;
    cachedStepLength = stepLengthWholeNotes;
    cachedSampleRate = sampleRate;
    samplesPerStep = 240000.0 / tempo * stepLengthWholeNotes * sampleRate / 1000.0;
}

void Arpeggiator::setNumSteps (int steps) noexcept
{
    numSteps = juce::jlimit (1, tamborell::numSteps, steps);
}
