// Parameter traffic between the host and the processor.
//
// Host to plug-in: values arrive on the audio thread (or in a flush) and are set without echo;
// a flag per parameter lets the message thread tell the editor afterwards.
// Plug-in to host: changes and gestures made by the editor or the processor itself are queued
// lock-free and written to the host's output events in the next process or flush.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <clap/ext/params.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tamborell::clap
{
    class ClapParamChanges : private juce::AudioProcessorListener,
                             private juce::Timer
    {
    public:
        /** Listens to the processor; the host's params extension may be null, and no host call is
            made once hostGone is set. Message thread. */
        ClapParamChanges (juce::AudioProcessor&, const clap_host&, const clap_host_params*, const std::atomic<bool>& hostGone);
        ~ClapParamChanges() override;

        int getNumParameters() const noexcept                 { return (int) parameters.size(); }
        juce::AudioProcessorParameter* getParameter (clap_id id) const noexcept;

        /** Sets a value the host sent, without telling the host back. Audio or main thread. */
        void applyHostValue (clap_id id, double value) noexcept;

        /** Writes the queued plug-in changes to the host. Called from process or flush only. */
        void writeToHost (const clap_output_events* out) noexcept;

        /** Marks the thread running process, so changes made there stay off the host's callbacks. */
        void setAudioThread (std::thread::id id) noexcept     { audioThread.store (id); }
        void setProcessing (bool isProcessing) noexcept        { processing.store (isProcessing); }

        /** Hides the processor's change reports made on this thread while it lives: a state
            being loaded is announced to the host with one rescan instead. */
        struct ScopedSilence
        {
            explicit ScopedSilence (ClapParamChanges& c) noexcept
                : changes (c), previous (c.silencedThread.exchange (std::this_thread::get_id())) {}

            ~ScopedSilence()    { changes.silencedThread.store (previous); }

            ClapParamChanges& changes;
            const std::thread::id previous;
        };

        /** Stops the timer that calls the host. Any thread. */
        using juce::Timer::stopTimer;

        /** Asks the editor to show every value again, e.g. after a state was loaded. */
        void markAllForEditor() noexcept;

        /** What the processor asked to tell the host outside the audio thread; read and cleared
            on the main thread. */
        enum PendingFlags : int { rescanInfo = 1, stateDirty = 2, latencyChanged = 4 };
        int takePendingFlags() noexcept                        { return pendingFlags.exchange (0); }

    private:
        struct Change
        {
            enum class Kind : uint8_t { value, gestureBegin, gestureEnd };
            Kind kind;
            clap_id id;
            double value;
            uint32_t eventFlags;
        };

        // One queue has a single producer, so AbstractFifo stays safe: the audio thread owns
        // one, and every other thread shares the other under a lock that the audio thread
        // never takes.
        struct Queue
        {
            static constexpr int capacity = 1024;
            juce::AbstractFifo fifo { capacity };
            std::array<Change, (size_t) capacity> items {};

            bool push (const Change&) noexcept;

            /** Sends the queued changes in order, stopping at the first the host refuses; only
                those sent leave the queue. Returns whether all were sent. */
            bool writeTo (const clap_output_events&) noexcept;
            bool isEmpty() const noexcept                      { return fifo.getNumReady() == 0; }
        };

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
        void timerCallback() override;

        void queue (Change::Kind, int index, double value);
        bool isSilenced() const noexcept                       { return silencedThread.load() == std::this_thread::get_id(); }
        bool canRequestFlush() const noexcept;

        juce::AudioProcessor& processor;
        const clap_host& host;
        const clap_host_params* hostParams;
        std::vector<juce::AudioProcessorParameter*> parameters;

        Queue audioQueue, otherQueue;
        juce::CriticalSection otherQueueLock;

        const std::atomic<bool>& hostGone;

        // gestureOpen: a gesture begun for the host and not yet ended.
        std::unique_ptr<std::atomic<bool>[]> changedByHost, gestureOpen;
        std::atomic<std::thread::id> audioThread {}, silencedThread {};
        std::atomic<bool> processing { false };
        std::atomic<int> pendingFlags { 0 };

        JUCE_DECLARE_NON_COPYABLE (ClapParamChanges)
    };
}
