#include "PlateReverb.h"
#include <cstdint>
#include <optional>
#include <tuple>

namespace
{
    // Every line's length in seconds; the tank's are scaled by the size, the others never.
    constexpr double inputAllpassSeconds[] = { 0.0048, 0.0036, 0.0127, 0.0093 };
    constexpr double earlyLeftSeconds = 0.089, earlyRightSeconds = 0.069;
    constexpr double l1Seconds = 0.02, l2Seconds = 0.06, r1Seconds = 0.03, r2Seconds = 0.089;
    constexpr double ld1Seconds = 0.15, ld2Seconds = 0.12, rd1Seconds = 0.14, rd2Seconds = 0.11;

    /** Whether the input has no sample the plate would take in: silence, or what is not finite. */
    bool isQuiet (const float* left, const float* right, int count) noexcept
    {
        int loud = 0;

        for (int j = 0; j < count; ++j)
        {
            const auto l = std::abs (left[j]), r = std::abs (right[j]);
            constexpr auto largest = std::numeric_limits<float>::max();
            loud |= ((l > 0.0f) & (l <= largest)) | ((r > 0.0f) & (r <= largest));
        }

        return loud == 0;
    }
}

// The arithmetic of each stage, over plain arrays. Every output is marked as touching memory
// no input does, which lets the compiler vectorise without checking for overlaps first.
namespace
{
    /** A sample that is not finite would circulate in the tank for good; it enters as silence. */
    void finiteOrSilence (const float* left, const float* right, float* __restrict outLeft, float* __restrict outRight,
                          int count) noexcept
    {
        constexpr auto largest = std::numeric_limits<float>::max();

        for (int j = 0; j < count; ++j)
        {
            outLeft[j] = std::abs (left[j]) <= largest ? left[j] : 0.0f;
            outRight[j] = std::abs (right[j]) <= largest ? right[j] : 0.0f;
        }
    }

    /** Whether any of these finite samples is other than zero: what isQuiet() says of the input
        they were made from, the other way round (a denormal counts as zero where the processor
        is told to read it so, in both). */
    bool anyNonZero (const float* left, const float* right, int count) noexcept
    {
        int sound = 0;

        for (int j = 0; j < count; ++j)
            sound |= (left[j] != 0.0f) | (right[j] != 0.0f);

        return sound != 0;
    }

    void average (const float* x, const float* y, float* __restrict output, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
            output[j] = (x[j] + y[j]) * 0.5f;
    }

    /** An early line's oldest sample and six taps, weighted, from sample `from` on. */
    void sumEarlyTaps (const std::array<const float*, 7>& taps, float* __restrict output, int from, int count) noexcept
    {
        const auto *oldest = taps[0], *t0 = taps[1], *t1 = taps[2], *t2 = taps[3], *t3 = taps[4], *t4 = taps[5], *t5 = taps[6];

        for (int j = from; j < from + count; ++j)
            output[j] = oldest[j] + 0.6f * t0[j] + 0.4f * t1[j] + 0.3f * t2[j] + 0.3f * t3[j] + 0.1f * t4[j] + 0.1f * t5[j];
    }

    /** An early line's weights: fed with fromLeft l + fromRight r, heard through its taps and a
        direct 0.5 (directLeft l + directRight r). */
    struct EarlyWeights { float fromLeft, fromRight, directLeft, directRight; };

