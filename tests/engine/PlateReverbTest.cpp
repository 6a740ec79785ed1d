#include "engine/PlateReverb.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
    using Changes = std::vector<std::pair<int, float>>;

    /** Prepares the reverb the way the processor does, applies a few changes, lets every glide
        reach its target and starts again from a clean tank. */
    void prepare (PlateReverb& reverb, double sampleRate, const Changes& changes = {})
    {
        reverb.setSampleRate (sampleRate);
        reverb.reset();

        for (int i = 0; i < PlateReverb::numParameters; ++i)
            reverb.setParameter (i, PlateReverb::productDefaults[i]);

        for (const auto& [index, value] : changes)
            reverb.setParameter (index, value);

        reverb.reset();

        juce::AudioBuffer<float> silence (2, 1024);
        silence.clear();
        reverb.process (silence, silence, 1024);
        reverb.process (silence, silence, 1024);
        reverb.reset();
    }

    /** Runs the buffer through the reverb in place, block by block. */
    void render (PlateReverb& reverb, juce::AudioBuffer<float>& buffer, int blockSize = 512, int start = 0)
    {
        for (int i = start; i < buffer.getNumSamples(); i += blockSize)
        {
            const auto n = juce::jmin (blockSize, buffer.getNumSamples() - i);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, i, n);
            reverb.process (block, block, n);
        }
    }

    juce::AudioBuffer<float> impulse (double sampleRate, double seconds)
    {
        juce::AudioBuffer<float> buffer (2, (int) (sampleRate * seconds));
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        return buffer;
    }

    juce::AudioBuffer<float> impulseResponse (double sampleRate, double seconds, const Changes& changes = {})
    {
        PlateReverb reverb;
        Changes wetOnly { { PlateReverb::mix, 1.0f } };
        wetOnly.insert (wetOnly.end(), changes.begin(), changes.end());
        prepare (reverb, sampleRate, wetOnly);

        auto buffer = impulse (sampleRate, seconds);
        render (reverb, buffer);
        return buffer;
    }

    juce::AudioBuffer<float> noise (int numSamples, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        return buffer;
    }

    double energy (const juce::AudioBuffer<float>& buffer, int from, int to)
    {
        double sum = 0.0;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < to; ++i)
                sum += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);

        return sum;
    }

    bool allFinite (const juce::AudioBuffer<float>& buffer, float bound = 1.0e6f)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)) || std::abs (buffer.getSample (ch, i)) > bound)
                    return false;

        return true;
    }

    float peak (const juce::AudioBuffer<float>& buffer, int from, int to)
    {
        auto m = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < to; ++i)
                m = juce::jmax (m, std::abs (buffer.getSample (ch, i)));

        return m;
    }

    /** Reverberation time from the backward-integrated energy, fitted between -5 and -35 dB. */
    double reverbTime (const juce::AudioBuffer<float>& response, double sampleRate)
    {
        std::vector<double> remaining ((size_t) response.getNumSamples() + 1, 0.0);

        for (auto i = response.getNumSamples() - 1; i >= 0; --i)
            remaining[(size_t) i] = remaining[(size_t) i + 1] + energy (response, i, i + 1);

        const auto total = remaining[0];
        const auto crossing = [&] (double decibels)
        {
            const auto level = total * std::pow (10.0, decibels / 10.0);
            size_t i = 0;

            while (i < remaining.size() && remaining[i] > level)
                ++i;

            return (double) i;
        };

        return 2.0 * (crossing (-35.0) - crossing (-5.0)) / sampleRate;
    }

    int firstSampleAbove (const juce::AudioBuffer<float>& buffer, int channel, float threshold)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::abs (buffer.getSample (channel, i)) > threshold)
                return i;

        return -1;
    }
}

//==============================================================================
TEST (PlateReverbLines, DelayAndTapsReadWhereTheyShould)
{
    std::vector<float> storage (plate::lineStorage);
    plate::TappedDelay<3> line;
    line.attach (storage.data());
    line.restart (10, { 0, 3, 9 });

    for (int n = 1; n <= 40; ++n)
    {
        // Before the write a tap at offset k reads the sample written 10 - k samples ago.
        EXPECT_EQ (line.tap (1), n > 7 ? (float) (n - 7) : 0.0f);

        const auto y = line.process ((float) n);
        EXPECT_EQ (y, n > 10 ? (float) (n - 10) : 0.0f);

        // After it, 10 - k - 1 samples before the one just written.
        EXPECT_EQ (line.tap (0), n > 9 ? (float) (n - 9) : 0.0f);
        EXPECT_EQ (line.tap (2), (float) n);
    }

    // A tap past the end of the line is held inside it.
    line.restart (4, { 50, 2, 0 });

    for (int n = 0; n < 10; ++n)
    {
        line.process (1.0f);
        EXPECT_LT (line.getWriteIndex(), 4);
        EXPECT_EQ (line.tap (0), 1.0f);
    }
}

TEST (PlateReverbLines, PreDelayOfZeroOrOneDelaysByOneSampleAndSurvivesShrinking)
{
    std::vector<float> storage (plate::lineStorage);
    plate::PreDelay line;
    line.attach (storage.data());

    for (const auto length : { 0, 1, 5 })
    {
        line.clear();
        line.restart (0);
        const auto expectedDelay = juce::jmax (1, length);

        for (int n = 1; n <= 20; ++n)
            EXPECT_EQ (line.process ((float) n, length), n > expectedDelay ? (float) (n - expectedDelay) : 0.0f) << length;
    }

    // Shortening the line while the write index is far past the new end must not run off it.
    line.clear();
    line.restart (0);

    for (int n = 0; n < 300; ++n)
        line.process (0.0f, 200);

    for (int n = 1; n <= 100; ++n)
    {
        const auto y = line.process ((float) n, 3);
        EXPECT_LT (line.getWriteIndex(), 3);

        if (n > 6)
        {
            EXPECT_EQ (y, (float) (n - 3));
        }
    }

    line.process (1.0f, plate::maximumLineLength + 1000);
    EXPECT_LE (line.getLength(), plate::maximumLineLength);
}

