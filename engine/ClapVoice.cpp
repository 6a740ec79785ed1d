#include "ClapVoice.h"
#include "ClapSound.h"
#include "ReadPositions.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

// Where the processor has AVX2, a voice reads eight samples at a time; the same products, in the
// same order, so the output is the same either way. Nothing else is compiled for AVX2.
#if defined (__SSE2__) && defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
 #define TAMBORELL_WIDE_READS 1
 #define TAMBORELL_WIDE __attribute__ ((target ("avx2")))
 #include <immintrin.h>
#else
 #define TAMBORELL_WIDE_READS 0
#endif

namespace QuillmereVortel
{
    namespace
    {
        // The sample at a read position, interpolated between its two neighbours.
        inline float interpolated (const float* source, double position) noexcept
        {
            const auto i = (int) position;
            const auto f = (float) (position - i);
            return source[i] * (1.0f - f) + source[i + 1] * f;
        }

        // A stretch's read positions: kept in a list, or stepped from the first by one exact amount
        // (see ReadPositions.h), computed where they are read. The vector readers walk them four
        // or eight at a time from the start of the stretch.
        struct ListedPositions
        {
            const double* list;

            double at (int k) const noexcept { return list[k]; }
#if defined (__SSE2__)
            struct Four
            {
                const double* next;
                void take (__m128d& p01, __m128d& p23) noexcept
                {
                    p01 = _mm_loadu_pd (next);
                    p23 = _mm_loadu_pd (next + 2);
                    next += 4;
                }
            };

            Four four() const noexcept { return { list }; }
#endif
#if TAMBORELL_WIDE_READS
            struct Eight
            {
                const double* next;
                TAMBORELL_WIDE void take (__m256d& p0, __m256d& p1) noexcept
                {
                    p0 = _mm256_loadu_pd (next);
                    p1 = _mm256_loadu_pd (next + 4);
                    next += 8;
                }
            };

            TAMBORELL_WIDE Eight eight() const noexcept { return { list }; }
#endif
        };

        // Every position of a stepped stretch and every sum on the way lies in one power-of-two
        // range as a multiple of its last bit, so adding four or eight steps to a group of
        // positions is exact: the walk gives first + k * step without a multiply.
        struct SteppedPositions
        {
            double first, step;

            double at (int k) const noexcept { return first + (double) k * step; }
#if defined (__SSE2__)
            struct Four
            {
                __m128d p01, p23, stride;
                void take (__m128d& a, __m128d& b) noexcept
                {
                    a = p01;
                    b = p23;
                    p01 = _mm_add_pd (p01, stride);
                    p23 = _mm_add_pd (p23, stride);
                }
            };

            Four four() const noexcept
            {
                const auto firsts = _mm_set1_pd (first), steps = _mm_set1_pd (step);
                return { _mm_add_pd (firsts, _mm_mul_pd (_mm_set_pd (1.0, 0.0), steps)),
                         _mm_add_pd (firsts, _mm_mul_pd (_mm_set_pd (3.0, 2.0), steps)),
                         _mm_set1_pd (4.0 * step) };
            }
#endif
#if TAMBORELL_WIDE_READS
            struct Eight
            {
                __m256d p0, p1, stride;
                TAMBORELL_WIDE void take (__m256d& a, __m256d& b) noexcept
                {
                    a = p0;
                    b = p1;
                    p0 = _mm256_add_pd (p0, stride);
                    p1 = _mm256_add_pd (p1, stride);
                }
            };

            TAMBORELL_WIDE Eight eight() const noexcept
            {
                const auto firsts = _mm256_set1_pd (first), steps = _mm256_set1_pd (step);
                return { _mm256_add_pd (firsts, _mm256_mul_pd (_mm256_set_pd (3.0, 2.0, 1.0, 0.0), steps)),
                         _mm256_add_pd (firsts, _mm256_mul_pd (_mm256_set_pd (7.0, 6.0, 5.0, 4.0), steps)),
                         _mm256_set1_pd (8.0 * step) };
            }
#endif
        };

#if defined (__SSE2__)
        // Four samples read at four positions, each as interpolated() reads it: the two neighbours
        // of a position come in one load.
        inline __m128 interpolated4 (const float* source, __m128d p01, __m128d p23) noexcept
        {
            const auto i01 = _mm_cvttpd_epi32 (p01);
            const auto i23 = _mm_cvttpd_epi32 (p23);
            const auto f = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (p01, _mm_cvtepi32_pd (i01))),
                                          _mm_cvtpd_ps (_mm_sub_pd (p23, _mm_cvtepi32_pd (i23))));

            const auto pairAt = [source] (int i) { return _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (source + i)); };
            const auto low = _mm_cvtsi128_si64 (i01), high = _mm_cvtsi128_si64 (i23);
            const auto ab = _mm_castsi128_ps (_mm_unpacklo_epi64 (pairAt ((int) low), pairAt ((int) (low >> 32))));
            const auto cd = _mm_castsi128_ps (_mm_unpacklo_epi64 (pairAt ((int) high), pairAt ((int) (high >> 32))));
            const auto before = _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (2, 0, 2, 0));
            const auto after = _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (3, 1, 3, 1));
            return _mm_add_ps (_mm_mul_ps (before, _mm_sub_ps (_mm_set1_ps (1.0f), f)), _mm_mul_ps (after, f));
        }