    /** Both early lines' direct parts, added to their taps' sums, and what the lines take in. */
    void feedEarlyLines (const float* left, const float* right, EarlyWeights a, EarlyWeights b,
                         float* __restrict outA, float* __restrict outB, float* __restrict lineA, float* __restrict lineB,
                         int count) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            outA[j] = outA[j] + 0.5f * (a.directLeft * left[j] + a.directRight * right[j]);
            outB[j] = outB[j] + 0.5f * (b.directLeft * left[j] + b.directRight * right[j]);
            lineA[j] = left[j] * a.fromLeft + right[j] * a.fromRight;
            lineB[j] = left[j] * b.fromLeft + right[j] * b.fromRight;
        }
    }

    /** The four input allpasses in a row, each sample through all four before the next: each
        works on a ring of its own, and a piece (a run split where a ring wraps) fits in every ring. */
    void diffuse (const float* input, float* __restrict ring0, float* __restrict ring1, float* __restrict ring2,
                  float* __restrict ring3, const std::array<float, 4>& gains, float* __restrict output, int count) noexcept
    {
        const auto [g0, g1, g2, g3] = gains;

        for (int j = 0; j < count; ++j)
        {
            const auto x = input[j];
            const auto y0 = -g0 * x + ring0[j];
            ring0[j] = y0 * g0 + x;
            const auto y1 = -g1 * y0 + ring1[j];
            ring1[j] = y1 * g1 + y0;
            const auto y2 = -g2 * y1 + ring2[j];
            ring2[j] = y2 * g2 + y1;
            const auto y3 = -g3 * y2 + ring3[j];
            ring3[j] = y3 * g3 + y2;
            output[j] = y3;
        }
    }

    /** The same in pieces that end where any of the rings wraps: usually the whole run at once. */
    void diffuse (const float* input, std::array<plate::InputAllpass, 4>& allpasses, float* output, int count) noexcept
    {
        const std::array<float, 4> gains { allpasses[0].getGain(), allpasses[1].getGain(), allpasses[2].getGain(), allpasses[3].getGain() };

        for (int done = 0; done < count;)
        {
            auto n = count - done;

            for (const auto& allpass : allpasses)
                n = juce::jmin (n, allpass.untilWrap());

            diffuse (input + done, allpasses[0].span(), allpasses[1].span(), allpasses[2].span(), allpasses[3].span(), gains,
                     output + done, n);

            for (auto& allpass : allpasses)
                allpass.advance (n);

            done += n;
        }
    }

    /** Seven of a run's tap arrays in a row, from the first given: an early line's or a tank side's. */
    template <size_t size>
    std::array<const float*, 7> sevenFrom (const std::array<const float*, size>& taps, int first) noexcept
    {
        const auto* t = taps.data() + first;
        return { t[0], t[1], t[2], t[3], t[4], t[5], t[6] };
    }

    /** One side's seven signed tank taps, from sample `from` on. */
    void sumTankSide (const std::array<const float*, 7>& taps, float* __restrict output, int from, int count) noexcept
    {
        const auto *t0 = taps[0], *t1 = taps[1], *t2 = taps[2], *t3 = taps[3], *t4 = taps[4], *t5 = taps[5], *t6 = taps[6];

        for (int j = from; j < from + count; ++j)
            output[j] = 0.6f * (t0[j] + t1[j] - t2[j] + t3[j] - t4[j] - t5[j] - t6[j]);
    }

    /** Both halves' first allpasses over the run's samples from `from` to `to`, each fed with
        the diffused input and, a sample late, the other half's output through the decay
        (rightBefore and leftBefore: that term for the run's first sample), and written into the
        delay after it. The allpasses' rings hold the piece's samples from `from` on. Neither half
        reads what the other writes. */
    void runTankInputs (const float* diffused, const float* decay,
                        const float* __restrict fromRight, float rightBefore, float* __restrict ringLeft, float gainLeft,
                        float* __restrict delayLeft,
                        const float* __restrict fromLeft, float leftBefore, float* __restrict ringRight, float gainRight,
                        float* __restrict delayRight, int from, int to) noexcept
    {
        const auto allpass = [] (float x, float& ring, float g)
        {
            const auto out = -g * x + ring;
            ring = out * g + x;
            return out;
        };

        auto j = from;

        if (j == 0)
        {
            delayLeft[0] = allpass (diffused[0] + rightBefore, ringLeft[0], gainLeft);
            delayRight[0] = allpass (diffused[0] + leftBefore, ringRight[0], gainRight);
            ++j;
        }

        for (; j < to; ++j)
        {
            const auto xLeft = diffused[j] + fromRight[j - 1] * decay[j - 1];
            const auto outLeft = -gainLeft * xLeft + ringLeft[j - from];
            ringLeft[j - from] = outLeft * gainLeft + xLeft;
            delayLeft[j] = outLeft;

            const auto xRight = diffused[j] + fromLeft[j - 1] * decay[j - 1];
            const auto outRight = -gainRight * xRight + ringRight[j - from];
            ringRight[j - from] = outRight * gainRight + xRight;
            delayRight[j] = outRight;
        }
    }

    /** Both halves' second allpasses, whose gain follows the decay sample by sample, each
        written into the delay after it. */
    void runTankOutputs (const float* dampedA, const float* dampedB, const float* gains, float* __restrict ringA,
                         float* __restrict ringB, float* __restrict delayA, float* __restrict delayB, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            const auto g = gains[j];
            const auto outA = -g * dampedA[j] + ringA[j];
            ringA[j] = outA * g + dampedA[j];
            delayA[j] = outA;

            const auto outB = -g * dampedB[j] + ringB[j];
            ringB[j] = outB * g + dampedB[j];
            delayB[j] = outB;
        }
    }

    struct MixSettings { const float* mix; float tankShare, earlyShare, gain; };

    void mixOutput (const float* tankLeft, const float* tankRight, const float* earlyLeft, const float* earlyRight,
                    const float* dryLeft, const float* dryRight, MixSettings m,
                    float* __restrict outLeft, float* __restrict outRight, int count) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            const auto wetLeft = tankLeft[j] * m.tankShare + m.earlyShare * earlyLeft[j];
            const auto wetRight = tankRight[j] * m.tankShare + m.earlyShare * earlyRight[j];
            const auto left = ((wetLeft - dryLeft[j]) * m.mix[j] + dryLeft[j]) * m.gain;
            const auto right = ((wetRight - dryRight[j]) * m.mix[j] + dryRight[j]) * m.gain;
            outLeft[j] = left;
            outRight[j] = right;
        }
    }
}

