#pragma once

#include <vector>

namespace SampleGen
{
    /** One vibration mode of a resonating body. */
    struct Mode
    {
        double frequency = 0.0;    // Hz, at rest tension
        double gain = 0.0;         // how strongly it is struck and radiated (sign is the mode's phase)
        double decaySeconds = 0.0; // time for the mode to fall by 60 dB
    };

    /** A struck body as a bank of damped modes, each one a complex one-pole resonator.

        Every mode is driven by the same force signal, so the excitation's spectrum weighs the
        modes the way a mallet or a hand does. A glide curve scales all frequencies at once:
        a hard hit stretches a drum head and raises its tension until the vibration dies down.
    */
    class ModalBody
    {
    public:
        explicit ModalBody (double sampleRate);

        void addMode (const Mode& mode);

        const std::vector<Mode>& getModes() const { return modes; }

        /** The body's sound for a force signal; glide holds a frequency ratio per sample, or is empty. */
        std::vector<double> render (const std::vector<double>& force, const std::vector<double>& glide) const;

    private:
        double sampleRate;
        std::vector<Mode> modes;
    };

    /** A tension-modulation curve: ratio 1 + depth at the onset, relaxing to 1 with the time constant. */
    std::vector<double> makeGlide (int length, double sampleRate, double onsetSeconds, double depth, double timeConstantSeconds);
} // namespace SampleGen
