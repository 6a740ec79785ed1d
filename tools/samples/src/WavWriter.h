#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SampleGen
{
    /** Writes mono 24-bit PCM WAV files holding only a "fmt " and a "data" chunk. */
    class WavWriter
    {
    public:
        static constexpr int bitsPerSample = 24;
        static constexpr std::int32_t maxValue = 8388607;
        static constexpr double fullScale = 8388608.0;

        explicit WavWriter (int sampleRate);

        /** Rounds to 24 bits with TPDF dither (two uniform variables, +-1 LSB), from a fixed seed. */
        static std::vector<std::int32_t> quantise (const std::vector<double>& samples, std::uint64_t seed);

        /** The whole file as bytes: RIFF header, fmt chunk, data chunk (and its pad byte when odd). */
        std::vector<std::uint8_t> encode (const std::vector<std::int32_t>& samples) const;

        bool write (const std::string& path, const std::vector<std::int32_t>& samples) const;

        /** Reads a file back and checks that it is exactly what encode makes; returns a problem, or empty. */
        std::string verify (const std::string& path, size_t expectedFrames) const;

    private:
        int sampleRate;
    };
} // namespace SampleGen