PlateReverb::PlateReverb()
    : tankTaps { { { &rd1, 0 }, { &rd1, 1 }, { &r2, 0 }, { &rd2, 0 }, { &ld1, 0 }, { &l2, 0 }, { &ld2, 0 },
                   { &ld1, 2 }, { &ld1, 1 }, { &l2, 1 }, { &ld2, 1 }, { &rd1, 2 }, { &r2, 1 }, { &rd2, 1 } } }
{
    for (auto& slot : slots)
        slot.store (0.0f, std::memory_order_relaxed);

    slots[outputGain].store (1.0f, std::memory_order_relaxed);
    slots[mix].store (1.0f, std::memory_order_relaxed);
    slots[balance].store (1.0f, std::memory_order_relaxed);
    slots[size].store (1.0f, std::memory_order_relaxed);
    slots[decay].store (0.5f, std::memory_order_relaxed);

    allocateLines();
    reset();
}

void PlateReverb::setSampleRate (double newSampleRate)
{
    jassert (newSampleRate > 0.0);

    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate))
        return;

    sampleRate = (float) newSampleRate;
    setControlInterval ((int) (newSampleRate / 1000.0));
    allocateLines();
    reset();
}

/** Gives each line storage for the longest it can be at this rate: the tank's at the largest size,
    the pre-delay's at 200 ms and a sample more, for a glide that rounds past its end. */
void PlateReverb::allocateLines()
{
    const auto largestScale = (double) juce::jmax (1.0f, sizeForValue (1.0f));
    const auto fixed = [this] (double seconds) { return plate::scaledLength (sampleRate, 1.0, seconds); };
    const auto tank = [this, largestScale] (double seconds) { return plate::scaledLength (sampleRate, largestScale, seconds); };
    const auto preDelayLongest = preDelayLengthFor (preDelaySamplesForValue (1.0f, sampleRate)) + 1;

    const auto forEachLine = [&] (auto&& fn)
    {
        for (size_t i = 0; i < inputAllpasses.size(); ++i)
            fn (inputAllpasses[i], fixed (inputAllpassSeconds[i]));

        fn (l1, tank (l1Seconds));
        fn (l2, tank (l2Seconds));
        fn (r1, tank (r1Seconds));
        fn (r2, tank (r2Seconds));
        fn (preDelayLine, preDelayLongest);
        fn (ld1, tank (ld1Seconds));
        fn (ld2, tank (ld2Seconds));
        fn (rd1, tank (rd1Seconds));
        fn (rd2, tank (rd2Seconds));
        fn (earlyLeft, fixed (earlyLeftSeconds));
        fn (earlyRight, fixed (earlyRightSeconds));
    };

    size_t total = 0;
    forEachLine ([&total] (auto&, int longest) { total += (size_t) plate::storageFor (longest); });

    // A smaller set gives its memory back.
    if (storage.size() != total)
        std::vector<float> (total, 0.0f).swap (storage);

    auto* next = storage.data();
    forEachLine ([&next] (auto& line, int longest)
    {
        line.attach (next, longest);
        line.restart (0);
        next += plate::storageFor (longest);
    });

    jassert (next == storage.data() + storage.size());
}

void PlateReverb::setControlInterval (int samples) noexcept
{
    controlInterval = juce::jmax (0, samples);
}