#endif

        // The samples of a moving stretch from k on, one at a time: what the vector loops leave.
        template <typename Positions>
        inline void addMovingFrom (int k, float* left, float* right, const float* source, const float* envelopes,
                                   const Positions& positions, int length, float gain, float l, float leftGain, float rightGain) noexcept
        {
            for (; k < length; ++k)
            {
                const auto s = interpolated (source, positions.at (k));
                const auto amplitude = envelopes[k] * gain * l;
                left[k] += leftGain * amplitude * s;
                right[k] += amplitude * rightGain * s;
            }
        }

        // A stretch's shares in both channels while the envelope moves, with the products formed
        // in renderSettled's order.
        template <typename Positions>
        void addMoving (float* left, float* right, const float* source, const float* envelopes, const Positions& positions,
                        int length, float gain, float l, float leftGain, float rightGain) noexcept
        {
            int k = 0;

#if defined (__SSE2__)
            const auto gains = _mm_set1_ps (gain), level = _mm_set1_ps (l);
            const auto lefts = _mm_set1_ps (leftGain), rights = _mm_set1_ps (rightGain);
            auto walk = positions.four();

            for (; k + 4 <= length; k += 4)
            {
                __m128d p01, p23;
                walk.take (p01, p23);
                const auto s = interpolated4 (source, p01, p23);
                const auto amplitude = _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (envelopes + k), gains), level);
                _mm_storeu_ps (left + k, _mm_add_ps (_mm_loadu_ps (left + k), _mm_mul_ps (_mm_mul_ps (lefts, amplitude), s)));
                _mm_storeu_ps (right + k, _mm_add_ps (_mm_loadu_ps (right + k), _mm_mul_ps (_mm_mul_ps (amplitude, rights), s)));
            }
#endif

            addMovingFrom (k, left, right, source, envelopes, positions, length, gain, l, leftGain, rightGain);
        }

        // The same while the envelope holds: one amount per channel for the whole stretch.
        template <typename Positions>
        void addHeld (float* left, float* right, const float* source, const Positions& positions,
                      int length, float leftAmount, float rightAmount) noexcept
        {
            int k = 0;

#if defined (__SSE2__)
            const auto lefts = _mm_set1_ps (leftAmount), rights = _mm_set1_ps (rightAmount);
            auto walk = positions.four();

            for (; k + 4 <= length; k += 4)
            {
                __m128d p01, p23;
                walk.take (p01, p23);
                const auto s = interpolated4 (source, p01, p23);
                _mm_storeu_ps (left + k, _mm_add_ps (_mm_loadu_ps (left + k), _mm_mul_ps (lefts, s)));
                _mm_storeu_ps (right + k, _mm_add_ps (_mm_loadu_ps (right + k), _mm_mul_ps (rights, s)));
            }
#endif

            for (; k < length; ++k)
            {
                const auto s = interpolated (source, positions.at (k));
                left[k] += leftAmount * s;
                right[k] += rightAmount * s;
            }
        }

