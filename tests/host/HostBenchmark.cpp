// What the built plug-ins cost a host, measured from outside: the VST3, VST2 and CLAP files loaded
// in one process, each prepared at 44.1 kHz for 256-sample stereo blocks with Drive at 0.5, Reverb
// at 1.0 and every instrument sounding, then played a block of each in turn, every block timed on
// the thread's own CPU clock, with the thread kept to one core. A plain copy of the same stereo
// block, timed the same way in the same rounds, is the baseline.
//
//   tamborell-host-bench [--blocks N] [--notes pattern|dense] [--formats VST3,VST2,CLAP]
//                        [--vst3 PATH] [--vst2 PATH] [--clap PATH]
//
// "pattern" plays the plug-in's own default pattern under a playing transport; "dense" sends every
// instrument's note on every 16th note at 120 BPM as host MIDI, the transport stopped so that the
// sequencer stays silent. Fewer formats show what taking turns with the others costs each one
// (their caches are shared). Prints, per format, the multiple of real time, ns per frame, the median
// and 99th-percentile block, and the ratio to the copy.
#include "HostedPlugin.h"
#include "TemporaryHome.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <sched.h>

namespace
{
    using namespace tamborell::testhost;

    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 256;
    constexpr double bpm = 120.0;
    constexpr double blockSeconds = blockSize / sampleRate;
    constexpr int copiesPerRound = 256; // one copy is far shorter than a reading of the clock: a run of them is timed

    juce::String option (const juce::StringArray& args, const juce::String& name, const juce::String& fallback = {})
    {
        const auto index = args.indexOf (name);
        return index >= 0 && index + 1 < args.size() ? args[index + 1] : fallback;
    }

    int fail (const juce::String& message)
    {
        std::cerr << "tamborell-host-bench: " << message << "\n";
        return 1;
    }

    double threadCpuSeconds() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
    }

    /** Keeps the calling thread on the core it runs on; threads made before stay where they were. */
    int pinToCurrentCore()
    {
        const auto core = sched_getcpu();

        if (core < 0)
            return -1;

        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET ((size_t) core, &one);
        return sched_setaffinity (0, sizeof (one), &one) == 0 ? core : -1;
    }

    /** One format's plug-in with what it plays and the times of its blocks. */
    struct Player
    {
        std::string format;
        std::unique_ptr<HostedPlugin> plugin;
        std::vector<ParameterChange> setup;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        std::vector<double> blockTimes;
        double sumOfSquares = 0.0;
    };

    /** The host's transport for the block that starts at a sample position. */
    Transport transportAt (juce::int64 samplePosition, bool playing)
    {
        Transport transport;
        transport.playing = playing;
        transport.bpm = bpm;
        transport.samplePosition = samplePosition;
        transport.ppqPosition = (double) samplePosition * bpm / (60.0 * sampleRate);
        return transport;
    }

    /** Dense MIDI for the block that starts at a sample position: every instrument on at each 16th
        note and off half a 16th later, as the sequencer gates its steps. */
    void addDenseNotes (juce::MidiBuffer& midi, juce::int64 samplePosition)
    {
        constexpr double halfSixteenth = 60.0 / bpm / 8.0 * sampleRate;
        const auto blockEnd = samplePosition + blockSize;

        for (auto k = (juce::int64) std::floor ((double) samplePosition / halfSixteenth); ; ++k)
        {
            const auto at = (juce::int64) std::ceil ((double) k * halfSixteenth);

            if (at >= blockEnd)
                break;

            if (at < samplePosition)
                continue;

            // The instruments' notes as the plug-in maps them until a user changes them.
            for (const auto note : { 60, 62, 64, 65, 67, 69 })
                midi.addEvent ((k & 1) == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                                            : juce::MidiMessage::noteOff (1, note),
                               (int) (at - samplePosition));
        }
    }

    double percentile (std::vector<double> times, double q)
    {
        if (times.empty())
            return 0.0;

        const auto index = std::min (times.size() - 1, (size_t) (q * (double) times.size()));
        std::nth_element (times.begin(), times.begin() + (std::ptrdiff_t) index, times.end());
        return times[index];
    }

    double sum (const std::vector<double>& times)
    {
        double total = 0.0;

        for (const auto t : times)
            total += t;

        return total;
    }
}

