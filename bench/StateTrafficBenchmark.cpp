// The worst block a host sees while another thread saves and restores the state over and over,
// against the worst block of the same processor without that traffic, in the same run. Blocks
// are rendered as JUCE's VST3 and VST2 wrappers render them: under the processor's callback
// lock, and cleared instead while processing is suspended.
#include "PlayingProcessor.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <pthread.h>
#include <thread>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr int segments = 20;             // quiet and busy stretches alternate
    constexpr int blocksPerSegment = 1500;

    /** Saves and restores states on its own thread while `busy` is set; sleeps otherwise. */
    class StateTraffic
    {
    public:
        explicit StateTraffic (TamborellAudioProcessor& p) : processor (p)
        {
            // Two different states, so that every restore changes parameters and the grid.
            processor.getStateInformation (first);
            processor.params[0]->setValueNotifyingHost (0.3f);
            processor.arpeggiator.grid[2][5] = ! processor.arpeggiator.grid[2][5];
            processor.getStateInformation (second);
            processor.setStateInformation (first.getData(), (int) first.getSize());

            thread = std::thread ([this] { run(); });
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

    /** Real-time priority for the calling thread while it lives, as hosts give their audio
        threads, so that what the figures show is the processor rather than the machine's other
        work; where the system refuses, the thread stays as it was. */
    class RealtimePriority
    {
    public:
        RealtimePriority()
        {
            pthread_getschedparam (pthread_self(), &oldPolicy, &oldParam);
            sched_param param {};
            param.sched_priority = 10;
            raised = pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
        }

        ~RealtimePriority()
        {
            if (raised)
                pthread_setschedparam (pthread_self(), oldPolicy, &oldParam);
        }

        bool raised = false;

    private:
        int oldPolicy = SCHED_OTHER;
        sched_param oldParam {};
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

/** "ratio" is the worst block with state traffic over the worst block without it. */
static void worstBlockUnderStateTraffic (benchmark::State& state)
{
    auto playing = std::make_unique<PlayingProcessor>();

    if (! (playing->renderAndMeasure ((int) (2.0 * PlayingProcessor::sampleRate / PlayingProcessor::blockSize)) > 0.0))
    {
        state.SkipWithError ("the processor renders silence");
        return;
    }

    StateTraffic traffic (playing->processor);
    Clock::duration worstQuiet {}, worstBusy {};

    const RealtimePriority priority;

    for (auto _ : state)
    {
        for (int segment = 0; segment < segments; ++segment)
        {
            const auto busy = (segment & 1) != 0;
            traffic.setBusy (busy);
            auto& worst = busy ? worstBusy : worstQuiet;

            for (int b = 0; b < blocksPerSegment; ++b)
                worst = std::max (worst, wrapperBlock (*playing));
        }

        traffic.setBusy (false);
    }

    const auto micros = [] (Clock::duration d) { return std::chrono::duration<double, std::micro> (d).count(); };
    state.counters["worst_quiet_us"] = micros (worstQuiet);
    state.counters["worst_busy_us"] = micros (worstBusy);
    state.counters["ratio"] = micros (worstBusy) / juce::jmax (1.0e-9, micros (worstQuiet));
    state.counters["realtime_priority"] = priority.raised ? 1.0 : 0.0;
    state.counters["state_round_trips"] = (double) traffic.roundTrips.load();
}

BENCHMARK (worstBlockUnderStateTraffic)->Iterations (1)->Unit (benchmark::kMillisecond);
