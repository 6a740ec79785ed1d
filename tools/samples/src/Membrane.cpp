/*
 * Works out the modes of an ideal circular membrane numerically, by searching the Bessel functions
 * for their zeros, and weighs a mode by strike point and by radiation. The first zero of J_0 is
 * the common reference: membraneModes multiplies by it to turn a frequency ratio into a search
 * limit, and ratio() divides by it to get back.
 */
#include "Membrane.h"

#include <algorithm>
#include <cmath>

namespace SampleGen
{
    namespace
    {
        double bessel (int order, double x)
        {
            return std::cyl_bessel_j (static_cast<double> (order), x);
        }

        /** Zeros of J_m below a limit, found by stepping for sign changes and bisecting each one. */
        std::vector<double> besselZeros (int order, double limit)
        {
            std::vector<double> zeros;
            constexpr auto step = 0.01;
            // Starts above 0, where every J_m with m > 0 has a zero that is no mode, and below the
            // first real zero, which lies beyond m: order 1 starts at 1.0 and finds 3.83.
            auto x = 0.5 + order * 0.5;
            auto previous = bessel (order, x);

            while (x < limit)
            {
                const auto next = x + step;
                const auto value = bessel (order, next);

                // Neighbouring zeros of J_m lie about 3 apart, so a step of 0.01 can't jump over
                // two of them and lose both.
                if ((previous > 0.0) != (value > 0.0))
                {
                    auto low = x, high = next;

                    // Sixty halvings of a 0.01 interval go past the precision of a double.
                    for (int i = 0; i < 60; ++i)
                    {
                        const auto mid = 0.5 * (low + high);

                        if ((bessel (order, mid) > 0.0) == (previous > 0.0))
                            low = mid;
                        else
                            high = mid;
                    }

                    zeros.push_back (0.5 * (low + high));
                }

                previous = value;
                x = next;
            }

            return zeros;
        }

        double fundamentalZero()
        {
            // Searched once and kept. The limit 3.0 takes in only the first zero, as the next is
            // at 5.52.
            static const auto zero = besselZeros (0, 3.0).front(); // 2.4048
            return zero;
        }
    } // namespace

    double MembraneMode::ratio() const
    {
        return zero / fundamentalZero();
    }

    std::vector<MembraneMode> membraneModes (double maxRatio)
    {
        const auto limit = maxRatio * fundamentalZero();
        std::vector<MembraneMode> modes;

        for (int m = 0; m < 64; ++m)
        {
            const auto zeros = besselZeros (m, limit);

            // The first zero grows with m, so once an order has none below the limit, no higher
            // order has. For maxRatio 2 the limit is 4.81: orders 0 and 1 give 2.40 and 3.83, and
            // order 2, starting at 5.14, ends the loop.
            if (zeros.empty())
                break;

            for (size_t n = 0; n < zeros.size(); ++n)
                modes.push_back ({ m, static_cast<int> (n) + 1, zeros[n] });
        }

        std::sort (modes.begin(), modes.end(), [] (const auto& a, const auto& b)
                   { return a.zero < b.zero; });
        return modes;
    }

    double membraneShape (const MembraneMode& mode, double radius, double angle)
    {
        return bessel (mode.diameters, mode.zero * radius) * std::cos (mode.diameters * angle);
    }

    double membraneRadiation (const MembraneMode& mode)
    {
        // Indexed by the number of nodal diameters, with 4 and above sharing the last entry. A
        // mode with m = 1 and n = 4 gets 0.5 / 2 = 0.25.
        static constexpr double byDiameters[] = { 1.0, 0.5, 0.34, 0.25, 0.2 };
        return byDiameters[std::min (mode.diameters, 4)] / std::sqrt (static_cast<double> (mode.circles));
    }
} // namespace SampleGen
