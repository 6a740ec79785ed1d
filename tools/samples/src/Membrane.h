#pragma once

#include <vector>

namespace SampleGen
{
    /** A mode (m, n) of an ideal circular membrane fixed at its rim: m nodal diameters, n nodal circles
        counting the rim. Its frequency is proportional to the n-th zero of the Bessel function J_m.
    */
    struct MembraneMode
    {
        int diameters = 0; // m
        int circles = 0;   // n
        double zero = 0.0; // the n-th zero of J_m

        /** Frequency relative to the fundamental (0, 1) mode: 1, 1.59, 2.14, 2.30, 2.65, 2.92 ... */
        double ratio() const;
    };

    /** All modes up to a frequency ratio, in order of frequency. */
    std::vector<MembraneMode> membraneModes (double maxRatio);

    /** The mode's displacement at a strike point: radius 0 is the centre, 1 the rim, angle in radians
        from the microphone's side. Striking near the centre excites only the m = 0 modes; near the
        rim the higher modes take over.
    */
    double membraneShape (const MembraneMode& mode, double radius, double angle);

    /** How well a mode radiates: modes with nodal diameters push air back and forth across the head
        and cancel themselves, so they are heard weaker than the breathing m = 0 modes.
    */
    double membraneRadiation (const MembraneMode& mode);
} // namespace SampleGen