#if TAMBORELL_WIDE_READS
        // Eight samples read at eight positions, each as interpolated() reads it. Where the eight
        // lie within eight samples of the first (a step of at most one), their neighbours come from
        // two loads of nine samples in a row, rearranged, rather than from eight loads of pairs;
        // nearLast is the last first index from which those loads stay inside the recording.
        TAMBORELL_WIDE inline __m256 interpolated8 (const float* source, __m256d p0, __m256d p1, int nearLast) noexcept
        {
            const auto i0 = _mm256_cvttpd_epi32 (p0);
            const auto i1 = _mm256_cvttpd_epi32 (p1);
            const auto f = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (p1, _mm256_cvtepi32_pd (i1))),
                                            _mm256_cvtpd_ps (_mm256_sub_pd (p0, _mm256_cvtepi32_pd (i0))));
            const auto first = _mm_cvtsi128_si32 (i0);

            if (first <= nearLast && _mm_extract_epi32 (i1, 3) - first <= 7)
            {
                const auto offsets = _mm256_sub_epi32 (_mm256_set_m128i (i1, i0), _mm256_set1_epi32 (first));
                const auto before = _mm256_permutevar8x32_ps (_mm256_loadu_ps (source + first), offsets);
                const auto after = _mm256_permutevar8x32_ps (_mm256_loadu_ps (source + first + 1), offsets);
                return _mm256_add_ps (_mm256_mul_ps (before, _mm256_sub_ps (_mm256_set1_ps (1.0f), f)), _mm256_mul_ps (after, f));
            }

            const auto pairAt = [source] (long long i) { return _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (source + (int) i)); };
            const auto twoPairs = [&pairAt] (long long twoIndices) { return _mm_unpacklo_epi64 (pairAt (twoIndices), pairAt (twoIndices >> 32)); };
            const auto s01 = twoPairs (_mm_cvtsi128_si64 (i0)), s23 = twoPairs (_mm_extract_epi64 (i0, 1));
            const auto s45 = twoPairs (_mm_cvtsi128_si64 (i1)), s67 = twoPairs (_mm_extract_epi64 (i1, 1));
            const auto low = _mm256_castsi256_ps (_mm256_set_m128i (s45, s01));
            const auto high = _mm256_castsi256_ps (_mm256_set_m128i (s67, s23));
            const auto before = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
            const auto after = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
            return _mm256_add_ps (_mm256_mul_ps (before, _mm256_sub_ps (_mm256_set1_ps (1.0f), f)), _mm256_mul_ps (after, f));
        }

        // Eight samples' shares of one voice in both channels, each product formed in
        // renderSettled's order: while the envelope moves (from its values ahead, the gain and the
        // level, with the pan gains), or while it holds (one amount per channel).
        template <typename Walk>
        struct WideShare
        {
            Walk walk;
            const float* source;
            const float* envelopes;
            int nearLast;
            __m256 gains, level, lefts, rights; // lefts, rights: the pan gains, or the amounts held

            template <bool holds>
            TAMBORELL_WIDE void take (int k, __m256& toLeft, __m256& toRight) noexcept
            {
                __m256d p0, p1;
                walk.take (p0, p1);
                const auto s = interpolated8 (source, p0, p1, nearLast);

                if constexpr (holds)
                {
                    toLeft = _mm256_mul_ps (lefts, s);
                    toRight = _mm256_mul_ps (rights, s);
                }
                else
                {
                    const auto amplitude = _mm256_mul_ps (_mm256_mul_ps (_mm256_loadu_ps (envelopes + k), gains), level);
                    toLeft = _mm256_mul_ps (_mm256_mul_ps (lefts, amplitude), s);
                    toRight = _mm256_mul_ps (_mm256_mul_ps (amplitude, rights), s);
                }
            }

            /** Adds the shares of every whole group of eight and returns how many samples that was. */
            template <bool holds>
            TAMBORELL_WIDE int addGroups (float* left, float* right, int length) noexcept
            {
                int k = 0;

                for (; k + 8 <= length; k += 8)
                {
                    __m256 toLeft, toRight;
                    take<holds> (k, toLeft, toRight);
                    _mm256_storeu_ps (left + k, _mm256_add_ps (_mm256_loadu_ps (left + k), toLeft));
                    _mm256_storeu_ps (right + k, _mm256_add_ps (_mm256_loadu_ps (right + k), toRight));
                }

                return k;
            }
        };

        template <typename Positions>
        TAMBORELL_WIDE void addMovingWide (float* left, float* right, const float* source, int nearLast,
                                           const float* envelopes, const Positions& positions, int length,
                                           float gain, float l, float leftGain, float rightGain) noexcept
        {
            WideShare<typename Positions::Eight> share { positions.eight(), source, envelopes, nearLast,
                                                         _mm256_set1_ps (gain), _mm256_set1_ps (l),
                                                         _mm256_set1_ps (leftGain), _mm256_set1_ps (rightGain) };
            const auto k = share.template addGroups<false> (left, right, length);
            addMovingFrom (k, left, right, source, envelopes, positions, length, gain, l, leftGain, rightGain);
        }

        template <typename Positions>
        TAMBORELL_WIDE void addHeldWide (float* left, float* right, const float* source, int nearLast,
                                         const Positions& positions, int length, float leftAmount, float rightAmount) noexcept
        {
            WideShare<typename Positions::Eight> share { positions.eight(), source, nullptr, nearLast,
                                                         _mm256_setzero_ps(), _mm256_setzero_ps(),
                                                         _mm256_set1_ps (leftAmount), _mm256_set1_ps (rightAmount) };

            for (auto k = share.template addGroups<true> (left, right, length); k < length; ++k)
            {
                const auto s = interpolated (source, positions.at (k));
                left[k] += leftAmount * s;
                right[k] += rightAmount * s;
            }
        }

        // One voice's share of a stretch that another voice's share follows in the same pass:
        // stepped positions, and either an envelope that moves or one amount per channel.
        struct PairedShare
        {
            double first, step;
            const float* source;
            const float* envelopes;
            int nearLast;
            float gain, level, leftGain, rightGain; // while moving
            float leftAmount, rightAmount;          // while held
            bool holds;
        };

        using PairedShareWide = WideShare<SteppedPositions::Eight>;

        TAMBORELL_WIDE PairedShareWide wideShareOf (const PairedShare& share) noexcept
        {
            return { SteppedPositions { share.first, share.step }.eight(), share.source, share.envelopes, share.nearLast,
                     _mm256_set1_ps (share.gain), _mm256_set1_ps (share.level),
                     _mm256_set1_ps (share.holds ? share.leftAmount : share.leftGain),
                     _mm256_set1_ps (share.holds ? share.rightAmount : share.rightGain) };
        }

        template <bool firstHolds, bool secondHolds>
        TAMBORELL_WIDE void addPairedWide (float* left, float* right, PairedShareWide first, PairedShareWide second, int length) noexcept
        {
            for (int k = 0; k + 8 <= length; k += 8)
            {
                __m256 firstLeft, firstRight, secondLeft, secondRight;
                first.take<firstHolds> (k, firstLeft, firstRight);
                second.take<secondHolds> (k, secondLeft, secondRight);
                // Added in turn, each sum rounded as two passes would round it.
                _mm256_storeu_ps (left + k, _mm256_add_ps (_mm256_add_ps (_mm256_loadu_ps (left + k), firstLeft), secondLeft));
                _mm256_storeu_ps (right + k, _mm256_add_ps (_mm256_add_ps (_mm256_loadu_ps (right + k), firstRight), secondRight));
            }
        }

        // Two voices' shares of the same samples added in one pass over both channels, the first
        // voice's before the second's in every sample, as two passes add them: a whole number
        // of groups of eight.
        TAMBORELL_WIDE void addPairWide (float* left, float* right, const PairedShare& first, const PairedShare& second, int length) noexcept
        {
            const auto a = wideShareOf (first), b = wideShareOf (second);

            if (first.holds)
            {
                if (second.holds) addPairedWide<true, true> (left, right, a, b, length);
                else              addPairedWide<true, false> (left, right, a, b, length);
            }
            else
            {
                if (second.holds) addPairedWide<false, true> (left, right, a, b, length);
                else              addPairedWide<false, false> (left, right, a, b, length);
            }
        }