void PlateReverb::reset() noexcept
{
    static constexpr float inputGains[] = { 0.75f, 0.75f, 0.625f, 0.625f };

    for (size_t i = 0; i < inputAllpasses.size(); ++i)
    {
        inputAllpasses[i].restart (plate::scaledLength (sampleRate, 1.0, inputAllpassSeconds[i]));
        inputAllpasses[i].setGain (inputGains[i]);
        inputAllpasses[i].clear();
    }

    // The early lines are not scaled by the size.
    const auto early = [this] (double seconds) { return plate::scaledLength (sampleRate, 1.0, seconds); };

    earlyLeft.restart (early (earlyLeftSeconds), { early (0.0199), early (0.0219), early (0.0354), early (0.0389),
                                        early (0.0414), early (0.0692), 0 });
    earlyRight.restart (early (earlyRightSeconds), { early (0.0099), early (0.011), early (0.0182), early (0.0189),
                                         early (0.0213), early (0.0431), 0 });
    earlyLeft.clear();
    earlyRight.clear();

    preDelayLine.restart (0);
    preDelayLine.clear();

    sizeChangePending.store (false, std::memory_order_relaxed);
    restartTank();

    const auto diffusion1 = slots[decayDiffusion].load (std::memory_order_relaxed);
    l1.setGain (diffusion1);
    r1.setGain (diffusion1);
    l2.setGain (decayDiffusion2);
    r2.setGain (decayDiffusion2);

    filters.setSampleRate ((float) plate::StateVariableFilter<4>::oversampling * sampleRate);
    filters.clear();

    controlCounter = 0;

    // The feedback registers are part of the tail: keeping them would restart it.
    leftToRight = 0.0f;
    rightToLeft = 0.0f;

    updateLongestRun();

    // Nothing is left of the tail.
    resting = restsWhenSilent;
    quietSamples = 0;
    nextTailCheck = tailLength;
}

void PlateReverb::restartTank() noexcept
{
    const auto scale = (double) slots[size].load (std::memory_order_acquire);
    const auto tank = [this, scale] (double seconds) { return plate::scaledLength (sampleRate, scale, seconds); };

    l1.restart (tank (l1Seconds));
    l2.restart (tank (l2Seconds), { tank (0.006), tank (0.041), 0 });
    r1.restart (tank (r1Seconds));
    r2.restart (tank (r2Seconds), { tank (0.031), tank (0.011), 0 });
    ld1.restart (tank (ld1Seconds), { tank (0.067), tank (0.011), tank (0.121) });
    ld2.restart (tank (ld2Seconds), { tank (0.036), tank (0.089), 0 });
    rd1.restart (tank (rd1Seconds), { tank (0.0089), tank (0.099), 0 });
    rd2.restart (tank (rd2Seconds), { tank (0.067), tank (0.0041), 0 });

    l1.clearUsed();
    l2.clearUsed();
    r1.clearUsed();
    r2.clearUsed();

    for (auto* line : { &ld1, &ld2, &rd1, &rd2 })
        line->clearUsed();

    updateLongestRun();
}

void PlateReverb::updateLongestRun() noexcept
{
    auto longest = maximumRun;
    const auto fitRing = [&longest] (const auto& line) { longest = juce::jmin (longest, line.ringLength()); };
    const auto fitDelay = [&longest] (int delay) { longest = juce::jmin (longest, delay); };

    for (const auto& allpass : inputAllpasses)
        fitRing (allpass);

    fitRing (l1);
    fitRing (l2);
    fitRing (r1);
    fitRing (r2);

    for (const auto* line : { &ld1, &ld2, &rd1, &rd2 })
        fitRing (*line);

    shortestTankTap = plate::maximumLineLength;

    for (auto& tap : tankTaps)
    {
        tap.delay = tap.line->tapDelay (tap.index);
        shortestTankTap = juce::jmin (shortestTankTap, tap.delay);
        fitDelay (tap.delay);
    }

    for (auto [line, delays] : { std::pair (&earlyLeft, &earlyLeftDelays), std::pair (&earlyRight, &earlyRightDelays) })
    {
        fitRing (*line);

        // The early lines are read before each sample's write, one sample further back.
        for (int i = 0; i < numEarlyTaps; ++i)
        {
            (*delays)[(size_t) i] = line->tapDelay (i + 1) + 1;
            fitDelay ((*delays)[(size_t) i]);
        }
    }

    // A tap on a line of a sample or two may read the very sample being written; runs of one
    // sample read it once it is written.
    longestRun = juce::jmax (1, longest);

    // How long a sample takes to pass out of every line once, the pre-delay at its longest.
    tailLength = preDelayLine.getLongestLength() + earlyLeft.ringLength() + earlyRight.ringLength();

    for (const auto& allpass : inputAllpasses)
        tailLength += allpass.ringLength();

    tailLength += l1.ringLength() + l2.ringLength() + r1.ringLength() + r2.ringLength();

    for (const auto* line : { &ld1, &ld2, &rd1, &rd2 })
        tailLength += line->ringLength();

    placeTapCursors();
}