TEST (PlateReverbLines, AllpassKeepsTheEnergyOfAnImpulse)
{
    std::vector<float> storage (plate::lineStorage);

    for (const auto gain : { 0.4f, 0.625f, 0.75f })
    {
        plate::InputAllpass allpass;
        allpass.attach (storage.data());
        allpass.clear();
        allpass.restart (37);
        allpass.setGain (gain);

        double sum = 0.0;

        for (int n = 0; n < 20000; ++n)
        {
            const auto y = allpass.process (n == 0 ? 1.0f : 0.0f);
            sum += (double) y * y;
        }

        EXPECT_NEAR (sum, 1.0, 1.0e-4) << gain;
    }
}

TEST (PlateReverbLines, FilterCoefficientGainAndStability)
{
    struct Case { float cutoff; float audioRate; };

    for (const auto c : { Case { 16660.0f, 44100.0f }, Case { 14820.0f, 48000.0f }, Case { 100.0f, 96000.0f }, Case { 18500.0f, 44100.0f } })
    {
        plate::StateVariableFilter<1> filter;
        filter.setSampleRate (4.0f * c.audioRate);
        filter.setCutoff (0, c.cutoff);
        EXPECT_NEAR (filter.getCoefficient(), 2.0 * std::sin (juce::MathConstants<double>::pi * c.cutoff / (4.0 * c.audioRate)), 1.0e-6);

        // A low-pass: a constant input comes out unchanged once it has settled.
        float y = 0.0f;

        for (int n = 0; n < 20000; ++n)
            y = filter.process (0.5f);

        EXPECT_NEAR (y, 0.5f, 1.0e-4f) << c.cutoff;
    }

    // At low audio rates the brightest setting would make the recursion blow up.
    for (const auto audioRate : { 22050.0f, 32000.0f })
    {
        plate::StateVariableFilter<1> filter;
        filter.setSampleRate (4.0f * audioRate);
        filter.setCutoff (0, 18500.0f);
        juce::Random random (3);
        auto largest = 0.0f;

        for (int n = 0; n < 100000; ++n)
            largest = juce::jmax (largest, std::abs (filter.process (random.nextFloat() * 2.0f - 1.0f)));

        EXPECT_LT (largest, 10.0f) << audioRate;
    }
}

TEST (PlateReverbLines, RunsMatchSampleBySample)
{
    // Two copies of an allpass with taps and a plain delay, one run sample by sample, one in runs
    // of varying length, at ring lengths below, near and above the longest run.
    for (const auto ringLength : { 1, 2, 5, 37, plate::maximumRun + 3, 1000 })
    {
        std::vector<float> storage ((size_t) plate::lineStorage * 4);
        plate::TappedAllpass<3> allpass, allpassRuns;
        plate::TappedDelay<3> delay, delayRuns;
        plate::TappedDelay<3>* lines[] = { &allpass, &allpassRuns, &delay, &delayRuns };

        for (size_t i = 0; i < 4; ++i)
        {
            lines[i]->attach (storage.data() + i * (size_t) plate::lineStorage);
            lines[i]->clear();
            lines[i]->restart (ringLength, { 0, ringLength / 3, ringLength / 2 });
        }

        // As the reverb runs them: no longer than the ring or than any tap reaches back, and at
        // least one sample, whose write the shortest rings' taps then read.
        auto longest = juce::jmin (plate::maximumRun, ringLength);

        for (int t = 0; t < 3; ++t)
            longest = juce::jmin (longest, juce::jmax (1, delay.tapDelay (t)));

        juce::Random random (ringLength);

        for (int done = 0; done < 3000;)
        {
            const auto count = 1 + random.nextInt (longest);
            std::vector<float> input ((size_t) count), gains ((size_t) count), expected ((size_t) count * 5);

            for (int j = 0; j < count; ++j)
            {
                input[(size_t) j] = random.nextFloat() * 2.0f - 1.0f;
                gains[(size_t) j] = 0.25f + 0.25f * random.nextFloat();
                allpass.setGain (gains[(size_t) j]);
                expected[(size_t) j * 5] = allpass.process (input[(size_t) j]);
                expected[(size_t) j * 5 + 1] = delay.process (input[(size_t) j]);

                for (int t = 0; t < 3; ++t)
                    expected[(size_t) j * 5 + 2 + (size_t) t] = t < 2 ? allpass.tap (t) : delay.tap (t);
            }

            // Taps are read before the run is written where they reach back far enough, else after.
            const auto tapOf = [count] (const plate::TappedDelay<3>& line, int t, bool justWritten) -> const float*
            {
                const auto d = line.tapDelay (t);

                if (plate::TappedDelay<3>::readsBeforeWrites (d, count) == justWritten)
                    return nullptr;

                return justWritten ? line.delayedJustWritten (d, count) : line.delayed (d);
            };

            std::vector<float> taps ((size_t) count * 3);
            const auto collect = [&] (bool justWritten)
            {
                for (int t = 0; t < 3; ++t)
                    if (const auto* at = tapOf (t < 2 ? (const plate::TappedDelay<3>&) allpassRuns : delayRuns, t, justWritten))
                        std::copy (at, at + count, taps.begin() + t * count);
            };

            collect (false);
            const std::vector<float> delayed (delayRuns.frontRun(), delayRuns.frontRun() + count);
            std::vector<float> output ((size_t) count);
            allpassRuns.process (input.data(), gains.data(), output.data(), count);
            std::copy (input.begin(), input.end(), delayRuns.writeSpan());
            delayRuns.commit (count);
            collect (true);

            for (int j = 0; j < count; ++j)
            {
                ASSERT_EQ (output[(size_t) j], expected[(size_t) j * 5]) << ringLength << " " << done + j;
                ASSERT_EQ (delayed[(size_t) j], expected[(size_t) j * 5 + 1]) << ringLength << " " << done + j;

                for (int t = 0; t < 3; ++t)
                    ASSERT_EQ (taps[(size_t) (t * count + j)], expected[(size_t) j * 5 + 2 + (size_t) t]) << ringLength << " tap " << t;
            }

            done += count;
        }
    }
}

