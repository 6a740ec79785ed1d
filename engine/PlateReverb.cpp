#include "PlateReverb.h"

PlateReverb::PlateReverb()
    : storage ((size_t) numLines * (size_t) plate::maximumLineLength, 0.0f)
{
    auto* next = storage.data();
    const auto attach = [&next] (auto& line)
    {
        line.attach (next);
        next += plate::maximumLineLength;
    };

    for (auto& allpass : inputAllpasses)
        attach (allpass);

    attach (l1);
    attach (l2);
    attach (r1);
    attach (r2);
    attach (preDelayLine);
    attach (ld1);
    attach (ld2);
    attach (rd1);
    attach (rd2);
    attach (earlyLeft);
    attach (earlyRight);
    jassert (next == storage.data() + storage.size());

    for (auto& slot : slots)
        slot.store (0.0f, std::memory_order_relaxed);

    slots[outputGain].store (1.0f, std::memory_order_relaxed);
    slots[mix].store (1.0f, std::memory_order_relaxed);
    slots[balance].store (1.0f, std::memory_order_relaxed);
    slots[size].store (1.0f, std::memory_order_relaxed);
    slots[decay].store (0.5f, std::memory_order_relaxed);

    reset();
}

void PlateReverb::setSampleRate (double newSampleRate) noexcept
{
    jassert (newSampleRate > 0.0);

    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate))
        return;

    sampleRate = (float) newSampleRate;
    setControlInterval ((int) (newSampleRate / 1000.0));
}

void PlateReverb::setControlInterval (int samples) noexcept
{
    controlInterval = juce::jmax (0, samples);
}

