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

    void ClapParamChanges::Queue::writeTo (const clap_output_events* out) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

        const auto send = [out] (const Change& change)
        {
            if (out == nullptr || out->try_push == nullptr)
                return;

            if (change.kind == Change::Kind::value)
            {
                clap_event_param_value event {};
                event.header = makeHeader (sizeof (event), CLAP_EVENT_PARAM_VALUE);
                event.param_id = change.id;
                event.cookie = nullptr;
                event.note_id = -1;
                event.port_index = -1;
                event.channel = -1;
                event.key = -1;
                event.value = change.value;
                out->try_push (out, &event.header);
            }
            else
            {
                clap_event_param_gesture event {};
                event.header = makeHeader (sizeof (event), change.kind == Change::Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                                                     : CLAP_EVENT_PARAM_GESTURE_END);
                event.param_id = change.id;
                out->try_push (out, &event.header);
            }
        };

        for (int i = 0; i < size1; ++i)
            send (items[(size_t) (start1 + i)]);

        for (int i = 0; i < size2; ++i)
            send (items[(size_t) (start2 + i)]);

        fifo.finishedRead (size1 + size2);
    }

    //==============================================================================
    ClapParamChanges::ClapParamChanges (juce::AudioProcessor& p, const clap_host& h, const clap_host_params* params)
        : processor (p), host (h), hostParams (params)
    {
        for (auto* parameter : processor.getParameters())
            parameters.push_back (parameter);

        changedByHost = std::make_unique<std::atomic<bool>[]> (parameters.size());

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
        audioQueue.writeTo (out);
        otherQueue.writeTo (out);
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

        const Change change { kind, (clap_id) index, value };

        if (audioThread.load() == std::this_thread::get_id())
        {
            // Inside process: written out when this block ends, with no host call from here.
            audioQueue.push (change);
            return;
        }

        {
            const juce::ScopedLock lock (otherQueueLock);
            otherQueue.push (change);
        }

        if (! processing.load() && hostParams != nullptr && hostParams->request_flush != nullptr)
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

        if (pendingFlags.load() != 0 && host.request_callback != nullptr)
            host.request_callback (&host);

        // A change queued just as processing stopped would otherwise wait for the next block.
        if (! processing.load() && ! (otherQueue.isEmpty() && audioQueue.isEmpty()) && hostParams != nullptr && hostParams->request_flush != nullptr)
            hostParams->request_flush (&host);
    }
}
