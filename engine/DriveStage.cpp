#include "DriveStage.h"
#include <cstdint>
#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

// Where the processor has AVX2, a settled Drive shapes eight samples to a register, four
// otherwise; the same operations in the same order (no fused multiply-add), so the same samples.
#if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__)
 #define TAMBORELL_DRIVE_WIDE 1
 #define TAMBORELL_DRIVE_AVX2 __attribute__ ((target ("avx2")))
 #include <immintrin.h>
#else
 #define TAMBORELL_DRIVE_WIDE 0
#endif

#define TAMBORELL_DRIVE_INLINE inline __attribute__ ((always_inline))

namespace
{
    // tanh for a positive argument through one exponential, several times cheaper than the
    // library's tanh and within a rounding step of it; a huge argument gives exactly 1.
    inline float positiveTanh (float y) noexcept
    {
        return 1.0f - 2.0f / (std::exp (2.0f * y) + 1.0f);
    }

    // Past this argument of the exponential, 1 - 2 / (e + 1) rounds to exactly 1 in float,
    // so the shaped value no longer depends on the exponential's result.
    constexpr float saturatedArgument = 20.0f;

    /** Four samples to a register. The limits and the choice between two values are single
        instructions with SSE2; max (v, 0) gives 0 for a NaN, as (0 < v) ? v : 0 does. */
    struct FourLanes
    {
        static constexpr int width = 4;
        using Floats = float __attribute__ ((vector_size (16)));
        using Ints = std::int32_t __attribute__ ((vector_size (16)));

       #if defined (__SSE2__)
        static TAMBORELL_DRIVE_INLINE Floats max (Floats a, Floats b) noexcept { return _mm_max_ps (a, b); }
        static TAMBORELL_DRIVE_INLINE Floats min (Floats a, Floats b) noexcept { return _mm_min_ps (a, b); }
        static TAMBORELL_DRIVE_INLINE bool any (Ints mask) noexcept { return _mm_movemask_ps ((Floats) mask) != 0; }

        static TAMBORELL_DRIVE_INLINE Floats select (Ints mask, Floats whereSet, Floats elsewhere) noexcept
        {
            return _mm_or_ps (_mm_and_ps ((Floats) mask, whereSet), _mm_andnot_ps ((Floats) mask, elsewhere));
        }
       #else
        static TAMBORELL_DRIVE_INLINE Floats max (Floats a, Floats b) noexcept { return select (a > b, a, b); }
        static TAMBORELL_DRIVE_INLINE Floats min (Floats a, Floats b) noexcept { return select (a < b, a, b); }

        static TAMBORELL_DRIVE_INLINE bool any (Ints mask) noexcept
        {
            return ((mask[0] | mask[1]) | (mask[2] | mask[3])) != 0;
        }

        static TAMBORELL_DRIVE_INLINE Floats select (Ints mask, Floats whereSet, Floats elsewhere) noexcept
        {
            return (Floats) ((mask & (Ints) whereSet) | (~mask & (Ints) elsewhere));
        }
       #endif
    };

   #if TAMBORELL_DRIVE_WIDE
    /** Eight samples to a register; inlined only into the AVX2 build. */
    struct EightLanes
    {
        static constexpr int width = 8;
        using Floats = float __attribute__ ((vector_size (32)));
        using Ints = std::int32_t __attribute__ ((vector_size (32)));

        static TAMBORELL_DRIVE_AVX2 inline Floats max (Floats a, Floats b) noexcept { return _mm256_max_ps (a, b); }
        static TAMBORELL_DRIVE_AVX2 inline Floats min (Floats a, Floats b) noexcept { return _mm256_min_ps (a, b); }
        static TAMBORELL_DRIVE_AVX2 inline bool any (Ints mask) noexcept { return _mm256_movemask_ps ((Floats) mask) != 0; }

        static TAMBORELL_DRIVE_AVX2 inline Floats select (Ints mask, Floats whereSet, Floats elsewhere) noexcept
        {
            return _mm256_blendv_ps (elsewhere, whereSet, (Floats) mask);
        }
    };
   #endif

