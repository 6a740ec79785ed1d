// What the whole instrument costs on one core, playing its default pattern or dense MIDI (see
// PlayingProcessor), in multiples of real time: the audio clock's time per block over the CPU time
// taken. A plain copy of the same stereo blocks and the plate reverb alone are timed in turn with
// it in the same run, as yardsticks for the whole.
#include "PlayingProcessor.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <pthread.h>
#include <sched.h>

namespace
{
    constexpr auto blockSize = PlayingProcessor::blockSize;
    constexpr auto blockSeconds = blockSize / PlayingProcessor::sampleRate;

    /** Plays two seconds before timing, so that the voices are sounding and the plate's tank is
        full, and reports their level; a silent processor would time nothing worth timing. */
    bool warmUp (PlayingProcessor& playing, benchmark::State& state)
    {
        const auto rms = playing.renderAndMeasure ((int) (2.0 * PlayingProcessor::sampleRate / playing.getBlockSize()));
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

    juce::AudioBuffer<float> makeNoise (int numSamples = blockSize)
    {
        juce::Random random (1);
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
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

namespace
{
    // The processor, the copy and the plate each take a batch of this many frames in turn. The
    // copy goes over its batch 16 times, so that reading the thread's clock (a system call of
    // about a microsecond here) costs it under 1 %.
    constexpr int framesPerBatch = 32768;
    constexpr int copyRepeats = 16;

    /** The baseline below any processing: a plain copy of a stereo block of noise into another. */
    class CopyLoop
    {
    public:
        explicit CopyLoop (int samplesPerBlock) : source (makeNoise (samplesPerBlock)), target (2, samplesPerBlock) {}

        void renderBlock() noexcept
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto* from = source.getReadPointer (ch);
                auto* to = target.getWritePointer (ch);

                for (int i = 0; i < target.getNumSamples(); ++i)
                    to[i] = from[i];
            }

            benchmark::DoNotOptimize (target.getReadPointer (0));
            benchmark::ClobberMemory();
        }

    private:
        const juce::AudioBuffer<float> source;
        juce::AudioBuffer<float> target;
    };

    /** The plate alone, set up as the processor sets up its own, on a fresh block of noise each time. */
    class PlateAlone
    {
    public:
        explicit PlateAlone (int samplesPerBlock) : source (makeNoise (samplesPerBlock)), work (2, samplesPerBlock) {}

        void renderBlock() noexcept
        {
            const juce::ScopedNoDenormals noDenormals;

            for (int ch = 0; ch < 2; ++ch)
                work.copyFrom (ch, 0, source, ch, 0, work.getNumSamples());

            plate->process (work, work, work.getNumSamples());
            benchmark::ClobberMemory();
        }

    private:
        const std::unique_ptr<PlateReverb> plate = makePlate();
        const juce::AudioBuffer<float> source;
        juce::AudioBuffer<float> work;
    };

    /** Keeps the calling thread on the core it runs on while it lives, so that the batches it
        compares all run on one core with its caches, as a host's audio thread does. */
    class OnOneCore
    {
    public:
        OnOneCore()
        {
            pthread_getaffinity_np (pthread_self(), sizeof (oldCores), &oldCores);

            if (const auto core = sched_getcpu(); core >= 0)
            {
                cpu_set_t one;
                CPU_ZERO (&one);
                CPU_SET ((size_t) core, &one);
                pinned = pthread_setaffinity_np (pthread_self(), sizeof (one), &one) == 0;
            }
        }

        ~OnOneCore()
        {
            if (pinned)
                pthread_setaffinity_np (pthread_self(), sizeof (oldCores), &oldCores);
        }

        OnOneCore (const OnOneCore&) = delete;
        OnOneCore& operator= (const OnOneCore&) = delete;

    private:
        cpu_set_t oldCores {};
        bool pinned = false;
    };

    /** CPU seconds this thread spends on `blocks` calls of `f`. */
    template <typename Function>
    double cpuSecondsFor (int blocks, Function&& f) noexcept
    {
        const auto start = threadCpuSeconds();

        for (int b = 0; b < blocks; ++b)
            f();

        return threadCpuSeconds() - start;
    }
}

/** The whole processor in blocks of `samplesPerBlock`, with a plain copy loop and the plate alone
    over the same blocks in turn, on the same thread kept to one core. The benchmark's time is the
    processor's CPU time per batch of 32768 frames; "realtime_multiple" is its audio time over its
    CPU time, "ratio_to_copy" and "ratio_to_plate" its CPU time over theirs. */
static void processorOverBaselines (benchmark::State& state, PlayingProcessor::Notes notes, int samplesPerBlock)
{
    auto playing = std::make_unique<PlayingProcessor> (samplesPerBlock, notes);

    if (! warmUp (*playing, state))
        return;

    // Pinned only now: threads the processor starts would share the core.
    const OnOneCore onOneCore;
    CopyLoop copy (samplesPerBlock);
    PlateAlone plate (samplesPerBlock);
    const auto blocksPerBatch = framesPerBatch / samplesPerBlock;
    double processorSeconds = 0.0, copySeconds = 0.0, plateSeconds = 0.0;

    for (auto _ : state)
    {
        const auto seconds = cpuSecondsFor (blocksPerBatch, [&] { playing->renderBlock(); benchmark::ClobberMemory(); });
        copySeconds += cpuSecondsFor (copyRepeats * blocksPerBatch, [&] { copy.renderBlock(); }) / copyRepeats;
        plateSeconds += cpuSecondsFor (blocksPerBatch, [&] { plate.renderBlock(); });
        processorSeconds += seconds;
        state.SetIterationTime (seconds);
    }

    const auto frames = (double) state.iterations() * blocksPerBatch * samplesPerBlock;
    const auto audioSeconds = frames / PlayingProcessor::sampleRate;
    const auto positive = [] (double seconds) { return juce::jmax (1.0e-12, seconds); };

    state.counters["realtime_multiple"] = audioSeconds / positive (processorSeconds);
    state.counters["ns_per_frame"] = 1.0e9 * processorSeconds / frames;
    state.counters["ratio_to_copy"] = processorSeconds / positive (copySeconds);
    state.counters["ratio_to_plate"] = processorSeconds / positive (plateSeconds);
    state.counters["copy_ns_per_frame"] = 1.0e9 * copySeconds / frames;
    state.counters["plate_ns_per_frame"] = 1.0e9 * plateSeconds / frames;
}

BENCHMARK (processorDefaultPattern);
BENCHMARK (processorOverPlateReverb);
BENCHMARK_CAPTURE (processorOverBaselines, defaultPattern_256, PlayingProcessor::Notes::defaultPattern, 256)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processorOverBaselines, defaultPattern_32, PlayingProcessor::Notes::defaultPattern, 32)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processorOverBaselines, denseMidi_256, PlayingProcessor::Notes::denseMidi, 256)->UseManualTime()->Unit (benchmark::kMillisecond);
