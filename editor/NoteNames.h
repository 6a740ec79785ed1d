// Note names as the settings window shows and reads them: a pitch class and an octave, with
// middle C (MIDI note 60) named C3, so that note 0 is C-2 and note 127 is G8.
#pragma once

#include <juce_core/juce_core.h>

namespace tamborell::noteNames
{
    /** The name of a MIDI note, or the empty text outside 0..127. */
    juce::String nameOf (int note);

    /** A typed text in the spelling the names use: the letter in upper case, the accidental in
        lower case, at most four characters, and sharps or flats spelt as the names spell them
        ("db3" becomes "C#3", "B#3" becomes "C3"; the octave stays as typed). */
    juce::String normalise (const juce::String& typed);

    /** The note a text names exactly, or -1 when it names none. */
    int noteFor (const juce::String& name);
}