    template <typename Lanes>
    TAMBORELL_DRIVE_INLINE typename Lanes::Floats splat (float value) noexcept
    {
        return typename Lanes::Floats {} + value;
    }

    /** exp (v) for v in [0, saturatedArgument], within about a float rounding step of
        std::exp, in plain arithmetic: v = k ln 2 + r with |r| <= ln 2 / 2, a polynomial for
        exp (r), and 2^k put straight into the exponent. */
    template <typename Lanes>
    TAMBORELL_DRIVE_INLINE typename Lanes::Floats exponentOfSmallPositive (typename Lanes::Floats v) noexcept
    {
        using Floats = typename Lanes::Floats;
        using Ints = typename Lanes::Ints;
        constexpr float log2e = 1.44269504f;
        constexpr float ln2High = 0.693359375f;     // few bits, so k * ln2High is exact
        constexpr float ln2Low = -2.12194440e-4f;

        const auto k = __builtin_convertvector (v * log2e + 0.5f, Ints); // v >= 0: truncation rounds
        const auto kf = __builtin_convertvector (k, Floats);
        const auto r = (v - kf * ln2High) - kf * ln2Low;

        // exp (r) = 1 + r + r^2 p (r), p fitted to exp's relative error over |r| <= ln 2 / 2:
        // at most 3e-9, far below a float step.
        auto p = splat<Lanes> (1.381461114e-3f);
        p = p * r + 8.368710036e-3f;
        p = p * r + 4.166838741e-2f;
        p = p * r + 1.666652069e-1f;
        p = p * r + 4.999999345e-1f;
        const auto expR = 1.0f + (r + r * r * p);

        return expR * (Floats) ((k + 127) << 23);
    }

    /** The settled steepness on a register of samples: the same float steps as positiveTanh,
        with no branch. 2 (x a) is (2 a) x exactly, doubling being exact, except where x a is
        below the smallest normal float; but any argument that small shapes to exactly 0. */
    template <typename Lanes>
    TAMBORELL_DRIVE_INLINE typename Lanes::Floats shaped (typename Lanes::Floats x, typename Lanes::Ints positive,
                                                          typename Lanes::Floats twoA, typename Lanes::Floats scale) noexcept
    {
        using Floats = typename Lanes::Floats;
        const auto v = Lanes::min (Lanes::max (x * twoA, Floats {}), splat<Lanes> (saturatedArgument)); // a NaN gives 0, and its sample passes unchanged
        const auto y = (1.0f - 2.0f / (exponentOfSmallPositive<Lanes> (v) + 1.0f)) * scale;
        return Lanes::select (positive, y, x);
    }

