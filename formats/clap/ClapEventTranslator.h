// Turns the host's input events into what the processor understands: notes and raw MIDI into a
// juce::MidiBuffer at their sample times, parameter values into the parameters, transport into
// the play head. Runs on the audio thread and never allocates: the buffer is reserved when the
// plug-in is activated, and events past that reserve are dropped.
#pragma once

#include "ClapParamChanges.h"
#include "ClapPlayHead.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <clap/events.h>

namespace tamborell::clap
{
    class ClapEventTranslator
    {
    public:
        // Room for this many three-byte messages per chunk; a long SysEx uses more of it.
        static constexpr size_t maxMidiBytesPerChunk = 2048 * (3 + sizeof (int32_t) + sizeof (uint16_t));

        // Parameter changes this close after the one that opens a chunk join that chunk instead of
        // ending it: dense automation would otherwise cut a block into one-sample chunks, and the
        // processor's ramps smooth a change over longer than this anyway.
        static constexpr uint32_t parameterMergeFrames = 32;

        ClapEventTranslator (ClapParamChanges&, ClapPlayHead&);

        /** Reserves the MIDI buffer. Main thread, while inactive. */
        void prepare();

        /** Starts on the event list of one process or flush call; null is an empty list. */
        void begin (const clap_input_events* events) noexcept;

        /** Where a chunk starting at chunkStart must end, at most at limit: at the first transport
            event after its start, and at the first parameter change after it that doesn't join
            the chunk (see parameterMergeFrames), so that each applies from its own sample. */
        uint32_t chunkEndFor (uint32_t chunkStart, uint32_t limit) const noexcept;

        /** Cuts a block of numFrames into chunks of at most maxChunkFrames that end where
            chunkEndFor says, and calls render (start, numFrames, midi) for each in order, with
            the chunk's events applied and its MIDI placed relative to its start. */
        template <typename Render>
        void forEachChunk (uint32_t numFrames, uint32_t maxChunkFrames, Render&& render)
        {
            for (uint32_t start = 0; start < numFrames;)
            {
                const auto end = chunkEndFor (start, start + juce::jmin (maxChunkFrames, numFrames - start));
                auto& chunkMidi = translateChunk (start, end, end >= numFrames);
                render (start, end - start, chunkMidi);
                start = end;
            }
        }

        /** Takes the events timed before chunkEnd (every remaining one when isLastChunk), placing
            MIDI relative to chunkStart; earlier or out-of-order times land at the chunk's start. */
        juce::MidiBuffer& translateChunk (uint32_t chunkStart, uint32_t chunkEnd, bool isLastChunk) noexcept;

        /** Applies the remaining parameter and transport events and drops the notes: for a flush or
            a block without frames. */
        void applyRemainingWithoutAudio() noexcept;

    private:
        const clap_event_header* eventAt (uint32_t index) const noexcept;
        static const clap_event_param_value* globalParamValue (const clap_event_header&) noexcept;
        void handle (const clap_event_header&, int sampleInChunk, bool keepMidi) noexcept;
        void addNote (const clap_event_note&, bool isNoteOn, int sampleInChunk) noexcept;
        void addMidi (const uint8_t* data, int numBytes, int sampleInChunk) noexcept;

        ClapParamChanges& params;
        ClapPlayHead& playHead;
        juce::MidiBuffer midi;
        size_t midiBytesUsed = 0;

        const clap_input_events* events = nullptr;
        uint32_t numEvents = 0, nextEvent = 0;
    };
}