TEST (PlateReverbLines, UntappedAllpassInPiecesMatchesSampleBySample)
{
    // Runs in pieces that end where the ring wraps, as the reverb takes them, at ring lengths
    // below, near and above the longest run.
    for (const auto ringLength : { 1, 2, 5, 37, plate::maximumRun + 3, 1000 })
    {
        std::vector<float> storage ((size_t) plate::lineStorage * 2);
        plate::UntappedAllpass single, pieces;

        for (auto* allpass : { &single, &pieces })
        {
            allpass->attach (storage.data() + (allpass == &single ? 0 : plate::lineStorage));
            allpass->clear();
            allpass->restart (ringLength);
            allpass->setGain (0.6f);
        }

        juce::Random random (ringLength);

        for (int done = 0; done < 3000;)
        {
            const auto count = 1 + random.nextInt (juce::jmin (plate::maximumRun, ringLength));

            for (int j = 0; j < count;)
            {
                const auto n = juce::jmin (count - j, pieces.untilWrap());
                auto* ring = pieces.span();

                for (int k = 0; k < n; ++k)
                {
                    const auto x = random.nextFloat() * 2.0f - 1.0f;
                    const auto y = -0.6f * x + ring[k];
                    ring[k] = y * 0.6f + x;
                    ASSERT_EQ (y, single.process (x)) << ringLength << " " << done + j + k;
                }

                pieces.advance (n);
                j += n;
            }

            done += count;
        }

        // Clearing what the ring uses silences it; the other one still rings.
        pieces.clearUsed();
        EXPECT_TRUE (pieces.holdsOnlyBelow (1.0e-30f)) << ringLength;
        EXPECT_FALSE (single.holdsOnlyBelow (1.0e-30f)) << ringLength;
    }
}

TEST (PlateReverbLines, PreDelayAndFilterRunsFollowSampleBySample)
{
    std::vector<float> storage ((size_t) plate::lineStorage * 2);
    plate::PreDelay single, runs;
    single.attach (storage.data());
    runs.attach (storage.data() + plate::lineStorage);

    for (auto* line : { &single, &runs })
    {
        line->clear();
        line->restart (0);
    }

    // Lengths shorter and longer than a run, and a shrink that leaves the write index past the end.
    juce::Random random (5);
    std::vector<float> input (300), output (300);

    for (const auto length : { 0, 1, 7, 200, 250, 3, 3, 0 })
    {
        for (auto& x : input)
            x = random.nextFloat();

        const auto count = 1 + random.nextInt (300);
        runs.process (input.data(), length, output.data(), count);

        for (int j = 0; j < count; ++j)
            ASSERT_EQ (output[(size_t) j], single.process (input[(size_t) j], length)) << length << " " << j;

        ASSERT_EQ (runs.getWriteIndex(), single.getWriteIndex()) << length;
    }

    // The filters' runs step two samples at a time, which rounds differently from one at a time
    // by a few steps of the last bit: runs cut anywhere (odd lengths, shorter than a block of four,
    // across the groups) follow the sample-by-sample filter that closely, on noise and then on a
    // steady input.
    plate::StateVariableFilter<4> filter, filterRuns;

    for (auto* f : { &filter, &filterRuns })
    {
        f->setSampleRate (4.0f * 44100.0f);

        for (int lane = 0; lane < 4; ++lane)
            f->setCutoff (lane, 200.0f + 5000.0f * (float) lane);
    }

    constexpr int filterSamples = 6000;
    std::array<std::vector<float>, 4> in, out;

    for (int lane = 0; lane < 4; ++lane)
    {
        in[(size_t) lane].resize (filterSamples);
        out[(size_t) lane].resize (filterSamples);

        for (size_t j = 0; j < filterSamples; ++j)
            in[(size_t) lane][j] = j < 2000 ? random.nextFloat() * 2.0f - 1.0f : 0.5f;
    }

    for (int done = 0; done < filterSamples;)
    {
        const auto count = juce::jmin (filterSamples - done, 1 + random.nextInt (40));
        const auto at = [done] (auto& lane) { return lane.data() + done; };
        filterRuns.process ({ at (in[0]), at (in[1]), at (in[2]), at (in[3]) },
                            { at (out[0]), at (out[1]), at (out[2]), at (out[3]) }, count);
        done += count;
    }

    auto worst = 0.0f;

    for (size_t j = 0; j < filterSamples; ++j)
    {
        plate::StateVariableFilter<4>::Lanes x { in[0][j], in[1][j], in[2][j], in[3][j] };
        filter.process (x);

        for (size_t lane = 0; lane < 4; ++lane)
        {
            worst = juce::jmax (worst, std::abs (out[lane][j] - x[lane]));
            ASSERT_NEAR (out[lane][j], x[lane], 2.0e-6f) << lane << " " << j;
        }
    }

    RecordProperty ("worst_filter_difference", juce::String (worst, 3, true).toStdString());
}

TEST (PlateReverbLines, LengthsFollowTheRateAndAreClamped)
{
    EXPECT_EQ (plate::scaledLength (44100.0, 1.0, 0.0048), 211);
    EXPECT_EQ (plate::scaledLength (44100.0, 1.0, 0.0036), 158);
    EXPECT_EQ (plate::scaledLength (44100.0, 1.0, 0.0127), 560);
    EXPECT_EQ (plate::scaledLength (44100.0, 1.0, 0.0093), 410);
    EXPECT_EQ (plate::scaledLength (44100.0, PlateReverb::sizeForValue (0.5f), 0.15), 3472);
    EXPECT_EQ (plate::scaledLength (768000.0, 1.0, 0.15), plate::maximumLineLength);
    EXPECT_EQ (plate::scaledLength (44100.0, 0.0, 0.15), 0);
}

