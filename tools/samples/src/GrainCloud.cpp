#include "GrainCloud.h"

#include <cmath>

namespace SampleGen
{
    GrainCloud::GrainCloud (double rate, int length, std::uint64_t seed)
        : sampleRate (rate)
        , random (seed)
        , signal ((size_t) length, 0.0)
    {
    }

    void GrainCloud::addPhase (double startSeconds, double durationSeconds, double startRate, double endRate, double startLevel, double endLevel)
    {
        auto t = startSeconds;
        const auto end = startSeconds + durationSeconds;

        while (true)
        {
            const auto progress = (t - startSeconds) / durationSeconds;
            const auto rate = startRate * std::pow (endRate / startRate, progress);

            // the next arrival of a Poisson process at the present rate
            t += random.exponential() / rate;

            if (t >= end)
                break;

            const auto level = startLevel * std::pow (endLevel / startLevel, (t - startSeconds) / durationSeconds);
            addGrain (t * sampleRate, level);
        }
    }

    void GrainCloud::addGrain (double position, double level)
    {
        // a seed's hit is a hard contact of some 50 to 100 us: a half-sine force, bright but not white;
        // its loudness varies widely with how fast and how squarely the seed lands
        const auto amplitude = level * random.range (0.15, 1.0) * random.range (0.3, 1.0) * (random.nextDouble() < 0.5 ? -1.0 : 1.0);
        const auto width = random.range (0.00005, 0.0001) * sampleRate;
        const auto last = static_cast<int> (std::floor (position + width));

        for (auto n = static_cast<int> (std::ceil (position)); n <= last && n < (int) signal.size(); ++n)
            signal[(size_t) n] += amplitude * std::sin (M_PI * (n - position) / width);

        ++numGrains;
    }
} // namespace SampleGen
