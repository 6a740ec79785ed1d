#include "Bar.h"

#include <cmath>

namespace SampleGen
{
    namespace Bar
    {
        namespace
        {
            // roots of cos(x) cosh(x) = 1, the free-free bar's wavenumbers times its length
            constexpr double wavenumbers[numModes] = { 4.730040745, 7.853204624, 10.995607838, 14.137165491 };
        } // namespace

        double modeRatio (int n)
        {
            const auto k = wavenumbers[n] / wavenumbers[0];
            return k * k;
        }

        double modeShape (int n, double position)
        {
            const auto bl = wavenumbers[n];
            const auto sigma = (std::cosh (bl) - std::cos (bl)) / (std::sinh (bl) - std::sin (bl));
            const auto x = bl * position;
            return 0.5 * (std::cosh (x) + std::cos (x) - sigma * (std::sinh (x) + std::sin (x)));
        }
    } // namespace Bar
} // namespace SampleGen
