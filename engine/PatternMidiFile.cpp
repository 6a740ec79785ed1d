#include "PatternMidiFile.h"
#include "SafeFile.h"
#include "TamborellAudioProcessor.h"

namespace tamborell
{
    int midiTicksPerQuarterNote (int rateIndex, bool triplet) noexcept
    {
        // Steps per quarter note for one bar, 1/2, 1/4, 1/8, 1/16 and 1/32, straight and triplet.
        // One bar counts as four quarter notes whatever the host's time signature.
        constexpr double straight[] = { 0.25, 0.5, 1.0, 2.0, 4.0, 8.0 };
        constexpr double triplets[] = { 1.0, 0.75, 1.5, 3.0, 6.0, 12.0 };

        if (rateIndex < 0 || rateIndex > 5)
            return midiTicksPerStep;

        return (int) (midiTicksPerStep * (triplet ? triplets : straight)[rateIndex]);
    }

    juce::MidiFile patternMidiFile (const PatternSnapshot& pattern)
    {
        juce::MidiMessageSequence track;
        const auto steps = juce::jlimit (0, tamborell::numSteps, pattern.stepCount);

        // Added in step, then row order; the sequence keeps that order among events at one tick,
        // so the note-offs of a step come before the note-ons of the next.
        for (int step = 0; step < steps; ++step)
        {
            for (size_t row = 0; row < pattern.grid.size(); ++row)
            {
                const auto note = pattern.notes[row];

                if (! pattern.grid[row][(size_t) step] || note < 0 || note > 127)
                    continue;

                const auto start = (double) (midiTicksPerStep * step);
                track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), start);
                track.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), start + midiTicksPerStep);
            }
        }

        juce::MidiFile file;
        file.setTicksPerQuarterNote (midiTicksPerQuarterNote (pattern.rateIndex, pattern.triplet));
        file.addTrack (track);
        return file;
    }

    juce::MemoryBlock patternMidiFileBytes (const PatternSnapshot& pattern)
    {
        // JUCE's writer leaves out a repeated status byte and ends the track itself.
        juce::MemoryOutputStream out;
        patternMidiFile (pattern).writeTo (out, 1);
        return out.getMemoryBlock();
    }
}

tamborell::PatternSnapshot TamborellAudioProcessor::capturePattern() const
{
    // Under the state lock, so a state, preset or pattern being applied is seen whole or not at all.
    const juce::ScopedLock lock (stateLock);
    tamborell::PatternSnapshot pattern;

    for (size_t row = 0; row < pattern.grid.size(); ++row)
    {
        for (size_t step = 0; step < pattern.grid[row].size(); ++step)
            pattern.grid[row][step] = arpeggiator.grid[row][step].load();

        pattern.notes[row] = instrumentNotes[row].load();
    }

    pattern.stepCount = arpeggiator.getNumSteps();
    pattern.rateIndex = rateIndex.load();
    pattern.triplet = tripletMode.load();
    return pattern;
}

juce::File TamborellAudioProcessor::patternMidiFileLocation() const
{
    const auto temp = settings.getTempFolder();
    return temp == juce::File() ? juce::File() : temp.getChildFile (getName() + ".mid");
}

juce::File TamborellAudioProcessor::writePatternMidiFile()
{
    // Dragging a pattern out is taken as leaving it to the host: the sequencer stops playing it.
    sequencerPower = false;

    const auto file = patternMidiFileLocation();

    if (file == juce::File())
        return {};

    const auto bytes = tamborell::patternMidiFileBytes (capturePattern());

    // Written whole beside the target and renamed over it, so a drag never hands over half a
    // file; a write that fails leaves nothing of its own behind.
    if (! tamborell::replaceFileAtomically (file, bytes.getData(), bytes.getSize()))
        return {};

    return file;
}