int main (int argc, char** argv)
{
    const juce::StringArray args (argv + 1, argc - 1);
    const auto blocks = option (args, "--blocks", "20000").getIntValue();
    const auto notes = option (args, "--notes", "pattern");
    const auto dense = notes == "dense";
    const auto formats = juce::StringArray::fromTokens (option (args, "--formats", "VST3,VST2,CLAP"), ",", {});

    if (blocks < 1 || blocks > 10'000'000 || (notes != "pattern" && ! dense) || formats.isEmpty())
        return fail ("usage: [--blocks N] [--notes pattern|dense] [--formats VST3,VST2,CLAP] [--vst3 PATH] [--vst2 PATH] [--clap PATH]");

    const std::pair<const char*, juce::String> files[] = {
        { "VST3", option (args, "--vst3", TAMBORELL_VST3_PATH) },
        { "VST2", option (args, "--vst2", TAMBORELL_VST2_PATH) },
        { "CLAP", option (args, "--clap", TAMBORELL_CLAP_PATH) },
    };

    // Whatever the plug-ins write, they write into a home of their own, and none goes online.
    const TemporaryHome home ("tamborell-host-bench");

    if (! home.isValid())
        return fail ("cannot make a temporary home folder");

    const juce::ScopedJuceInitialiser_GUI juce;
    std::vector<Player> players;

    for (const auto& name : formats)
        if (std::none_of (std::begin (files), std::end (files), [&] (const auto& file) { return name == file.first; }))
            return fail ("no format " + name + ": VST3, VST2 or CLAP");

    for (const auto& [format, path] : files)
    {
        if (! formats.contains (format))
            continue;

        std::string error;
        auto plugin = loadPlugin (format, path.toStdString(), error);

        if (plugin == nullptr)
            return fail ("cannot load the " + juce::String (format) + " plug-in " + path + ": " + juce::String (error));

        Player player;
        player.format = format;
        plugin->prepare (sampleRate, blockSize);

        for (int i = 0; i < plugin->getNumParameters(); ++i)
        {
            const juce::String name (plugin->getParameterInfo (i).name);

            if (name == "Drive")
                player.setup.push_back ({ i, 0.5f, 0 });
            else if (name == "Reverb")
                player.setup.push_back ({ i, 1.0f, 0 });
            else if (name.endsWith (" Mute"))
                player.setup.push_back ({ i, 0.0f, 0 });
        }

        if (player.setup.size() != 8)
            return fail ("the " + juce::String (format) + " plug-in lacks Drive, Reverb or an instrument's Mute");

        player.buffer.setSize (plugin->getNumOutputChannels(), blockSize);
        player.midi.ensureSize (1024);
        player.blockTimes.reserve ((size_t) blocks);
        player.plugin = std::move (plugin);
        players.push_back (std::move (player));
    }

    // Let the plug-ins' start-up work on the message thread run before anything is timed.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    juce::AudioBuffer<float> copySource (2, blockSize), copyTarget (2, blockSize);
    juce::Random random (1);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            copySource.setSample (ch, i, random.nextFloat() - 0.5f);

    std::vector<double> copyTimes, clockTimes;
    copyTimes.reserve ((size_t) blocks);
    clockTimes.reserve ((size_t) blocks);

    const auto play = [&] (Player& player, juce::int64 position, bool time)
    {
        player.midi.clear();

        if (dense)
            addDenseNotes (player.midi, position);

        static const std::vector<ParameterChange> noChanges;
        const auto& changes = position == 0 ? player.setup : noChanges;
        const auto transport = transportAt (position, ! dense);

        const auto start = time ? threadCpuSeconds() : 0.0;
        player.plugin->process (player.buffer, player.midi, changes, transport);

        if (time)
            player.blockTimes.push_back (threadCpuSeconds() - start);

        for (int ch = 0; ch < player.buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                player.sumOfSquares += (double) player.buffer.getSample (ch, i) * (double) player.buffer.getSample (ch, i);
    };

    // Two seconds of each before timing, so that the voices sound and the plates' tanks are full.
    const auto warmUpBlocks = (int) (2.0 / blockSeconds);
    juce::int64 position = 0;

    for (int b = 0; b < warmUpBlocks; ++b, position += blockSize)
        for (auto& player : players)
            play (player, position, false);

    for (auto& player : players)
        if (! (player.sumOfSquares > 0.0))
            return fail ("the " + juce::String (player.format) + " plug-in renders silence");

    const auto core = pinToCurrentCore();

    for (int b = 0; b < blocks; ++b, position += blockSize)
    {
        for (auto& player : players)
            play (player, position, true);

        const auto copyStart = threadCpuSeconds();

        for (int c = 0; c < copiesPerRound; ++c)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto* from = copySource.getReadPointer (ch);
                auto* to = copyTarget.getWritePointer (ch);

                for (int i = 0; i < blockSize; ++i)
                    to[i] = from[i];

                asm volatile ("" : : "r" (to) : "memory"); // every copy is made, none folded into the next
            }
        }

        copyTimes.push_back (threadCpuSeconds() - copyStart);

        const auto clockStart = threadCpuSeconds();
        clockTimes.push_back (threadCpuSeconds() - clockStart);
    }

    // Each time holds one reading's worth of the clock's own cost, which is taken off.
    const auto clockCost = percentile (clockTimes, 0.5);

    for (auto& t : copyTimes)
        t = std::max (0.0, t - clockCost) / copiesPerRound;

    for (auto& player : players)
        for (auto& t : player.blockTimes)
            t = std::max (0.0, t - clockCost);

    const auto copyPerBlock = sum (copyTimes) / (double) copyTimes.size();

    std::printf ("%d blocks of %d samples at %.0f Hz per format, %s, Drive 0.5, Reverb 1.0, every instrument on;\n"
                 "formats in turn, a block each, on the thread's CPU clock, %s; the copy in runs of %d blocks\n\n",
                 blocks, blockSize, sampleRate, dense ? "dense MIDI (every instrument every 16th at 120 BPM, transport stopped)"
                                                      : "default pattern at 120 BPM",
                 core >= 0 ? ("kept to core " + std::to_string (core)).c_str() : "free to move between cores", copiesPerRound);
    std::printf ("%-6s %18s %13s %17s %14s %14s %13s\n", "format", "realtime_multiple", "ns_per_frame", "median_block_us",
                 "p99_block_us", "ratio_to_copy", "output_rms");

    for (const auto& player : players)
    {
        const auto total = sum (player.blockTimes);
        const auto rms = std::sqrt (player.sumOfSquares / ((double) (warmUpBlocks + blocks) * blockSize * player.buffer.getNumChannels()));
        std::printf ("%-6s %18.1f %13.2f %17.2f %14.2f %14.1f %13.4f\n", player.format.c_str(),
                     (double) blocks * blockSeconds / total, 1.0e9 * total / ((double) blocks * blockSize),
                     1.0e6 * percentile (player.blockTimes, 0.5), 1.0e6 * percentile (player.blockTimes, 0.99),
                     total / (copyPerBlock * (double) blocks), rms);
    }

    std::printf ("%-6s %18.1f %13.3f %17.3f %14s %14s\n", "copy", blockSeconds / copyPerBlock, 1.0e9 * copyPerBlock / blockSize,
                 1.0e6 * percentile (copyTimes, 0.5), "", "1.0");
    std::printf ("\nthe clock's own cost, %.0f ns a reading (median), is taken off every time above\n", 1.0e9 * clockCost);
    return 0;
}
