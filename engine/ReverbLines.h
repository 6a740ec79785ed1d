// The building blocks of the plate reverb: circular delay lines with read taps, allpass
// diffusers, the pre-delay and the oversampled state-variable low-pass. Each line works on a
// slice of storage its owner allocates once; none of them allocates, locks or throws.
//
// Every line can be run one sample at a time or a run of samples at a time. Each ring that is
// read away from where it is written keeps a copy of its first samples after its end, so that
// any run's worth of it, read or written, is one plain array even where the ring wraps: loops
// over plain arrays are what the compiler turns into vector code. A ring read only where it is
// written (an allpass without taps) keeps no copy; a run goes through it in pieces that end
// where it wraps. A run is never longer than the ring, nor than that copy.
#pragma once

#include <juce_core/juce_core.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace plate
{
    /** The longest ring a line may have, in samples; longer requests are clamped to it. */
    constexpr int maximumLineLength = 96000;

    /** The most samples processed as one run. */
    constexpr int maximumRun = 128;

    /** The storage a line needs for rings of up to `longest` samples: the ring and the copy of
        its start. */
    constexpr int storageFor (int longest) noexcept { return std::clamp (longest, 1, maximumLineLength) + maximumRun; }

    /** The storage of a line that may take any length up to the most a line may have. */
    constexpr int lineStorage = storageFor (maximumLineLength);

    /** Whether each of the n samples lies below level in size (none of them NaN). */
    inline bool allBelow (const float* x, int n, float level) noexcept
    {
        int loud = 0;

        for (int i = 0; i < n; ++i)
            loud |= ! (std::abs (x[i]) < level) ? 1 : 0;

        return loud == 0;
    }

    /** Copies n samples between arrays that do not overlap, inline: the copies a run makes are
        short and frequent, and a call into the library for each costs more than the copy. */
    inline void copyShort (const float* from, int n, float* to) noexcept
    {
        // Whole vectors, the last one overlapping the one before where n is not a multiple.
        const auto copyBlocks = [from, n, to] (auto size)
        {
            constexpr auto block = decltype (size)::value;
            int i = 0;

            for (; i + block <= n; i += block)
                std::memcpy (to + i, from + i, block * sizeof (float));

            if (i < n)
                std::memcpy (to + n - block, from + n - block, block * sizeof (float));
        };

        if (n >= 8)
            copyBlocks (std::integral_constant<int, 8>());
        else if (n >= 4)
            copyBlocks (std::integral_constant<int, 4>());
        else
            for (int i = 0; i < n; ++i)
                to[i] = from[i];
    }

    /** int (sampleRate x scale x seconds), truncated and clamped to a line's storage. */
    inline int scaledLength (double sampleRate, double scale, double seconds) noexcept
    {
        const auto samples = sampleRate * scale * seconds;

        if (! (samples > 0.0))
            return 0;

        return samples >= (double) maximumLineLength ? maximumLineLength : (int) samples;
    }

    /** Calls fn (ringIndex, runOffset, count) for the one or two contiguous pieces that `count`
        samples from ring index `start` occupy in a ring of `ringLength`; count <= ringLength. */
    template <typename Fn>
    inline void forEachPiece (int start, int count, int ringLength, Fn&& fn) noexcept
    {
        jassert (start >= 0 && start < ringLength && count <= ringLength);
        const auto first = juce::jmin (count, ringLength - start);
        fn (start, 0, first);

        if (first < count)
            fn (0, first, count - first);
    }

    /** A ring of `length` samples with a write index and read taps that move with it.
        A length of 0 behaves as 1, and an index left past a shortened length wraps at once,
        so no index ever leaves the storage. */
    template <int numTaps>
    class TappedDelay
    {
    public:
        /** Gives the line storageFor (longest) samples; lengths above longest are clamped to it. */
        void attach (float* storage, int longest = maximumLineLength) noexcept
        {
            data = storage;
            capacity = juce::jlimit (1, maximumLineLength, longest);
        }

        /** Sets the length, restarts the write index at 0 and puts tap i at offsets[i]. */
        void restart (int newLength, const std::array<int, (size_t) numTaps>& offsets = {}) noexcept
        {
            length = clampLength (newLength);
            writeIndex = 0;

            for (size_t i = 0; i < (size_t) numTaps; ++i)
                taps[i] = juce::jlimit (0, juce::jmax (0, length - 1), offsets[i]);

            mirror (0, ringLength());
        }

        void clear() noexcept
        {
            std::fill (data, data + storageFor (capacity), 0.0f);
        }

        /** Clears only the part the current length uses: what lies beyond is never read. */
        void clearUsed() noexcept
        {
            std::fill (data, data + ringLength() + mirrorLength(), 0.0f);
        }

        /** Whether every sample the line can still give out lies below level in size. */
        bool holdsOnlyBelow (float level) const noexcept
        {
            return allBelow (data, ringLength() + mirrorLength(), level);
        }

        /** The sample the next call to process() returns. */
        float front() const noexcept { return data[writeIndex]; }

        /** Returns the oldest sample and stores x in its place. */
        float process (float x) noexcept
        {
            const auto y = data[writeIndex];
            data[writeIndex] = x;
            mirror (writeIndex, 1);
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
        int getLongestLength() const noexcept { return capacity; }
        int getWriteIndex() const noexcept { return writeIndex; }

        //==============================================================================
        // Runs. A sample "written d samples before" sample j of a run is the input of sample
        // j - d; d = 0 is sample j's own input and d = the ring length the one it replaces.

        /** The number of samples the ring holds: a length of 0 holds one. */
        int ringLength() const noexcept { return juce::jmax (1, length); }

        /** How far back tap i reads once a sample has been written: tap (i) after a write gives
            the sample written this many samples before the one just written. */
        int tapDelay (int i) const noexcept { return ringLength() - 1 - taps[(size_t) i]; }

        /** Whether a run of `count` samples can read `delay` back before it is written, the
            samples it needs all being older than the run. If not, it can read them once the run
            is written as long as delay + count <= ring length. */
        static bool readsBeforeWrites (int delay, int count) noexcept { return delay >= count; }

        /** For each of the next samples, up to a run, the sample written `delay` samples before
            it (0 <= delay <= ring length), as one array. It holds until the line is written. */
        const float* delayed (int delay) const noexcept
        {
            return at (writeIndex - delay);
        }

        /** The ring index delayed (delay) starts at. */
        int delayedIndex (int delay) const noexcept
        {
            const auto start = writeIndex - delay;
            return start < 0 ? start + ringLength() : start;
        }

        /** The ring's first sample, where delayedIndex() counts from. */
        const float* ringStart() const noexcept { return data; }

        /** The same for each of the count samples just written. */
        const float* delayedJustWritten (int delay, int count) const noexcept
        {
            jassert (delay + count <= ringLength());
            return at (writeIndex - count - delay);
        }

        /** What the next calls of process() would return, as one array. */
        const float* frontRun() const noexcept { return data + writeIndex; }

        /** Where the next samples are to be written, as one array; commit() them after. Writing
            there replaces what frontRun() gave. */
        float* writeSpan() noexcept { return data + writeIndex; }

        /** Takes in the count samples just put at writeSpan(), as count calls of process()
            would have stored them; count <= the longest run. */
        void commit (int count) noexcept
        {
            const auto ring = ringLength();
            const auto end = writeIndex + count;

            // What went past the ring's end belongs at its start; what went to its start also
            // belongs after its end.
            if (end > ring)
                copyShort (data + ring, end - ring, data);

            mirror (writeIndex, juce::jmin (count, ring - writeIndex));
            advanceBy (count);
        }

    protected:
        int clampLength (int newLength) const noexcept { return juce::jlimit (0, capacity, newLength); }

        /** How much of the ring's start is copied after its end: enough for any run. */
        int mirrorLength() const noexcept { return juce::jmin (ringLength(), maximumRun); }

        /** Copies what was just written at ring indices [from, from + n) to the copy of the
            ring's start, where it falls there. */
        void mirror (int from, int n) noexcept
        {
            const auto end = juce::jmin (from + n, mirrorLength());

            if (from < end)
                copyShort (data + from, end - from, data + ringLength() + from);
        }

        /** The stretch from ring index start, which may lie up to one ring below 0. Worked
            out without a branch: where it wraps moves with every run. */
        const float* at (int start) const noexcept
        {
            const auto wrap = start < 0 ? ringLength() : 0;
            return data + (start + wrap);
        }

        void advance() noexcept
        {
            if (++writeIndex >= length)
                writeIndex = 0;
        }

        void advanceBy (int count) noexcept
        {
            writeIndex += count;

            if (writeIndex >= ringLength())
                writeIndex -= ringLength();
        }

        float* data = nullptr;
        int capacity = maximumLineLength;
        int length = 0;
        int writeIndex = 0;
        std::array<int, (size_t) juce::jmax (1, numTaps)> taps {};
    };

    /** Where a run reads several lines' delayed samples, kept as ring positions that move on by
        each run's length as the lines' write indices do, so that a run finds each array without
        going back to its line. Placed again whenever a line is restarted. */
    template <int size>
    class TapCursors
    {
    public:
        /** Cursor i reads `line` `delay` samples back, as line.delayed (delay) does. */
        template <int numTaps>
        void place (int i, const TappedDelay<numTaps>& line, int delay) noexcept
        {
            starts[(size_t) i] = line.ringStart();
            rings[(size_t) i] = line.ringLength();
            positions[(size_t) i] = line.delayedIndex (delay);
        }

        /** Each cursor's array for the next run: what delayed() gives before the run's writes,
            and what delayedJustWritten() gives after them. */
        std::array<const float*, (size_t) size> arrays() const noexcept
        {
            std::array<const float*, (size_t) size> at;

            for (size_t i = 0; i < (size_t) size; ++i)
                at[i] = starts[i] + positions[i];

            return at;
        }

        /** Follows the lines through a run of count samples, count <= every ring. */
        void advance (int count) noexcept
        {
            for (size_t i = 0; i < (size_t) size; ++i)
            {
                const auto next = positions[i] + count;
                positions[i] = next >= rings[i] ? next - rings[i] : next;
            }
        }

    private:
        std::array<const float*, (size_t) size> starts {};
        std::array<int, (size_t) size> rings {}, positions {};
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
            this->mirror (this->writeIndex, 1);
            this->advance();
            return y;
        }

        /** Processes a run at the set gain; count <= the longest run, input and output distinct
            from each other and from the ring. */
        void process (const float* input, float* output, int count) noexcept
        {
            const auto g = gain;
            processRun (input, output, count, [g] (int) { return g; });
        }

        /** Processes a run with a gain for each sample, leaving the last one set. */
        void process (const float* input, const float* gains, float* output, int count) noexcept
        {
            processRun (input, output, count, [gains] (int j) { return gains[j]; });
            gain = gains[count - 1];
        }

    private:
        // No sample of a run reads what another one wrote, since the run fits in the ring.
        template <typename GainAt>
        void processRun (const float* input, float* output, int count, GainAt gainAt) noexcept
        {
            auto* __restrict ring = this->writeSpan();
            const auto* __restrict x = input;
            auto* __restrict y = output;

            for (int j = 0; j < count; ++j)
            {
                const auto g = gainAt (j);
                const auto out = -g * x[j] + ring[j];
                ring[j] = out * g + x[j];
                y[j] = out;
            }

            this->commit (count);
        }

        float gain = 0.5f;
    };

    /** A Schroeder allpass with no taps: its ring is only read where it is about to be written,
        so it keeps no copy of its start. A run goes through it in pieces that end where the ring
        wraps, at most two for a run no longer than the ring. */
    class UntappedAllpass
    {
    public:
        /** Gives the ring storageFor (longest) samples; lengths above longest are clamped to it. */
        void attach (float* storage, int longest = maximumLineLength) noexcept
        {
            data = storage;
            capacity = juce::jlimit (1, maximumLineLength, longest);
        }

        /** Sets the length (0 behaves as 1) and restarts the write index at 0. */
        void restart (int newLength) noexcept
        {
            length = juce::jlimit (0, capacity, newLength);
            writeIndex = 0;
        }

        void clear() noexcept { std::fill (data, data + storageFor (capacity), 0.0f); }
        void clearUsed() noexcept { std::fill (data, data + ringLength(), 0.0f); }
        bool holdsOnlyBelow (float level) const noexcept { return allBelow (data, ringLength(), level); }

        int ringLength() const noexcept { return juce::jmax (1, length); }

        void setGain (float newGain) noexcept { gain = newGain; }
        float getGain() const noexcept { return gain; }

        float process (float x) noexcept
        {
            const auto y = -gain * x + data[writeIndex];
            data[writeIndex] = y * gain + x;
            advance (1);
            return y;
        }

        /** How many samples a piece starting at the write index may take before the ring wraps. */
        int untilWrap() const noexcept { return ringLength() - writeIndex; }

        /** Where the next piece reads and writes, as one array of untilWrap() samples. */
        float* span() noexcept { return data + writeIndex; }

        /** Moves on past a piece of count <= untilWrap() samples. */
        void advance (int count) noexcept
        {
            writeIndex += count;

            if (writeIndex >= ringLength())
                writeIndex = 0;
        }

    private:
        float* data = nullptr;
        int capacity = maximumLineLength;
        int length = 0;
        int writeIndex = 0;
        float gain = 0.5f;
    };

    using InputAllpass = UntappedAllpass;
    using MultiTapDelay = TappedDelay<7>;

    /** A delay whose length may change every sample; 0 and 1 both delay by one sample. As its
        length moves under it, it keeps no copy of its start: it is only used through process(), front() and hold(). */
    class PreDelay : public TappedDelay<0>
    {
    public:
        /** As the line grows it gives out what it held beyond its old length, so all of it counts. */
        bool holdsOnlyBelow (float level) const noexcept
        {
            return allBelow (data, capacity, level);
        }

        /** Whether the line at newLength delays by one sample from where it stands, so that a
            run at that length can go through front() and hold() alone. */
        bool isOneSampleAt (int newLength) const noexcept { return clampLength (newLength) <= 1 && writeIndex == 0; }

        /** Keeps x as the one sample the line holds at newLength, 0 or 1. */
        void hold (float x, int newLength) noexcept
        {
            jassert (isOneSampleAt (newLength));
            length = clampLength (newLength);
            data[0] = x;
        }

        float process (float x, int newLength) noexcept
        {
            length = clampLength (newLength);
            const auto y = data[writeIndex];
            data[writeIndex] = x;
            advance();
            return y;
        }

        /** Processes a run with a length for each sample. The write index follows each length
            as it comes, wrapping late when the line has just shrunk, so it stays a plain loop. */
        void process (const float* input, const int* lengths, float* output, int count) noexcept
        {
            auto index = writeIndex;

            for (int j = 0; j < count; ++j)
            {
                const auto currentLength = clampLength (lengths[j]);
                output[j] = data[index];
                data[index] = input[j];

                if (++index >= currentLength)
                    index = 0;
            }

            writeIndex = index;
            length = clampLength (lengths[count - 1]);
        }

        /** Processes a run at one length, as count calls of process (x, newLength) would. */
        void process (const float* input, int newLength, float* output, int count) noexcept
        {
            // Just after the line shrank the write index may lie past its end: the first
            // sample reads there and wraps.
            if (writeIndex >= juce::jmax (1, clampLength (newLength)))
            {
                *output++ = process (*input++, newLength);

                if (--count == 0)
                    return;
            }

            length = clampLength (newLength);
            const auto ring = ringLength();
            const auto held = juce::jmin (count, ring);

            // The first samples out are what the ring holds; a delay shorter than the run gives
            // the rest straight from the input.
            forEachPiece (writeIndex, held, ring, [this, output] (int from, int offset, int n)
            {
                std::copy (data + from, data + from + n, output + offset);
            });

            std::copy (input, input + count - held, output + held);

            // The ring keeps the last of the input, each sample where its own write would have
            // put it. The ring may be shorter than the run, hence the remainders (once a run).
            const auto* kept = input + count - held;
            forEachPiece ((writeIndex + count - held) % ring, held, ring, [this, kept] (int from, int offset, int n)
            {
                std::copy (kept + offset, kept + offset + n, data + from);
            });

            writeIndex = (writeIndex + count) % ring;
        }
    };

    /** Critically damped two-pole low-passes, run four times per sample on the held input so
        that they stay well behaved close to the top of the audio band. The lanes are separate
        filters with their own cutoffs, processed side by side as one vector so that their
        recursions overlap.

        One pass, with u = input - low and band b, is
            u' = u - f b - e,    b' = f u' + (1 - 2f) b        (e = 1e-25, see below)
        which is linear in (u, b). The four passes of a sample are therefore one 2 x 2 matrix
        and offset, worked out whenever the cutoff moves, and two samples are that matrix
        squared with the second sample's change of input carried in: a run steps its state two
        samples at a time, forming the first sample's output beside the step, so the recursion
        waits on four operations per two samples rather than twenty-eight a sample. Where a run
        starts decides which samples pair up, so the rounding, not the filter, moves with the
        host's block size: runs of any length follow the one-sample step within a few rounding
        steps (at most 6e-7 on noise, in the lines' tests). Writing it
        in u rather than low keeps the gain for a steady input within a few rounding steps of
        1 (about 3e-7 below it at the lowest cutoffs), whatever the rounding of the matrices. */
    template <int lanes>
    class StateVariableFilter
    {
    public:
        static constexpr int oversampling = 4;
        static constexpr float damping = 2.0f;

        using Lanes = std::array<float, (size_t) lanes>;

        StateVariableFilter() noexcept { setSampleRate (rate); }

        /** The filters' own rate, oversampling times the audio rate. */
        void setSampleRate (float newRate) noexcept
        {
            rate = newRate;

            for (int lane = 0; lane < lanes; ++lane)
                updateCoefficients (lane);
        }

        /** A cutoff the lane already has leaves it as it is: the sine is the costly part. */
        void setCutoff (int lane, float hz) noexcept
        {
            if (hz == cutoff[(size_t) lane])
                return;

            cutoff[(size_t) lane] = hz;
            updateCoefficients (lane);
        }

        void clear() noexcept
        {
            low = Vector {};
            band = Vector {};
        }

        /** Filters one sample per lane in place, leaving each lane's low-pass output. */
        void process (Lanes& x) noexcept
        {
            Vector in {};

            for (int lane = 0; lane < lanes; ++lane)
                in[lane] = x[(size_t) lane];

            const auto out = step (in, low, band);

            for (int lane = 0; lane < lanes; ++lane)
                x[(size_t) lane] = out[lane];
        }

        float process (float x) noexcept
        {
            static_assert (lanes == 1, "one sample for each lane");
            Lanes in { x };
            process (in);
            return in[0];
        }

        /** Filters count samples of each lane from input[lane] into output[lane]. */
        void process (const std::array<const float*, (size_t) lanes>& input,
                      const std::array<float*, (size_t) lanes>& output, int count) noexcept
        {
            process<16> (input, output, count, [] (int, int) {});
        }

        /** Whether every lane's state lies below level in size (and none is NaN). */
        bool stateIsBelow (float level) const noexcept
        {
            for (int lane = 0; lane < lanes; ++lane)
                if (! (std::abs (low[lane]) < level && std::abs (band[lane]) < level))
                    return false;

            return true;
        }

        /** The same, calling between (first, n) after each group of samples (and once after the
            last few) for work that needs nothing the filters give out: it runs while each of
            their steps waits on the one before. */
        template <int group, typename Between>
        void process (const std::array<const float*, (size_t) lanes>& input,
                      const std::array<float*, (size_t) lanes>& output, int count, Between&& between) noexcept
        {
            static_assert (group % 4 == 0, "groups of whole blocks of four samples");

            // Everything the recursion touches is a local, so that it stays in registers.
            const auto coefficients = *this;
            auto l = low, b = band;

            const auto gather = [&input] (int j)
            {
                Vector in {};

                for (int lane = 0; lane < lanes; ++lane)
                    in[lane] = input[(size_t) lane][j];

                return in;
            };

            const auto scatter = [&output] (int j, Vector out)
            {
                for (int lane = 0; lane < lanes; ++lane)
                    output[(size_t) lane][j] = out[lane];
            };

            // From sample `from` to `to`: four lanes go four samples at a time, turned from one
            // vector per lane into one per sample and back, then pairs, then a last sample alone.
            const auto stepThrough = [&] (int from, int to)
            {
                auto j = from;

                if constexpr (lanes == 4)
                {
                    for (; j + 4 <= to; j += 4)
                    {
                        const auto in = transpose (load (input[0] + j), load (input[1] + j), load (input[2] + j), load (input[3] + j));
                        std::array<Vector, 4> out;
                        coefficients.stepPair (in[0], in[1], l, b, out[0], out[1]);
                        coefficients.stepPair (in[2], in[3], l, b, out[2], out[3]);
                        const auto byLane = transpose (out[0], out[1], out[2], out[3]);

                        for (size_t lane = 0; lane < 4; ++lane)
                            store (output[lane] + j, byLane[lane]);
                    }
                }

                for (; j + 2 <= to; j += 2)
                {
                    Vector first {}, second {};
                    coefficients.stepPair (gather (j), gather (j + 1), l, b, first, second);
                    scatter (j, first);
                    scatter (j + 1, second);
                }

                if (j < to)
                    scatter (j, coefficients.step (gather (j), l, b));
            };

            int first = 0;

            for (; first + group <= count; first += group)
            {
                stepThrough (first, first + group);
                between (first, group);
            }

            if (first < count)
            {
                stepThrough (first, count);
                between (first, count - first);
            }

            low = l;
            band = b;
        }

        float getCutoff (int lane = 0) const noexcept { return cutoff[(size_t) lane]; }
        float getCoefficient (int lane = 0) const noexcept { return f[(size_t) lane]; }

    private:
        // One value per lane, worked on lane by lane with the plain operators (GCC and Clang);
        // lanes past the last ones in use idle at zero.
        using Vector = float __attribute__ ((vector_size (16)));
        static_assert (lanes >= 1 && lanes <= 4, "the lanes fill one vector of four");

        // Cutoff over filter rate: the recursion is stable with damping 2 below about 0.136.
        static constexpr float stableCutoffRatio = 0.1125f;

        // The tiny offset each pass adds keeps the recursion out of denormals as it decays.
        static constexpr double denormalGuard = 1.0e-25;

        /** One audio sample of every lane: the four passes at once. */
        Vector step (Vector x, Vector& l, Vector& b) const noexcept
        {
            const auto u = x - l;
            const auto nextU = uFromU * u + (uFromBand * b + uOffset);
            b = bandFromU * u + (bandFromBand * b + bandOffset);
            l = x - nextU;
            return l;
        }

        /** Two audio samples of every lane, x1 then x2. The state goes straight to the second
            sample: what the second sample's input adds (x2 - x1 through the first matrix) and
            the first sample's output need nothing of the recursion but its u and band, so they
            are worked out beside it. */
        void stepPair (Vector x1, Vector x2, Vector& l, Vector& b, Vector& y1, Vector& y2) const noexcept
        {
            const auto u = x1 - l;
            const auto change = x2 - x1;
            const auto secondU = uFromU * change + pairUOffset;
            const auto secondBand = bandFromU * change + pairBandOffset;

            y1 = x1 - (uFromU * u + (uFromBand * b + uOffset));
            const auto nextU = pairUFromU * u + (pairUFromBand * b + secondU);
            b = pairBandFromU * u + (pairBandFromBand * b + secondBand);
            l = x2 - nextU;
            y2 = l;
        }

        static Vector load (const float* x) noexcept
        {
            Vector v;
            std::memcpy (&v, x, sizeof (v));
            return v;
        }

        static void store (float* x, Vector v) noexcept { std::memcpy (x, &v, sizeof (v)); }

        /** Four rows of four become four columns: samples by lane to lanes by sample, or back. */
        static std::array<Vector, 4> transpose (Vector r0, Vector r1, Vector r2, Vector r3) noexcept
        {
            const auto low01 = __builtin_shufflevector (r0, r1, 0, 4, 1, 5);
            const auto high01 = __builtin_shufflevector (r0, r1, 2, 6, 3, 7);
            const auto low23 = __builtin_shufflevector (r2, r3, 0, 4, 1, 5);
            const auto high23 = __builtin_shufflevector (r2, r3, 2, 6, 3, 7);

            return { __builtin_shufflevector (low01, low23, 0, 1, 4, 5), __builtin_shufflevector (low01, low23, 2, 3, 6, 7),
                     __builtin_shufflevector (high01, high23, 0, 1, 4, 5), __builtin_shufflevector (high01, high23, 2, 3, 6, 7) };
        }

        /** f = 2 sin (pi cutoff / rate). The cutoff is held below the point where the
            recursion goes unstable, which only matters at audio rates under 41 kHz. */
        void updateCoefficients (int lane) noexcept
        {
            const auto limited = juce::jlimit (0.0f, rate * stableCutoffRatio, cutoff[(size_t) lane]);
            f[(size_t) lane] = 2.0f * std::sin (juce::MathConstants<float>::pi * limited / rate);

            // One pass as a matrix on (u, b) and an offset; four passes are its fourth power,
            // and the offsets carried through the passes that follow them.
            const auto g = (double) f[(size_t) lane];
            const Matrix pass { 1.0, -g, g, 1.0 - 2.0 * g - g * g };
            const Pair passOffset { -denormalGuard, -g * denormalGuard };

            auto total = pass;
            auto offset = passOffset;

            for (int i = 1; i < oversampling; ++i)
            {
                offset = add (apply (pass, offset), passOffset);
                total = multiply (pass, total);
            }

            uFromU[lane] = (float) total[0];
            uFromBand[lane] = (float) total[1];
            bandFromU[lane] = (float) total[2];
            bandFromBand[lane] = (float) total[3];
            uOffset[lane] = (float) offset[0];
            bandOffset[lane] = (float) offset[1];

            // Two samples: the matrix squared, and the first sample's offset carried through the
            // second. The second's change of input enters through the one-sample matrix.
            const auto pair = multiply (total, total);
            const auto pairOffset = add (apply (total, offset), offset);
            pairUFromU[lane] = (float) pair[0];
            pairUFromBand[lane] = (float) pair[1];
            pairBandFromU[lane] = (float) pair[2];
            pairBandFromBand[lane] = (float) pair[3];
            pairUOffset[lane] = (float) pairOffset[0];
            pairBandOffset[lane] = (float) pairOffset[1];
        }

        using Matrix = std::array<double, 4>; // row by row
        using Pair = std::array<double, 2>;

        static Matrix multiply (const Matrix& a, const Matrix& b) noexcept
        {
            return { a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
                     a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3] };
        }

        static Pair apply (const Matrix& m, const Pair& v) noexcept
        {
            return { m[0] * v[0] + m[1] * v[1], m[2] * v[0] + m[3] * v[1] };
        }

        static Pair add (const Pair& a, const Pair& b) noexcept { return { a[0] + b[0], a[1] + b[1] }; }

        float rate = 176400.0f;
        Lanes cutoff = filled (1000.0f);
        Lanes f {};
        Vector uFromU {}, uFromBand {}, bandFromU {}, bandFromBand {}, uOffset {}, bandOffset {};
        Vector pairUFromU {}, pairUFromBand {}, pairBandFromU {}, pairBandFromBand {}, pairUOffset {}, pairBandOffset {};
        Vector low {}, band {};

        static Lanes filled (float value) noexcept
        {
            Lanes a;
            a.fill (value);
            return a;
        }
    };
}
