/*
 * Walks the host's event list with one cursor, nextEvent, and cuts a block where a parameter or
 * transport change has to take effect. After begin, chunkEndFor only looks ahead from the cursor,
 * and translateChunk then consumes the events up to that end, so the two calls must alternate as
 * they do in forEachChunk. Notes and raw MIDI never cut a block, since they carry a sample offset
 * within their chunk. Both passes recognise a parameter change through globalParamValue, so a
 * value that would be ignored doesn't cut a chunk either.
 */
#include "ClapEventTranslator.h"

namespace tamborell::clap
{
    namespace
    {
        // Checks the size alone: the caller must have matched space_id and type first, or the cast
        // reads another event's layout.
        template <typename Event>
        const Event* eventAs (const clap_event_header& header) noexcept
        {
            // A host event shorter than its type says can't be read safely.
            return header.size >= sizeof (Event) ? reinterpret_cast<const Event*> (&header) : nullptr;
        }

        uint8_t velocityByte (double velocity, int lowest) noexcept
        {
            // NaN compares false with both limits and would pass through jlimit, so a velocity
            // that isn't finite counts as full.
            const auto v = std::isfinite (velocity) ? juce::jlimit (0.0, 1.0, velocity) : 1.0;
            // 0.5 gives 64; 0.001 rounds to 0 and is lifted to 1 when lowest is 1.
            return (uint8_t) juce::jlimit (lowest, 127, juce::roundToInt (v * 127.0));
        }
    }

    ClapEventTranslator::ClapEventTranslator (ClapParamChanges& p, ClapPlayHead& ph)
        : params (p), playHead (ph)
    {
    }

    void ClapEventTranslator::prepare()
    {
        midi.clear();
        midi.ensureSize (maxMidiBytesPerChunk);
    }

    void ClapEventTranslator::begin (const clap_input_events* list) noexcept
    {
        const auto usable = list != nullptr && list->size != nullptr && list->get != nullptr;
        events = usable ? list : nullptr;
        numEvents = usable ? list->size (list) : 0;
        nextEvent = 0;
    }

    const clap_event_header* ClapEventTranslator::eventAt (uint32_t index) const noexcept
    {
        // Needs no null check on events: without a usable list numEvents is 0, and callers stay
        // below it.
        return events->get (events, index);
    }

    const clap_event_param_value* ClapEventTranslator::globalParamValue (const clap_event_header& header) noexcept
    {
        if (header.space_id != CLAP_CORE_EVENT_SPACE_ID || header.type != CLAP_EVENT_PARAM_VALUE)
            return nullptr;

        // No parameter is declared per note, key or channel, so a value aimed at one is not ours.
        const auto* event = eventAs<clap_event_param_value> (header);
        return event != nullptr && event->note_id == -1 && event->key == -1 && event->channel == -1 ? event : nullptr;
    }

    // With changes at 0, 20 and 40, a chunk from 0 to a limit of 512 ends at 40: the first opens
    // it, the second joins because 20 is under 32, the third doesn't. Without the change at 0 it
    // would end at 20. The result is always past chunkStart when limit is, which keeps
    // forEachChunk moving.
    uint32_t ClapEventTranslator::chunkEndFor (uint32_t chunkStart, uint32_t limit) const noexcept
    {
        // Changes join a chunk only behind one that opens it, so none applies before its time
        // by more than the merge span.
        auto opensWithChange = false;

        for (auto i = nextEvent; i < numEvents; ++i)
        {
            const auto* header = eventAt (i);

            if (header == nullptr)
                continue;

            const auto isChange = globalParamValue (*header) != nullptr;

            if (header->time <= chunkStart)
            {
                opensWithChange = opensWithChange || isChange;
                continue;
            }

            if (header->time >= limit)
                break;

            const auto isTransport = header->space_id == CLAP_CORE_EVENT_SPACE_ID && header->type == CLAP_EVENT_TRANSPORT
                                      && eventAs<clap_event_transport> (*header) != nullptr;

            if (isTransport)
                return header->time;

            if (isChange && ! (opensWithChange && header->time - chunkStart < parameterMergeFrames))
                return header->time;
        }

        return limit;
    }

    juce::MidiBuffer& ClapEventTranslator::translateChunk (uint32_t chunkStart, uint32_t chunkEnd, bool isLastChunk) noexcept
    {
        jassert (chunkEnd > chunkStart);
        midi.clear();
        midiBytesUsed = 0;

        for (; nextEvent < numEvents; ++nextEvent)
        {
            const auto* header = eventAt (nextEvent);

            if (header == nullptr)
                continue;

            // The last chunk also takes events timed at or past the block's end, so none is left
            // behind.
            if (! isLastChunk && header->time >= chunkEnd)
                break;

            // For a last chunk from 64 to 128, a time of 50 becomes offset 0 and a time of 200
            // becomes offset 63. The upper limit is why a chunk can't be empty.
            const auto time = juce::jlimit (chunkStart, chunkEnd - 1, header->time);
            handle (*header, (int) (time - chunkStart), true);
        }

        return midi;
    }

    void ClapEventTranslator::applyRemainingWithoutAudio() noexcept
    {
        for (; nextEvent < numEvents; ++nextEvent)
            if (const auto* header = eventAt (nextEvent))
                handle (*header, 0, false);
    }

