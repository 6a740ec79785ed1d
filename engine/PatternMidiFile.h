// The step pattern as a Standard MIDI File, for dragging into a host: format 1, one track, every
// step 96 ticks long, the ticks per quarter note chosen so that a step keeps the note value the
// tempo menu gives it. Built from a copy of the pattern taken at once, so that a grid the audio
// thread re-draws or a state applied meanwhile can't mix two patterns in one file.
#pragma once

#include "Instrument.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

namespace tamborell
{
    /** What the MIDI file is made of, as plain values. */
    struct PatternSnapshot
    {
        std::array<std::array<bool, numSteps>, numInstruments> grid {};
        std::array<int, numInstruments> notes {};
        int stepCount = numSteps;
        int rateIndex = 2;
        bool triplet = false;
    };

    /** Every step is this many ticks long; the note of a step lasts the whole step. */
    inline constexpr int midiTicksPerStep = 96;

    /** The file's division: 96 times the number of steps per quarter note, so one bar (rate 0)
        gives 24 and 1/32 triplets (rate 5) 1152; a rate outside 0..5 gives 96. */
    int midiTicksPerQuarterNote (int rateIndex, bool triplet) noexcept;

    /** The one track: for every step below the count (at most 32) and every row switched on
        there, a note-on of velocity 127 at the step's start and a note-off of velocity 0 at its
        end, on channel 1, in step then row order. A row whose note is no MIDI note (outside
        0..127) is left out rather than played on some other note. */
    juce::MidiFile patternMidiFile (const PatternSnapshot&);

    /** The whole file as it is written: running status, and no meta event but the end of track. */
    juce::MemoryBlock patternMidiFileBytes (const PatternSnapshot&);
}