//==============================================================================
TEST (PlateReverb, ControlsMapToTheirValues)
{
    EXPECT_NEAR (PlateReverb::dampingCutoffForValue (0.1f), 16660.0f, 0.01f);
    EXPECT_NEAR (PlateReverb::dampingCutoffForValue (0.0f), 18500.0f, 0.01f);
    EXPECT_NEAR (PlateReverb::dampingCutoffForValue (1.0f), 100.0f, 0.01f);
    EXPECT_NEAR (PlateReverb::cutoffForValue (0.8f), 14820.0f, 0.01f);
    EXPECT_NEAR (PlateReverb::decayForValue (1.0f), 0.8045f, 1.0e-6f);
    EXPECT_NEAR (PlateReverb::decayDiffusion2ForDecay (PlateReverb::decayForValue (1.0f)), 0.5f, 1.0e-6f);
    EXPECT_NEAR (PlateReverb::decayForValue (0.0f), 0.005f, 1.0e-6f);
    EXPECT_NEAR (PlateReverb::decayDiffusion2ForDecay (PlateReverb::decayForValue (0.0f)), 0.25f, 1.0e-6f);
    EXPECT_NEAR (PlateReverb::sizeForValue (0.5f), 0.525f, 1.0e-6f);
    EXPECT_NEAR (PlateReverb::preDelaySamplesForValue (1.0f, 44100.0f), 8820.0f, 0.01f);
}

TEST (PlateReverb, ImpulseResponseIsFiniteDenseAndDecays)
{
    constexpr double sr = 44100.0;
    const auto response = impulseResponse (sr, 6.0);
    const auto window = (int) (sr * 0.1);

    ASSERT_TRUE (allFinite (response, 10.0f));

    const auto first = energy (response, 0, window);
    const auto last = energy (response, response.getNumSamples() - window, response.getNumSamples());
    EXPECT_GT (first, 1.0e-3);
    EXPECT_LT (last, first * 1.0e-12);

    // Past the build-up the tail falls window by window.
    auto previous = energy (response, window, 2 * window);

    for (int w = 2; w < 20; ++w)
    {
        const auto e = energy (response, w * window, (w + 1) * window);
        EXPECT_LT (e, previous) << "window " << w;
        previous = e;
    }

    // And it is dense: no short stretch has a peak far above its own level, as a discrete
    // echo or a ringing mode would. Noise peaks at about four times its RMS.
    const auto stretch = (int) (sr * 0.02);
    auto worst = 0.0;

    for (auto from = (int) (sr * 0.12); from + stretch < (int) (sr * 2.0); from += stretch)
    {
        const auto rms = std::sqrt (energy (response, from, from + stretch) / (2.0 * stretch));
        worst = juce::jmax (worst, (double) peak (response, from, from + stretch) / rms);
    }

    EXPECT_LT (worst, 6.0);
}

TEST (PlateReverb, ReverbTimeGrowsWithDecayAndSize)
{
    constexpr double sr = 44100.0;
    auto previous = 0.0;

    for (const auto decay : { 0.1f, 0.4f, 0.7f, 1.0f })
    {
        const auto t = reverbTime (impulseResponse (sr, 8.0, { { PlateReverb::decay, decay } }), sr);
        EXPECT_GT (t, previous * 1.3) << decay;
        previous = t;
    }

    EXPECT_GT (previous, 3.0);

    const auto small = reverbTime (impulseResponse (sr, 6.0, { { PlateReverb::size, 0.1f } }), sr);
    const auto large = reverbTime (impulseResponse (sr, 6.0, { { PlateReverb::size, 1.0f } }), sr);
    EXPECT_GT (large, small * 2.0);
}

TEST (PlateReverb, SoundsTheSameAtEverySampleRate)
{
    const auto reference = reverbTime (impulseResponse (44100.0, 6.0), 44100.0);

    for (const auto sr : { 22050.0, 32000.0, 48000.0, 96000.0, 192000.0 })
    {
        const auto response = impulseResponse (sr, 6.0);
        ASSERT_TRUE (allFinite (response, 10.0f)) << sr;
        EXPECT_NEAR (reverbTime (response, sr), reference, reference * 0.1) << sr;

        // The brightest, longest setting stays stable too.
        const auto bright = impulseResponse (sr, 3.0, { { PlateReverb::damping, 0.0f }, { PlateReverb::bandwidth, 1.0f }, { PlateReverb::decay, 1.0f } });
        EXPECT_TRUE (allFinite (bright, 10.0f)) << sr;
    }
}

TEST (PlateReverb, StereoTailIsDecorrelated)
{
    constexpr double sr = 48000.0;
    const auto response = impulseResponse (sr, 2.0);
    double lr = 0.0, ll = 0.0, rr = 0.0;

    for (auto i = (int) (0.05 * sr); i < (int) sr; ++i)
    {
        const auto l = (double) response.getSample (0, i);
        const auto r = (double) response.getSample (1, i);
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }

    EXPECT_GT (ll, 0.0);
    EXPECT_LT (std::abs (lr) / std::sqrt (ll * rr), 0.3);
}

TEST (PlateReverb, InPlaceMatchesSeparateBuffersExactly)
{
    PlateReverb inPlace, separate;
    prepare (inPlace, 48000.0, { { PlateReverb::preDelay, 0.3f } });
    prepare (separate, 48000.0, { { PlateReverb::preDelay, 0.3f } });

    auto source = noise (48000, 1);
    auto buffer = source;
    juce::AudioBuffer<float> output (2, source.getNumSamples());
    const int blockSizes[] = { 1, 17, 256, 512, 3 };
    int b = 0;

    for (int i = 0; i < source.getNumSamples(); ++b)
    {
        const auto n = juce::jmin (blockSizes[b % 5], source.getNumSamples() - i);
        juce::AudioBuffer<float> inOut (buffer.getArrayOfWritePointers(), 2, i, n);
        juce::AudioBuffer<float> in (source.getArrayOfWritePointers(), 2, i, n);
        juce::AudioBuffer<float> out (output.getArrayOfWritePointers(), 2, i, n);

        // Move the glides now and then, as automation would.
        if (b % 50 == 0)
            for (auto* r : { &inPlace, &separate })
                r->setParameter (PlateReverb::mix, (float) (b % 7) / 7.0f);

        inPlace.process (inOut, inOut, n);
        separate.process (in, out, n);
        i += n;
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < source.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), output.getSample (ch, i)) << ch << " " << i;
}

