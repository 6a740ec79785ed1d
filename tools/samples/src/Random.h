#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace SampleGen
{
    /** A small seeded generator, so that every take comes out the same on every run.
        Nothing here reads the clock or the system's entropy.
    */
    class Random
    {
    public:
        explicit Random (std::uint64_t seed)
            : state (seed)
        {
        }

        /** A seed made from an instrument's stem and a take number (FNV-1a over the name). */
        static std::uint64_t seedFor (const std::string& stem, int take)
        {
            std::uint64_t hash = 14695981039346656037ull;

            for (const auto c : stem + "#" + std::to_string (take))
            {
                hash ^= static_cast<unsigned char> (c);
                hash *= 1099511628211ull;
            }

            return hash;
        }

        std::uint64_t nextBits()
        {
            // splitmix64: a full-period counter pushed through a mixing function
            state += 0x9e3779b97f4a7c15ull;
            auto z = state;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            return z ^ (z >> 31);
        }

        /** Uniform in [0, 1). */
        double nextDouble() { return static_cast<double> (nextBits() >> 11) * (1.0 / 9007199254740992.0); }

        double range (double low, double high) { return low + (high - low) * nextDouble(); }

        /** Uniform in [-1, 1). */
        double bipolar() { return 2.0 * nextDouble() - 1.0; }

        /** Standard normal, by Box-Muller. */
        double gaussian()
        {
            const auto u1 = 1.0 - nextDouble(); // in (0, 1], so the log is finite
            const auto u2 = nextDouble();
            return std::sqrt (-2.0 * std::log (u1)) * std::cos (2.0 * M_PI * u2);
        }

        /** Exponentially distributed with mean 1: the gaps of a Poisson process. */
        double exponential() { return -std::log (1.0 - nextDouble()); }

    private:
        std::uint64_t state;
    };
} // namespace SampleGen
