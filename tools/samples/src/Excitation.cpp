/*
 * Builds a strike signal by adding half-sine contacts and filtered noise bursts into one buffer.
 * The constructor fixes its length and fills it with zeros; later calls add to what is there, so
 * overlapping strikes sum, and anything outside the buffer is dropped.
 */
#include "Excitation.h"

#include <cmath>

namespace SampleGen
{
    Excitation::Excitation (double rate, int length)
        : sampleRate (rate)
        , signal ((size_t) length, 0.0)
    {
    }

    void Excitation::addContact (double startSeconds, double contactSeconds, double amplitude)
    {
        const auto start = startSeconds * sampleRate;
        const auto duration = contactSeconds * sampleRate;
        const auto first = static_cast<int> (std::ceil (start));
        const auto last = static_cast<int> (std::floor (start + duration));

        // The start keeps its fraction of a frame: start 10.5 and duration 4 fill frames 11 to 14,
        // the first at sin(pi / 8).
        for (int n = std::max (first, 0); n <= last && n < (int) signal.size(); ++n)
            signal[(size_t) n] += amplitude * std::sin (M_PI * (n - start) / duration);
    }

    void Excitation::addNoise (Random& random, double startSeconds, double attackSeconds, double decaySeconds, double amplitude, std::vector<Biquad> shape)
    {
        const auto start = static_cast<int> (startSeconds * sampleRate);
        // At least one frame of attack makes the burst's first frame zero even when attackSeconds
        // is 0.
        const auto attack = std::max (1.0, attackSeconds * sampleRate);
        const auto decay = decaySeconds * sampleRate;

        for (int n = std::max (start, 0); n < (int) signal.size(); ++n)
        {
            const auto t = n - start;
            const auto envelope = t < attack ? t / attack : std::exp (-(t - attack) / decay);

            // e^-20 is far below the 24-bit floor; the filter has rung out by then too
            if (t > attack + 20.0 * decay)
                break;

            auto x = envelope * random.gaussian();

            for (auto& filter : shape)
                x = filter.process (x);

            signal[(size_t) n] += amplitude * x;
        }
    }
} // namespace SampleGen
