// The sixty embedded recordings decoded to floats once per process and shared by every instance:
// what each sound plays is the same in every instance, so only one copy is kept.
#pragma once

#include "ClapSound.h"
#include "EmbeddedSamples.h"
#include <array>

namespace tamborell
{
    class SharedRecordings
    {
    public:
        /** The longest stretch of a recording a sound plays. */
        static constexpr double maxLengthSeconds = 10.0;

        /** The set of this process. The first caller decodes it while later callers (from any
            thread) wait for it; it lives while anyone holds it or a sound that plays from it, so
            the last instance to go frees it, and a later call decodes a fresh one. */
        static std::shared_ptr<const SharedRecordings> getInstance();

        /** Decodes every embedded recording. */
        SharedRecordings();

        /** One recording, or nothing when its embedded data could not be read. */
        std::shared_ptr<const QuillmereVortel::DecodedRecording> get (int instrument, int slot) const;

        /** The floats the set holds, in bytes. */
        size_t getDecodedBytes() const noexcept;

    private:
        std::array<std::array<std::shared_ptr<const QuillmereVortel::DecodedRecording>, samplesPerInstrument>,
                   numInstruments> recordings;

        JUCE_DECLARE_NON_COPYABLE (SharedRecordings)
    };
}