void PlateReverb::placeTapCursors() noexcept
{
    for (auto [line, delays, first] : { std::tuple (&earlyLeft, &earlyLeftDelays, earlyLeftCursor),
                                        std::tuple (&earlyRight, &earlyRightDelays, earlyRightCursor) })
    {
        tapCursors.place (first, *line, 0);

        for (int i = 0; i < numEarlyTaps; ++i)
            tapCursors.place (first + 1 + i, *line, (*delays)[(size_t) i]);
    }

    for (size_t i = 0; i < tankTaps.size(); ++i)
        tapCursors.place (tankCursor + (int) i, *tankTaps[i].line, tankTaps[i].delay);
}

void PlateReverb::setRestsWhenSilent (bool shouldRest) noexcept
{
    restsWhenSilent = shouldRest;
    resting = resting && shouldRest;
}

void PlateReverb::setParameter (int index, float value) noexcept
{
    if (index < 0 || index >= numParameters || std::isnan (value))
        return;

    value = juce::jlimit (0.0f, 1.0f, value);

    switch (index)
    {
        case damping:
            slots[damping].store (1.0f - value, std::memory_order_relaxed);
            break;

        case size:
            // The tank is re-lengthed by the audio thread at the start of its next block,
            // so that a size change never touches lines that are being processed.
            slots[size].store (sizeForValue (value), std::memory_order_release);
            sizeChangePending.store (true, std::memory_order_release);
            break;

        default:
            slots[(size_t) index].store (value, std::memory_order_relaxed);
            break;
    }
}

void PlateReverb::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                           int numSamples) noexcept
{
    jassert (input.getNumChannels() >= 2 && output.getNumChannels() >= 2);

    if (input.getNumChannels() < 2 || output.getNumChannels() < 2)
        return;

    numSamples = juce::jmin (numSamples, input.getNumSamples(), output.getNumSamples());

    if (numSamples <= 0)
        return;

    // A host or the processor has usually switched denormals off already: writing the
    // floating-point mode again would cost twice a block.
    std::optional<juce::ScopedNoDenormals> noDenormals;

    if (! juce::FloatVectorOperations::areDenormalsDisabled())
        noDenormals.emplace();

    // Only a pending change pays for the exchange, a locked instruction that waits for the
    // stores before it.
    if (sizeChangePending.load (std::memory_order_relaxed) && sizeChangePending.exchange (false, std::memory_order_acquire))
        restartTank();

    const auto load = [this] (int index) { return slots[(size_t) index].load (std::memory_order_relaxed); };

    // Each smoothed value moves in equal steps and lands on its target at the last sample.
    mixGlide.start (load (mix), numSamples);
    bandwidthGlide.start (cutoffForValue (load (bandwidth)), numSamples);
    dampingGlide.start (cutoffForValue (load (damping)), numSamples);
    preDelayGlide.start (preDelaySamplesForValue (load (preDelay), sampleRate), numSamples);
    decayGlide.start (decayForValue (load (decay)), numSamples);

    const auto diffusion1 = load (decayDiffusion);
    l1.setGain (diffusion1);
    r1.setGain (diffusion1);

    const auto tankShare = load (balance);
    const auto settled = mixGlide.isSettled() && bandwidthGlide.isSettled() && dampingGlide.isSettled()
                         && preDelayGlide.isSettled() && decayGlide.isSettled();
    const BlockSettings block { load (outputGain), tankShare, 1.0f - tankShare, ! settled,
                                preDelayGlide.isSettled(), numSamples - 1 };

    const auto* inLeft = input.getReadPointer (0);
    const auto* inRight = input.getReadPointer (1);
    auto* outLeft = output.getWritePointer (0);
    auto* outRight = output.getWritePointer (1);

    // A moving control runs the plate as usual, so that its glides and filters land where they
    // would have. A running plate learns whether its input had sound from its runs.
    if (resting && ! block.gliding && isQuiet (inLeft, inRight, numSamples))
    {
        rest (outLeft, outRight, numSamples);
        return;
    }

    auto hadSound = false;

    for (int start = 0; start < numSamples;)
    {
        const auto count = planRun (numSamples - start, block.gliding);
        hadSound = processRun (inLeft + start, inRight + start, outLeft + start, outRight + start, start, count, block) || hadSound;
        start += count;
    }

    if (hadSound)
    {
        resting = false;
        quietSamples = 0;
        nextTailCheck = tailLength;
    }
    else if (! resting)
    {
        countQuietSamples (numSamples);
    }
}

