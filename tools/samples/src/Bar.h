#pragma once

namespace SampleGen
{
    /** Bending modes of a uniform bar with both ends free (a clave resting on the fingertips at its nodes). */
    namespace Bar
    {
        constexpr int numModes = 4;

        /** Frequency of mode n (0-based) relative to the first: 1, 2.756, 5.404, 8.933. */
        double modeRatio (int n);

        /** Displacement of mode n at a point along the bar (0 and 1 are the ends), 1 at the ends. */
        double modeShape (int n, double position);
    } // namespace Bar
} // namespace SampleGen
