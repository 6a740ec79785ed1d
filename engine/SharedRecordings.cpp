/*
 * Decodes the embedded WAV data into a table by instrument and slot when a set is built;
 * `getInstance` hands the same set to callers while one is alive, and `get` then only copies
 * pointers out of it.
 */
#include "SharedRecordings.h"
#include <mutex>

namespace tamborell
{
    std::shared_ptr<const SharedRecordings> SharedRecordings::getInstance()
    {
        static std::mutex instanceLock;
        // Weak, so this static never keeps the floats in memory by itself.
        static std::weak_ptr<const SharedRecordings> instance;

        // Held through the decoding too, so two first callers can't each build a set.
        const std::scoped_lock sl (instanceLock);

        if (auto existing = instance.lock())
            return existing;

        auto created = std::make_shared<const SharedRecordings>();
        instance = created;
        return created;
    }

    SharedRecordings::SharedRecordings()
    {
        juce::WavAudioFormat wav;

        for (int instrument = 0; instrument < numInstruments; ++instrument)
        {
            for (int slot = 0; slot < samplesPerInstrument; ++slot)
            {
                const auto sample = embeddedSample (instrument, slot);
                // The stream reads the embedded bytes in place: false means no copy.
                auto stream = std::make_unique<juce::MemoryInputStream> (sample.data, (size_t) sample.size, false);

                // The reader takes over the stream, and true has it deleted if opening fails. A
                // failed slot stays null.
                if (const std::unique_ptr<juce::AudioFormatReader> reader { wav.createReaderFor (stream.release(), true) })
                    recordings[(size_t) instrument][(size_t) slot] = std::make_shared<const QuillmereVortel::DecodedRecording> (*reader, maxLengthSeconds);
            }
        }
    }

    std::shared_ptr<const QuillmereVortel::DecodedRecording> SharedRecordings::get (int instrument, int slot) const
    {
        if (! juce::isPositiveAndBelow (instrument, numInstruments) || ! juce::isPositiveAndBelow (slot, samplesPerInstrument))
            return {};

        return recordings[(size_t) instrument][(size_t) slot];
    }

    size_t SharedRecordings::getDecodedBytes() const noexcept
    {
        // Two channels of 1000 samples count as 2 * 1000 * 4 = 8000 bytes; null slots add nothing.
        size_t bytes = 0;

        for (const auto& row : recordings)
            for (const auto& recording : row)
                if (recording != nullptr)
                    bytes += (size_t) recording->samples.getNumChannels() * (size_t) recording->samples.getNumSamples() * sizeof (float);

        return bytes;
    }
}