    // keepMidi holds back notes and MIDI only; parameter and transport events apply either way.
    void ClapEventTranslator::handle (const clap_event_header& header, int sampleInChunk, bool keepMidi) noexcept
    {
        if (header.space_id != CLAP_CORE_EVENT_SPACE_ID)
            return;

        switch (header.type)
        {
            case CLAP_EVENT_NOTE_ON:
            case CLAP_EVENT_NOTE_OFF:
            case CLAP_EVENT_NOTE_CHOKE:
                // One note port: a release or choke may name every port with -1.
                if (const auto* note = eventAs<clap_event_note> (header); note != nullptr && keepMidi
                      && (note->port_index == 0 || (note->port_index == -1 && header.type != CLAP_EVENT_NOTE_ON)))
                    addNote (*note, header.type == CLAP_EVENT_NOTE_ON, sampleInChunk);
                break;

            case CLAP_EVENT_MIDI:
                if (const auto* event = eventAs<clap_event_midi> (header); event != nullptr && keepMidi && event->port_index == 0)
                {
                    const auto status = event->data[0];

                    // Running status and SysEx bytes have no meaning in a three-byte event.
                    if (status < 0x80 || status == 0xf0 || status == 0xf7)
                        break;

                    const uint8_t bytes[] = { status, (uint8_t) (event->data[1] & 0x7f), (uint8_t) (event->data[2] & 0x7f) };
                    // The event has three bytes whatever the message: a program change (0xc0)
                    // passes on just two of them.
                    addMidi (bytes, juce::MidiMessage::getMessageLengthFromFirstByte (status), sampleInChunk);
                }
                break;

            case CLAP_EVENT_MIDI_SYSEX:
                // MidiBuffer stores a message's length in 16 bits, hence 0xffff; the chunk's byte
                // budget is tighter and admits at most 18426 bytes, in an otherwise empty chunk.
                if (const auto* event = eventAs<clap_event_midi_sysex> (header); event != nullptr && keepMidi && event->port_index == 0)
                    if (event->buffer != nullptr && event->size > 1 && event->size <= 0xffff && event->buffer[0] == 0xf0)
                        addMidi (event->buffer, (int) event->size, sampleInChunk);
                break;

            case CLAP_EVENT_PARAM_VALUE:
                if (const auto* event = globalParamValue (header))
                    params.applyHostValue (event->param_id, event->value);
                break;

            case CLAP_EVENT_TRANSPORT:
                if (const auto* event = eventAs<clap_event_transport> (header))
                    playHead.setTransport (event);
                break;

            default:
                break;
        }
    }

    void ClapEventTranslator::addNote (const clap_event_note& note, bool isNoteOn, int sampleInChunk) noexcept
    {
        const int channel = note.channel, key = note.key;

        if (isNoteOn)
        {
            if (channel < 0 || channel > 15 || key < 0 || key > 127)
                return;

            // A CLAP note-on of velocity 0 is still a note-on; in MIDI it would be a note-off.
            const uint8_t bytes[] = { (uint8_t) (0x90 | channel), (uint8_t) key, velocityByte (note.velocity, 1) };
            addMidi (bytes, 3, sampleInChunk);
            return;
        }

        // For note-off and choke, -1 matches every channel or every key.
        if (channel < -1 || channel > 15 || key < -1 || key > 127)
            return;

        const auto isChoke = note.header.type == CLAP_EVENT_NOTE_CHOKE;
        const int firstChannel = channel < 0 ? 0 : channel;
        const int lastChannel  = channel < 0 ? 15 : channel;

        // A release of key 60 on channel -1 becomes 16 note-offs, 0x80 to 0x8f, each charged to
        // the chunk's budget.
        for (int ch = firstChannel; ch <= lastChannel; ++ch)
        {
            if (key >= 0)
            {
                // MIDI 1.0 has no message to choke a single key, so a choke goes out as a note-off
                // of velocity 0.
                const uint8_t bytes[] = { (uint8_t) (0x80 | ch), (uint8_t) key, isChoke ? (uint8_t) 0 : velocityByte (note.velocity, 0) };
                addMidi (bytes, 3, sampleInChunk);
            }
            else
            {
                // Every key: all sound off for a choke, all notes off for a release.
                const uint8_t bytes[] = { (uint8_t) (0xb0 | ch), (uint8_t) (isChoke ? 120 : 123), 0 };
                addMidi (bytes, 3, sampleInChunk);
            }
        }
    }

    void ClapEventTranslator::addMidi (const uint8_t* data, int numBytes, int sampleInChunk) noexcept
    {
        // MidiBuffer puts a sample position and a length before each message, so a note costs 3 +
        // 4 + 2 = 9 bytes and 2048 of them fill the reserve of 18432.
        const auto cost = (size_t) numBytes + sizeof (int32_t) + sizeof (uint16_t);

        // Staying within the reserve keeps addEvent from allocating. After a long message is
        // dropped, a shorter one may still fit.
        if (numBytes <= 0 || midiBytesUsed + cost > maxMidiBytesPerChunk)
            return;

        midi.addEvent (data, numBytes, sampleInChunk);
        midiBytesUsed += cost;
    }
}
