// One recording of an instrument, decoded once into memory, answering to the instrument's note.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace QuillmereVortel
{
    /** A recording decoded to floats, never changed once made, so that any number of sounds (of
        any instance) may play it at once: at most two channels of its first samples, up to a
        maximum length, plus four samples of silence that interpolation reads past the end. */
    struct DecodedRecording
    {
        DecodedRecording (juce::AudioFormatReader& source, double maxLengthSeconds);

        double sourceSampleRate = 0.0;
        int length = 0;
        juce::AudioBuffer<float> samples;

        JUCE_DECLARE_NON_COPYABLE (DecodedRecording)
    };

    class ClapSound : public juce::SynthesiserSound
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<ClapSound>;

        /** A sound over a recording that others may share; it keeps the recording alive. */
        ClapSound (const juce::String& soundName, std::shared_ptr<const DecodedRecording> recordingToPlay);

        /** A sound over a recording of its own, decoded from the reader. */
        ClapSound (const juce::String& soundName, juce::AudioFormatReader& source, double maxLengthSeconds);

        bool appliesToNote (int midiNoteNumber) override { return midiNoteNumber == note.load (std::memory_order_relaxed); }
        bool appliesToChannel (int) override { return true; }

        void setNote (int newNote) noexcept { note.store (newNote, std::memory_order_relaxed); }
        int getNote() const noexcept { return note.load (std::memory_order_relaxed); }

        const juce::String name;
        const std::shared_ptr<const DecodedRecording> recording;
        const double sourceSampleRate;
        const juce::AudioBuffer<float> data; // the recording's samples, not a copy of them
        const int length;

    private:
        std::atomic<int> note { 60 };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapSound)
    };
}
