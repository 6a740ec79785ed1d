#include "ClapState.h"
#include "engine/VortelProcessor.h"

namespace tamborell::clap
{
    namespace
    {
        constexpr size_t firstReadBytes = 64 * 1024;

        // A stream that keeps answering "0 bytes written" would loop forever.
        constexpr int maxStalledWrites = 16;
    }

    bool writeWholeStream (const clap_ostream& stream, const void* data, size_t numBytes)
    {
        if (stream.write == nullptr)
            return false;

        auto* bytes = static_cast<const char*> (data);
        size_t done = 0;
        int stalled = 0;

        while (done < numBytes)
        {
            const auto written = stream.write (&stream, bytes + done, (uint64_t) (numBytes - done));

            if (written < 0 || (uint64_t) written > numBytes - done)
                return false;

            if (written == 0)
            {
                if (++stalled > maxStalledWrites)
                    return false;

                continue;
            }

            stalled = 0;
            done += (size_t) written;
        }

        return true;
    }

    bool readWholeStream (const clap_istream& stream, juce::MemoryBlock& dest, size_t maxBytes)
    {
        if (stream.read == nullptr)
            return false;

        // The block grows by doubling, so a long stream read in small pieces isn't copied over
        // and over.
        dest.setSize (juce::jmin (maxBytes, firstReadBytes));
        size_t used = 0;

        for (;;)
        {
            if (used == dest.getSize())
            {
                if (used >= maxBytes)
                {
                    // Full: the stream may still be at its end, which a read of one byte tells.
                    char probe;
                    const auto extra = stream.read (&stream, &probe, 1);
                    dest.setSize (used);
                    return extra == 0;
                }

                dest.setSize (juce::jmin (maxBytes, used * 2));
            }

            const auto room = dest.getSize() - used;
            const auto got = stream.read (&stream, static_cast<char*> (dest.getData()) + used, (uint64_t) room);

            if (got == 0)
            {
                dest.setSize (used);
                return true;
            }

            if (got < 0 || (uint64_t) got > room)
                return false;

            used += (size_t) got;
        }
    }

    bool saveProcessorState (juce::AudioProcessor& processor, const clap_ostream* stream)
    {
        if (stream == nullptr)
            return false;

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return writeWholeStream (*stream, state.getData(), state.getSize());
    }

    bool loadProcessorState (juce::AudioProcessor& processor, const clap_istream* stream)
    {
        juce::MemoryBlock state;

        if (stream == nullptr || ! readWholeStream (*stream, state) || state.isEmpty())
            return false;

        // Our processors say whether the state was one they could apply; others can't be asked.
        if (auto* ours = dynamic_cast<VortelProcessor*> (&processor))
            return ours->restoreState (state.getData(), (int) state.getSize());

        processor.setStateInformation (state.getData(), (int) state.getSize());
        return true;
    }
}
