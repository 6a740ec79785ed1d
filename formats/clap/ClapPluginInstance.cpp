/*
 * Runs a JUCE AudioProcessor behind the CLAP plug-in callbacks. The static functions find the
 * instance through plugin_data and forward to its methods, which check the thread and the current
 * stage before they act. Calls must come in the order init, activate, startProcessing, process,
 * and the initialised, active and processing flags refuse those that come too early. process takes
 * the transport and events, renders the block in chunks through a shared buffer, then writes
 * queued parameter changes to the host. The processor's callback lock keeps rendering apart from
 * deactivation, and work that needs the message thread goes through messageLoop.
 */
#include "ClapPluginInstance.h"
#include "ClapDescriptor.h"
#include "ClapExtensions.h"
#include "ClapGuard.h"
#include "ClapState.h"

#include <cstring>
#include <optional>
#include <utility>

namespace tamborell::clap
{
    namespace
    {
        // Blocks longer than this are rendered in pieces, so a host announcing a huge maximum
        // doesn't make us allocate for it.
        constexpr uint32_t maxPreparedFrames = 8192;

        ClapPluginInstance* instanceFor (const clap_plugin* plugin) noexcept
        {
            return ClapPluginInstance::fromPlugin (plugin);
        }

        bool CLAP_ABI pluginInit (const clap_plugin* plugin)
        {
            return guarded (false, [&]
            {
                auto* self = instanceFor (plugin);
                return self != nullptr && self->init();
            });
        }

        void CLAP_ABI pluginDestroy (const clap_plugin* plugin)
        {
            guarded ([&]
            {
                auto* self = instanceFor (plugin);

                if (self == nullptr)
                    return;

                // Taking JUCE down off the main thread would be worse than leaking the instance;
                // the leaked one must at least stop calling a host that has let go of it.
                if (self->checkMainThread())
                    delete self;
                else
                    self->detachFromHost();
            });
        }

        bool CLAP_ABI pluginActivate (const clap_plugin* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames)
        {
            return guarded (false, [&]
            {
                auto* self = instanceFor (plugin);
                return self != nullptr && self->activate (sampleRate, minFrames, maxFrames);
            });
        }

        void CLAP_ABI pluginDeactivate (const clap_plugin* plugin)
        {
            guarded ([&]
            {
                if (auto* self = instanceFor (plugin))
                    self->deactivate();
            });
        }

        bool CLAP_ABI pluginStartProcessing (const clap_plugin* plugin)
        {
            return guarded (false, [&]
            {
                auto* self = instanceFor (plugin);
                return self != nullptr && self->startProcessing();
            });
        }

        void CLAP_ABI pluginStopProcessing (const clap_plugin* plugin)
        {
            guarded ([&]
            {
                if (auto* self = instanceFor (plugin))
                    self->stopProcessing();
            });
        }

        void CLAP_ABI pluginReset (const clap_plugin* plugin)
        {
            guarded ([&]
            {
                if (auto* self = instanceFor (plugin))
                    self->reset();
            });
        }

        clap_process_status CLAP_ABI pluginProcess (const clap_plugin* plugin, const clap_process* process)
        {
            return guarded<clap_process_status> (CLAP_PROCESS_ERROR, [&]
            {
                auto* self = instanceFor (plugin);
                return self != nullptr ? self->process (process) : CLAP_PROCESS_ERROR;
            });
        }

        const void* CLAP_ABI pluginGetExtension (const clap_plugin* plugin, const char* id)
        {
            return guarded<const void*> (nullptr, [&]
            {
                auto* self = instanceFor (plugin);
                return self != nullptr ? self->getExtension (id) : nullptr;
            });
        }

        void CLAP_ABI pluginOnMainThread (const clap_plugin* plugin)
        {
            guarded ([&]
            {
                if (auto* self = instanceFor (plugin))
                    self->onMainThread();
            });
        }

        void CLAP_ABI timerOnTimer (const clap_plugin* plugin, clap_id timerId)
        {
            guarded ([&]
            {
                if (auto* self = instanceFor (plugin))
                    self->onTimer (timerId);
            });
        }

