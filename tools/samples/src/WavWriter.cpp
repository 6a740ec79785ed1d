/*
 * Turns floating-point samples into 24-bit mono WAV files and checks the stored result. quantise
 * makes the integer samples, encode lays out header and samples in memory, write stores those
 * bytes, and verify compares a file with the fixed 44-byte header layout that encode produces. The
 * helpers at the top handle numbers low byte first, as RIFF needs, whatever the machine's own byte
 * order.
 */
#include "WavWriter.h"

#include "Random.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace SampleGen
{
    namespace
    {
        void put16 (std::vector<std::uint8_t>& out, std::uint32_t v)
        {
            out.push_back (static_cast<std::uint8_t> (v & 0xff));
            out.push_back (static_cast<std::uint8_t> ((v >> 8) & 0xff));
        }

        void put32 (std::vector<std::uint8_t>& out, std::uint32_t v)
        {
            put16 (out, v & 0xffff);
            put16 (out, v >> 16);
        }

        void putTag (std::vector<std::uint8_t>& out, const char* tag)
        {
            // Copies exactly four characters and no terminating zero, so a shorter name must carry
            // its trailing space, as "fmt " does.
            out.insert (out.end(), tag, tag + 4);
        }

        // Has no bounds check of its own. verify calls it only once it knows there are 44 bytes,
        // and its last read ends at byte 43.
        std::uint32_t get32 (const std::vector<std::uint8_t>& in, size_t at)
        {
            return static_cast<std::uint32_t> (in[at]) | (static_cast<std::uint32_t> (in[at + 1]) << 8) | (static_cast<std::uint32_t> (in[at + 2]) << 16) | (static_cast<std::uint32_t> (in[at + 3]) << 24);
        }

        std::uint32_t get16 (const std::vector<std::uint8_t>& in, size_t at)
        {
            return static_cast<std::uint32_t> (in[at]) | (static_cast<std::uint32_t> (in[at + 1]) << 8);
        }
    } // namespace

    WavWriter::WavWriter (int rate)
        : sampleRate (rate)
    {
    }

    std::vector<std::int32_t> WavWriter::quantise (const std::vector<double>& samples, std::uint64_t seed)
    {
        Random random (seed);
        std::vector<std::int32_t> out;
        out.reserve (samples.size());

        for (const auto s : samples)
        {
            const auto dither = random.nextDouble() - random.nextDouble();
            // Adding 0.5 before floor rounds to the nearest step. Leaving dither aside, 0.5
            // becomes 4194304, and 1.0 becomes 8388608, which the clamp lowers to 8388607; -1.0
            // fits as it is.
            const auto value = std::floor (s * fullScale + dither + 0.5);
            out.push_back (static_cast<std::int32_t> (std::max (-fullScale, std::min (static_cast<double> (maxValue), value))));
        }

        return out;
    }

    std::vector<std::uint8_t> WavWriter::encode (const std::vector<std::int32_t>& samples) const
    {
        constexpr std::uint32_t bytesPerFrame = bitsPerSample / 8;
        const auto dataBytes = static_cast<std::uint32_t> (samples.size()) * bytesPerFrame;
        const auto padByte = dataBytes & 1u; // RIFF chunks keep an even length

        std::vector<std::uint8_t> out;
        out.reserve (44 + dataBytes + padByte);

        putTag (out, "RIFF");
        // The size leaves out the RIFF tag and the size field itself. Five frames give 15 data
        // bytes and one pad byte, so this holds 52 and the file has 60 bytes.
        put32 (out, 4 + (8 + 16) + (8 + dataBytes + padByte));
        putTag (out, "WAVE");

        putTag (out, "fmt ");
        put32 (out, 16);
        put16 (out, 1); // integer PCM
        put16 (out, 1); // mono
        put32 (out, static_cast<std::uint32_t> (sampleRate));
        put32 (out, static_cast<std::uint32_t> (sampleRate) * bytesPerFrame);
        put16 (out, bytesPerFrame);
        put16 (out, bitsPerSample);

        putTag (out, "data");
        // The pad byte counts towards the RIFF size but not towards this one.
        put32 (out, dataBytes);

        for (const auto s : samples)
        {
            // The unsigned copy keeps the two's complement bits, so -1 is stored as ff ff ff.
            const auto v = static_cast<std::uint32_t> (s);
            out.push_back (static_cast<std::uint8_t> (v & 0xff));
            out.push_back (static_cast<std::uint8_t> ((v >> 8) & 0xff));
            out.push_back (static_cast<std::uint8_t> ((v >> 16) & 0xff));
        }

        if (padByte != 0)
            out.push_back (0);

        return out;
    }

    bool WavWriter::write (const std::string& path, const std::vector<std::int32_t>& samples) const
    {
        const auto bytes = encode (samples);
        std::ofstream file (path, std::ios::binary | std::ios::trunc);
        file.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
        // If the file can't be opened, the stream is already in a failed state and the result is
        // false.
        return static_cast<bool> (file);
    }

    std::string WavWriter::verify (const std::string& path, size_t expectedFrames) const
    {
        std::ifstream file (path, std::ios::binary);
        // A file that can't be opened yields no bytes and so ends as "too short". The extra
        // parentheses stop this line from being parsed as a function declaration.
        const std::vector<std::uint8_t> in ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());

        if (in.size() < 44)
            return "too short";

        const auto tagIs = [&in] (size_t at, const char* tag)
        { return std::memcmp (in.data() + at, tag, 4) == 0; };

        if (!tagIs (0, "RIFF") || !tagIs (8, "WAVE") || get32 (in, 4) + 8 != in.size())
            return "bad RIFF header";

        if (!tagIs (12, "fmt ") || get32 (in, 16) != 16 || get16 (in, 20) != 1 || get16 (in, 22) != 1 || get32 (in, 24) != (std::uint32_t) sampleRate || get16 (in, 32) != 3 || get16 (in, 34) != 24)
            return "bad fmt chunk";

        const auto dataBytes = get32 (in, 40);

        // Matching the total length as well rules out chunks after the data.
        if (!tagIs (36, "data") || dataBytes != expectedFrames * 3 || 44 + dataBytes + (dataBytes & 1) != in.size())
            return "bad data chunk, or other chunks present";

        return {};
    }
} // namespace SampleGen
