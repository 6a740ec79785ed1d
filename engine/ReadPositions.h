// A voice's read positions over a stretch, worked out ahead: each is the one before plus the
// pitch ratio, rounded exactly as the voice's own addition rounds it, but none waits on another.
#pragma once

#include <juce_core/juce_core.h>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace QuillmereVortel
{
    // The power-of-two range a positive read position lies in: its top and its last bit. From the
    // exponent bits where both are normal numbers (a library call each otherwise, on every
    // stretch of every voice). False for a position that is not above 0.
    inline bool positionRange (double position, double& top, double& lastBit) noexcept
    {
        if (! (position > 0.0))
            return false;

        std::uint64_t bits = 0;
        std::memcpy (&bits, &position, sizeof (bits));
        const auto biased = (int) ((bits >> 52) & 0x7ff);

        if (biased > 52 && biased < 0x7fe)
        {
            const auto topBits = (std::uint64_t) (biased + 1) << 52;
            const auto lastBitBits = (std::uint64_t) (biased + 1 - 53) << 52;
            std::memcpy (&top, &topBits, sizeof (top));
            std::memcpy (&lastBit, &lastBitBits, sizeof (lastBit));
            return true;
        }

        int exponent = 0;
        std::frexp (position, &exponent);
        top = std::ldexp (1.0, exponent);
        lastBit = std::ldexp (1.0, exponent - 53);
        return true;
    }

    // The one fixed amount a step from a read position adds, while the position and its sums stay
    // inside one power-of-two range: each sum is rounded to the same multiple of that range's last
    // bit, so position + k * step is exactly what k additions give. None where the next sum leaves
    // the range, or where the ratio lies exactly half-way between two such multiples (the rounding
    // then alternates).
    inline bool exactPositionStep (double position, double ratio, double& step, double& room) noexcept
    {
        double top = 0.0, lastBit = 0.0;

        if (! positionRange (position, top, lastBit))
            return false;

        const auto next = position + ratio;

        if (! (next <= top - lastBit))
            return false;

        step = next - position;
        room = top - lastBit - position; // exact: a multiple of the last bit below the top
        return std::abs (ratio - step) != 0.5 * lastBit;
    }

    // How many steps from a read position add the ratio as one fixed amount (see above).
    inline int exactPositionRun (double position, double ratio, double& step) noexcept
    {
        auto room = 0.0;

        if (! exactPositionStep (position, ratio, step, room))
            return 0;

        return (int) juce::jmin (1.0e6, std::floor (room / step) - 1.0);
    }

    // Whether that many steps from a read position all add one fixed amount, as exactPositionRun
    // counts them but without its division: the room is exact, and so is the product wherever it
    // could fit in the room.
    inline bool exactPositionSteps (double position, double ratio, int count, double& step) noexcept
    {
        auto room = 0.0;
        return count <= 1000000 && exactPositionStep (position, ratio, step, room)
                && (double) (count + 1) * step <= room;
    }

    // exactPositionSteps for a voice whose position moves on through one power-of-two range at one
    // ratio, block after block: the fixed step and the range's top are the same for every position
    // of the range, so they are kept, and only the room left is worked out again.
    class ExactPositionSteps
    {
    public:
        bool operator() (double position, double ratio, int count, double& step) noexcept
        {
            std::uint64_t bits = 0;
            std::memcpy (&bits, &position, sizeof (bits));
            const auto range = bits >> 52; // the sign and the exponent

            if (range != keptRange || ratio != keptRatio)
            {
                auto room = 0.0;

                // Kept only from a positive normal position whose next sum fits, and where the ratio is
                // no half-way case: then the step is the same from every position of the range.
                if (! (range > 52 && range < 0x7fe && exactPositionStep (position, ratio, keptStep, room)))
                {
                    keptRange = none;
                    return exactPositionSteps (position, ratio, count, step);
                }

                keptRange = range;
                keptRatio = ratio;
                keptLimit = room + position; // the top less its last bit, exactly
            }

            step = keptStep;
            return count <= 1000000 && (double) (count + 1) * step <= keptLimit - position;
        }

    private:
        static constexpr std::uint64_t none = ~std::uint64_t { 0 }; // above any double's sign and exponent
        std::uint64_t keptRange = none;
        double keptRatio = 0.0, keptStep = 0.0, keptLimit = 0.0;
    };

    // The read positions of a stretch, each the one before plus the ratio as a voice adds it,
    // but worked out without waiting on each other; returns the position after them.
    inline double stepReadPositions (double* positions, double position, double ratio, int length) noexcept
    {
        for (int k = 0; k < length;)
        {
            auto step = 0.0;
            const auto run = juce::jmin (length - k, exactPositionRun (position, ratio, step));

            if (run <= 0)
            {
                positions[k++] = position;
                position += ratio;
                continue;
            }

            for (int j = 0; j < run; ++j)
                positions[k + j] = position + (double) j * step;

            position += (double) run * step;
            k += run;
        }

        return position;
    }
}
