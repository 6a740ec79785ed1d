// Moving the processor's state through the host's streams. A host stream may take or give fewer
// bytes than asked at a time, so both directions loop until done, an error, or the size cap.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <clap/stream.h>

namespace tamborell::clap
{
    /** A state larger than this is refused: no state of ours comes near it. */
    inline constexpr size_t maxStateBytes = 16 * 1024 * 1024;

    /** Writes all of data; false on a write error or a stream that stops taking bytes. */
    bool writeWholeStream (const clap_ostream& stream, const void* data, size_t numBytes);

    /** Reads the stream to its end into dest; false on a read error or more than maxBytes. */
    bool readWholeStream (const clap_istream& stream, juce::MemoryBlock& dest, size_t maxBytes = maxStateBytes);

    /** The processor's getStateInformation written to the stream. */
    bool saveProcessorState (juce::AudioProcessor&, const clap_ostream* stream);

    /** The whole stream read, then handed to the processor; nothing is applied if the stream
        fails, is empty or is too large, and false also when the processor rejects the state. */
    bool loadProcessorState (juce::AudioProcessor&, const clap_istream* stream);
}
