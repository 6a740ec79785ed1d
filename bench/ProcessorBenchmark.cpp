// What the whole instrument costs on one core, playing its default pattern (see PlayingProcessor),
// in multiples of real time: the audio clock's 256 / 44100 s per block over the time taken. The
// plate reverb alone is timed on alternate blocks in the same run, as a yardstick for the whole.
#include "PlayingProcessor.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

namespace
{
    constexpr auto blockSize = PlayingProcessor::blockSize;
    constexpr auto blockSeconds = blockSize / PlayingProcessor::sampleRate;

    // Two seconds of the pattern before timing: the voices are sounding and the plate's tank is full.
    constexpr int warmUpBlocks = (int) (2.0 / blockSeconds);

    /** Plays the warm-up and reports its level; a silent processor would time nothing worth timing. */
    bool warmUp (PlayingProcessor& playing, benchmark::State& state)
    {
        const auto rms = playing.renderAndMeasure (warmUpBlocks);
        state.counters["output_rms"] = rms;

        if (! (rms > 0.0))
        {
            state.SkipWithError ("the processor renders silence");
            return false;
        }

        return true;
    }

    /** CPU time this thread has used: the time of one core, whatever else the machine runs. */
    double threadCpuSeconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
    }

    juce::AudioBuffer<float> makeNoise()
    {
        juce::Random random (1);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.25f * (random.nextFloat() - 0.5f));

        return buffer;
    }

    /** A plate set up as the processor sets up its own: the product's defaults at 44.1 kHz. */
    std::unique_ptr<PlateReverb> makePlate()
    {
        auto plate = std::make_unique<PlateReverb>();
        plate->setSampleRate (PlayingProcessor::sampleRate);
        plate->reset();

        for (int i = 0; i < PlateReverb::numParameters; ++i)
            plate->setParameter (i, PlateReverb::productDefaults[i]);

        plate->reset();
        return plate;
    }
}

/** The processor alone; "realtime_multiple" is audio time rendered over CPU time spent. */
static void processorDefaultPattern (benchmark::State& state)
{
    auto playing = std::make_unique<PlayingProcessor>();

    if (! warmUp (*playing, state))
        return;

    const auto cpuStart = threadCpuSeconds();

    for (auto _ : state)
    {
        playing->renderBlock();
        benchmark::DoNotOptimize (playing->buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto cpuSeconds = threadCpuSeconds() - cpuStart;
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["realtime_multiple"] = (double) state.iterations() * blockSeconds / juce::jmax (1.0e-12, cpuSeconds);
}

/** The processor's block and the plate reverb's block, as the processor sets the plate up, on
    alternate blocks so that they share the machine's state; "ratio" is the processor's time
    over the plate's. */
static void processorOverPlateReverb (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;

    auto playing = std::make_unique<PlayingProcessor>();

    if (! warmUp (*playing, state))
        return;

    auto plate = makePlate();
    const auto source = makeNoise();
    juce::AudioBuffer<float> plateWork (2, blockSize);

    Clock::duration processorTime {}, plateTime {};

    for (auto _ : state)
    {
        const auto start = Clock::now();
        playing->renderBlock();
        benchmark::ClobberMemory();
        const auto middle = Clock::now();
        {
            const juce::ScopedNoDenormals noDenormals;
            plateWork.makeCopyOf (source, true);
            plate->process (plateWork, plateWork, blockSize);
        }
        benchmark::ClobberMemory();
        const auto end = Clock::now();

        processorTime += middle - start;
        plateTime += end - middle;
    }

    const auto audioSeconds = (double) state.iterations() * blockSeconds;
    const auto seconds = [] (Clock::duration d) { return std::chrono::duration<double> (d).count(); };

    state.counters["processor_realtime_multiple"] = audioSeconds / juce::jmax (1.0e-12, seconds (processorTime));
    state.counters["plate_realtime_multiple"] = audioSeconds / juce::jmax (1.0e-12, seconds (plateTime));
    state.counters["ratio"] = seconds (processorTime) / juce::jmax (1.0e-12, seconds (plateTime));
}

BENCHMARK (processorDefaultPattern);
BENCHMARK (processorOverPlateReverb);
