// A voice's read positions over a stretch, worked out ahead: each is the one before plus the
// pitch ratio, rounded exactly as the voice's own addition rounds it, but none waits on another.
#pragma once

#include <juce_core/juce_core.h>
#include <cmath>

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

        int exponent = 0;
        std::frexp (position, &exponent);
        const auto top = std::ldexp (1.0, exponent);
        const auto lastBit = std::ldexp (1.0, exponent - 53);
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
