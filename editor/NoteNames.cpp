#include "NoteNames.h"

namespace tamborell::noteNames
{
    namespace
    {
        const char* const pitchClasses[] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };

        // Each spelling the names don't use, and the one they use for the same pitch class, in
        // the order they are applied.
        const std::pair<const char*, const char*> respellings[] = {
            { "Db", "C#" }, { "D#", "Eb" }, { "E#", "F" }, { "Fb", "E" }, { "Gb", "F#" },
            { "G#", "Ab" }, { "A#", "Bb" }, { "Cb", "B" }, { "B#", "C" },
        };

        constexpr int maximumLength = 4;

        juce::String normaliseOnce (const juce::String& typed)
        {
            auto text = typed.substring (0, 1).toUpperCase()
                      + typed.substring (1, 2).toLowerCase()
                      + typed.substring (2, maximumLength);

            for (const auto& [from, to] : respellings)
                text = text.replace (from, to);

            return text;
        }
    }

    juce::String nameOf (int note)
    {
        if (note < 0 || note > 127)
            return {};

        return juce::String (pitchClasses[note % 12]) + juce::String (note / 12 - 2);
    }

    juce::String normalise (const juce::String& typed)
    {
        // A respelling can bring a new pair of letters together ("E#B3" to "FB3", then "E3"):
        // passes go on until the text settles, as the editor's own chain of changes does.
        auto text = typed;

        for (int pass = 0; pass < 2 * maximumLength + 2; ++pass)
        {
            const auto next = normaliseOnce (text);

            if (next == text)
                break;

            text = next;
        }

        return text;
    }

    int noteFor (const juce::String& name)
    {
        for (int note = 0; note < 128; ++note)
            if (nameOf (note) == name)
                return note;

        return -1;
    }
}