//==============================================================================
// Resting. The plate runs until its input has been silent for longer than it takes a sample to
// pass out of every line, then looks at what its lines, filters and feedback still hold, and
// looks again each time that long again has passed (or as many samples as the lines hold, so that
// looking costs at most a read a sample). Once all of it lies below restingLevel it rests, with
// every line as it was: resuming from there gives what running on would have, within that level
// (but for a pre-delay shortened while new sound is in it, whose jump then lands elsewhere).

void PlateReverb::countQuietSamples (int numSamples) noexcept
{
    if (! restsWhenSilent)
        return;

    quietSamples += numSamples;

    if (quietSamples < nextTailCheck)
        return;

    if (tailHasDied())
        resting = true;
    else
        nextTailCheck = quietSamples + juce::jmax ((juce::int64) tailLength, (juce::int64) storage.size());
}

bool PlateReverb::tailHasDied() const noexcept
{
    const auto below = [] (float x) { return std::abs (x) < restingLevel; };

    if (! below (leftToRight) || ! below (rightToLeft) || ! filters.stateIsBelow (restingLevel))
        return false;

    for (const auto& allpass : inputAllpasses)
        if (! allpass.holdsOnlyBelow (restingLevel))
            return false;

    if (! (l1.holdsOnlyBelow (restingLevel) && l2.holdsOnlyBelow (restingLevel)
           && r1.holdsOnlyBelow (restingLevel) && r2.holdsOnlyBelow (restingLevel)))
        return false;

    for (const auto* line : { &ld1, &ld2, &rd1, &rd2 })
        if (! line->holdsOnlyBelow (restingLevel))
            return false;

    return preDelayLine.holdsOnlyBelow (restingLevel) && earlyLeft.holdsOnlyBelow (restingLevel)
        && earlyRight.holdsOnlyBelow (restingLevel);
}

/** A block at rest: silence out, and the control updates that fall in it, which with settled
    glides give the filters the cutoffs they would have had. */
void PlateReverb::rest (float* outLeft, float* outRight, int numSamples) noexcept
{
    juce::FloatVectorOperations::clear (outLeft, numSamples);
    juce::FloatVectorOperations::clear (outRight, numSamples);

    if (juce::jmax (0, controlInterval - controlCounter) < numSamples)
    {
        filters.setCutoff (inputLeft, bandwidthGlide.current);
        filters.setCutoff (inputRight, bandwidthGlide.current);
        filters.setCutoff (dampingLeft, dampingGlide.current);
        filters.setCutoff (dampingRight, dampingGlide.current);
    }

    countControlSamples (numSamples);
}

//==============================================================================
// The filters take their cutoffs from the glides once a control interval, as the counter comes
// round. A run has one set of filter coefficients, so it starts at an update that moves them and
// ends before the next one that would.

int PlateReverb::planRun (int remaining, bool gliding) const noexcept
{
    auto count = juce::jmin (remaining, longestRun);
    const auto untilUpdate = juce::jmax (0, controlInterval - controlCounter);

    if (gliding)
        return juce::jmin (count, untilUpdate == 0 ? juce::jmax (1, controlInterval) : untilUpdate);

    // Settled glides give every update of the block the same cutoffs: after the first, none
    // moves the filters.
    if (untilUpdate > 0 && untilUpdate < count && glidesWouldMoveTheFilters())
        return untilUpdate;

    return count;
}

bool PlateReverb::glidesWouldMoveTheFilters() const noexcept
{
    return filters.getCutoff (inputLeft) != bandwidthGlide.current || filters.getCutoff (inputRight) != bandwidthGlide.current
        || filters.getCutoff (dampingLeft) != dampingGlide.current || filters.getCutoff (dampingRight) != dampingGlide.current;
}

int PlateReverb::preDelayLengthFor (float samples) noexcept
{
    return (int) juce::jlimit (0.0f, (float) plate::maximumLineLength, samples);
}

/** Moves the counter on by count samples, through the updates among them. */
void PlateReverb::countControlSamples (int count) noexcept
{
    while (count > 0)
    {
        const auto untilUpdate = juce::jmax (0, controlInterval - controlCounter);

        if (untilUpdate >= count)
        {
            controlCounter += count;
            return;
        }

        // The update resets the counter, and its own sample counts one.
        count -= untilUpdate + 1;
        controlCounter = 1;
    }
}