TEST (PlateReverb, SilenceStaysSilentAndResetClearsTheTail)
{
    constexpr double sr = 44100.0;
    PlateReverb reverb;
    prepare (reverb, sr, { { PlateReverb::mix, 1.0f }, { PlateReverb::decay, 1.0f } });

    juce::AudioBuffer<float> silence (2, (int) sr * 2);
    silence.clear();
    render (reverb, silence);
    EXPECT_LT (peak (silence, 0, silence.getNumSamples()), 1.0e-20f);

    auto ringing = impulse (sr, 0.5);
    render (reverb, ringing);
    ASSERT_GT (peak (ringing, ringing.getNumSamples() - 512, ringing.getNumSamples()), 1.0e-3f);

    reverb.reset();
    silence.clear();
    render (reverb, silence);
    EXPECT_LT (peak (silence, 0, silence.getNumSamples()), 1.0e-20f);
}

TEST (PlateReverb, MixZeroPassesTheInputUnchanged)
{
    PlateReverb reverb;
    prepare (reverb, 44100.0, { { PlateReverb::mix, 0.0f } });

    const auto source = noise (20000, 2);
    auto buffer = source;
    render (reverb, buffer, 333);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < source.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), source.getSample (ch, i));
}

TEST (PlateReverb, BalanceChoosesBetweenEarlyReflectionsAndTank)
{
    constexpr double sr = 44100.0;
    const auto earlyOnly = impulseResponse (sr, 1.0, { { PlateReverb::balance, 0.0f } });
    const auto tankOnly = impulseResponse (sr, 1.0, { { PlateReverb::balance, 1.0f } });
    const auto ms = [sr] (double t) { return (int) (sr * t / 1000.0); };

    // The early lines are under 90 ms long; the tank's nearest tap is some 15 ms in.
    EXPECT_GT (peak (earlyOnly, 0, ms (10)), 0.05f);
    EXPECT_LT (peak (earlyOnly, ms (150), earlyOnly.getNumSamples()), 1.0e-6f);
    EXPECT_LT (peak (tankOnly, 0, ms (12)), 1.0e-12f);
    EXPECT_GT (peak (tankOnly, ms (12), ms (300)), 0.01f);
}

TEST (PlateReverb, ArrivalsLandWhereTheLinesPutThem)
{
    // At 44.1 kHz and size 0.525 the tank is first heard on the right through the third tap of
    // the left half's first delay (3472 - 2801 - 1 samples after the one-sample pre-delay), and
    // on the left through the second tap of the right half's (3241 - 2292 - 1). The early
    // lines' loudest reflection is their full length, 3924 and 3042 samples.
    constexpr double sr = 44100.0;
    const auto tank = impulseResponse (sr, 0.2, { { PlateReverb::balance, 1.0f } });
    const auto early = impulseResponse (sr, 0.2, { { PlateReverb::balance, 0.0f } });

    const auto loudestAfter = [] (const juce::AudioBuffer<float>& b, int ch, int from)
    {
        auto best = from;

        for (int i = from; i < b.getNumSamples(); ++i)
            if (std::abs (b.getSample (ch, i)) > std::abs (b.getSample (ch, best)))
                best = i;

        return best;
    };

    EXPECT_EQ (firstSampleAbove (tank, 1, 1.0e-12f), 1 + 3472 - 2801 - 1);
    EXPECT_EQ (firstSampleAbove (tank, 0, 1.0e-12f), 1 + 3241 - 2292 - 1);
    EXPECT_EQ (loudestAfter (early, 0, 441), 3924);
    EXPECT_EQ (loudestAfter (early, 1, 441), 3042);
}

TEST (PlateReverb, PreDelayShiftsTheTankAndNeverGoesBelowOneSample)
{
    constexpr double sr = 44100.0;
    const auto onsetFor = [sr] (int samples)
    {
        const auto value = ((float) samples + 0.5f) / PlateReverb::preDelaySamplesForValue (1.0f, (float) sr);
        return firstSampleAbove (impulseResponse (sr, 0.2, { { PlateReverb::balance, 1.0f }, { PlateReverb::preDelay, value } }), 1, 1.0e-12f);
    };

    const auto zero = onsetFor (0);
    EXPECT_GT (zero, 0);
    EXPECT_EQ (onsetFor (1), zero);
    EXPECT_EQ (onsetFor (100), zero + 99);
    EXPECT_EQ (onsetFor (1000), zero + 999);
}

TEST (PlateReverb, SizeChangeClearsTheTankButNotTheEarlyLines)
{
    constexpr double sr = 44100.0;
    const auto run = [sr] (float balance, double changeAt)
    {
        PlateReverb reverb;
        prepare (reverb, sr, { { PlateReverb::mix, 1.0f }, { PlateReverb::balance, balance } });
        auto buffer = impulse (sr, 1.5);
        const auto changeSample = (int) (sr * changeAt);

        juce::AudioBuffer<float> head (buffer.getArrayOfWritePointers(), 2, 0, changeSample);
        render (reverb, head);
        reverb.setParameter (PlateReverb::size, PlateReverb::productDefaults[PlateReverb::size]);
        render (reverb, buffer, 512, changeSample);
        return buffer;
    };

    const auto plain = impulseResponse (sr, 1.5, { { PlateReverb::balance, 1.0f } });
    const auto cleared = run (1.0f, 0.3);
    const auto tailFrom = (int) (sr * 0.3);
    EXPECT_LT (energy (cleared, tailFrom, cleared.getNumSamples()), energy (plain, tailFrom, plain.getNumSamples()) * 1.0e-4);

    const auto early = impulseResponse (sr, 1.5, { { PlateReverb::balance, 0.0f } });
    const auto earlyChanged = run (0.0f, 0.02);

    for (int i = 0; i < early.getNumSamples(); ++i)
        ASSERT_EQ (early.getSample (0, i), earlyChanged.getSample (0, i)) << i;
}

