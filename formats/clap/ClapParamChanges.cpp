#include "ClapParamChanges.h"

namespace tamborell::clap
{
    namespace
    {
        clap_event_header makeHeader (uint32_t size, uint16_t type) noexcept
        {
            return { size, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
        }
    }

    //==============================================================================
    bool ClapParamChanges::Queue::push (const Change& change) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (1, start1, size1, start2, size2);

        if (size1 + size2 < 1)
            return false;

        items[(size_t) (size1 > 0 ? start1 : start2)] = change;
        fifo.finishedWrite (1);
        return true;
    }

    bool ClapParamChanges::Queue::writeTo (const clap_output_events& out) noexcept
    {
        const auto send = [&out] (const Change& change)
        {
            if (change.kind == Change::Kind::value)
            {
                clap_event_param_value event {};
                event.header = makeHeader (sizeof (event), CLAP_EVENT_PARAM_VALUE);
                event.header.flags = change.eventFlags;
                event.param_id = change.id;
                event.cookie = nullptr;
                event.note_id = -1;
                event.port_index = -1;
                event.channel = -1;
                event.key = -1;
                event.value = change.value;
                return out.try_push (&out, &event.header);
            }

            clap_event_param_gesture event {};
            event.header = makeHeader (sizeof (event), change.kind == Change::Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                                                 : CLAP_EVENT_PARAM_GESTURE_END);
            event.param_id = change.id;
            return out.try_push (&out, &event.header);
        };

        // One at a time, so that what the host refused (a full list) is kept for the next call
        // rather than lost; a lost gesture end would leave the host mid-gesture.
        while (fifo.getNumReady() > 0)
        {
            int start1, size1, start2, size2;
            fifo.prepareToRead (1, start1, size1, start2, size2);

            if (! send (items[(size_t) (size1 > 0 ? start1 : start2)]))
                return false;

            fifo.finishedRead (1);
        }

        return true;
    }

    //==============================================================================
    ClapParamChanges::ClapParamChanges (juce::AudioProcessor& p, const clap_host& h, const clap_host_params* params,
                                        const std::atomic<bool>& gone)
        : processor (p), host (h), hostParams (params), hostGone (gone)
    {
        for (auto* parameter : processor.getParameters())
            parameters.push_back (parameter);

        changedByHost = std::make_unique<std::atomic<bool>[]> (parameters.size());
        gestureOpen = std::make_unique<std::atomic<bool>[]> (parameters.size());

        processor.addListener (this);
        startTimerHz (30);
    }

    ClapParamChanges::~ClapParamChanges()
    {
        stopTimer();
        processor.removeListener (this);
    }

    juce::AudioProcessorParameter* ClapParamChanges::getParameter (clap_id id) const noexcept
    {
        return id < parameters.size() ? parameters[id] : nullptr;
    }

    void ClapParamChanges::applyHostValue (clap_id id, double value) noexcept
    {
        auto* parameter = getParameter (id);

        if (parameter == nullptr || ! std::isfinite (value))
            return;

        parameter->setValue ((float) juce::jlimit (0.0, 1.0, value));
        changedByHost[id].store (true, std::memory_order_relaxed);
    }

    void ClapParamChanges::writeToHost (const clap_output_events* out) noexcept
    {
        // With nowhere to send them, the changes wait for the next process or flush.
        if (out == nullptr || out->try_push == nullptr)
            return;

        if (audioQueue.writeTo (*out))
            otherQueue.writeTo (*out);
    }

    bool ClapParamChanges::canRequestFlush() const noexcept
    {
        return ! processing.load() && ! hostGone.load() && hostParams != nullptr && hostParams->request_flush != nullptr;
    }

    void ClapParamChanges::markAllForEditor() noexcept
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            changedByHost[i].store (true, std::memory_order_relaxed);
    }

    //==============================================================================
    void ClapParamChanges::queue (Change::Kind kind, int index, double value)
    {
        if (isSilenced() || index < 0 || (size_t) index >= parameters.size())
            return;

        if (kind != Change::Kind::value)
            gestureOpen[(size_t) index].store (kind == Change::Kind::gestureBegin);

        const auto onAudioThread = audioThread.load() == std::this_thread::get_id();

        // A value the processor moves on its own (a learned MIDI controller) with no gesture
        // open is not the user's edit, so the host shouldn't record it as automation.
        const auto flags = kind == Change::Kind::value && onAudioThread && ! gestureOpen[(size_t) index].load()
                               ? (uint32_t) CLAP_EVENT_DONT_RECORD : 0u;

        const Change change { kind, (clap_id) index, value, flags };

        if (onAudioThread)
        {
            // Inside process: written out when this block ends, with no host call from here.
            audioQueue.push (change);
            return;
        }

        {
            const juce::ScopedLock lock (otherQueueLock);
            otherQueue.push (change);
        }

        if (canRequestFlush())
            hostParams->request_flush (&host);
    }

    void ClapParamChanges::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
    {
        queue (Change::Kind::value, index, (double) newValue);
    }

    void ClapParamChanges::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
    {
        queue (Change::Kind::gestureBegin, index, 0.0);
    }

    void ClapParamChanges::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
    {
        queue (Change::Kind::gestureEnd, index, 0.0);
    }

    void ClapParamChanges::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
    {
        // Any thread may get here; the host hears of it from the main thread.
        int flags = 0;

        if (details.parameterInfoChanged)       flags |= rescanInfo;
        if (details.nonParameterStateChanged)   flags |= stateDirty;
        if (details.programChanged)             flags |= stateDirty;
        if (details.latencyChanged)             flags |= latencyChanged;

        pendingFlags.fetch_or (flags);
    }

    void ClapParamChanges::timerCallback()
    {
        // Host values reach the editor here, on the message thread, without echoing to the host.
        {
            const ScopedSilence silence (*this);

            for (size_t i = 0; i < parameters.size(); ++i)
                if (changedByHost[i].exchange (false, std::memory_order_relaxed))
                    parameters[i]->sendValueChangedMessageToListeners (parameters[i]->getValue());
        }

        if (hostGone.load())
            return;

        if (pendingFlags.load() != 0 && host.request_callback != nullptr)
            host.request_callback (&host);

        // A change queued just as processing stopped, or one the host had no room for, would
        // otherwise wait for the next block.
        if (canRequestFlush() && ! (otherQueue.isEmpty() && audioQueue.isEmpty()))
            hostParams->request_flush (&host);
    }
}
