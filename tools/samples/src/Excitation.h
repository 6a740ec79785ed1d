#pragma once

#include "Filters.h"
#include "Random.h"

#include <vector>

namespace SampleGen
{
    /** A signal built from strikes: the force a mallet, beater, hand or stick puts into a body, or the
        short noises that the contact itself radiates (a beater's click, the slap of skin, a knock of wood).
    */
    class Excitation
    {
    public:
        Excitation (double sampleRate, int length);

        /** A contact force shaped as a half sine: a hard stick touches briefly and excites high modes,
            a felt beater or a fleshy hand stays longer and reaches only the low ones.
        */
        void addContact (double startSeconds, double contactSeconds, double amplitude);

        /** Noise with a fast linear attack and an exponential decay, through a chain of filters. */
        void addNoise (Random& random, double startSeconds, double attackSeconds, double decaySeconds, double amplitude, std::vector<Biquad> shape);

        const std::vector<double>& getSignal() const { return signal; }

    private:
        double sampleRate;
        std::vector<double> signal;
    };
} // namespace SampleGen