TEST (PlateReverb, LinesHoldTheirLongestDelaysAtEveryRate)
{
    // Each line is sized for the rate: at the largest size and the longest pre-delay, the tank
    // is first heard where its first delay's third tap puts it, 200 ms later, and the early
    // lines' loudest reflection is their full length.
    size_t bytesAt44k = 0;

    for (const auto sr : { 44100.0, 48000.0, 96000.0, 176400.0, 192000.0 })
    {
        const Changes largest { { PlateReverb::balance, 1.0f }, { PlateReverb::size, 1.0f } };
        Changes delayed (largest);
        delayed.push_back ({ PlateReverb::preDelay, 1.0f });

        const auto onset = firstSampleAbove (impulseResponse (sr, 0.5, largest), 1, 1.0e-12f);
        EXPECT_EQ (onset, 1 + plate::scaledLength (sr, 1.0, 0.15) - plate::scaledLength (sr, 1.0, 0.121) - 1) << sr;

        const auto preDelay = (int) PlateReverb::preDelaySamplesForValue (1.0f, (float) sr);
        EXPECT_EQ (firstSampleAbove (impulseResponse (sr, 0.5, delayed), 1, 1.0e-12f), onset + preDelay - 1) << sr;

        const auto early = impulseResponse (sr, 0.2, { { PlateReverb::balance, 0.0f } });
        auto loudest = (int) (sr * 0.01);

        for (int i = loudest; i < early.getNumSamples(); ++i)
            if (std::abs (early.getSample (0, i)) > std::abs (early.getSample (0, loudest)))
                loudest = i;

        EXPECT_NEAR (loudest, plate::scaledLength (sr, 1.0, 0.089), 2) << sr; // the input filter's delay

        // The storage follows the rate: 1.1074 s of samples across the lines (the tank's 0.719 s,
        // the early lines', the diffusers' and the pre-delay's), and a run's worth more for each.
        PlateReverb reverb;
        reverb.setSampleRate (sr);
        const auto bytes = reverb.getLineBytes();
        EXPECT_NEAR ((double) bytes, (1.1074 * sr + 15 * plate::maximumRun) * sizeof (float), 16.0 * sizeof (float)) << sr;
        RecordProperty ("line_bytes_" + std::to_string ((int) sr), std::to_string (bytes));

        if (sr == 44100.0)
            bytesAt44k = bytes;
    }

    // Going back to a lower rate gives the memory back.
    PlateReverb reverb;
    reverb.setSampleRate (192000.0);
    reverb.setSampleRate (44100.0);
    EXPECT_EQ (reverb.getLineBytes(), bytesAt44k);
}

TEST (PlateReverb, RestsOnceTheTailHasDiedAndResumesAsIfItHadRunOn)
{
    // A plate that rests and one that never does get the same input: a burst, silence until the
    // first has rested a while (with its controls moved meanwhile in one case), another burst
    // and its tail. Their outputs agree throughout, and the resting one gives exact zeros.
    struct Case
    {
        double sampleRate;
        int blockSize;
        Changes settings;
        bool moveWhileResting;
    };

    const Case cases[] = {
        { 44100.0, 256, {}, false },
        { 48000.0, 37, {}, true },
        { 96000.0, 512, { { PlateReverb::decay, 1.0f }, { PlateReverb::damping, 0.0f }, { PlateReverb::bandwidth, 1.0f }, { PlateReverb::size, 1.0f } }, false },
        { 192000.0, 256, { { PlateReverb::preDelay, 1.0f }, { PlateReverb::decay, 1.0f }, { PlateReverb::damping, 1.0f }, { PlateReverb::bandwidth, 0.0f } }, true },
    };

    for (const auto& c : cases)
    {
        PlateReverb resting, running;
        prepare (resting, c.sampleRate, c.settings);
        prepare (running, c.sampleRate, c.settings);
        running.setRestsWhenSilent (false);

        const auto burst = noise ((int) (0.1 * c.sampleRate), 3);
        juce::AudioBuffer<float> a (2, c.blockSize), b (2, c.blockSize);
        auto worst = 0.0f;
        int blocksAtRest = 0, restedAfter = -1;
        bool movedAlready = false;

        const auto play = [&] (int block, int burstBlocks, bool moved)
        {
            const auto wasResting = resting.isResting();
            a.clear();

            if (block < burstBlocks)
                for (int ch = 0; ch < 2; ++ch)
                    a.copyFrom (ch, 0, burst, ch, block * c.blockSize, juce::jmin (c.blockSize, burst.getNumSamples() - block * c.blockSize));

            b.makeCopyOf (a, true);
            resting.process (a, a, c.blockSize);
            running.process (b, b, c.blockSize);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

            // A block whose controls move runs as usual, to land the glides where they would.
            if (wasResting && block >= burstBlocks && ! moved)
            {
                ++blocksAtRest;
                ASSERT_EQ (a.getMagnitude (0, c.blockSize), 0.0f);
            }

            EXPECT_FALSE (running.isResting());
        };

        const auto burstBlocks = (burst.getNumSamples() + c.blockSize - 1) / c.blockSize;
        const auto maxBlocks = (int) (120.0 * c.sampleRate) / c.blockSize;

        for (int block = 0; block < maxBlocks && blocksAtRest < 200; ++block)
        {
            if (restedAfter < 0 && block >= burstBlocks && resting.isResting())
                restedAfter = block;

            const auto move = c.moveWhileResting && blocksAtRest == 100 && ! movedAlready;
            movedAlready = movedAlready || move;

            if (move)
                for (auto* plate : { &resting, &running })
                    for (const auto& [index, value] : Changes { { PlateReverb::mix, 0.9f }, { PlateReverb::decay, 0.7f }, { PlateReverb::damping, 0.5f },
                                                                { PlateReverb::bandwidth, 0.4f }, { PlateReverb::preDelay, 0.3f }, { PlateReverb::size, 0.2f } })
                        plate->setParameter (index, value);

            play (block, burstBlocks, move);
        }

        ASSERT_GE (blocksAtRest, 200) << c.sampleRate << ": never rested";
        RecordProperty ("rested_after_s_" + std::to_string ((int) c.sampleRate), std::to_string (restedAfter * c.blockSize / c.sampleRate));

        // The second burst wakes it; its tail matches the plate that ran all along.
        for (int block = 0; block < (int) (0.6 * c.sampleRate) / c.blockSize; ++block)
            play (block, burstBlocks, false);

        EXPECT_FALSE (resting.isResting());
        EXPECT_LE (worst, 1.0e-6f) << c.sampleRate;
        RecordProperty ("worst_difference_" + std::to_string ((int) c.sampleRate), juce::String (worst, 3, true).toStdString());
        EXPECT_GT (energy (b, 0, c.blockSize), 0.0) << c.sampleRate;
    }
}