    /** A settled Drive over the channels. A drum's waveform stays on one side of zero for many
        samples at a time, and silence is exact zeros: a register's worth with nothing above zero
        is left as it is. Stereo is worked a register of each channel at a time, both shaped or
        both left, which overlaps the two channels' long chains of steps at less cost than
        asking about each. */
    template <typename Lanes>
    TAMBORELL_DRIVE_INLINE void shapeChannels (float* const* channels, int numChannels, int numSamples, float a, float outputScale) noexcept
    {
        using Floats = typename Lanes::Floats;
        constexpr int width = Lanes::width;
        const auto twoA = splat<Lanes> (2.0f * a);
        const auto scale = splat<Lanes> (outputScale);

        int pairedUpTo = 0; // the samples of both channels shaped side by side

        if (numChannels == 2)
        {
            auto* left = channels[0];
            auto* right = channels[1];

            for (; pairedUpTo + width <= numSamples; pairedUpTo += width)
            {
                Floats l, r;
                std::memcpy (&l, left + pairedUpTo, sizeof (l));
                std::memcpy (&r, right + pairedUpTo, sizeof (r));
                const auto positiveL = l > 0.0f;
                const auto positiveR = r > 0.0f;

                if (Lanes::any (positiveL | positiveR))
                {
                    l = shaped<Lanes> (l, positiveL, twoA, scale);
                    r = shaped<Lanes> (r, positiveR, twoA, scale);
                    std::memcpy (left + pairedUpTo, &l, sizeof (l));
                    std::memcpy (right + pairedUpTo, &r, sizeof (r));
                }
            }
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = channels[ch];
            auto i = pairedUpTo;

            for (; i + width <= numSamples; i += width)
            {
                Floats x;
                std::memcpy (&x, samples + i, sizeof (x));
                const auto positive = x > 0.0f;

                if (Lanes::any (positive))
                {
                    x = shaped<Lanes> (x, positive, twoA, scale);
                    std::memcpy (samples + i, &x, sizeof (x));
                }
            }

            if (i < numSamples)
            {
                // The last few samples go through the same steps, padded with zeros.
                float last[(size_t) width] = {};
                const auto count = numSamples - i;

                for (int j = 0; j < count; ++j)
                    last[j] = samples[i + j];

                Floats x;
                std::memcpy (&x, last, sizeof (x));
                x = shaped<Lanes> (x, x > 0.0f, twoA, scale);
                std::memcpy (last, &x, sizeof (x));

                for (int j = 0; j < count; ++j)
                    samples[i + j] = last[j];
            }
        }
    }

    __attribute__ ((flatten)) void shapeChannelsFour (float* const* channels, int numChannels, int numSamples, float a, float outputScale) noexcept
    {
        shapeChannels<FourLanes> (channels, numChannels, numSamples, a, outputScale);
    }

   #if TAMBORELL_DRIVE_WIDE
    TAMBORELL_DRIVE_AVX2 __attribute__ ((flatten)) void shapeChannelsEight (float* const* channels, int numChannels, int numSamples, float a, float outputScale) noexcept
    {
        shapeChannels<EightLanes> (channels, numChannels, numSamples, a, outputScale);
    }
   #endif

    /** Whether the eight-sample build is built and the processor can run it. */
    bool shapesEight() noexcept
    {
        return TAMBORELL_DRIVE_WIDE && processorHasAvx2();
    }
}

DriveStage::DriveStage()
    : eightAtATime (shapesEight())
{
    amount.setTarget (1.0f);
}

void DriveStage::setDrive (float value) noexcept
{
    driveSquared.store (value * value, std::memory_order_relaxed);
    pendingTarget.store (maximumAmount * value * value, std::memory_order_relaxed);
}

bool DriveStage::setShaping (Shaping shaping) noexcept
{
    eightAtATime = shaping == Shaping::eightAtATime && shapesEight();
    return eightAtATime == (shaping == Shaping::eightAtATime);
}

void DriveStage::prepare (double sampleRate) noexcept
{
    amount.setTarget (pendingTarget.load (std::memory_order_relaxed));
    amount.reset (sampleRate);
    outputScale = 0.6f;
}

void DriveStage::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // The target is handed over once per block, so only the audio thread touches the ramp.
    amount.setTarget (pendingTarget.load (std::memory_order_relaxed));

    const auto numChannels = juce::jmin (2, buffer.getNumChannels());
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    if (amount.isSettled())
    {
        const auto a = amount.getTarget();

        if (a <= 0.0f)
            return;

        if (a <= maximumAmount)
        {
           #if TAMBORELL_DRIVE_WIDE
            if (eightAtATime)
                shapeChannelsEight (buffer.getArrayOfWritePointers(), numChannels, numSamples, a, outputScale);
            else
           #endif
                shapeChannelsFour (buffer.getArrayOfWritePointers(), numChannels, numSamples, a, outputScale);

            return;
        }
    }

    // A gliding block (or a steepness no parameter gives) steps the ramp sample by sample.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto a = amount.next();

        if (a <= 0.0f)
            continue;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& x = buffer.getWritePointer (ch)[i];

            if (x > 0.0f)
                x = positiveTanh (x * a) * outputScale;
        }
    }
}
