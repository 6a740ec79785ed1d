// One instrument: a synthesiser with two voices and ten recordings that its note-ons play in
// rotation, so a repeated hit cycles through ten takes.
#pragma once

#include "ClapSound.h"
#include "ClapVoice.h"
#include <juce_events/juce_events.h>
#include <array>

namespace QuillmereVortel
{
    class ClapSynth : public juce::Synthesiser,
                      public juce::ActionBroadcaster
    {
    public:
        static constexpr int numVoices = 2;
        static constexpr int numSlots = 10;

        ClapSynth();

        /** The note every sound of the instrument answers to. */
        void setNote (int note) noexcept;

        void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
        void handleMidiEvent (const juce::MidiMessage&) override;

        /** Renders the voices into the block with its MIDI, sample-accurately. Unlike
            juce::Synthesiser::renderNextBlock it takes no lock: only the audio thread plays a
            synth, and the message thread changes its sounds only while processing is suspended. */
        void renderVoices (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int startSample, int numSamples) noexcept;

        /** Renders several instruments into the block with the same MIDI, exactly as renderVoices
            does for each in turn. The instruments share nothing, so every event reaches each of
            them at its sample, and the span before it renders all their voices together. */
        static void renderTogether (ClapSynth* const* synths, int numSynths, juce::AudioBuffer<float>& output,
                                    const juce::MidiBuffer& midi, int startSample, int numSamples) noexcept;

        /** Passes a value to every voice, e.g. the level, pan or pitch of the instrument. */
        template <typename Function>
        void forEachVoice (Function&& f)
        {
            for (auto* voice : voices)
                f (*static_cast<ClapVoice*> (voice));
        }

        int getRoundRobin() const noexcept { return roundRobin; }

    protected:
        // The one above adds an overload: JUCE's own span renderers stay visible rather than hidden.
        using juce::Synthesiser::renderVoices;

    private:
        void handleEvent (const juce::uint8* data, int size) noexcept;
        void releaseNote (int midiChannel, int midiNoteNumber) noexcept;
        void releaseChannel (int midiChannel) noexcept;

    public:
        /** Stops every voice playing on a channel (0: every channel) at once. */
        void silenceChannel (int midiChannel) noexcept;

    private:
        juce::SynthesiserVoice* voiceFor (juce::SynthesiserSound*) const noexcept;
        static void renderVoiceSpan (ClapSynth* const* synths, int numSynths, juce::AudioBuffer<float>& output,
                                     int startSample, int numSamples) noexcept;

        int roundRobin = 0;

        // The voices made with the synth, in JUCE's order, and a bit for each that a note has started
        // and no span has yet found free: a span visits only those, so an idle voice costs it
        // nothing. The voices are made here and stay for the synth's life; a voice may be taken
        // out of JUCE's list only before any note has started (its bit then never gets set).
        std::array<ClapVoice*, numVoices> ownVoices {};
        unsigned maybeSounding = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapSynth)
    };
}