bool PlateReverb::processRun (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                              int start, int count, const BlockSettings& block) noexcept
{
    jassert (count > 0 && count <= longestRun);
    auto& s = scratch;

    // The whole run's input is read before any output is written, so in place is safe.
    finiteOrSilence (inLeft, inRight, s.dryLeft.data(), s.dryRight.data(), count);
    const auto hadSound = anyNonZero (s.dryLeft.data(), s.dryRight.data(), count);

    // A run of one sample may have a tap on the sample it writes; any other reads the taps first.
    const auto tapsBeforeWrites = TankDelay::readsBeforeWrites (shortestTankTap, count);

    const auto taps = tapCursors.arrays();

    advanceGlides (start, count, block);
    runFilters (taps, count, tapsBeforeWrites);
    runEarlyReflections (count);
    runDiffusers (count, block);
    runTank (count);

    if (! tapsBeforeWrites)
        sumTankTaps (taps, 0, count);

    writeOutput (outLeft, outRight, count, block);
    tapCursors.advance (count);
    return hadSound;
}

/** Fills the run's smoothed values and applies a control update due at its first sample. */
void PlateReverb::advanceGlides (int start, int count, const BlockSettings& block) noexcept
{
    auto& s = scratch;
    auto bandwidthNow = bandwidthGlide.current, dampingNow = dampingGlide.current;

    if (block.gliding)
    {
        for (int j = 0; j < count; ++j)
        {
            const auto isLastSample = start + j == block.lastSample;

            for (auto* glide : { &mixGlide, &bandwidthGlide, &dampingGlide, &preDelayGlide, &decayGlide })
                glide->advance (isLastSample);

            if (j == 0)
            {
                bandwidthNow = bandwidthGlide.current;
                dampingNow = dampingGlide.current;
            }

            s.mix[(size_t) j] = mixGlide.current;
            s.decay[(size_t) j] = decayGlide.current;
            s.diffusion2[(size_t) j] = decayDiffusion2ForDecay (decayGlide.current);
            s.preDelayLength[(size_t) j] = preDelayLengthFor (preDelayGlide.current);
        }
    }
    else if (! s.holdsSettledGlides || s.mix[0] != mixGlide.current || s.decay[0] != decayGlide.current
             || s.preDelayLength[0] != preDelayLengthFor (preDelayGlide.current))
    {
        // Settled glides fill the arrays whole, once: later runs find them filled.
        s.mix.fill (mixGlide.current);
        s.decay.fill (decayGlide.current);
        s.diffusion2.fill (decayDiffusion2ForDecay (decayGlide.current));
        s.preDelayLength.fill (preDelayLengthFor (preDelayGlide.current));
        s.holdsSettledGlides = true;
    }

    if (block.gliding)
        s.holdsSettledGlides = false;

    decayDiffusion2 = s.diffusion2[(size_t) count - 1];

    // The filters need a sine for their coefficient, so they follow the glide once a millisecond.
    if (controlCounter >= controlInterval)
    {
        filters.setCutoff (inputLeft, bandwidthNow);
        filters.setCutoff (inputRight, bandwidthNow);
        filters.setCutoff (dampingLeft, dampingNow);
        filters.setCutoff (dampingRight, dampingNow);
    }

    countControlSamples (count);
}

void PlateReverb::runFilters (const TapArrays& taps, int count, bool tapsBeforeWrites) noexcept
{
    auto& s = scratch;
    const auto earlyLeftTaps = sevenFrom (taps, earlyLeftCursor), earlyRightTaps = sevenFrom (taps, earlyRightCursor);
    auto *earlyLeftSum = s.earlyLeft.data(), *earlyRightSum = s.earlyRight.data();

    // The damping filters take what the first tank delays give out, which was written a whole
    // line ago, so all four filters run together over the run. Their recursion leaves the
    // processor idle while each step waits on the one before; the sums of the taps, which read
    // only what the lines held before the run, fill that time a few samples at a time.
    const std::array<const float*, 4> input { s.dryLeft.data(), s.dryRight.data(), ld1.frontRun(), rd1.frontRun() };
    const std::array<float*, 4> output { s.left.data(), s.right.data(), s.dampedLeft.data(), s.dampedRight.data() };

    const auto sumEarly = [&] (int from, int n)
    {
        sumEarlyTaps (earlyLeftTaps, earlyLeftSum, from, n);
        sumEarlyTaps (earlyRightTaps, earlyRightSum, from, n);
    };

    if (! tapsBeforeWrites)
    {
        filters.process<interleave> (input, output, count, sumEarly);
        return;
    }

    filters.process<interleave> (input, output, count, [&] (int from, int n)
    {
        sumEarly (from, n);
        sumTankTaps (taps, from, n);
    });
}