TEST (PlateReverb, RestsOnInputBelowTheNormalRangeWhereThatReadsAsZero)
{
    // The processor has denormal numbers read as zero for its whole block: a plate woken by a
    // burst and then fed nothing else hears silence, and comes to rest as it does on exact zeros.
    const juce::ScopedNoDenormals noDenormals;
    PlateReverb plate;
    prepare (plate, 44100.0, {});
    auto buffer = noise (256, 5);
    plate.process (buffer, buffer, 256);
    ASSERT_FALSE (plate.isResting());
    int block = 0;

    for (; block < (int) (60.0 * 44100.0) / 256 && ! plate.isResting(); ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0e-40f, 256);

        plate.process (buffer, buffer, 256);
    }

    EXPECT_TRUE (plate.isResting()) << "still running after " << block << " blocks";
}

TEST (PlateReverb, ExtremeControlsAndBadInputStayFinite)
{
    std::vector<Changes> settings { Changes (PlateReverb::numParameters), Changes (PlateReverb::numParameters) };

    for (int i = 0; i < PlateReverb::numParameters; ++i)
    {
        settings[0][(size_t) i] = { i, 0.0f };
        settings[1][(size_t) i] = { i, 1.0f };
        settings.push_back ({ { i, 0.0f } });
        settings.push_back ({ { i, 1.0f } });
        settings.push_back ({ { i, 7.0f }, { i, -3.0f }, { i, std::numeric_limits<float>::quiet_NaN() } });
    }

    for (size_t s = 0; s < settings.size(); ++s)
    {
        PlateReverb reverb;
        prepare (reverb, 44100.0, settings[s]);

        auto buffer = noise (44100, (int) s);
        buffer.applyGain (44100 / 2, 44100 / 2, 0.0f);
        buffer.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
        buffer.setSample (1, 200, std::numeric_limits<float>::infinity());
        render (reverb, buffer);

        EXPECT_TRUE (allFinite (buffer, 100.0f)) << "setting " << s;
    }
}

//==============================================================================
namespace golden
{
    // A record of what the reverb gave for fixed inputs, kept so that work on its speed can show
    // that the sound has not moved. Each case is summarised window by window: one sample at a
    // phase that walks through the window, and a sum of the window's samples under fixed signs,
    // so that a single wrong sample anywhere still shows.
    constexpr int window = 64;
    constexpr float sampleTolerance = 1.0e-5f;
    // What per-sample errors of that size would leave in a sum of a window's worth.
    constexpr float sumTolerance = sampleTolerance * 8.0f;
    constexpr juce::uint32 magic = 0x31474c50; // "PLG1"

    enum Signal { impulseSignal, noiseBurst, decayingSine, numSignals };
    const char* const signalNames[] = { "impulse", "noise burst", "decaying sine" };

    struct Case
    {
        double sampleRate;
        bool automated;
        Signal signal;
        int blockSize;

        int numSamples() const { return sampleRate < 50000.0 ? 16384 : 24576; }

        std::string name() const
        {
            return std::to_string ((int) sampleRate) + " Hz, " + (automated ? "automated" : "defaults") + ", "
                   + signalNames[signal] + ", blocks of " + std::to_string (blockSize);
        }
    };

    std::vector<Case> allCases()
    {
        std::vector<Case> cases;

        for (const auto sampleRate : { 44100.0, 96000.0 })
            for (const auto automated : { false, true })
                for (int signal = 0; signal < numSignals; ++signal)
                    for (const auto blockSize : { 1, 37, 256, 2048 })
                        cases.push_back ({ sampleRate, automated, (Signal) signal, blockSize });

        return cases;
    }