        // The host reaches this struct through getExtension, and its timer calls end up in the
        // message loop's handleTimer.
        const clap_plugin_timer_support timerSupportExtension { timerOnTimer };

        // Copies rendered channels (or silence, with no source) into one of the host's buffers,
        // writing no more channels than the port announced.
        void writePort (clap_audio_buffer& out, uint32_t announcedChannels, uint32_t start, uint32_t numFrames,
                        const float* const* source, int numSourceChannels) noexcept
        {
            // Both counts limit the loop. With one announced channel and a host buffer of two,
            // only channel 0 is written.
            const auto numChannels = juce::jmin (out.channel_count, announcedChannels);

            for (uint32_t ch = 0; ch < numChannels; ++ch)
            {
                // Channels beyond the source get silence instead of whatever the host left in the
                // buffer.
                const auto* from = (source != nullptr && (int) ch < numSourceChannels) ? source[ch] : nullptr;

                if (out.data32 != nullptr && out.data32[ch] != nullptr)
                {
                    // start is an offset into the host's block, while the source begins at the
                    // chunk's first sample, so only the target pointer is moved.
                    auto* to = out.data32[ch] + start;

                    if (from != nullptr)
                        std::memcpy (to, from, numFrames * sizeof (float));
                    else
                        std::fill (to, to + numFrames, 0.0f);
                }
                else if (out.data64 != nullptr && out.data64[ch] != nullptr)
                {
                    // Rendering is done in float, so a host that gives only 64-bit buffers gets
                    // the samples widened one by one.
                    auto* to = out.data64[ch] + start;

                    for (uint32_t i = 0; i < numFrames; ++i)
                        to[i] = from != nullptr ? (double) from[i] : 0.0;
                }
            }

            // A set bit promises that the channel is constant over the whole block. This function
            // sees one chunk at a time and can't promise that, so not even silence is marked.
            out.constant_mask = 0;
        }
    }

    //==============================================================================
    ClapPluginInstance::ClapPluginInstance (const clap_host& h)
        : host (h)
    {
        plugin.desc = &getDescriptor();
        // The callbacks get back to this object through this pointer, so the instance must stay at
        // its address for as long as the host holds the plugin struct.
        plugin.plugin_data = this;
        plugin.init = pluginInit;
        plugin.destroy = pluginDestroy;
        plugin.activate = pluginActivate;
        plugin.deactivate = pluginDeactivate;
        plugin.start_processing = pluginStartProcessing;
        plugin.stop_processing = pluginStopProcessing;
        plugin.reset = pluginReset;
        plugin.process = pluginProcess;
        plugin.get_extension = pluginGetExtension;
        plugin.on_main_thread = pluginOnMainThread;
    }

    ClapPluginInstance::~ClapPluginInstance()
    {
        // Without initialised there are no parts left for deactivate to work on.
        if (initialised && active.load())
        {
            jassertfalse; // the host must deactivate before destroying
            deactivate();
        }

        // The parts are released through the same loop that created them. The loop is null if init
        // never ran or failed early, and then there are no parts to release.
        if (messageLoop != nullptr)
            messageLoop->call ([this] { releaseParts(); });

        // The loop goes last, because the editor holds a reference to it and has to be gone by
        // now.
        messageLoop.reset();
    }

    void ClapPluginInstance::releaseParts()
    {
        // The editor goes before the processor it edits, the processor before JUCE goes down.
        initialised = false;
        // The translator refers to paramChanges, which in turn listens to the processor, so each
        // goes before what it depends on. init also calls this after a failure, when some of the
        // pointers may still be null.
        gui.reset();
        translator.reset();
        paramChanges.reset();
        processor.reset();
    }

    ClapPluginInstance* ClapPluginInstance::fromPlugin (const clap_plugin* p) noexcept
    {
        return p != nullptr ? static_cast<ClapPluginInstance*> (p->plugin_data) : nullptr;
    }

