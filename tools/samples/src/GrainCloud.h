#pragma once

#include "Random.h"

#include <vector>

namespace SampleGen
{
    /** Many tiny impacts scattered in time: seeds hitting the wall of a gourd.

        Grains arrive as a Poisson process whose rate and loudness change exponentially over each
        phase of a shake. Each grain is the brief contact force of one seed; the body it hits is
        applied afterwards as a filter.
    */
    class GrainCloud
    {
    public:
        GrainCloud (double sampleRate, int length, std::uint64_t seed);

        /** Adds grains over [start, start + duration): the rate (grains per second) and level move
            geometrically from their first to their second value across the phase.
        */
        void addPhase (double startSeconds, double durationSeconds, double startRate, double endRate, double startLevel, double endLevel);

        const std::vector<double>& getSignal() const { return signal; }

        int getNumGrains() const { return numGrains; }

    private:
        void addGrain (double position, double level);

        double sampleRate;
        Random random;
        std::vector<double> signal;
        int numGrains = 0;
    };
} // namespace SampleGen
