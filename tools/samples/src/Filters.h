/*
 * Turns a frequency and q into second-order filter coefficients and runs samples through them one
 * at a time. The factories share the prewarp and normalised steps. Each filter carries its own
 * memory, so a separate signal needs a fresh filter, and a copy takes the current memory with it.
 */
#pragma once

#include <cmath>
#include <vector>

namespace SampleGen
{
    /** A second-order filter (transposed direct form II) with the usual audio-cookbook designs.
        Used to shape noise (skin slap, beater click, gourd resonances) and to block DC.
    */
    class Biquad
    {
    public:
        static Biquad lowPass (double sampleRate, double frequency, double q)
        {
            const auto [cosW, alpha] = prewarp (sampleRate, frequency, q);
            // The numerator and denominator both sum to 2 - 2 * cosW, which makes the gain 1 at 0
            // Hz.
            return normalised ((1.0 - cosW) * 0.5, 1.0 - cosW, (1.0 - cosW) * 0.5, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
        }

        static Biquad highPass (double sampleRate, double frequency, double q)
        {
            const auto [cosW, alpha] = prewarp (sampleRate, frequency, q);
            // The numerator sums to zero, so a constant input dies away to nothing.
            return normalised ((1.0 + cosW) * 0.5, -(1.0 + cosW), (1.0 + cosW) * 0.5, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
        }

        /** Band-pass with a gain of 1 at its centre. */
        static Biquad bandPass (double sampleRate, double frequency, double q)
        {
            const auto [cosW, alpha] = prewarp (sampleRate, frequency, q);
            return normalised (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
        }

        double process (double x)
        {
            const auto y = b0 * x + z1;
            // Order matters: z1 needs the old z2, so it is updated first.
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }

        void processInPlace (std::vector<double>& samples)
        {
            for (auto& s : samples)
                s = process (s);
        }

    private:
        struct Warp
        {
            double cosW, alpha;
        };

        static Warp prewarp (double sampleRate, double frequency, double q)
        {
            const auto w = 2.0 * M_PI * frequency / sampleRate;
            return { std::cos (w), std::sin (w) / (2.0 * q) };
        }

        static Biquad normalised (double nb0, double nb1, double nb2, double na0, double na1, double na2)
        {
            Biquad f;
            // Dividing by na0 lets process leave that coefficient out.
            f.b0 = nb0 / na0;
            f.b1 = nb1 / na0;
            f.b2 = nb2 / na0;
            f.a1 = na1 / na0;
            f.a2 = na2 / na0;
            return f;
        }

        // Until a factory fills them in, these defaults pass the input through unchanged.
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double z1 = 0.0, z2 = 0.0;
    };
} // namespace SampleGen
