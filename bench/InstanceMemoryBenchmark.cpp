// What instances add to a host's resident memory: the first instance of a process, each further
// one, and each further one with its window open, each playing one block so that the pages it
// uses are touched. The recordings and the skin are decoded once per process; the figures say
// how much of them the instances hold, and how much of an instance is the plate reverb's lines.
#include "PlayingProcessor.h"
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <fstream>

namespace
{
    constexpr int instancesPerRun = 8;
    constexpr double megabyte = 1.0e6;

    /** Resident bytes of this process, from the second field of /proc/self/statm. */
    double residentBytes()
    {
        std::ifstream statm ("/proc/self/statm");
        long long totalPages = 0, residentPages = 0;
        statm >> totalPages >> residentPages;
        return (double) residentPages * (double) sysconf (_SC_PAGESIZE);
    }

    /** An instance as a host holds it, with its window open if asked: built, one block played,
        and the window's first frame painted offscreen. */
    struct Instance
    {
        explicit Instance (bool withEditor)
        {
            playing.renderBlock();

            if (withEditor)
            {
                editor.reset (playing.processor.createEditor());
                const auto frame = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
                benchmark::DoNotOptimize (frame.getPixelAt (400, 300));
            }
        }

        ~Instance()
        {
            editor.reset(); // the window goes before its processor, as a host closes it
        }

        PlayingProcessor playing;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    /** The resident growth per object over eight more, made by make() while the ones before are kept. */
    template <typename Make>
    double growthPerObject (Make&& make)
    {
        malloc_trim (0); // what earlier runs freed goes back to the system, so reuse can't hide growth
        std::vector<decltype (make())> more;
        const auto before = residentBytes();

        for (int i = 0; i < instancesPerRun; ++i)
            more.push_back (make());

        const auto growth = (residentBytes() - before) / instancesPerRun;
        more.clear();
        malloc_trim (0);
        return growth;
    }

    /** A plate reverb as the processor sets up its own, one block processed. */
    std::unique_ptr<PlateReverb> preparedPlate()
    {
        auto plate = std::make_unique<PlateReverb>();
        plate->setSampleRate (PlayingProcessor::sampleRate);

        for (int i = 0; i < PlateReverb::numParameters; ++i)
            plate->setParameter (i, PlateReverb::productDefaults[i]);

        plate->reset();
        juce::AudioBuffer<float> block (2, PlayingProcessor::blockSize);
        block.clear();
        plate->process (block, block, block.getNumSamples());
        return plate;
    }

    void reportShared (benchmark::State& state, const TamborellAudioProcessor& p)
    {
        state.counters["recordings_mb"] = (double) p.recordings->getDecodedBytes() / megabyte;
        state.counters["skin_decoded_mb"] = (double) p.sharedData->getDecodedBytes() / megabyte;
    }
}

/** "first_instance_mb" is what the first instance of the process adds (run this benchmark alone,
    with --benchmark_filter=firstInstance, for that figure to mean it); "skin_decoded_mb" the
    skin pixels the store then holds, which stay 0 until a window asks for them. */
static void firstInstanceMemory (benchmark::State& state)
{
    double growth = 0.0;

    for (auto _ : state)
    {
        malloc_trim (0);
        const auto before = residentBytes();
        const Instance first (false);
        growth = residentBytes() - before;
        reportShared (state, first.playing.processor);
    }

    state.counters["first_instance_mb"] = growth / megabyte;
}

/** "mb_per_instance": each further instance without a window; "plate_mb" what eight plate reverbs
    set up alone add each, and "without_plate_mb" the instance less that. */
static void instanceMemory (benchmark::State& state)
{
    double growth = 0.0, plate = 0.0;

    for (auto _ : state)
    {
        // The first instance pages in the code, the recordings and whatever JUCE makes once,
        // which every further instance shares.
        const Instance first (false);
        growth = growthPerObject ([] { return std::make_unique<Instance> (false); });
        plate = growthPerObject (preparedPlate);
        reportShared (state, first.playing.processor);
    }

    state.counters["mb_per_instance"] = growth / megabyte;
    state.counters["plate_mb"] = plate / megabyte;
    state.counters["without_plate_mb"] = (growth - plate) / megabyte;
}

/** "mb_per_instance_with_editor": each further instance with its window built and painted; the
    first one's window has decoded the skin by then, which all windows share. */
static void instanceMemoryWithEditor (benchmark::State& state)
{
    double growth = 0.0, plate = 0.0;

    for (auto _ : state)
    {
        const Instance first (true);
        growth = growthPerObject ([] { return std::make_unique<Instance> (true); });
        plate = growthPerObject (preparedPlate);
        reportShared (state, first.playing.processor);
    }

    state.counters["mb_per_instance_with_editor"] = growth / megabyte;
    state.counters["plate_mb"] = plate / megabyte;
    state.counters["without_plate_mb"] = (growth - plate) / megabyte;
}

// One pass per repetition; its time is that of building, playing and freeing the instances.
BENCHMARK (firstInstanceMemory)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (instanceMemory)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (instanceMemoryWithEditor)->Iterations (1)->Unit (benchmark::kMillisecond);