    /** The impulse and the noise burst come twice, at the start and three quarters in, so that
        the last of the automation has something to work on. */
    juce::AudioBuffer<float> makeInput (Signal signal, double sampleRate, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        juce::Random random (7);

        for (const auto start : { 0, numSamples * 3 / 4 })
        {
            if (signal == impulseSignal)
            {
                buffer.setSample (0, start, 1.0f);
                buffer.setSample (1, start + 10, -0.5f);
            }
            else if (signal == noiseBurst)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = start; i < start + (int) (0.05 * sampleRate); ++i)
                        buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            }
        }

        if (signal == decayingSine)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = (double) i / sampleRate;
                buffer.setSample (0, i, (float) (0.7 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * t) * std::exp (-t / 0.08)));
                buffer.setSample (1, i, (float) (0.7 * std::sin (juce::MathConstants<double>::twoPi * 1250.0 * t + 1.0) * std::exp (-t / 0.05)));
            }
        }

        return buffer;
    }

    /** Renders a case in place, block by block. The automated cases start away from the defaults
        and change twice: a third of the way in every glide moves far while the tank is full, and
        two thirds in the pre-delay moves again and the tank is cleared to its smallest size. */
    juce::AudioBuffer<float> render (const Case& c)
    {
        PlateReverb reverb;
        reverb.setSampleRate (c.sampleRate);
        reverb.reset();

        for (int i = 0; i < PlateReverb::numParameters; ++i)
            reverb.setParameter (i, PlateReverb::productDefaults[i]);

        const Changes start { { PlateReverb::damping, 0.3f }, { PlateReverb::decayDiffusion, 0.6f }, { PlateReverb::bandwidth, 0.6f },
                              { PlateReverb::decay, 0.7f }, { PlateReverb::preDelay, 0.15f }, { PlateReverb::size, 0.8f },
                              { PlateReverb::outputGain, 0.8f }, { PlateReverb::mix, 0.6f }, { PlateReverb::balance, 0.5f } };
        const Changes first { { PlateReverb::preDelay, 0.05f }, { PlateReverb::decay, 1.0f }, { PlateReverb::damping, 0.0f },
                              { PlateReverb::bandwidth, 0.3f }, { PlateReverb::mix, 0.9f } };
        const Changes second { { PlateReverb::preDelay, 0.1f }, { PlateReverb::size, 0.0f }, { PlateReverb::damping, 1.0f },
                               { PlateReverb::bandwidth, 0.9f }, { PlateReverb::decay, 0.2f } };

        if (c.automated)
            for (const auto& [index, value] : start)
                reverb.setParameter (index, value);

        reverb.reset();

        const auto numSamples = c.numSamples();
        auto buffer = makeInput (c.signal, c.sampleRate, numSamples);
        const Changes* pending[] = { &first, &second };
        int nextChange = 0;

        for (int i = 0; i < numSamples; i += c.blockSize)
        {
            if (c.automated && nextChange < 2 && i >= (nextChange + 1) * numSamples / 3)
                for (const auto& [index, value] : *pending[nextChange++])
                    reverb.setParameter (index, value);

            const auto n = juce::jmin (c.blockSize, numSamples - i);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, i, n);
            reverb.process (block, block, n);
        }

        return buffer;
    }

    bool signFor (int index) noexcept
    {
        return ((((juce::uint32) index * 2654435761u) >> 16) & 1u) != 0;
    }

    /** Per channel and window: the sample at the window's phase, then the signed sum. */
    void summarise (const juce::AudioBuffer<float>& buffer, std::vector<float>& into)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int w = 0; w * window < buffer.getNumSamples(); ++w)
            {
                const auto from = w * window;
                const auto to = juce::jmin (from + window, buffer.getNumSamples());
                double sum = 0.0;

                for (int i = from; i < to; ++i)
                    sum += signFor (i) ? buffer.getSample (ch, i) : -buffer.getSample (ch, i);

                into.push_back (buffer.getSample (ch, juce::jmin (to - 1, from + (w * 23) % window)));
                into.push_back ((float) sum);
            }
        }
    }

    juce::File fixtureFile() { return juce::File (TAMBORELL_PLATE_GOLDEN); }

    void write (const std::vector<float>& values)
    {
        const auto file = fixtureFile();
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        out.writeInt ((int) magic);
        out.writeInt ((int) values.size());

        for (const auto v : values)
            out.writeFloat (v);
    }

    std::vector<float> read()
    {
        juce::MemoryBlock data;

        if (! fixtureFile().loadFileAsData (data) || data.getSize() < 8)
            return {};

        juce::MemoryInputStream in (data, false);

        if ((juce::uint32) in.readInt() != magic)
            return {};

        std::vector<float> values ((size_t) juce::jmax (0, in.readInt()));

        if (data.getSize() != 8 + values.size() * sizeof (float))
            return {};

        for (auto& v : values)
            v = in.readFloat();

        return values;
    }
}

TEST (PlateReverb, OutputMatchesTheRecordedFixture)
{
    const auto cases = golden::allCases();

    // Set this only when a change to the sound is meant, and say why where the fixture is committed.
    if (std::getenv ("TAMBORELL_WRITE_PLATE_GOLDEN") != nullptr)
    {
        std::vector<float> values;

        for (const auto& c : cases)
            golden::summarise (golden::render (c), values);

        golden::write (values);
        GTEST_SKIP() << "wrote " << golden::fixtureFile().getFullPathName();
    }

    const auto expected = golden::read();
    ASSERT_FALSE (expected.empty()) << "missing or damaged " << golden::fixtureFile().getFullPathName();

    size_t at = 0;
    auto worstSample = 0.0f, worstSum = 0.0f;

    for (const auto& c : cases)
    {
        std::vector<float> actual;
        golden::summarise (golden::render (c), actual);
        ASSERT_LE (at + actual.size(), expected.size()) << c.name();

        for (size_t i = 0; i < actual.size(); ++i, ++at)
        {
            const auto isSum = (i % 2) == 1;
            const auto error = std::abs (actual[i] - expected[at]);
            auto& worst = isSum ? worstSum : worstSample;
            worst = juce::jmax (worst, error);

            const auto windowsPerChannel = actual.size() / 4;
            ASSERT_LE (error, isSum ? golden::sumTolerance : golden::sampleTolerance)
                << c.name() << ", channel " << (i / 2) / windowsPerChannel << ", " << (isSum ? "sum of the window at " : "sample in the window at ")
                << ((i / 2) % windowsPerChannel) * golden::window << ": expected " << expected[at] << ", got " << actual[i];
        }
    }

    EXPECT_EQ (at, expected.size());
    RecordProperty ("worst_sample_error", juce::String (worstSample, 3, true).toStdString());
    RecordProperty ("worst_sum_error", juce::String (worstSum, 3, true).toStdString());
}
