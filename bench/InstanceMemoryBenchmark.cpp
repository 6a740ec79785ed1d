// What one more instance adds to a host's resident memory: the growth of this process's resident
// set over eight new instances, each playing one block so that the pages it uses are touched,
// per instance. "over_recordings" is that growth over the recordings an instance decodes into
// floats, so what lies beyond 1 is the rest of the instance.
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

    /** The decoded recordings one instance holds, in bytes. */
    double recordingBytes (const TamborellAudioProcessor& p)
    {
        double bytes = 0.0;

        for (const auto& synth : p.synths)
        {
            for (int i = 0; i < synth->getNumSounds(); ++i)
            {
                const auto& data = static_cast<QuillmereVortel::ClapSound*> (synth->getSound (i).get())->data;
                bytes += (double) data.getNumChannels() * (double) data.getNumSamples() * sizeof (float);
            }
        }

        return bytes;
    }

    std::unique_ptr<PlayingProcessor> playingInstance()
    {
        auto playing = std::make_unique<PlayingProcessor>();
        playing->renderBlock();
        return playing;
    }
}

static void instanceMemory (benchmark::State& state)
{
    double growth = 0.0, recordings = 0.0;

    for (auto _ : state)
    {
        // The first instance also pages in the code and the embedded recordings, which every
        // further instance shares; what earlier runs freed goes back to the system first, so
        // that reusing it can't hide the growth.
        const auto first = playingInstance();
        recordings = recordingBytes (first->processor);
        malloc_trim (0);

        std::vector<std::unique_ptr<PlayingProcessor>> more;
        const auto before = residentBytes();

        for (int i = 0; i < instancesPerRun; ++i)
            more.push_back (playingInstance());

        growth = (residentBytes() - before) / instancesPerRun;
        more.clear();
    }

    malloc_trim (0);

    state.counters["mb_per_instance"] = growth / megabyte;
    state.counters["recordings_mb"] = recordings / megabyte;
    state.counters["over_recordings"] = growth / recordings;
}

// One pass per repetition; its time is that of building, playing and freeing all nine instances.
BENCHMARK (instanceMemory)->Iterations (1)->Unit (benchmark::kMillisecond);
