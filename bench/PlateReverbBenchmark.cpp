// What the plate reverb costs per sample, as a ratio to JUCE's own reverb processing the same
// 256-sample stereo block in the same run, and what it costs at rest against at work.
#include "engine/PlateReverb.h"
#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>
#include <chrono>

namespace
{
    constexpr int blockSize = 256;
    constexpr double sampleRate = 48000.0;

    juce::AudioBuffer<float> makeNoise()
    {
        juce::Random random (1);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);

        return buffer;
    }

    /** The plate as the processor sets it up, with its product defaults. */
    void prepare (PlateReverb& plate, double rate = sampleRate)
    {
        plate.setSampleRate (rate);
        plate.reset();

        for (int i = 0; i < PlateReverb::numParameters; ++i)
            plate.setParameter (i, PlateReverb::productDefaults[i]);

        plate.reset();
    }

    void prepare (juce::dsp::Reverb& reverb)
    {
        reverb.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        reverb.reset();
    }

    // Each block starts from the same noise, so neither reverb runs on a fading or growing signal.
    void processBlock (PlateReverb& plate, juce::AudioBuffer<float>& work, const juce::AudioBuffer<float>& source)
    {
        work.makeCopyOf (source, true);
        plate.process (work, work, blockSize);
    }

    void processBlock (juce::dsp::Reverb& reverb, juce::AudioBuffer<float>& work, const juce::AudioBuffer<float>& source)
    {
        // The plate flushes denormals itself; JUCE's reverb gets the same floating-point mode.
        const juce::ScopedNoDenormals noDenormals;
        work.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> block (work);
        reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    template <typename Reverb>
    void runAlone (benchmark::State& state)
    {
        const auto source = makeNoise();
        juce::AudioBuffer<float> work (2, blockSize);
        auto reverb = std::make_unique<Reverb>();
        prepare (*reverb);

        for (auto _ : state)
        {
            processBlock (*reverb, work, source);
            benchmark::DoNotOptimize (work.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }
}

static void plateReverb (benchmark::State& state) { runAlone<PlateReverb> (state); }
static void juceReverb (benchmark::State& state) { runAlone<juce::dsp::Reverb> (state); }

/** Runs both on alternate blocks and times each, so that they share the machine's state;
    "ratio" is the plate's time per sample over JUCE's. */
static void plateOverJuceReverb (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;

    const auto source = makeNoise();
    juce::AudioBuffer<float> plateWork (2, blockSize), juceWork (2, blockSize);
    auto plate = std::make_unique<PlateReverb>();
    auto juceOwn = std::make_unique<juce::dsp::Reverb>();
    prepare (*plate);
    prepare (*juceOwn);

    Clock::duration plateTime {}, juceTime {};

    for (auto _ : state)
    {
        const auto start = Clock::now();
        processBlock (*plate, plateWork, source);
        benchmark::ClobberMemory();
        const auto middle = Clock::now();
        processBlock (*juceOwn, juceWork, source);
        benchmark::ClobberMemory();
        const auto end = Clock::now();

        plateTime += middle - start;
        juceTime += end - middle;
    }

    const auto samples = (double) state.iterations() * blockSize;
    const auto nanoseconds = [] (Clock::duration d) { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count(); };

    state.counters["plate_ns_per_sample"] = nanoseconds (plateTime) / samples;
    state.counters["juce_ns_per_sample"] = nanoseconds (juceTime) / samples;
    state.counters["ratio"] = nanoseconds (plateTime) / juce::jmax (1.0, nanoseconds (juceTime));
}

/** A plate whose tail has died away, on silent blocks, against one on noise and one kept running
    on silence, on alternate blocks; "ratio" is the resting plate's time per sample over the
    active one's, "running_ratio" the running-on-silence plate's over the active one's. */
static void plateSilentOverActive (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;

    const auto source = makeNoise();
    juce::AudioBuffer<float> activeWork (2, blockSize), silentWork (2, blockSize), silence (2, blockSize);
    silence.clear();
    auto active = std::make_unique<PlateReverb>();
    auto resting = std::make_unique<PlateReverb>();
    auto running = std::make_unique<PlateReverb>();

    for (auto* plate : { active.get(), resting.get(), running.get() })
        prepare (*plate);

    running->setRestsWhenSilent (false);

    // Both silent plates ring out a block of noise first; the resting one is timed once it rests.
    int blocks = 0;

    for (auto* plate : { resting.get(), running.get() })
        processBlock (*plate, silentWork, source);

    for (; ! resting->isResting() && blocks < (int) (120.0 * sampleRate) / blockSize; ++blocks)
    {
        processBlock (*resting, silentWork, silence);
        processBlock (*running, silentWork, silence);
    }

    if (! resting->isResting())
    {
        state.SkipWithError ("the plate never came to rest");
        return;
    }

    Clock::duration activeTime {}, restingTime {}, runningTime {};

    for (auto _ : state)
    {
        const auto start = Clock::now();
        processBlock (*active, activeWork, source);
        benchmark::ClobberMemory();
        const auto first = Clock::now();
        processBlock (*resting, silentWork, silence);
        benchmark::ClobberMemory();
        const auto second = Clock::now();
        processBlock (*running, silentWork, silence);
        benchmark::ClobberMemory();
        const auto end = Clock::now();

        activeTime += first - start;
        restingTime += second - first;
        runningTime += end - second;
    }

    const auto samples = (double) state.iterations() * blockSize;
    const auto nanoseconds = [] (Clock::duration d) { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count(); };

    state.counters["active_ns_per_sample"] = nanoseconds (activeTime) / samples;
    state.counters["resting_ns_per_sample"] = nanoseconds (restingTime) / samples;
    state.counters["running_ns_per_sample"] = nanoseconds (runningTime) / samples;
    state.counters["ratio"] = nanoseconds (restingTime) / juce::jmax (1.0, nanoseconds (activeTime));
    state.counters["running_ratio"] = nanoseconds (runningTime) / juce::jmax (1.0, nanoseconds (activeTime));
    state.counters["rested_after_s"] = blocks * blockSize / sampleRate;
}

/** The plate in 32-sample blocks against one in 256-sample blocks, on the same stretch of noise
    at 44.1 kHz as the processor sets it up, eight short blocks then one long in turn; "ratio" is
    the short blocks' time per sample over the long ones': what the plate costs per block. */
static void plateShortOverLongBlocks (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int shortBlock = 32;

    const auto source = makeNoise();
    juce::AudioBuffer<float> shortWork (2, shortBlock), longWork (2, blockSize);
    auto shortBlocks = std::make_unique<PlateReverb>();
    auto longBlocks = std::make_unique<PlateReverb>();

    for (auto* plate : { shortBlocks.get(), longBlocks.get() })
        prepare (*plate, 44100.0);

    Clock::duration shortTime {}, longTime {};

    for (auto _ : state)
    {
        const auto start = Clock::now();

        for (int offset = 0; offset < blockSize; offset += shortBlock)
        {
            for (int ch = 0; ch < 2; ++ch)
                shortWork.copyFrom (ch, 0, source, ch, offset, shortBlock);

            shortBlocks->process (shortWork, shortWork, shortBlock);
            benchmark::ClobberMemory();
        }

        const auto middle = Clock::now();
        processBlock (*longBlocks, longWork, source);
        benchmark::ClobberMemory();
        const auto end = Clock::now();

        shortTime += middle - start;
        longTime += end - middle;
    }

    const auto samples = (double) state.iterations() * blockSize;
    const auto nanoseconds = [] (Clock::duration d) { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count(); };

    state.counters["ns_per_sample_32"] = nanoseconds (shortTime) / samples;
    state.counters["ns_per_sample_256"] = nanoseconds (longTime) / samples;
    state.counters["ratio"] = nanoseconds (shortTime) / juce::jmax (1.0, nanoseconds (longTime));
}

BENCHMARK (plateReverb);
BENCHMARK (juceReverb);
BENCHMARK (plateOverJuceReverb);
BENCHMARK (plateSilentOverActive);
BENCHMARK (plateShortOverLongBlocks);