void PlateReverb::reset() noexcept
{
    static constexpr double inputSeconds[] = { 0.0048, 0.0036, 0.0127, 0.0093 };
    static constexpr float inputGains[] = { 0.75f, 0.75f, 0.625f, 0.625f };

    for (size_t i = 0; i < inputAllpasses.size(); ++i)
    {
        inputAllpasses[i].restart (plate::scaledLength (sampleRate, 1.0, inputSeconds[i]));
        inputAllpasses[i].setGain (inputGains[i]);
        inputAllpasses[i].clear();
    }

    // The early lines are not scaled by the size.
    const auto early = [this] (double seconds) { return plate::scaledLength (sampleRate, 1.0, seconds); };

    earlyLeft.restart (early (0.089), { early (0.0199), early (0.0219), early (0.0354), early (0.0389),
                                        early (0.0414), early (0.0692), 0 });
    earlyRight.restart (early (0.069), { early (0.0099), early (0.011), early (0.0182), early (0.0189),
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
}

void PlateReverb::restartTank() noexcept
{
    const auto scale = (double) slots[size].load (std::memory_order_acquire);
    const auto tank = [this, scale] (double seconds) { return plate::scaledLength (sampleRate, scale, seconds); };

    l1.restart (tank (0.02));
    l2.restart (tank (0.06), { tank (0.006), tank (0.041), 0 });
    r1.restart (tank (0.03));
    r2.restart (tank (0.089), { tank (0.031), tank (0.011), 0 });
    ld1.restart (tank (0.15), { tank (0.067), tank (0.011), tank (0.121) });
    ld2.restart (tank (0.12), { tank (0.036), tank (0.089), 0 });
    rd1.restart (tank (0.14), { tank (0.0089), tank (0.099), 0 });
    rd2.restart (tank (0.11), { tank (0.067), tank (0.0041), 0 });

    for (auto* line : { &l1, &l2, &r1, &r2 })
        line->clearUsed();

    for (auto* line : { &ld1, &ld2, &rd1, &rd2 })
        line->clearUsed();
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

    const juce::ScopedNoDenormals noDenormals;

    if (sizeChangePending.exchange (false, std::memory_order_acquire))
        restartTank();

    const auto load = [this] (int index) { return slots[(size_t) index].load (std::memory_order_relaxed); };

    const auto mixTarget = load (mix);
    const auto bandwidthTarget = cutoffForValue (load (bandwidth));
    const auto dampingTarget = cutoffForValue (load (damping));
    const auto preDelayTarget = preDelaySamplesForValue (load (preDelay), sampleRate);
    const auto decayTarget = decayForValue (load (decay));
    const auto diffusion1 = load (decayDiffusion);
    const auto gain = load (outputGain);
    const auto tankShare = load (balance);
    const auto earlyShare = 1.0f - tankShare;

    // Each smoothed value moves in equal steps and lands on its target at the last sample.
    const auto blockLength = (float) numSamples;
    const auto mixStep = (mixTarget - smoothedMix) / blockLength;
    const auto bandwidthStep = (bandwidthTarget - smoothedBandwidth) / blockLength;
    const auto dampingStep = (dampingTarget - smoothedDamping) / blockLength;
    const auto preDelayStep = (preDelayTarget - smoothedPreDelay) / blockLength;
    const auto decayStep = (decayTarget - smoothedDecay) / blockLength;

    l1.setGain (diffusion1);
    r1.setGain (diffusion1);

    const auto* inLeft = input.getReadPointer (0);
    const auto* inRight = input.getReadPointer (1);
    auto* outLeft = output.getWritePointer (0);
    auto* outRight = output.getWritePointer (1);

    const auto lastSample = numSamples - 1;

    for (int i = 0; i < numSamples; ++i)
    {
        // Both inputs are read before either output is written, so in place is safe. A sample
        // that is not finite would circulate in the tank for good; it enters as silence.
        auto xl = inLeft[i];
        auto xr = inRight[i];

        if (! std::isfinite (xl))
            xl = 0.0f;

        if (! std::isfinite (xr))
            xr = 0.0f;

        if (i == lastSample)
        {
            smoothedMix = mixTarget;
            smoothedBandwidth = bandwidthTarget;
            smoothedDamping = dampingTarget;
            smoothedPreDelay = preDelayTarget;
            smoothedDecay = decayTarget;
        }
        else
        {
            smoothedMix += mixStep;
            smoothedBandwidth += bandwidthStep;
            smoothedDamping += dampingStep;
            smoothedPreDelay += preDelayStep;
            smoothedDecay += decayStep;
        }

        // The filters need a sine for their coefficient, so they follow the glide once a millisecond.
        if (controlCounter >= controlInterval)
        {
            filters.setCutoff (inputLeft, smoothedBandwidth);
            filters.setCutoff (inputRight, smoothedBandwidth);
            filters.setCutoff (dampingLeft, smoothedDamping);
            filters.setCutoff (dampingRight, smoothedDamping);
            controlCounter = 0;
        }

        ++controlCounter;

        const auto preDelayLength = (int) juce::jlimit (0.0f, (float) plate::maximumLineLength, smoothedPreDelay);

        decayDiffusion2 = decayDiffusion2ForDecay (smoothedDecay);
        l2.setGain (decayDiffusion2);
        r2.setGain (decayDiffusion2);

        // The damping filters take what the first tank delays give out this sample, which is
        // known before anything is written, so all four filters run together.
        plate::StateVariableFilter<4>::Lanes filtered { xl, xr, ld1.front(), rd1.front() };
        filters.process (filtered);
        const auto l = filtered[inputLeft];
        const auto r = filtered[inputRight];

        // Early reflections: the taps are read before the write, the first one not at all.
        const auto el2 = earlyLeft.tap (1), el3 = earlyLeft.tap (2), el4 = earlyLeft.tap (3);
        const auto el5 = earlyLeft.tap (4), el6 = earlyLeft.tap (5), el7 = earlyLeft.tap (6);
        const auto eLeft = earlyLeft.process (l * 0.5f + r * 0.3f);
        const auto earlyL = eLeft + 0.6f * el2 + 0.4f * el3 + 0.3f * el4 + 0.3f * el5 + 0.1f * el6 + 0.1f * el7
                            + 0.5f * (0.4f * l + 0.2f * r);

        const auto er2 = earlyRight.tap (1), er3 = earlyRight.tap (2), er4 = earlyRight.tap (3);
        const auto er5 = earlyRight.tap (4), er6 = earlyRight.tap (5), er7 = earlyRight.tap (6);
        const auto eRight = earlyRight.process (l * 0.3f + r * 0.5f);
        const auto earlyR = eRight + 0.6f * er2 + 0.4f * er3 + 0.3f * er4 + 0.3f * er5 + 0.1f * er6 + 0.1f * er7
                            + 0.5f * (0.2f * l + 0.4f * r);

        auto d = preDelayLine.process ((l + r) * 0.5f, preDelayLength);

        for (auto& allpass : inputAllpasses)
            d = allpass.process (d);

        // The figure-eight: each half feeds the other through the decay.
        ld1.process (l1.process (d + rightToLeft));
        rd1.process (r1.process (d + leftToRight));
        const auto g = ld2.process (l2.process (filtered[dampingLeft]));
        const auto h = rd2.process (r2.process (filtered[dampingRight]));

        rightToLeft = h * smoothedDecay;
        leftToRight = g * smoothedDecay;

        const auto tankL = 0.6f * (rd1.tap (0) + rd1.tap (1) - r2.tap (0) + rd2.tap (0) - ld1.tap (0) - l2.tap (0) - ld2.tap (0));
        const auto tankR = 0.6f * (ld1.tap (2) + ld1.tap (1) - l2.tap (1) + ld2.tap (1) - rd1.tap (2) - r2.tap (1) - rd2.tap (1));

        const auto wetL = tankL * tankShare + earlyShare * earlyL;
        const auto wetR = tankR * tankShare + earlyShare * earlyR;

        outLeft[i] = ((wetL - xl) * smoothedMix + xl) * gain;
        outRight[i] = ((wetR - xr) * smoothedMix + xr) * gain;
    }
}
