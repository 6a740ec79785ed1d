// The nine rhythms that come with the instrument, each one bar of 16 steps per row in
// instrument order; loaded, a rhythm fills the 32 steps of the grid as two bars.
#pragma once

#include "engine/Instrument.h"
#include <array>
#include <cstddef>

namespace tamborell
{
    inline constexpr int numBuiltInPatterns = 9;
    inline constexpr int builtInPatternLength = 16;

    struct BuiltInPattern
    {
        const char* name;
        std::array<std::array<bool, builtInPatternLength>, numInstruments> rows;

        /** Whether step s (0..31) of row r is on once the bar fills all 32 steps. */
        bool isOn (int row, int step) const noexcept { return rows[(size_t) row][(size_t) (step % builtInPatternLength)]; }
    };

    const std::array<BuiltInPattern, numBuiltInPatterns>& builtInPatterns();
}
