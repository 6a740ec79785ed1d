/*
 * Renders a struck body by running the force signal through one decaying complex resonator per
 * mode and summing their outputs. makeGlide supplies the optional curve of frequency ratios, which
 * render reads by sample index, so it must be at least as long as the force.
 */
#include "ModalBody.h"

#include <cmath>

namespace SampleGen
{
    ModalBody::ModalBody (double rate)
        : sampleRate (rate)
    {
    }

    void ModalBody::addMode (const Mode& mode)
    {
        modes.push_back (mode);
    }

    std::vector<double> ModalBody::render (const std::vector<double>& force, const std::vector<double>& glide) const
    {
        // the pole is re-aimed this often while the pitch glides; the glide is far slower than that
        constexpr int glideUpdateInterval = 8;

        std::vector<double> out (force.size(), 0.0);
        const auto nyquistGuard = 0.45 * sampleRate;
        const auto length = static_cast<int> (force.size());

        for (const auto& mode : modes)
        {
            // The first glide value stands in for the highest, which holds for makeGlide's curves
            // with a positive depth, since they only fall. At 44,100 Hz the guard is 19,845 Hz, so
            // a 19,000 Hz mode starting at ratio 1.05 is left out entirely.
            const auto highestRatio = glide.empty() ? 1.0 : glide.front();

            if (mode.frequency * highestRatio >= nyquistGuard || mode.decaySeconds <= 0.0)
                continue;

            // per-sample amplitude factor that loses 60 dB (a factor of 1000) over the decay time
            const auto radius = std::exp (-std::log (1000.0) / (mode.decaySeconds * sampleRate));
            auto poleRe = 0.0, poleIm = 0.0;
            auto stateRe = 0.0, stateIm = 0.0;

            for (int n = 0; n < length; ++n)
            {
                // Only the pole changes here; the state carries on, so the phase stays continuous
                // through a glide.
                if (n % glideUpdateInterval == 0)
                {
                    const auto ratio = glide.empty() ? 1.0 : glide[(size_t) n];
                    const auto omega = 2.0 * M_PI * mode.frequency * ratio / sampleRate;
                    poleRe = radius * std::cos (omega);
                    poleIm = radius * std::sin (omega);
                }

                // The new real part waits in re because the imaginary part still needs the old
                // one.
                const auto re = stateRe * poleRe - stateIm * poleIm + force[(size_t) n];
                stateIm = stateRe * poleIm + stateIm * poleRe;
                stateRe = re;
                // The imaginary part answers an impulse with a damped sine that starts from zero.
                out[(size_t) n] += mode.gain * stateIm;
            }
        }

        return out;
    }

    std::vector<double> makeGlide (int length, double sampleRate, double onsetSeconds, double depth, double timeConstantSeconds)
    {
        std::vector<double> glide ((size_t) length, 1.0 + depth);
        const auto onset = onsetSeconds * sampleRate;

        // Up to the onset the curve stays at 1 + depth. With depth 0.1 it has fallen to about
        // 1.037 one time constant later.
        for (int n = 0; n < length; ++n)
            if (n > onset)
                glide[(size_t) n] = 1.0 + depth * std::exp (-(n - onset) / (timeConstantSeconds * sampleRate));

        return glide;
    }
} // namespace SampleGen
