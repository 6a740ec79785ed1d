// A voice's read positions over a stretch, worked out ahead: each is the one before plus the
// pitch ratio, rounded exactly as the voice's own addition rounds it, but none waits on another.
#pragma once

#include <juce_core/juce_core.h>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace QuillmereVortel
{
    // How many steps from a read position add the ratio as one fixed amount. While the position
    // and its sums stay inside one power-of-two range, each sum is rounded to the same multiple of
    // that range's last bit, so position + k * step is exactly what k additions give. None where
    // the next sum leaves the range, or where the ratio lies exactly half-way between two such
    // multiples (the rounding then alternates).
    inline int exactPositionRun (double position, double ratio, double& step) noexcept
    {
        if (! (position > 0.0))
            return 0;

        // The range's top and last bit, from the position's exponent bits where both are normal
        // numbers (a library call each otherwise, on every stretch of every voice).
        double top = 0.0, lastBit = 0.0;
        std::uint64_t bits = 0;
        std::memcpy (&bits, &position, sizeof (bits));
        const auto biased = (int) ((bits >> 52) & 0x7ff);

        if (biased > 52 && biased < 0x7fe)
        {
            const auto topBits = (std::uint64_t) (biased + 1) << 52;
            const auto lastBitBits = (std::uint64_t) (biased + 1 - 53) << 52;
            std::memcpy (&top, &topBits, sizeof (top));
            std::memcpy (&lastBit, &lastBitBits, sizeof (lastBit));
        }
        else
        {
            int exponent = 0;
            std::frexp (position, &exponent);
            top = std::ldexp (1.0, exponent);
            lastBit = std::ldexp (1.0, exponent - 53);
        }

        const auto next = position + ratio;

        if (! (next <= top - lastBit))
            return 0;

        step = next - position;

        if (std::abs (ratio - step) == 0.5 * lastBit)
            return 0;

        return (int) juce::jmin (1.0e6, std::floor ((top - lastBit - position) / step) - 1.0);
    }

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
