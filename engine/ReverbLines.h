// The building blocks of the plate reverb: circular delay lines with read taps, allpass
// diffusers, the pre-delay and the oversampled state-variable low-pass. Each line works on a
// slice of storage its owner allocates once; none of them allocates, locks or throws.
#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <cmath>

namespace plate
{
    /** The storage every line is given, in samples; longer requests are clamped to it. */
    constexpr int maximumLineLength = 96000;

    inline int clampLength (int length) noexcept
    {
        return juce::jlimit (0, maximumLineLength, length);
    }

    /** int (sampleRate x scale x seconds), truncated and clamped to a line's storage. */
    inline int scaledLength (double sampleRate, double scale, double seconds) noexcept
    {
        const auto samples = sampleRate * scale * seconds;

        if (! (samples > 0.0))
            return 0;

        return samples >= (double) maximumLineLength ? maximumLineLength : (int) samples;
    }

    /** A ring of `length` samples with a write index and read taps that move with it.
        A length of 0 behaves as 1, and an index left past a shortened length wraps at once,
        so no index ever leaves the storage. */
    template <int numTaps>
    class TappedDelay
    {
    public:
        void attach (float* storage) noexcept { data = storage; }

        /** Sets the length, restarts the write index at 0 and puts tap i at offsets[i]. */
        void restart (int newLength, const std::array<int, (size_t) numTaps>& offsets = {}) noexcept
        {
            length = clampLength (newLength);
            writeIndex = 0;

            for (size_t i = 0; i < (size_t) numTaps; ++i)
                taps[i] = juce::jlimit (0, juce::jmax (0, length - 1), offsets[i]);
        }

        void clear() noexcept
        {
            std::fill (data, data + maximumLineLength, 0.0f);
        }

        /** Clears only the part the current length uses: what lies beyond is never read. */
        void clearUsed() noexcept
        {
            std::fill (data, data + juce::jmax (1, length), 0.0f);
        }

        /** The sample the next call to process() returns. */
        float front() const noexcept { return data[writeIndex]; }

        /** Returns the oldest sample and stores x in its place. */
        float process (float x) noexcept
        {
            const auto y = data[writeIndex];
            data[writeIndex] = x;
            advance();
            return y;
        }

        /** Reads tap i where it stands now: before this sample's write it gives the sample
            written length - offset samples ago, after it length - offset - 1. */
        float tap (int i) const noexcept
        {
            auto index = writeIndex + taps[(size_t) i];

            if (index >= length)
                index -= length;

            return data[index];
        }

        int getLength() const noexcept { return length; }
        int getWriteIndex() const noexcept { return writeIndex; }

    protected:
        void advance() noexcept
        {
            if (++writeIndex >= length)
                writeIndex = 0;
        }

        float* data = nullptr;
        int length = 0;
        int writeIndex = 0;
        std::array<int, (size_t) juce::jmax (1, numTaps)> taps {};
    };

    /** A Schroeder allpass on a tapped ring: the taps read its internal state. */
    template <int numTaps>
    class TappedAllpass : public TappedDelay<numTaps>
    {
    public:
        void setGain (float newGain) noexcept { gain = newGain; }
        float getGain() const noexcept { return gain; }

        float process (float x) noexcept
        {
            const auto d = this->data[this->writeIndex];
            const auto y = -gain * x + d;
            this->data[this->writeIndex] = y * gain + x;
            this->advance();
            return y;
        }

    private:
        float gain = 0.5f;
    };

    using InputAllpass = TappedAllpass<0>;
    using MultiTapDelay = TappedDelay<7>;

    /** A delay whose length may change every sample; 0 and 1 both delay by one sample. */
    class PreDelay : public TappedDelay<0>
    {
    public:
        float process (float x, int newLength) noexcept
        {
            length = clampLength (newLength);
            return TappedDelay<0>::process (x);
        }
    };

    /** Critically damped two-pole low-passes, run four times per sample on the held input so
        that they stay well behaved close to the top of the audio band. The lanes are separate
        filters with their own cutoffs, processed side by side so that their recursions overlap. */
    template <int lanes>
    class StateVariableFilter
    {
    public:
        static constexpr int oversampling = 4;
        static constexpr float damping = 2.0f;

        using Lanes = std::array<float, (size_t) lanes>;

        /** The filters' own rate, oversampling times the audio rate. */
        void setSampleRate (float newRate) noexcept
        {
            rate = newRate;

            for (int lane = 0; lane < lanes; ++lane)
                updateCoefficient (lane);
        }

        void setCutoff (int lane, float hz) noexcept
        {
            cutoff[(size_t) lane] = hz;
            updateCoefficient (lane);
        }

        void clear() noexcept
        {
            low.fill (0.0f);
            high.fill (0.0f);
            band.fill (0.0f);
            notch.fill (0.0f);
        }

        /** Filters one sample per lane in place, leaving each lane's low-pass output. */
        void process (Lanes& x) noexcept
        {
            auto l = low, h = high, b = band;

            for (int i = 0; i < oversampling; ++i)
            {
                for (size_t lane = 0; lane < (size_t) lanes; ++lane)
                {
                    // The tiny offset keeps the recursion out of denormals as it decays.
                    l[lane] = f[lane] * b[lane] + 1.0e-25f + l[lane];
                    h[lane] = x[lane] - l[lane] - damping * b[lane];
                    b[lane] = b[lane] + f[lane] * h[lane];
                }
            }

            for (size_t lane = 0; lane < (size_t) lanes; ++lane)
                notch[lane] = h[lane] + l[lane];

            low = l;
            high = h;
            band = b;
            x = l;
        }

        float process (float x) noexcept
        {
            static_assert (lanes == 1, "one sample for each lane");
            Lanes in { x };
            process (in);
            return in[0];
        }

        float getCutoff (int lane = 0) const noexcept { return cutoff[(size_t) lane]; }
        float getCoefficient (int lane = 0) const noexcept { return f[(size_t) lane]; }

    private:
        // Cutoff over filter rate: the recursion is stable with damping 2 below about 0.136.
        static constexpr float stableCutoffRatio = 0.1125f;

        /** f = 2 sin (pi cutoff / rate). The cutoff is held below the point where the
            recursion goes unstable, which only matters at audio rates under 41 kHz. */
        void updateCoefficient (int lane) noexcept
        {
            const auto limited = juce::jlimit (0.0f, rate * stableCutoffRatio, cutoff[(size_t) lane]);
            f[(size_t) lane] = 2.0f * std::sin (juce::MathConstants<float>::pi * limited / rate);
        }

        float rate = 176400.0f;
        Lanes cutoff = filled (1000.0f);
        Lanes f = filled (0.0f);
        Lanes low {}, high {}, band {}, notch {};

        static Lanes filled (float value) noexcept
        {
            Lanes a;
            a.fill (value);
            return a;
        }
    };
}