    ClapPluginInstance* ClapPluginInstance::forMainThreadCall (const clap_plugin* p) noexcept
    {
        auto* self = fromPlugin (p);
        // The thread check comes last because it asserts in debug builds, and should only do so
        // for an instance that could otherwise have taken the call.
        return self != nullptr && self->isInitialised() && self->canCallHost() && self->checkMainThread() ? self : nullptr;
    }

    bool ClapPluginInstance::checkMainThread() const noexcept
    {
        if (threads.isMainThread())
            return true;

        jassertfalse; // a main-thread call arrived on another thread
        return false;
    }

    bool ClapPluginInstance::checkAudioThread() const noexcept
    {
        if (threads.isAudioThread())
            return true;

        jassertfalse; // an audio-thread call arrived on another thread
        return false;
    }

    //==============================================================================
    bool ClapPluginInstance::init()
    {
        // An existing loop means that init has already got this far once, so a second call is
        // refused even if the first one failed.
        if (messageLoop != nullptr)
            return false;

        // The thread checks ask this object, so it has to know the host before the first check
        // below.
        threads.attach (host);

        if (! checkMainThread())
            return false;

        // CLAP allows get_extension only from init onwards, so the constructor can't do this. Each
        // of these pointers may be null and is checked before it is used.
        hostParams = static_cast<const clap_host_params*> (host.get_extension (&host, CLAP_EXT_PARAMS));
        hostState = static_cast<const clap_host_state*> (host.get_extension (&host, CLAP_EXT_STATE));
        hostLatency = static_cast<const clap_host_latency*> (host.get_extension (&host, CLAP_EXT_LATENCY));

        try
        {
            messageLoop = std::make_unique<ClapMessageLoop> (host);

            // The flag takes the lambda's result, so it turns true only when all the parts exist.
            // Until then, the other entry points turn calls away.
            initialised = messageLoop->call ([this]
            {
                // Exceptions are caught inside the call, so half-built parts are released in the
                // same place where they were created.
                try
                {
                    processor.reset (createPluginFilter());

                    if (processor == nullptr || ! chooseBusLayout())
                    {
                        releaseParts();
                        return false;
                    }

                    // The processor keeps this pointer, so playHead has to outlive it.
                    // releaseParts drops the processor while playHead, a member, still exists.
                    processor->setPlayHead (&playHead);
                    paramChanges = std::make_unique<ClapParamChanges> (*processor, host, hostParams, hostGone);
                    gui = std::make_unique<ClapGui> (*processor, host, *messageLoop, hostGone);
                    // The translator is built last because it takes a reference to paramChanges,
                    // which must exist by then.
                    translator = std::make_unique<ClapEventTranslator> (*paramChanges, playHead);
                    return true;
                }
                catch (...)
                {
                    releaseParts();
                    return false;
                }
            });
        }
        catch (...)
        {
            initialised = false;
        }

        // The host timer waits for the first main-thread callback, which this asks for.
        if (initialised && host.request_callback != nullptr)
            host.request_callback (&host);

        return initialised.load();
    }

    bool ClapPluginInstance::chooseBusLayout()
    {
        // No inputs; the main output in stereo, or in mono for a processor that only has that.
        const auto tryMainOutput = [this] (const juce::AudioChannelSet& channels)
        {
            auto layout = processor->getBusesLayout();

            if (layout.outputBuses.isEmpty())
                return false;

            // The unwanted buses are disabled and not removed, because JUCE refuses a layout whose
            // number of buses differs from the processor's.
            for (auto& bus : layout.inputBuses)
                bus = juce::AudioChannelSet::disabled();

            for (auto& bus : layout.outputBuses)
                bus = juce::AudioChannelSet::disabled();

            layout.outputBuses.getReference (0) = channels;
            return processor->setBusesLayout (layout);
        };

        // Mono is tried only once stereo has been refused. If both are refused, init fails as a
        // whole.
        if (! tryMainOutput (juce::AudioChannelSet::stereo()) && ! tryMainOutput (juce::AudioChannelSet::mono()))
            return false;

        // This count is also the limit for what writePort may write into the host's buffer.
        numOutputChannels = processor->getTotalNumOutputChannels();
        return numOutputChannels > 0;
    }

