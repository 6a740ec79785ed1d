// One recording of an instrument, read once into memory, answering to the instrument's note.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace QuillmereVortel
{
    class ClapSound : public juce::SynthesiserSound
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<ClapSound>;

        ClapSound (const juce::String& soundName, juce::AudioFormatReader& source, double maxLengthSeconds);

        bool appliesToNote (int midiNoteNumber) override { return midiNoteNumber == note.load (std::memory_order_relaxed); }
        bool appliesToChannel (int) override { return true; }

        void setNote (int newNote) noexcept { note.store (newNote, std::memory_order_relaxed); }
        int getNote() const noexcept { return note.load (std::memory_order_relaxed); }

        const juce::String name;
        double sourceSampleRate = 0.0;
        juce::AudioBuffer<float> data; // the recording plus four samples of silence for interpolation
        int length = 0;

    private:
        std::atomic<int> note { 60 };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapSound)
    };
}