/** The early-reflection lines, heard through the sums of their taps (made with the filters) and
    a direct part of the input, each fed with its own mix of the two sides. */
void PlateReverb::runEarlyReflections (int count) noexcept
{
    auto& s = scratch;
    feedEarlyLines (s.left.data(), s.right.data(), { 0.5f, 0.3f, 0.4f, 0.2f }, { 0.3f, 0.5f, 0.2f, 0.4f },
                    s.earlyLeft.data(), s.earlyRight.data(), earlyLeft.writeSpan(), earlyRight.writeSpan(), count);
    earlyLeft.commit (count);
    earlyRight.commit (count);
}

/** The pre-delay and the four input allpasses, leaving the tank's input in scratch.diffused. */
void PlateReverb::runDiffusers (int count, const BlockSettings& block) noexcept
{
    auto& s = scratch;

    // A pre-delay of 0 or 1 delays by one sample: the average is written a place further on,
    // behind the one sample the line holds, and what the line keeps is the run's last.
    if (block.preDelaySettled && preDelayLine.isOneSampleAt (s.preDelayLength[0]))
    {
        auto* shifted = s.preDelayed.data();
        shifted[0] = preDelayLine.front();
        average (s.left.data(), s.right.data(), shifted + 1, count);
        preDelayLine.hold (shifted[count], s.preDelayLength[0]);
        diffuse (shifted, inputAllpasses, s.diffused.data(), count);
        return;
    }

    average (s.left.data(), s.right.data(), s.work.data(), count);

    // A gliding pre-delay changes length sample by sample.
    if (block.preDelaySettled)
        preDelayLine.process (s.work.data(), s.preDelayLength[0], s.preDelayed.data(), count);
    else
        preDelayLine.process (s.work.data(), s.preDelayLength.data(), s.preDelayed.data(), count);

    diffuse (s.preDelayed.data(), inputAllpasses, s.diffused.data(), count);
}

/** The figure-eight: each half feeds the other through the decay, a sample later. What the
    halves give out during the run was written a whole line earlier, so both halves' inputs are
    known before either is processed. */
void PlateReverb::runTank (int count) noexcept
{
    auto& s = scratch;
    const auto last = (size_t) count - 1;

    const auto* fromLeft = ld2.frontRun();
    const auto* fromRight = rd2.frontRun();
    const auto nextRightToLeft = fromRight[last] * s.decay[last];
    const auto nextLeftToRight = fromLeft[last] * s.decay[last];

    // Each allpass writes straight into the delay after it, in pieces that end where either
    // allpass's ring wraps.
    for (int done = 0; done < count;)
    {
        const auto n = juce::jmin (count - done, l1.untilWrap(), r1.untilWrap());
        runTankInputs (s.diffused.data(), s.decay.data(), fromRight, rightToLeft, l1.span(), l1.getGain(), ld1.writeSpan(),
                       fromLeft, leftToRight, r1.span(), r1.getGain(), rd1.writeSpan(), done, done + n);
        l1.advance (n);
        r1.advance (n);
        done += n;
    }

    ld1.commit (count);
    rd1.commit (count);

    // LD2 and RD2 are written last: what they gave out is read above.
    runTankOutputs (s.dampedLeft.data(), s.dampedRight.data(), s.diffusion2.data(), l2.writeSpan(), r2.writeSpan(),
                    ld2.writeSpan(), rd2.writeSpan(), count);
    l2.setGain (s.diffusion2[last]);
    r2.setGain (s.diffusion2[last]);
    l2.commit (count);
    ld2.commit (count);
    r2.commit (count);
    rd2.commit (count);

    rightToLeft = nextRightToLeft;
    leftToRight = nextLeftToRight;
}

/** Sums the tank's output taps into scratch.tankLeft and tankRight, from sample `from` on: before
    the run's writes where every tap reaches back past the run, else once they are done. */
void PlateReverb::sumTankTaps (const TapArrays& taps, int from, int count) noexcept
{
    sumTankSide (sevenFrom (taps, tankCursor), scratch.tankLeft.data(), from, count);
    sumTankSide (sevenFrom (taps, tankCursor + 7), scratch.tankRight.data(), from, count);
}

void PlateReverb::writeOutput (float* outLeft, float* outRight, int count, const BlockSettings& block) noexcept
{
    const auto& s = scratch;
    mixOutput (s.tankLeft.data(), s.tankRight.data(), s.earlyLeft.data(), s.earlyRight.data(), s.dryLeft.data(), s.dryRight.data(),
               { s.mix.data(), block.tankShare, block.earlyShare, block.gain }, outLeft, outRight, count);
}