    // The minimum block size has no name because it isn't used: buffers are sized by the maximum
    // alone.
    bool ClapPluginInstance::activate (double sampleRate, uint32_t, uint32_t maxFrames)
    {
        if (! initialised || ! checkMainThread() || active.load())
        {
            jassert (! active.load()); // activated twice
            return false;
        }

        if (! std::isfinite (sampleRate) || sampleRate < 1.0 || maxFrames == 0)
            return false;

        // onMainThread makes the same call, but a host may activate before that callback has
        // arrived.
        messageLoop->startHostTimer();
        // A maximum of 512 stays 512, while 65536 becomes 8192 and such a block is rendered in at
        // least eight chunks. The processor never gets more frames at once than it was prepared
        // for.
        maxChunkFrames = (int) juce::jmin (maxFrames, maxPreparedFrames);

        try
        {
            processor->setRateAndBufferSizeDetails (sampleRate, maxChunkFrames);
            processor->setNonRealtime (false);
            processor->prepareToPlay (sampleRate, maxChunkFrames);

            // JUCE passes input and output in one buffer, so it needs the larger of the two
            // channel counts.
            const auto numChannels = juce::jmax (1, processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
            renderBuffer.setSize (numChannels, maxChunkFrames);
            renderBuffer.clear();
            translator->prepare();
        }
        catch (...)
        {
            // active is still false here, so process keeps refusing to render after a failed
            // preparation.
            return false;
        }

        playHead.setSampleRate (sampleRate);
        // Clears a position left over from an earlier activation, so nothing reads it before the
        // first block brings a new one.
        playHead.setTransport (nullptr);
        // Set last, because from here on the audio calls get past their checks and expect the
        // buffers to be ready.
        active = true;
        return true;
    }

    void ClapPluginInstance::deactivate()
    {
        if (! initialised || ! checkMainThread() || ! active.load())
            return;

        // A host that forgot stop_processing: wait for any block still in the processor.
        jassert (! processing.load());
        // Waiting is acceptable on the main thread. process only tries for this lock and reads
        // active again once it has it, so a block that comes late sees the change and renders
        // silence.
        const juce::ScopedLock lock (processor->getCallbackLock());

        processing = false;
        paramChanges->setProcessing (false);
        active = false;
        processor->releaseResources();

        // The exchange clears the request even if the host can't be told, so one latency change is
        // never reported twice. It comes after active is false because the host may only be told
        // while the plug-in is inactive.
        if (std::exchange (latencyToReport, false) && canCallHost() && hostLatency != nullptr && hostLatency->changed != nullptr)
            hostLatency->changed (&host);
    }

    bool ClapPluginInstance::startProcessing()
    {
        if (! initialised || ! checkAudioThread() || ! active.load() || processing.load())
        {
            jassertfalse; // not active, or already processing
            return false;
        }

        processing = true;
        paramChanges->setProcessing (true);
        return true;
    }

    void ClapPluginInstance::stopProcessing()
    {
        if (! initialised || ! checkAudioThread() || ! processing.load())
            return;

        processing = false;
        paramChanges->setProcessing (false);
    }

    void ClapPluginInstance::reset()
    {
        if (! initialised || ! checkAudioThread() || ! active.load())
            return;

        // As in process, the audio thread doesn't wait. If another thread holds the lock, this
        // reset is skipped.
        const juce::ScopedTryLock lock (processor->getCallbackLock());

        if (lock.isLocked())
            processor->reset();
    }

    //==============================================================================
    clap_process_status ClapPluginInstance::process (const clap_process* p)
    {
        if (p == nullptr)
            return CLAP_PROCESS_ERROR;

        if (! initialised || ! checkAudioThread() || ! active.load() || ! processing.load())
        {
            jassert (active.load() && processing.load()); // process outside activate and start_processing
            // A refused block is still filled with silence, so the host doesn't play what was left
            // in its buffer.
            writeSilence (*p, 0, p->frames_count);
            return CLAP_PROCESS_ERROR;
        }

        // Created before anything here can change a parameter, and in place until the function
        // returns, so it covers the events, the rendering and the write to the host.
        const ScopedAudioThread audioThread (*paramChanges);
        // The transport has to be in place before the first chunk, as processBlock may ask the
        // play head for its position.
        playHead.setTransport (p->transport);
        translator->begin (p->in_events);

        // Never wait on the audio thread: a held lock or a suspended processor means silence.
        const juce::ScopedTryLock lock (processor->getCallbackLock());
        // active is read again because deactivate may have run between the first check and the
        // lock. The answer holds for the whole block, so a block is either rendered or silent
        // throughout.
        const auto canRender = lock.isLocked() && active.load() && ! processor->isSuspended();

        const auto total = p->frames_count;

        // With no frames there is no chunk to carry the events, so they are applied here and their
        // parameter changes aren't lost.
        if (total == 0)
            translator->applyRemainingWithoutAudio();

        // A chunk ends early at a transport event or a parameter change, which then applies from
        // its own sample rather than from the start of the chunk it falls in.
        translator->forEachChunk (total, (uint32_t) maxChunkFrames, [&] (uint32_t start, uint32_t numFrames, juce::MidiBuffer& midi)
        {
            // This runs even when canRender is false, so the events are still worked through and
            // the play head keeps moving during silence.
            renderChunk (*p, start, numFrames, midi, canRender);
        });

        // Written after the last chunk, so changes the processor made while rendering leave in
        // this same call.
        paramChanges->writeToHost (p->out_events);
        // The host is asked to go on calling even when the output is silent, so release tails and
        // later events are still rendered.
        return CLAP_PROCESS_CONTINUE;
    }

    void ClapPluginInstance::renderChunk (const clap_process& p, uint32_t start, uint32_t numFrames, juce::MidiBuffer& midi, bool canRender)
    {
        if (canRender)
        {
            // The view shares renderBuffer's memory and is only as long as this chunk. A block of
            // 20000 frames with no events to split it gives chunks of 8192, 8192 and 3616 frames,
            // starting at 0, 8192 and 16384.
            chunkView.setDataToReferTo (renderBuffer.getArrayOfWritePointers(), renderBuffer.getNumChannels(), (int) numFrames);
            // The buffer still holds the previous chunk. Many instruments add their voices to what
            // they are given, so without this the old audio would be heard again.
            chunkView.clear();
            processor->processBlock (chunkView, midi);

            // The processor has already run by now, so a host that passes no output buffer still
            // moves its voices and envelopes on.
            if (p.audio_outputs != nullptr && p.audio_outputs_count > 0)
                writePort (p.audio_outputs[0], (uint32_t) numOutputChannels, start, numFrames,
                           chunkView.getArrayOfReadPointers(), numOutputChannels);
        }
        else
        {
            writeSilence (p, start, numFrames);
        }

        // Moved only after the rendering, so processBlock sees the position of the chunk's first
        // sample.
        playHead.advance ((int) numFrames);
    }

    void ClapPluginInstance::writeSilence (const clap_process& p, uint32_t start, uint32_t numFrames) const noexcept
    {
        // Only the port we announced is written: the host's channel count is all we know of it.
        if (p.audio_outputs != nullptr && p.audio_outputs_count > 0 && numFrames > 0)
            writePort (p.audio_outputs[0], (uint32_t) numOutputChannels, start, numFrames, nullptr, 0);
    }

    //==============================================================================
    void ClapPluginInstance::flushParams (const clap_input_events* in, const clap_output_events* out)
    {
        if (! initialised)
            return;

        // Read once, so the thread check and the audio-thread marking below go by the same answer
        // even if the state changes meanwhile.
        const auto isActive = active.load();

        // CLAP calls flush on the audio thread while the plug-in is active and on the main thread
        // otherwise.
        if (isActive ? ! checkAudioThread() : ! checkMainThread())
            return;

        // The optional lets the marking depend on a condition and still last until the changes are
        // written at the end.
        std::optional<ScopedAudioThread> audioThread;

        if (isActive)
            audioThread.emplace (*paramChanges);

        translator->begin (in);
        // There is no block to place the events in, so they are all applied at once, before the
        // plug-in's own changes go out.
        translator->applyRemainingWithoutAudio();
        paramChanges->writeToHost (out);
    }

    bool ClapPluginInstance::saveState (const clap_ostream* stream)
    {
        if (! initialised || ! checkMainThread())
            return false;

        // The state is read through the message loop, where the processor was created, and the
        // host's call returns only with the result.
        return messageLoop->call ([this, stream] { return saveProcessorState (*processor, stream); });
    }

    bool ClapPluginInstance::loadState (const clap_istream* stream)
    {
        if (! initialised || ! checkMainThread())
            return false;

        const auto loaded = messageLoop->call ([this, stream]
        {
            // This hides reports from the thread that creates it, so it must be made inside the
            // lambda, on the thread that runs the load. Made outside, it would silence the wrong
            // thread if the loop runs on another one.
            const ClapParamChanges::ScopedSilence silence (*paramChanges);
            return loadProcessorState (*processor, stream);
        });

        // After a failed load neither the editor nor the host is told to read the values again.
        if (loaded)
        {
            paramChanges->markAllForEditor();

            if (canCallHost() && hostParams != nullptr && hostParams->rescan != nullptr)
                hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);
        }

        return loaded;
    }

