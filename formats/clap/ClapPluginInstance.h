// One CLAP plug-in instance around the product's juce::AudioProcessor: the clap_plugin the host
// holds, its lifecycle and process call, and the extensions it offers. Calls on the wrong thread
// or in the wrong state are refused rather than trusted.
#pragma once

#include "ClapEventTranslator.h"
#include "ClapGui.h"
#include "ClapMessageLoop.h"
#include "ClapParamChanges.h"
#include "ClapPlayHead.h"
#include "ClapThreadCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <clap/plugin.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include <atomic>

namespace tamborell::clap
{
    class ClapPluginInstance
    {
    public:
        explicit ClapPluginInstance (const clap_host&);
        ~ClapPluginInstance();

        const clap_plugin* getPlugin() const noexcept              { return &plugin; }

        /** The instance behind a plug-in pointer the host passes back, or null. */
        static ClapPluginInstance* fromPlugin (const clap_plugin*) noexcept;

        /** The instance for a main-thread extension call, or null if it may not be served:
            before init, or on another thread. */
        static ClapPluginInstance* forMainThreadCall (const clap_plugin*) noexcept;

        //==============================================================================
        bool init();
        bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
        void deactivate();
        bool startProcessing();
        void stopProcessing();
        void reset();
        clap_process_status process (const clap_process*);
        const void* getExtension (const char* id) const;
        void onMainThread();

        //==============================================================================
        // For the extensions.
        bool isInitialised() const noexcept                        { return initialised.load(); }
        bool checkMainThread() const noexcept;
        bool checkAudioThread() const noexcept;

        juce::AudioProcessor& getProcessor() noexcept              { return *processor; }
        ClapParamChanges& getParamChanges() noexcept               { return *paramChanges; }
        ClapGui& getGui() noexcept                                 { return *gui; }

        int getNumOutputChannels() const noexcept                  { return numOutputChannels; }

        /** Applies the host's parameter events and reports the plug-in's own changes. */
        void flushParams (const clap_input_events* in, const clap_output_events* out);

        bool saveState (const clap_ostream* stream);
        bool loadState (const clap_istream* stream);

        void onTimer (clap_id timerId);

        /** For a destroy refused on the wrong thread: the instance lives on, leaked, but calls
            the host no more. Any thread. */
        void detachFromHost() noexcept;

    private:
        // Marks the thread running an audio-thread call for the length of that call.
        struct ScopedAudioThread
        {
            explicit ScopedAudioThread (ClapParamChanges& c) noexcept : changes (c) { changes.setAudioThread (std::this_thread::get_id()); }
            ~ScopedAudioThread()                                                    { changes.setAudioThread ({}); }
            ClapParamChanges& changes;
        };

        bool canCallHost() const noexcept                          { return ! hostGone.load(); }
        bool chooseBusLayout();
        void releaseParts();
        void renderChunk (const clap_process&, uint32_t start, uint32_t numFrames, juce::MidiBuffer&, bool canRender);
        void writeSilence (const clap_process&, uint32_t start, uint32_t numFrames) const noexcept;

        const clap_host& host;
        clap_plugin plugin;
        ClapThreadCheck threads;
        const clap_host_params* hostParams = nullptr;
        const clap_host_state* hostState = nullptr;
        const clap_host_latency* hostLatency = nullptr;

        // Declared in the order they come up; the destructor takes them down in reverse.
        std::unique_ptr<ClapMessageLoop> messageLoop;
        std::unique_ptr<juce::AudioProcessor> processor;
        std::unique_ptr<ClapParamChanges> paramChanges;
        std::unique_ptr<ClapGui> gui;
        std::unique_ptr<ClapEventTranslator> translator;

        ClapPlayHead playHead;
        juce::AudioBuffer<float> renderBuffer, chunkView;
        int numOutputChannels = 2, maxChunkFrames = 0;

        std::atomic<bool> initialised { false }, active { false }, processing { false };

        // Set once the host has let go of this instance; every call into the host checks it.
        std::atomic<bool> hostGone { false };
        bool latencyToReport = false;

        JUCE_DECLARE_NON_COPYABLE (ClapPluginInstance)
    };
}