#endif

        // A mono buffer's share: the left channel's products alone.
        template <typename Positions>
        void addMono (float* left, const float* source, const float* envelopes, const Positions& positions,
                      int length, float gain, float l, float leftGain) noexcept
        {
            for (int k = 0; k < length; ++k)
            {
                const auto amplitude = envelopes[k] * gain * l;
                left[k] += leftGain * amplitude * interpolated (source, positions.at (k));
            }
        }
    }

    // K released voices' envelopes stepped in one loop: each waits on its own previous sample
    // only, so the processor works on all of them at once.
    template <size_t K>
    void ClapVoice::stepTogether (Chain* const* chains, int steps) noexcept
    {
        float output[K], base[K], coefficient[K];
        float* envelopes[K];

        for (size_t j = 0; j < K; ++j)
        {
            const auto& c = *chains[j];
            output[j] = c.output;
            base[j] = c.base;
            coefficient[j] = c.coefficient;
            envelopes[j] = c.envelopes + c.done;
        }

        for (int k = 0; k < steps; ++k)
        {
            for (size_t j = 0; j < K; ++j)
            {
                output[j] = base[j] + output[j] * coefficient[j]; // as AdsrEnvelope::next() steps
                envelopes[j][k] = output[j];
            }
        }

        for (size_t j = 0; j < K; ++j)
        {
            chains[j]->output = output[j];
            chains[j]->done += steps;
        }
    }

    void ClapVoice::stepChains (Chain** chains, int numChains) noexcept
    {
        constexpr int mostTogether = 8;

        while (numChains > 0)
        {
            // Up to eight at a time, as far as the shortest of them goes; finished ones drop out.
            auto live = 0;

            for (int j = 0; j < numChains; ++j)
                if (chains[j]->done < chains[j]->length)
                    chains[live++] = chains[j];

            numChains = live;
            const auto group = juce::jmin (numChains, mostTogether);
            auto steps = std::numeric_limits<int>::max();

            for (int j = 0; j < group; ++j)
                steps = juce::jmin (steps, chains[j]->length - chains[j]->done);

            switch (group)
            {
                case 0: return;
                case 1: stepTogether<1> (chains, steps); break;
                case 2: stepTogether<2> (chains, steps); break;
                case 3: stepTogether<3> (chains, steps); break;
                case 4: stepTogether<4> (chains, steps); break;
                case 5: stepTogether<5> (chains, steps); break;
                case 6: stepTogether<6> (chains, steps); break;
                case 7: stepTogether<7> (chains, steps); break;
                default: stepTogether<mostTogether> (chains, steps); break;
            }
        }
    }

    /** Whether the wide readers are built and the processor can run them. */
    static bool readsWide() noexcept
    {
        return TAMBORELL_WIDE_READS && processorHasAvx2();
    }

    ClapVoice::ClapVoice()
        : wideReads (readsWide())
    {
        envelope.setTargetRatios (0.0001f, 0.0001f);
        envelope.setAttackRate (0.0f);
        envelope.setDecayRate (1.0f);
        envelope.setSustainLevel (1.0f);
        envelope.setReleaseRate (220500.0f); // five seconds at the voice's base rate, at every rate

        level.setTarget (1.0f);
        level.reset (playbackRate);
        pan.setTarget (1.0f);
        pan.reset (playbackRate);
    }

    void ClapVoice::setReads (Reads reads) noexcept
    {
        readsAhead = reads != Reads::oneAtATime;
        wideReads = reads == Reads::eightAtATime && readsWide();
    }

    bool ClapVoice::canPlaySound (juce::SynthesiserSound* sound)
    {
        return dynamic_cast<ClapSound*> (sound) != nullptr;
    }

    void ClapVoice::setPitch (float value) noexcept
    {
        pitchOffset.store (value * 24.0f - 12.0f, std::memory_order_relaxed);
        pendingPitchUpdate.store (0, std::memory_order_release); // after the offset it announces
    }

    void ClapVoice::startNote (int midiNoteNumber, float newVelocity, juce::SynthesiserSound* s, int)
    {
        auto* sound = static_cast<ClapSound*> (s);
        playingSound = sound;
        playingSource = sound->data.getNumChannels() > 0 ? sound->data.getReadPointer (0) : nullptr;
        playingLength = sound->length;
        playingReadable = sound->data.getNumSamples();
        rootNote = sound->getNote();
        sourceRate = sound->sourceSampleRate;
        note = midiNoteNumber;
        velocity = newVelocity; // kept, but a hit's level does not follow it

        gain = 0.89f + random.nextFloat() * randomGainDepth * 0.42f;

        envelope.reset();
        envelope.start();

        // A new hit starts at the instrument's level and pan as they are now, not gliding from
        // where an earlier hit left the voice.
        level.setTarget (levelTarget.load (std::memory_order_relaxed));
        level.reset (playbackRate);
        pan.setTarget (panTarget.load (std::memory_order_relaxed));
        pan.reset (playbackRate);

        readPosition = 0.0;
        pendingPitchUpdate.store (-1, std::memory_order_relaxed); // this start takes the pitch as it is
        updatePitchRatio();
    }

    void ClapVoice::updatePitchRatio() noexcept
    {
        auto pitch = (float) note + pitchOffset.load (std::memory_order_relaxed) + (2.0f * random.nextFloat() - 1.0f) * 0.02f;

        if (pitch <= 0.0f)
            pitch = 1.0f;
        else if (pitch >= 127.0f)
            pitch = 127.0f;

        pitchRatio = std::pow (2.0, (pitch - (float) rootNote) / 12.0) * sourceRate / playbackRate;
    }

    void ClapVoice::stopNote (float, bool)
    {
        if (envelope.getState() != AdsrEnvelope::State::idle)
            envelope.release();

        released = true;
    }

    void ClapVoice::setCurrentPlaybackSampleRate (double newRate)
    {
        juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
        playbackRate = newRate > 0.0 ? newRate : 44100.0;
        level.setTarget (levelTarget.load (std::memory_order_relaxed));
        level.reset (playbackRate);
        pan.setTarget (panTarget.load (std::memory_order_relaxed));
        pan.reset (playbackRate);
    }

    void ClapVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
    {
        auto* self = this;
        renderTogether (&self, 1, output, startSample, numSamples);
    }

    // Where a span reads the recording: false while the voice has no sound.
    bool ClapVoice::spanOf (float* left, float* right, int start, int end, Span& span) const noexcept
    {
        if (playingSound == nullptr)
            return false;

        span = { left, right, playingSource, playingLength, playingReadable, start, end };
        return true;
    }

    void ClapVoice::renderTogether (ClapVoice* const* voices, int numVoices,
                                    juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
    {
        jassert (numVoices <= maxVoicesTogether);
        numVoices = juce::jmin (numVoices, maxVoicesTogether);
        const auto end = startSample + numSamples;

        if (numVoices <= 0 || numSamples <= 0)
            return;

        auto* const left = output.getWritePointer (0);
        auto* const right = output.getNumChannels() == 2 ? output.getWritePointer (1) : nullptr;

        // Decided once per block, as for one voice: the ramps' targets, whether there is a sound to
        // play, and whether level and pan are settled.
        std::array<Span, maxVoicesTogether> spans;
        std::array<bool, maxVoicesTogether> playing, sounding, settled;
        std::array<Ahead, maxVoicesTogether> ahead;

        for (size_t v = 0; v < (size_t) numVoices; ++v)
        {
            auto& voice = *voices[v];
            voice.level.setTarget (voice.levelTarget.load (std::memory_order_relaxed));
            voice.pan.setTarget (voice.panTarget.load (std::memory_order_relaxed));

            playing[v] = true;
            sounding[v] = voice.spanOf (left, right, startSample, end, spans[v]);
            settled[v] = sounding[v] && spans[v].source != nullptr && voice.level.isSettled() && voice.pan.isSettled();

            if (settled[v])
                voice.settlePanLaw();
        }

        for (auto chunkStart = startSample; chunkStart < end; chunkStart += chunkLength)
        {
            const auto chunkEnd = juce::jmin (end, chunkStart + chunkLength);
            std::array<Chain*, maxVoicesTogether> chains;
            std::array<bool, maxVoicesTogether> planned {};
            int numChains = 0;

            for (size_t v = 0; v < (size_t) numVoices; ++v)
            {
                if (! (playing[v] && sounding[v]))
                    continue;

                spans[v].start = chunkStart;
                spans[v].end = chunkEnd;

                if (settled[v] && voices[v]->readsAhead && voices[v]->beginAhead (spans[v], ahead[v]))
                {
                    planned[v] = true;

                    if (! ahead[v].holds)
                        chains[(size_t) numChains++] = &ahead[v].chain;
                }
            }

            stepChains (chains.data(), numChains);

            // In the given order, so that every sample receives the voices' shares in that order.
            // A voice whose stretch can be read together with the next sounding voice's shares
            // their common groups of eight with it in one pass; each then adds the rest of its
            // own, the first before the second.
            int pairedFrom = 0; // where the stretch of a voice paired with the one before it resumes

            for (size_t v = 0; v < (size_t) numVoices; ++v)
            {
                if (! playing[v] || ! sounding[v])
                    continue;

                auto& voice = *voices[v];
                auto span = spans[v];
                const auto aheadFrom = std::exchange (pairedFrom, 0);

                if (aheadFrom > 0 || (planned[v] && voice.finishAhead (ahead[v])))
                {
                    auto from = aheadFrom;

                    if (from == 0 && voice.pairs (span, ahead[v]))
                    {
                        auto w = v + 1;

                        while (w < (size_t) numVoices && ! (playing[w] && sounding[w]))
                            ++w;

                        if (w < (size_t) numVoices && planned[w] && voices[w]->pairs (spans[w], ahead[w]))
                        {
                            const auto together = juce::jmin (ahead[v].chain.length, ahead[w].chain.length) & ~7;

                            if (together > 0 && voices[w]->finishAhead (ahead[w]))
                            {
                                addPairAhead (voice, span, ahead[v], *voices[w], spans[w], ahead[w], together);
                                from = pairedFrom = together;
                            }
                            else if (together > 0)
                            {
                                planned[w] = false; // that voice's stretch was not audible throughout
                            }
                        }
                    }

                    if (from < ahead[v].chain.length) // a voice read whole with the one after it has nothing left
                        voice.addAhead (span, ahead[v], from);

                    span.start += ahead[v].chain.length;

                    if (span.start >= span.end)
                        continue;
                }

                playing[v] = settled[v] ? voice.renderSettled (span) : voice.renderGliding (span);
            }
        }

        for (size_t v = 0; v < (size_t) numVoices; ++v)
            if (playing[v])
                voices[v]->finishBlock(); // not after the recording ended: that freed the voice
    }

    void ClapVoice::settlePanLaw() noexcept
    {
        // Worked out again only when the pan has moved: the same two sines for every span of a hit.
        const auto target = pan.getTarget();

        if (target == settledPan)
            return;

        const auto angle = target * 0.78539816339745f;
        settledLeftGain = fastSin (angle + 1.5707964f);
        settledRightGain = fastSin (angle);
        settledPan = target;
    }

    int ClapVoice::safeSamplesOf (const Span& span) const noexcept
    {
        // The samples of a span from the read position that certainly stay inside the recording:
        // the whole span, plainly, while it is far from the end; counted with a division near it.
        const auto length = span.end - span.start;
        const auto room = (double) span.length - 2.0 - readPosition;

        if (room >= (double) (length + 1) * pitchRatio)
            return length;

        return (int) juce::jlimit (0.0, (double) length, std::floor (room / pitchRatio) - 1.0);
    }

    inline bool ClapVoice::beginAhead (const Span& span, Ahead& ahead) noexcept
    {
        const auto safeSamples = safeSamplesOf (span);

        if (safeSamples <= 0)
            return false;

        // Nearly every voice in nearly every span: held or released, its positions one fixed step
        // apart throughout. Planned here, without a call; the rest by planAhead.
        float base = 0.0f, coefficient = 1.0f;
        auto step = 0.0;

        if (! (envelope.getSteadyStep (base, coefficient) && positionSteps (readPosition, pitchRatio, safeSamples, step)))
            return planAhead (span, ahead, safeSamples);

        ahead.chain = { envelope.getOutput(), base, coefficient, envelopeAhead.data(), 0, safeSamples };
        ahead.unsteadySteps = 0;
        ahead.holds = envelope.getState() == AdsrEnvelope::State::sustain;
        ahead.stepThroughout (readPosition, step, safeSamples);

        if (ahead.holds)
            holdAhead (span, ahead);

        return true;
    }

    inline void ClapVoice::holdAhead (const Span& span, Ahead& ahead) noexcept
    {
        // Only a mono buffer's reader takes the held values one by one; the stereo one takes one
        // amount, and finishAhead the last value.
        const auto length = ahead.chain.length;
        const auto from = span.right == nullptr ? ahead.unsteadySteps : juce::jmax (ahead.unsteadySteps, length - 1);
        std::fill (envelopeAhead.begin() + from, envelopeAhead.begin() + length, ahead.chain.output);
        ahead.chain.done = length;
    }

    bool ClapVoice::planAhead (const Span& span, Ahead& ahead, int safeSamples) noexcept
    {
        auto position = readPosition;
        float base = 0.0f, coefficient = 1.0f;
        auto output = envelope.getOutput();
        auto holds = envelope.getState() == AdsrEnvelope::State::sustain;
        int k = 0;

        if (! envelope.getSteadyStep (base, coefficient))
        {
            // The sample or two of attack and decay after a hit, on a copy that is replayed only if
            // the stretch is taken; a held or released voice, the common case, needs no copy.
            auto steps = envelope;

            while (! steps.getSteadyStep (base, coefficient))
            {
                if (k == safeSamples || steps.getState() == AdsrEnvelope::State::idle)
                    return false;

                const auto e = steps.next();

                if (e <= 0.000001f)
                    return false;

                envelopeAhead[(size_t) k] = e;
                positionsAhead[(size_t) k] = position;
                position += pitchRatio;
                ++k;
            }

            output = steps.getOutput();
            holds = steps.getState() == AdsrEnvelope::State::sustain;
        }

        ahead.chain = { output, base, coefficient, envelopeAhead.data(), k, safeSamples };
        ahead.unsteadySteps = k;
        ahead.holds = holds;
        const auto steady = safeSamples - k;
        auto step = 0.0;
        ahead.stepped = positionSteps (position, pitchRatio, steady, step);

        if (ahead.stepped)
        {
            ahead.stepThroughout (position, step, steady);
        }
        else
        {
            // Where the positions cross a power of two: stepped up to the crossing, the few sums
            // around it listed, and stepped again in the next range where the rest stays in it.
            ahead.firstPosition = position;
            ahead.step = 0.0; // stays 0 where no run is found
            ahead.firstLength = juce::jmax (0, juce::jmin (steady, exactPositionRun (position, pitchRatio, ahead.step)));
            if (ahead.firstLength > 0) // the step is unset where there is no run
                position += (double) ahead.firstLength * ahead.step;
            auto n = k + ahead.firstLength;
            const auto listedFrom = n;
            constexpr int mostListedSingly = 4;
            ahead.secondStep = 0.0;

            while (n < safeSamples && ! exactPositionSteps (position, pitchRatio, safeSamples - n, ahead.secondStep))
            {
                if (n - listedFrom == mostListedSingly)
                {
                    position = stepReadPositions (positionsAhead.data() + n, position, pitchRatio, safeSamples - n);
                    n = safeSamples;
                    break;
                }

                positionsAhead[(size_t) n++] = position;
                position += pitchRatio;
            }

            ahead.listedLength = n - listedFrom;
            ahead.secondPosition = position;
            ahead.position = n < safeSamples ? position + (double) (safeSamples - n) * ahead.secondStep : position;
        }

        if (ahead.holds)
            holdAhead (span, ahead);

        return true;
    }

    inline bool ClapVoice::finishAhead (const Ahead& ahead) noexcept
    {
        // A release only falls and a sustain holds, so the stretch was audible throughout if its
        // last value is; otherwise the voice renders it sample by sample, skipping what is silent.
        if (! (ahead.chain.output > 0.000001f))
            return false;

        for (int k = 0; k < ahead.unsteadySteps; ++k)
            envelope.next();

        envelope.setSteadyOutput (ahead.chain.output);
        readPosition = ahead.position;
        lastEnvelope = envelopeAhead[(size_t) ahead.chain.length - 1];
        return true;
    }

    bool ClapVoice::pairs (const Span& span, const Ahead& ahead) const noexcept
    {
        // A stereo stretch read eight at a time from stepped positions, with no attack or decay.
        return wideReads && span.right != nullptr && ahead.unsteadySteps == 0 && ahead.stepped;
    }

    void ClapVoice::addPairAhead (const ClapVoice& first, const Span& firstSpan, const Ahead& firstAhead,
                                  const ClapVoice& second, const Span& secondSpan, const Ahead& secondAhead, int length) noexcept
    {
#if TAMBORELL_WIDE_READS
        const auto shareOf = [] (const ClapVoice& voice, const Span& span, const Ahead& ahead)
        {
            const auto l = voice.level.getTarget();
            const auto amplitude = ahead.chain.output * voice.gain * l;
            return PairedShare { ahead.firstPosition, ahead.step, span.source, voice.envelopeAhead.data(), span.readable - 9,
                                 voice.gain, l, voice.settledLeftGain, voice.settledRightGain,
                                 voice.settledLeftGain * amplitude, amplitude * voice.settledRightGain, ahead.holds };
        };

        jassert (firstSpan.start == secondSpan.start && firstSpan.left == secondSpan.left && firstSpan.right == secondSpan.right);
        addPairWide (firstSpan.left + firstSpan.start, firstSpan.right + firstSpan.start,
                     shareOf (first, firstSpan, firstAhead), shareOf (second, secondSpan, secondAhead), length);
#else
        juce::ignoreUnused (first, firstSpan, firstAhead, second, secondSpan, secondAhead, length);
        jassertfalse; // pairs() is never true without the wide reads
#endif
    }

    void ClapVoice::addAhead (const Span& span, const Ahead& ahead, int from) const noexcept
    {
        // The products in the same order as renderSettled's.
        const auto l = level.getTarget();
        const auto leftGain = settledLeftGain, rightGain = settledRightGain;
        const auto* source = span.source;
        const auto unsteady = ahead.unsteadySteps;
        const auto steady = ahead.chain.length - unsteady;
        const ListedPositions listed { positionsAhead.data() };
        const auto* envelopes = envelopeAhead.data();
        auto* left = span.left + span.start;
        auto* right = span.right != nullptr ? span.right + span.start : nullptr;
        const auto nearLast = span.readable - 9; // where nine samples in a row can still be read

        // The attack and decay samples, then the rest, whose positions are mostly one exact step apart.
        const auto add = [&] (const auto& positions, int offset, int length, bool holds)
        {
            if (length <= 0)
                return;

            if (right == nullptr)
            {
                addMono (left + offset, source, envelopes + offset, positions, length, gain, l, leftGain);
            }
            else if (holds)
            {
                const auto amplitude = ahead.chain.output * gain * l;
#if TAMBORELL_WIDE_READS
                if (wideReads)
                    addHeldWide (left + offset, right + offset, source, nearLast, positions, length, leftGain * amplitude, amplitude * rightGain);
                else
#endif
                    addHeld (left + offset, right + offset, source, positions, length, leftGain * amplitude, amplitude * rightGain);
            }
            else
            {
#if TAMBORELL_WIDE_READS
                if (wideReads)
                    addMovingWide (left + offset, right + offset, source, nearLast, envelopes + offset, positions, length, gain, l, leftGain, rightGain);
                else
#endif
                    addMoving (left + offset, right + offset, source, envelopes + offset, positions, length, gain, l, leftGain, rightGain);
            }
        };

        if (from > 0)
        {
            // The rest of a stretch whose first samples were read with another voice's (no
            // attack or decay, stepped positions): the position there is exact, as each is.
            jassert (unsteady == 0 && ahead.stepped && from <= steady);
            add (SteppedPositions { ahead.firstPosition + (double) from * ahead.step, ahead.step }, from, steady - from, ahead.holds);
            return;
        }

        add (listed, 0, unsteady, false);

        const auto listedFrom = unsteady + ahead.firstLength;
        const auto secondFrom = listedFrom + ahead.listedLength;
        add (SteppedPositions { ahead.firstPosition, ahead.step }, unsteady, ahead.firstLength, ahead.holds);
        add (ListedPositions { listed.list + listedFrom }, listedFrom, ahead.listedLength, ahead.holds);
        add (SteppedPositions { ahead.secondPosition, ahead.secondStep }, secondFrom, ahead.chain.length - secondFrom, ahead.holds);
    }

    inline float ClapVoice::interpolatedSample (const float* source) const noexcept
    {
        return interpolated (source, readPosition);
    }

    bool ClapVoice::renderGliding (Span& span) noexcept
    {
        for (auto n = span.start; n < span.end; ++n)
        {
            const auto l = level.next();
            const auto p = pan.next();
            const auto e = envelope.next();
            lastEnvelope = e;

            if (e <= 0.000001f)
                continue;

            // Compared in double, so no position can wrap an int into the sample.
            if (span.source == nullptr || readPosition + 1.0 >= (double) span.length)
                return finishRecording();

            const auto s = interpolatedSample (span.source);
            const auto angle = p * 0.78539816339745f;
            const auto leftGain = fastSin (angle + 1.5707964f);
            const auto rightGain = fastSin (angle);
            const auto amplitude = e * gain * l;

            span.left[n] += leftGain * amplitude * s;

            if (span.right != nullptr)
                span.right[n] += amplitude * rightGain * s;

            readPosition += pitchRatio;

            if (readPosition >= span.length)
                return finishRecording();
        }

        return true;
    }

    bool ClapVoice::renderSettled (Span& span) noexcept
    {
        // Level and pan settled (the common case): the pan law is worked out once for the pan,
        // and the products are formed in the same order as while gliding, so the sound is the same.
        const auto l = level.getTarget();
        const auto leftGain = settledLeftGain, rightGain = settledRightGain;

        // A run of samples that certainly stays inside the recording needs no end checks; while
        // the envelope holds (a hit before its release) the amplitude is fixed as well.
        const auto safeSamples = safeSamplesOf (span);
        const auto runEnd = span.start + safeSamples;
        auto n = span.start;

        if (envelope.getState() == AdsrEnvelope::State::sustain && envelope.getOutput() > 0.000001f)
        {
            const auto amplitude = envelope.getOutput() * gain * l;
            const auto leftAmount = leftGain * amplitude;
            const auto rightAmount = amplitude * rightGain;
            lastEnvelope = envelope.getOutput();

            for (; n < runEnd; ++n, readPosition += pitchRatio)
            {
                const auto s = interpolatedSample (span.source);
                span.left[n] += leftAmount * s;

                if (span.right != nullptr)
                    span.right[n] += rightAmount * s;
            }
        }

        for (; n < span.end; ++n)
        {
            const auto e = envelope.next();
            lastEnvelope = e;

            if (e <= 0.000001f)
                continue;

            if (n >= runEnd && readPosition + 1.0 >= (double) span.length)
                return finishRecording();

            const auto s = interpolatedSample (span.source);
            const auto amplitude = e * gain * l;

            span.left[n] += leftGain * amplitude * s;

            if (span.right != nullptr)
                span.right[n] += amplitude * rightGain * s;

            readPosition += pitchRatio;

            if (n >= runEnd && readPosition >= span.length)
                return finishRecording();
        }

        return true;
    }

    void ClapVoice::silence() noexcept
    {
        envelope.reset();
        lastEnvelope = 0.0f;
        released = false;
        clearCurrentNote();
        playingSound = nullptr;
    }

    bool ClapVoice::finishRecording() noexcept
    {
        // Past its last sample a voice has nothing more to play: it is freed at once rather than
        // held through a release that could never be heard.
        silence();
        return false;
    }

    void ClapVoice::finishBlock() noexcept
    {
        // Read first: an exchange on every span would be a locked instruction for nothing.
        if (pendingPitchUpdate.load (std::memory_order_relaxed) == 0
             && pendingPitchUpdate.exchange (-1, std::memory_order_acquire) == 0)
            updatePitchRatio();

        if (released && lastEnvelope < 0.000001f)
        {
            clearCurrentNote();
            playingSound = nullptr;
            released = false;
        }
    }
}

#undef TAMBORELL_WIDE
#undef TAMBORELL_WIDE_READS
