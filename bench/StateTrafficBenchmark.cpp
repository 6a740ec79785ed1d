// The worst block a host sees while another thread saves and restores the state over and over,
// against the worst block of the same processor without that traffic, in the same run. Blocks
// are rendered as JUCE's VST3 and VST2 wrappers render them: under the processor's callback
// lock, and cleared instead while processing is suspended.
#include "PlayingProcessor.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr int segments = 20;             // quiet and busy stretches alternate
    constexpr int blocksPerSegment = 1500;

    /** Real-time priority for the calling thread while it lives, as hosts give their audio
        threads, so that what the figures show is the processor rather than the machine's other
        work; where the system refuses, the thread stays as it was. The thread keeps to the core
        it runs on, and `otherCores` are left to other threads, which a thread that never sleeps
        at that priority would otherwise starve. */
    class RealtimePriority
    {
    public:
        RealtimePriority()
        {
            pthread_getaffinity_np (pthread_self(), sizeof (oldCores), &oldCores);
            otherCores = oldCores;

            if (const auto core = sched_getcpu(); core >= 0 && CPU_COUNT (&oldCores) > 1)
            {
                cpu_set_t mine;
                CPU_ZERO (&mine);
                CPU_SET ((size_t) core, &mine);
                CPU_CLR ((size_t) core, &otherCores);
                pinned = pthread_setaffinity_np (pthread_self(), sizeof (mine), &mine) == 0;
            }

            pthread_getschedparam (pthread_self(), &oldPolicy, &oldParam);
            sched_param param {};
            param.sched_priority = 10;
            raised = pinned && pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
        }

        ~RealtimePriority()
        {
            if (raised)
                pthread_setschedparam (pthread_self(), oldPolicy, &oldParam);

            if (pinned)
                pthread_setaffinity_np (pthread_self(), sizeof (oldCores), &oldCores);
        }

        bool raised = false;
        cpu_set_t otherCores {};

    private:
        bool pinned = false;
        cpu_set_t oldCores {};
        int oldPolicy = SCHED_OTHER;
        sched_param oldParam {};
    };

    /** Saves and restores states on its own thread while `busy` is set; sleeps otherwise. */
    class StateTraffic
    {
    public:
        StateTraffic (TamborellAudioProcessor& p, const cpu_set_t& coresToUse) : processor (p)
        {
            // Two different states, so that every restore changes parameters and the grid.
            processor.getStateInformation (first);
            processor.params[0]->setValueNotifyingHost (0.3f);
            processor.arpeggiator.grid[2][5] = ! processor.arpeggiator.grid[2][5];
            processor.getStateInformation (second);
            processor.setStateInformation (first.getData(), (int) first.getSize());

            // An ordinary thread on the other cores, whatever the creating thread runs as.
            thread = std::thread ([this] { run(); });
            sched_param ordinary {};
            pthread_setschedparam (thread.native_handle(), SCHED_OTHER, &ordinary);
            pthread_setaffinity_np (thread.native_handle(), sizeof (coresToUse), &coresToUse);
        }

        ~StateTraffic()
        {
            stop = true;
            thread.join();
        }

        /** Starts the traffic, or stops it and waits until no save or restore is under way. */
        void setBusy (bool shouldBeBusy)
        {
            busy = shouldBeBusy;

            while (! shouldBeBusy && ! idle)
                std::this_thread::yield();
        }

        std::atomic<long> roundTrips { 0 };

    private:
        void run()
        {
            juce::MemoryBlock saved;

            while (! stop)
            {
                if (! busy)
                {
                    idle = true;
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    continue;
                }

                // Not idle before looking again, so that a stop in between waits for this trip.
                idle = false;

                if (! busy)
                    continue;

                processor.getStateInformation (saved);
                benchmark::DoNotOptimize (saved.getData());
                const auto& next = (roundTrips & 1) != 0 ? first : second;
                processor.setStateInformation (next.getData(), (int) next.getSize());
                ++roundTrips;
            }
        }

        TamborellAudioProcessor& processor;
        juce::MemoryBlock first, second;
        std::atomic<bool> busy { false }, idle { true }, stop { false };
        std::thread thread;
    };

    /** One block as the wrappers call it; its time as the host waits for it. */
    Clock::duration wrapperBlock (PlayingProcessor& playing)
    {
        const auto start = Clock::now();
        {
            const juce::ScopedLock lock (playing.processor.getCallbackLock());

            if (playing.processor.isSuspended())
                playing.buffer.clear();
            else
                playing.renderBlock();
        }
        benchmark::ClobberMemory();
        return Clock::now() - start;
    }
}

/** "ratio" is the worst block with state traffic over the worst block without it;
    "p999_ratio" the same for the block that 99.9 % of blocks beat, which the machine's own
    hiccups move far less than the worst. */
static void worstBlockUnderStateTraffic (benchmark::State& state)
{
    auto playing = std::make_unique<PlayingProcessor>();

    if (! (playing->renderAndMeasure ((int) (2.0 * PlayingProcessor::sampleRate / PlayingProcessor::blockSize)) > 0.0))
    {
        state.SkipWithError ("the processor renders silence");
        return;
    }

    const RealtimePriority priority;
    StateTraffic traffic (playing->processor, priority.otherCores);
    std::vector<Clock::duration> quiet, busy;
    quiet.reserve ((size_t) (segments * blocksPerSegment));
    busy.reserve ((size_t) (segments * blocksPerSegment));

    for (auto _ : state)
    {
        for (int segment = 0; segment < segments; ++segment)
        {
            const auto withTraffic = (segment & 1) != 0;
            traffic.setBusy (withTraffic);
            auto& times = withTraffic ? busy : quiet;

            for (int b = 0; b < blocksPerSegment; ++b)
                times.push_back (wrapperBlock (*playing));
        }

        traffic.setBusy (false);
    }

    const auto micros = [] (Clock::duration d) { return std::chrono::duration<double, std::micro> (d).count(); };

    const auto quantile = [&] (std::vector<Clock::duration> times, double q)
    {
        const auto index = std::min (times.size() - 1, (size_t) (q * (double) times.size()));
        std::nth_element (times.begin(), times.begin() + (std::ptrdiff_t) index, times.end());
        return micros (times[index]);
    };

    const auto worstQuiet = quantile (quiet, 1.0), worstBusy = quantile (busy, 1.0);
    const auto p999Quiet = quantile (quiet, 0.999), p999Busy = quantile (busy, 0.999);

    state.counters["worst_quiet_us"] = worstQuiet;
    state.counters["worst_busy_us"] = worstBusy;
    state.counters["ratio"] = worstBusy / juce::jmax (1.0e-9, worstQuiet);
    state.counters["p999_ratio"] = p999Busy / juce::jmax (1.0e-9, p999Quiet);
    state.counters["realtime_priority"] = priority.raised ? 1.0 : 0.0;
    state.counters["state_round_trips"] = (double) traffic.roundTrips.load();
}

BENCHMARK (worstBlockUnderStateTraffic)->Iterations (1)->Unit (benchmark::kMillisecond);