    //==============================================================================
    const void* ClapPluginInstance::getExtension (const char* id) const
    {
        if (id == nullptr)
            return nullptr;

        if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS) == 0)     return &extensions::audioPorts;
        if (std::strcmp (id, CLAP_EXT_NOTE_PORTS) == 0)      return &extensions::notePorts;
        if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)          return &extensions::params;
        if (std::strcmp (id, CLAP_EXT_STATE) == 0)           return &extensions::state;
        if (std::strcmp (id, CLAP_EXT_LATENCY) == 0)         return &extensions::latency;
        if (std::strcmp (id, CLAP_EXT_GUI) == 0)             return &extensions::gui;
        if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)   return &timerSupportExtension;

        // A null result is CLAP's way of saying that an extension isn't supported.
        return nullptr;
    }

    void ClapPluginInstance::onMainThread()
    {
        if (! initialised || ! canCallHost() || ! checkMainThread())
            return;

        messageLoop->startHostTimer();
        // Taking the flags also clears them, so one set after this point waits for the next
        // callback. Several can be set at once: 5 means both rescanInfo and latencyChanged.
        const auto flags = paramChanges->takePendingFlags();

        if ((flags & ClapParamChanges::rescanInfo) != 0 && hostParams != nullptr && hostParams->rescan != nullptr)
            hostParams->rescan (&host, CLAP_PARAM_RESCAN_INFO | CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_VALUES);

        if ((flags & ClapParamChanges::stateDirty) != 0 && hostState != nullptr && hostState->mark_dirty != nullptr)
            hostState->mark_dirty (&host);

        if ((flags & ClapParamChanges::latencyChanged) != 0)
        {
            // Latency may only change while inactive: an active plug-in asks to be restarted.
            if (active.load())
            {
                // The restart makes the host deactivate the plug-in, and deactivate then finds
                // this flag and reports the new latency.
                latencyToReport = true;

                if (host.request_restart != nullptr)
                    host.request_restart (&host);
            }
            else if (hostLatency != nullptr && hostLatency->changed != nullptr)
            {
                hostLatency->changed (&host);
            }
        }
    }

    void ClapPluginInstance::onTimer (clap_id timerId)
    {
        // This checks the loop and not initialised, so timer calls also reach a loop whose parts
        // are not in place.
        if (messageLoop != nullptr && canCallHost() && checkMainThread())
            messageLoop->handleTimer (timerId);
    }

    void ClapPluginInstance::detachFromHost() noexcept
    {
        // Set before the timer is stopped, so a callback already running on another thread can see
        // that the host must no longer be called.
        hostGone = true;

        // Timer::stopTimer may be called from any thread; the other parts check the flag.
        if (initialised && paramChanges != nullptr)
            paramChanges->stopTimer();
    }
}
