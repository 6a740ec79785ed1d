// CLAP through a small loader of our own: the module's entry and factory, a host that offers
// thread-check, params, state, timer-support, latency, audio-ports, note-ports and gui, and the
// plug-in's lifecycle from init to destroy. The plug-in's timers run from idle() and from JUCE's
// message loop in this process, so an editor keeps working while a test pumps that loop. The host is single-threaded: it says "audio thread"
// while it is inside start_processing, process, an active flush or stop_processing. Like some
// real hosts, it refuses a plug-in that registers a timer inside init.
#include "HostedPlugin.h"
#include "HostWindow.h"
#include "../MessagePump.h"

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

namespace tamborell::testhost
{
    namespace
    {
        // One loaded module, shared by every instance made from it, as a DAW loads a file once.
        class ClapModule
        {
        public:
            // Returns the module already open for this path or loads and starts it. The caller
            // gets shared ownership; on failure the result is null and error says which step
            // failed.
            static std::shared_ptr<ClapModule> open (const std::string& path, std::string& error)
            {
                static std::mutex lock;
                // Weak pointers let the map find a module without keeping it loaded: once the last
                // instance releases it, lock() yields null and the next open loads the file
                // afresh.
                static std::map<std::string, std::weak_ptr<ClapModule>> loaded;

                // Held for the whole function, so two callers cannot both miss the entry and start
                // the same module twice.
                const std::lock_guard<std::mutex> guard (lock);

                if (auto existing = loaded[path].lock())
                    return existing;

                auto* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

                if (handle == nullptr)
                {
                    // dlerror() describes the most recent failure of the dl functions, so it is
                    // read before any other such call.
                    error = std::string ("dlopen failed: ") + dlerror();
                    return {};
                }

                const auto* entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));

                // The tests run left to right: the version is read only from an entry that exists,
                // and init runs only for a compatible version. An incompatible version and a
                // failed init therefore share the second message below.
                if (entry == nullptr || ! clap_version_is_compatible (entry->clap_version) || ! entry->init (path.c_str()))
                {
                    error = entry == nullptr ? "no clap_entry symbol" : "clap_entry refused to start";
                    dlclose (handle);
                    return {};
                }

                // The constructor is private, which std::make_shared could not reach. From here on
                // the destructor does the deinit and dlclose, so the failure paths above close the
                // handle themselves.
                auto module = std::shared_ptr<ClapModule> (new ClapModule (handle, entry));
                loaded[path] = module;
                return module;
            }

            ~ClapModule()
            {
                // The entry and its functions live inside the loaded library, so deinit has to run
                // before dlclose unmaps them.
                entry->deinit();
                dlclose (handle);
            }

            const clap_plugin_factory_t* getFactory() const
            {
                return static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
            }

        private:
            ClapModule (void* moduleHandle, const clap_plugin_entry_t* moduleEntry)
                : handle (moduleHandle), entry (moduleEntry) {}

            void* handle;
            const clap_plugin_entry_t* entry;
        };

        // The events of one process or flush call, kept in time order.
        class EventList
        {
        public:
            // Each CLAP event struct begins with the header, so time and type can be read through
            // header whichever member was filled in. The union gives the events one size, which
            // lets a single vector hold and sort them.
            union Event
            {
                clap_event_header_t header;
                clap_event_note_t note;
                clap_event_param_value_t param;
                clap_event_midi_t midi;
            };

            void clear() { events.clear(); }

            void addNote (uint16_t type, uint32_t time, int channel, int key, double velocity)
            {
                Event e {};
                // The -1 is the note id, meaning none is given, and the 0 is the port. Channel and
                // key are zero-based: MIDI channel 10 arrives here as 9.
                e.note = { header (sizeof (clap_event_note_t), type, time), -1, 0, (int16_t) channel, (int16_t) key, velocity };
                events.push_back (e);
            }

            void addMidi (uint32_t time, const uint8_t* data, int size)
            {
                Event e {};
                e.midi.header = header (sizeof (clap_event_midi_t), CLAP_EVENT_MIDI, time);
                // The event has room for three data bytes. A shorter message, such as a two-byte
                // program change, leaves the rest at zero from the initialisation above.
                std::copy (data, data + std::min (size, 3), e.midi.data);
                events.push_back (e);
            }

            void addParameter (uint32_t time, clap_id id, void* cookie, double value)
            {
                Event e {};
                // The four -1 values are note id, port, channel and key: as wildcards they address
                // the parameter as a whole and not one voice. The value is in the parameter's
                // plain range, not 0 to 1.
                e.param = { header (sizeof (clap_event_param_value_t), CLAP_EVENT_PARAM_VALUE, time),
                            id, cookie, -1, -1, -1, -1, value };
                events.push_back (e);
            }

            // Sorts what was added and returns a view of this object, not a copy. The list must
            // outlive the plug-in call that reads it, and events added after this call would not
            // be in order.
            const clap_input_events_t* input()
            {
                // CLAP expects events in time order. The stable sort keeps the order of adding for
                // equal times: with a note and a parameter change both at sample 10, whichever was
                // added first is delivered first.
                std::stable_sort (events.begin(), events.end(),
                                  [] (const Event& a, const Event& b) { return a.header.time < b.header.time; });
                inputList.ctx = this;
                inputList.size = [] (const clap_input_events_t* list)
                {
                    return (uint32_t) static_cast<EventList*> (list->ctx)->events.size();
                };
                inputList.get = [] (const clap_input_events_t* list, uint32_t index) -> const clap_event_header_t*
                {
                    auto& all = static_cast<EventList*> (list->ctx)->events;
                    // The address points into the vector, so it holds only while no event is added
                    // or removed. An index past the end gives null.
                    return index < all.size() ? &all[index].header : nullptr;
                };
                return &inputList;
            }

        private:
            static clap_event_header_t header (size_t size, uint16_t type, uint32_t time)
            {
                // The size is that of the specific event struct, not of the union, because the
                // plug-in uses it to tell how much of the event is there.
                return { (uint32_t) size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
            }

            std::vector<Event> events;
            clap_input_events_t inputList {};
        };

        // What the plug-in sends back; a test host only counts it.
        struct OutputEvents
        {
            OutputEvents()
            {
                // The list points back at this object, so it must stay at its address while the
                // plug-in can push to it; the callers keep it as a local for the length of one
                // call.
                list.ctx = this;
                list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t*)
                {
                    ++static_cast<OutputEvents*> (l->ctx)->count;
                    // True tells the plug-in that the event was taken, so it has no reason to send
                    // it again.
                    return true;
                };
            }

            clap_output_events_t list {};
            int count = 0;
        };

        class ClapHostedPlugin final : public HostedPlugin,
                                       private juce::Timer
        {
        public:
            // Only fills in the host description the plug-in will call back through. create() does
            // the work that can fail and has to succeed before the other methods are used.
            explicit ClapHostedPlugin (std::shared_ptr<ClapModule> loadedModule)
                : module (std::move (loadedModule))
            {
                host.clap_version = CLAP_VERSION;
                // The callbacks are plain functions without captures; self() gets back to this
                // instance through host_data.
                host.host_data = this;
                host.name = "Tamborell test host";
                host.vendor = "Quillmere";
                host.url = "";
                host.version = "1.0";
                host.get_extension = [] (const clap_host_t* h, const char* id) { return self (h)->getHostExtension (id); };
                host.request_restart = [] (const clap_host_t*) {};
                host.request_process = [] (const clap_host_t*) {};
                // Only notes the request. The plug-in's on_main_thread runs in the next
                // runMainThreadWork pass, so it is not entered again from within its own call.
                host.request_callback = [] (const clap_host_t* h) { self (h)->callbackRequested = true; };
            }

            ~ClapHostedPlugin() override
            {
                // Stopped first because closeEditor runs the message loop for a moment, and a
                // timer still running there would call into the plug-in in the middle of its
                // teardown.
                stopTimer();

                // Null when create() failed or was not called; there is then nothing to close or
                // destroy.
                if (plugin == nullptr)
                    return;

                // Undoes the lifecycle from the outside in: the editor goes while the plug-in
                // still exists, then processing and activation end, and destroy comes last. The
                // module member is released only after this body, so the plug-in's code stays
                // loaded throughout.
                closeEditor();
                stopAndDeactivate();
                plugin->destroy (plugin);
            }

            // Takes the module's first plug-in from factory to initialised instance, then fetches
            // its extensions and parameters. On failure it leaves plugin null, which keeps the
            // destructor from touching a half-made instance.
            bool create (std::string& error)
            {
                const auto* factory = module->getFactory();

                if (factory == nullptr || factory->get_plugin_count (factory) < 1)
                {
                    error = "the module has no plug-in factory or no plug-in";
                    return false;
                }

                descriptor = factory->get_plugin_descriptor (factory, 0);

                if (descriptor == nullptr || descriptor->id == nullptr)
                {
                    error = "the factory has no descriptor for its first plug-in";
                    return false;
                }

                // The plug-in keeps the address of host, so this object must not move or be copied
                // afterwards; loadClapPlugin holds it on the heap for that reason.
                plugin = factory->create_plugin (factory, &host, descriptor->id);

                if (plugin == nullptr)
                {
                    error = "create_plugin failed";
                    return false;
                }

                // The flag is up only during init. The timer-support callback reads it to refuse a
                // registration and to record that one was tried.
                insideInit = true;
                const auto initialised = plugin->init (plugin);
                insideInit = false;

                // A refused timer counts as a failure even if init itself returned true, so a
                // plug-in that ignores the refusal does not slip through with timers that never
                // fire.
                if (! initialised || timerRegisteredInInit)
                {
                    plugin->destroy (plugin);
                    plugin = nullptr;
                    error = initialised ? "the plug-in registered a timer inside init, before the host asked for its timer-support"
                                        : "the plug-in's init failed";
                    return false;
                }

                // Asked for after init, since CLAP lets a plug-in answer get_extension only from
                // then on. Each pointer is null if the plug-in lacks the extension.
                params = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
                state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
                audioPorts = extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
                notePorts = extension<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS);
                timerSupport = extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
                gui = extension<clap_plugin_gui_t> (CLAP_EXT_GUI);

                scanParameters();

                // JUCE's message loop of this process, whoever pumps it, runs the plug-in's
                // timers and main-thread callbacks too, as a DAW's run loop does.
                if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
                    startTimer (5);

                return true;
            }

            //==============================================================================
            PluginIdentity getIdentity() const override
            {
                PluginIdentity identity;
                identity.name = text (descriptor->name);
                identity.vendor = text (descriptor->vendor);
                identity.version = text (descriptor->version);

                // The feature list is an array of strings ended by a null pointer; a missing list
                // gives no categories.
                for (auto** feature = descriptor->features; feature != nullptr && *feature != nullptr; ++feature)
                    identity.categories.push_back (*feature);

                identity.isInstrument = std::find (identity.categories.begin(), identity.categories.end(),
                                                   CLAP_PLUGIN_FEATURE_INSTRUMENT) != identity.categories.end();
                return identity;
            }

            int getNumInputChannels() const override  { return countChannels (true); }
            int getNumOutputChannels() const override { return countChannels (false); }

            // The CLAP extensions on offer here have no way to ask for a layout.
            bool setNumOutputChannels (int numChannels) override { return numChannels == getNumOutputChannels(); }

            bool acceptsMidi() const override  { return notePorts != nullptr && notePorts->count (plugin, true) > 0; }
            bool producesMidi() const override { return notePorts != nullptr && notePorts->count (plugin, false) > 0; }

            //==============================================================================
            int getNumParameters() const override { return (int) parameterInfos.size(); }

            ParameterInfo getParameterInfo (int index) const override
            {
                // The CLAP id serves as the parameter's identifier, while index counts the entries
                // kept by scanParameters. at() throws for an index outside that list.
                const auto& info = parameterInfos.at ((size_t) index);
                return { std::to_string (info.id), info.name, normalise (info, info.default_value) };
            }

            float getParameterValue (int index) override
            {
                const auto& info = parameterInfos.at ((size_t) index);
                double plain = 0.0;

                // NaN marks a failed read. It compares unequal to every number, so it cannot pass
                // for a real value such as 0.
                if (! params->get_value (plugin, info.id, &plain))
                    return std::nanf ("");

                return normalise (info, plain);
            }

            // Sends one event at time 0 through flush, so the change reaches the plug-in without
            // rendering any audio.
            void setParameterValue (int index, float normalisedValue) override
            {
                const auto& info = parameterInfos.at ((size_t) index);
                EventList events;
                events.addParameter (0, info.id, info.cookie, plainValue (info, normalisedValue));

                OutputEvents out;
                // CLAP wants flush on the audio thread while the plug-in is active and on the main
                // thread otherwise, so active decides what the thread check answers. The context
                // lasts until the method returns, which covers the call.
                const AudioContext context (*this, active);
                params->flush (plugin, events.input(), &out.list);
            }

            std::string getParameterText (int index, float normalisedValue) override
            {
                const auto& info = parameterInfos.at ((size_t) index);
                char display[256] = {};

                if (! params->value_to_text (plugin, info.id, plainValue (info, normalisedValue), display, sizeof (display)))
                    return {};

                // strnlen stops at the end of the buffer, so a text that fills all 256 bytes
                // without a terminator is not read beyond it.
                return std::string (display, strnlen (display, sizeof (display)));
            }

            // The plug-in parses the text into a plain value, which is then scaled to 0 to 1. Text
            // it rejects gives an empty result and not a default.
            std::optional<float> getParameterValueForText (int index, const std::string& displayText) override
            {
                const auto& info = parameterInfos.at ((size_t) index);
                double plain = 0.0;

                if (! params->text_to_value (plugin, info.id, displayText.c_str(), &plain))
                    return std::nullopt;

                return normalise (info, plain);
            }

            // The CLAP extensions on offer here have no programs.
            std::vector<std::string> getProgramNames() override { return {}; }

            //==============================================================================
            void prepare (double sampleRate, int maximumBlockSize) override
            {
                // Sample rate and block size are fixed for as long as a plug-in is active, so an
                // earlier activation has to end before a new one. This also clears processing, so
                // a refused activation leaves process() playing silence.
                stopAndDeactivate();

                // Blocks may be from 1 frame up to the maximum. A negative maximum becomes 0
                // first, because converted directly to unsigned, -1 would turn into 4294967295.
                active = plugin->activate (plugin, sampleRate, 1, (uint32_t) std::max (0, maximumBlockSize));

                if (active)
                {
                    // activate belongs to the main thread and start_processing to the audio
                    // thread, so the context opens only between the two.
                    const AudioContext context (*this, true);
                    processing = plugin->start_processing (plugin);
                }
            }

            // Renders one block: MIDI and parameter changes are gathered into one sorted event
            // list, the transport is translated, and the plug-in writes straight into output.
            void process (juce::AudioBuffer<float>& output,
                          const juce::MidiBuffer& midi,
                          const std::vector<ParameterChange>& changes,
                          const Transport& transport) override
            {
                const auto frames = (uint32_t) output.getNumSamples();

                // A plug-in that refused to activate is not processed; the host plays silence.
                if (! processing || frames == 0)
                {
                    output.clear();
                    return;
                }

                // The early return above guarantees at least one frame here; with none, the
                // unsigned subtraction would wrap to 4294967295 and the clamping below would do
                // nothing.
                const auto lastFrame = frames - 1;
                EventList events;
                const auto useClapNotes = prefersClapNotes();

                for (const auto metadata : midi)
                {
                    const auto message = metadata.getMessage();
                    // Keeps the event inside the block: with 512 frames, position 600 becomes 511
                    // and -3 becomes 0.
                    const auto time = std::min ((uint32_t) std::max (0, metadata.samplePosition), lastFrame);

                    // JUCE treats a note-on with velocity 0 as a note-off, so it takes the second
                    // branch. CLAP counts channels from 0 and velocity from 0 to 1, hence the
                    // minus one and the float velocity. Other messages, such as controllers, go as
                    // raw MIDI whichever dialect is preferred.
                    if (useClapNotes && message.isNoteOn())
                        events.addNote (CLAP_EVENT_NOTE_ON, time, message.getChannel() - 1, message.getNoteNumber(), message.getFloatVelocity());
                    else if (useClapNotes && message.isNoteOff())
                        events.addNote (CLAP_EVENT_NOTE_OFF, time, message.getChannel() - 1, message.getNoteNumber(), message.getFloatVelocity());
                    else
                        events.addMidi (time, message.getRawData(), message.getRawDataSize());
                }

                // Added after the MIDI, so a change at the same sample as a note reaches the
                // plug-in after that note.
                for (const auto& change : changes)
                {
                    const auto& info = parameterInfos.at ((size_t) change.index);
                    const auto time = std::min ((uint32_t) std::max (0, change.sampleOffset), lastFrame);
                    events.addParameter (time, info.id, info.cookie, plainValue (info, change.value));
                }

                clap_event_transport_t clapTransport {};
                clapTransport.header = { sizeof (clap_event_transport_t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
                // The flags tell the plug-in which fields to believe. Position in seconds, bar and
                // loop are not flagged and stay zero; the playing flag alone depends on the
                // transport.
                clapTransport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE
                                    | CLAP_TRANSPORT_HAS_TIME_SIGNATURE
                                    | (transport.playing ? CLAP_TRANSPORT_IS_PLAYING : 0u);
                // CLAP holds beats as fixed-point integers with a factor of 2^31: position 1.5
                // becomes 3221225472. Rounding, not truncating, keeps a position a hair below a
                // beat from falling one unit short.
                clapTransport.song_pos_beats = (clap_beattime) std::llround (transport.ppqPosition * (double) CLAP_BEATTIME_FACTOR);
                clapTransport.tempo = transport.bpm;
                clapTransport.tsig_num = (uint16_t) transport.numerator;
                clapTransport.tsig_denom = (uint16_t) transport.denominator;

                clap_audio_buffer_t outputBuffer {};
                // The plug-in gets JUCE's own channel pointers, so nothing is copied afterwards.
                // The cast only removes the const on the pointer array, which data32 does not
                // declare.
                outputBuffer.data32 = const_cast<float**> (output.getArrayOfWritePointers());
                outputBuffer.channel_count = (uint32_t) output.getNumChannels();

                OutputEvents out;
                clap_process_t data {};
                // Frames rendered before this block: with blocks of 512 the plug-in sees 0, 512,
                // 1024. Calls that return early with silence do not advance it.
                data.steady_time = steadyTime;
                data.frames_count = frames;
                data.transport = &clapTransport;
                data.audio_outputs = &outputBuffer;
                data.audio_outputs_count = 1;
                data.in_events = events.input();
                data.out_events = &out.list;

                // Opened last, so only the plug-in's process call, and nothing it depends on from
                // the main thread, counts as audio-thread work.
                const AudioContext context (*this, true);
                plugin->process (plugin, &data);
                steadyTime += frames;
            }

            void idle() override
            {
                runMainThreadWork();
            }

            // Unlike idle(), this also delivers messages waiting in JUCE's queue, after the
            // plug-in's own timers and callback have had their turn.
            void dispatchPending() override
            {
                runMainThreadWork();
                test::deliverPendingMessages (maxMessagesPerStep);
            }

            //==============================================================================
            bool openEditor (int screenX, int screenY) override
            {
                // An open editor stays where it is; the new position is not applied.
                if (window != nullptr)
                    return true;

                if (gui == nullptr || ! gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, false)
                    || ! gui->create (plugin, CLAP_WINDOW_API_X11, false))
                    return false;

                // Our windows are drawn at the display's own scale.
                gui->set_scale (plugin, 1.0);

                uint32_t width = 0, height = 0;

                // The host window takes its first size from the plug-in, so the size is asked for
                // before the window is made. Without a window closeEditor would do nothing, which
                // is why the failure path destroys the gui itself.
                if (! gui->get_size (plugin, &width, &height))
                {
                    gui->destroy (plugin);
                    return false;
                }

                window = std::make_unique<HostWindow> (screenX, screenY, (int) width, (int) height);
                window->open();

                clap_window_t parent {};
                parent.api = CLAP_WINDOW_API_X11;
                parent.x11 = window->getNativeWindow();

                // From here the window exists, so a failure can go through closeEditor, which
                // takes down both the gui and the window.
                if (! gui->set_parent (plugin, &parent))
                {
                    closeEditor();
                    return false;
                }

                gui->show (plugin);
                waitForEditorToSettle (*this);
                return true;
            }

            bool isEditorOpen() const override { return window != nullptr; }

            std::optional<EditorBounds> getEditorBounds() override
            {
                if (window == nullptr)
                    return std::nullopt;

                return window->getEditorBounds();
            }

            // Returns the size the editor really ended up with, which may differ from the one
            // asked for. A plug-in that cannot resize, or that rejects the size, keeps its present
            // one.
            EditorBounds requestEditorSize (int width, int height) override
            {
                if (window == nullptr)
                    return {};

                // As a host does when its window's frame is dragged: the plug-in adjusts the
                // size, the window takes the adjusted one, and the plug-in is told it.
                if (gui->can_resize (plugin))
                {
                    // Lifts zero and negative sizes to 1 before they become unsigned, where -5
                    // would read as 4294967291. adjust_size may then change both values.
                    auto w = (uint32_t) std::max (1, width), h = (uint32_t) std::max (1, height);

                    if (gui->adjust_size (plugin, &w, &h))
                    {
                        window->setSize ((int) w, (int) h);
                        gui->set_size (plugin, w, h);
                    }
                }

                waitForEditorToSettle (*this);
                return window->getEditorBounds();
            }

            void closeEditor() override
            {
                if (window == nullptr)
                    return;

                gui->hide (plugin);
                // The plug-in's view sits inside the host window, and X11 destroys child windows
                // along with their parent. Destroying the gui first lets the plug-in take down its
                // own view while it still exists.
                gui->destroy (plugin);
                window.reset();
                // Gives messages left over from the closing 20 ms to be handled before the caller
                // goes on, perhaps to destroy the plug-in.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            }

        private:
            void timerCallback() override
            {
                runMainThreadWork();
            }

            // One pass of main-thread duties: the timers that have fallen due, then a requested
            // callback. Both idle() and the JUCE timer come here, so the due times in the list,
            // not the number of calls, decide how often a plug-in timer fires.
            void runMainThreadWork()
            {
                const auto now = std::chrono::steady_clock::now();
                std::vector<clap_id> due;

                for (auto& timer : timers)
                {
                    if (now >= timer.due)
                    {
                        // Counted from now and not from the missed time, so delays are not made
                        // up: a 10 ms timer looked at 35 ms late fires once and is next due 10 ms
                        // from now.
                        timer.due = now + std::chrono::milliseconds (timer.periodMs);
                        due.push_back (timer.id);
                    }
                }

                // A timer callback may register or unregister timers, so the due ones are called
                // from a copy.
                if (timerSupport != nullptr)
                    for (const auto id : due)
                        timerSupport->on_timer (plugin, id);

                if (callbackRequested)
                {
                    // Cleared before the call, so a request the plug-in makes from inside
                    // on_main_thread survives and is served in the next pass.
                    callbackRequested = false;
                    plugin->on_main_thread (plugin);
                }
            }

            //==============================================================================
            std::vector<uint8_t> getState() override
            {
                std::vector<uint8_t> bytes;
                // The plug-in may save in several pieces; each write appends to bytes and reports
                // all of it as taken, so no piece has to be offered again.
                clap_ostream_t stream { &bytes, [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
                {
                    auto& target = *static_cast<std::vector<uint8_t>*> (s->ctx);
                    const auto* first = static_cast<const uint8_t*> (data);
                    target.insert (target.end(), first, first + size);
                    return (int64_t) size;
                } };

                // A failed save gives an empty result, even if some bytes had already been
                // written.
                if (state == nullptr || ! state->save (plugin, &stream))
                    return {};

                return bytes;
            }

            void setState (const std::vector<uint8_t>& bytes) override
            {
                struct Reader
                {
                    const std::vector<uint8_t>& source;
                    size_t position = 0;
                };

                Reader reader { bytes };
                clap_istream_t stream { &reader, [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
                {
                    auto& r = *static_cast<Reader*> (s->ctx);
                    // Hands out no more than is left. With 100 bytes and reads of 64, the plug-in
                    // gets 64, then 36, then 0, and 0 is how a CLAP stream signals its end.
                    const auto n = std::min<uint64_t> (size, r.source.size() - r.position);
                    std::copy_n (r.source.data() + r.position, n, static_cast<uint8_t*> (buffer));
                    r.position += n;
                    return (int64_t) n;
                } };

                if (state != nullptr)
                    state->load (plugin, &stream);
            }

            //==============================================================================
            struct HostTimer
            {
                clap_id id;
                uint32_t periodMs;
                // The earliest moment for the next call. It uses the steady clock, so a change of
                // the system time neither delays timers nor sets them all off.
                std::chrono::steady_clock::time_point due;
            };

            // Marks the stretch in which the single host thread stands in for the audio thread.
            struct AudioContext
            {
                // Remembers the state it found and puts it back at the end of the scope, on an
                // early return or exception too. Contexts can therefore nest without the inner one
                // ending the outer.
                AudioContext (ClapHostedPlugin& ownerToUse, bool isAudio)
                    : owner (ownerToUse), previous (owner.inAudioContext)
                {
                    owner.inAudioContext = isAudio;
                }

                ~AudioContext() { owner.inAudioContext = previous; }

                ClapHostedPlugin& owner;
                const bool previous;
            };

            static ClapHostedPlugin* self (const clap_host_t* h) { return static_cast<ClapHostedPlugin*> (h->host_data); }
            static std::string text (const char* s) { return s != nullptr ? s : ""; }

            template <typename Extension>
            const Extension* extension (const char* id) const
            {
                return static_cast<const Extension*> (plugin->get_extension (plugin, id));
            }

            // Maps the plain range to 0 to 1: with a range of -60 to 12, -6 gives 54 / 72 = 0.75.
            // A range of zero width gives 0 and avoids the division. Nothing is clamped.
            static float normalise (const clap_param_info_t& info, double plain)
            {
                const auto range = info.max_value - info.min_value;
                return range > 0.0 ? (float) ((plain - info.min_value) / range) : 0.0f;
            }

            // The inverse of normalise: 0.75 in a range of -60 to 12 gives -60 + 0.75 * 72 = -6. A
            // value outside 0 to 1 lands outside the plain range.
            static double plainValue (const clap_param_info_t& info, float normalisedValue)
            {
                return info.min_value + (double) normalisedValue * (info.max_value - info.min_value);
            }

            // Builds the list that every parameter index in this class refers to. It runs once
            // after init and again when the plug-in announces changed infos, which also renews the
            // ranges and cookies used for events.
            void scanParameters()
            {
                parameterInfos.clear();

                if (params == nullptr)
                    return;

                for (uint32_t i = 0; i < params->count (plugin); ++i)
                {
                    clap_param_info_t info {};

                    // Skipped parameters close up the numbering: if CLAP's parameter 3 is hidden,
                    // its parameter 4 has index 3 here. Indices must therefore go through
                    // parameterInfos and not straight to the plug-in.
                    if (params->get_info (plugin, i, &info)
                        && (info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0
                        && (info.flags & CLAP_PARAM_IS_HIDDEN) == 0)
                        parameterInfos.push_back (info);
                }
            }

            // Adds up the channels of all ports in one direction, so two stereo outputs count as
            // 4. Without the audio-ports extension the answer is 0.
            int countChannels (bool isInput) const
            {
                if (audioPorts == nullptr)
                    return 0;

                int channels = 0;

                for (uint32_t i = 0; i < audioPorts->count (plugin, isInput); ++i)
                {
                    clap_audio_port_info_t info {};

                    if (audioPorts->get (plugin, i, isInput, &info))
                        channels += (int) info.channel_count;
                }

                return channels;
            }

            // Looks at the first input port only, and at what it supports, not at its stated
            // preference: a port that takes both CLAP notes and MIDI gets CLAP notes.
            bool prefersClapNotes() const
            {
                clap_note_port_info_t info {};

                if (notePorts == nullptr || notePorts->count (plugin, true) == 0 || ! notePorts->get (plugin, 0, true, &info))
                    return false;

                return (info.supported_dialects & CLAP_NOTE_DIALECT_CLAP) != 0;
            }

            // Ends processing before activation, the reverse of prepare(). The two flags make each
            // step run only if its counterpart succeeded, so repeated calls do nothing.
            void stopAndDeactivate()
            {
                if (processing)
                {
                    // The context closes with this block, so deactivate below already counts as a
                    // main-thread call, as CLAP requires.
                    const AudioContext context (*this, true);
                    plugin->stop_processing (plugin);
                    processing = false;
                }

                if (active)
                {
                    plugin->deactivate (plugin);
                    active = false;
                }
            }

            // Answers the plug-in's search for host extensions; an unknown or null id gives null.
            // The tables are static and shared by all instances, since each function finds its own
            // instance through the host pointer, and they stay valid for as long as a plug-in may
            // keep them.
            const void* getHostExtension (const char* id)
            {
                // The first function answers for the main thread, the second for the audio thread.
                // On the host's thread exactly one of them is true, depending on the context; on
                // any other thread both are false.
                static const clap_host_thread_check_t threadCheck {
                    [] (const clap_host_t* h) { return std::this_thread::get_id() == self (h)->mainThread && ! self (h)->inAudioContext; },
                    [] (const clap_host_t* h) { return std::this_thread::get_id() == self (h)->mainThread && self (h)->inAudioContext; }
                };

                static const clap_host_params_t hostParams {
                    [] (const clap_host_t* h, clap_param_rescan_flags flags)
                    {
                        // Only changed infos or a full rescan can alter the list. Values and texts
                        // are asked from the plug-in each time, so the other flags need no work.
                        if ((flags & (CLAP_PARAM_RESCAN_INFO | CLAP_PARAM_RESCAN_ALL)) != 0)
                            self (h)->scanParameters();
                    },
                    [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
                    [] (const clap_host_t*) {}
                };

                static const clap_host_state_t hostState { [] (const clap_host_t*) {} };

                static const clap_host_timer_support_t hostTimers {
                    [] (const clap_host_t* h, uint32_t periodMs, clap_id* timerId)
                    {
                        auto* owner = self (h);

                        // As hosts do that wire timers to an extension they have not fetched yet.
                        if (owner->insideInit)
                        {
                            owner->timerRegisteredInInit = true;
                            return false;
                        }

                        *timerId = owner->nextTimerId++;
                        // A period of 0 is stored as 1 ms, though its first call is due at once.
                        // How often timers can really fire is limited by how often
                        // runMainThreadWork gets its turn.
                        owner->timers.push_back ({ *timerId, std::max (1u, periodMs),
                                                   std::chrono::steady_clock::now() + std::chrono::milliseconds (periodMs) });
                        return true;
                    },
                    [] (const clap_host_t* h, clap_id timerId)
                    {
                        auto& all = self (h)->timers;
                        const auto before = all.size();
                        all.erase (std::remove_if (all.begin(), all.end(), [timerId] (const HostTimer& t) { return t.id == timerId; }), all.end());
                        // Tells the plug-in whether the id was known: the list shrinks only if a
                        // timer was removed.
                        return all.size() != before;
                    }
                };

                static const clap_host_gui_t hostGui {
                    [] (const clap_host_t*) {},
                    [] (const clap_host_t* h, uint32_t width, uint32_t height)
                    {
                        // The editor resized itself (its corner, a scale menu): the window follows.
                        auto& window = self (h)->window;

                        // There is no window yet while the gui is created and asked for its size,
                        // so a resize request from that stage is refused, as is one with an empty
                        // side.
                        if (window == nullptr || width == 0 || height == 0)
                            return false;

                        window->setSize ((int) width, (int) height);
                        return true;
                    },
                    [] (const clap_host_t*) { return false; },
                    [] (const clap_host_t*) { return false; },
                    [] (const clap_host_t*, bool) {}
                };

                static const clap_host_latency_t hostLatency { [] (const clap_host_t*) {} };

                static const clap_host_audio_ports_t hostAudioPorts {
                    [] (const clap_host_t*, uint32_t) { return true; },
                    [] (const clap_host_t*, uint32_t) {}
                };

                // Both dialects are offered, in line with process(), which sends notes as CLAP
                // events or as MIDI according to the plug-in's port.
                static const clap_host_note_ports_t hostNotePorts {
                    [] (const clap_host_t*) { return (uint32_t) (CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI); },
                    [] (const clap_host_t*, uint32_t) {}
                };

                const std::string name (id != nullptr ? id : "");

                if (name == CLAP_EXT_THREAD_CHECK)   return &threadCheck;
                if (name == CLAP_EXT_PARAMS)         return &hostParams;
                if (name == CLAP_EXT_STATE)          return &hostState;
                if (name == CLAP_EXT_TIMER_SUPPORT)  return &hostTimers;
                if (name == CLAP_EXT_LATENCY)        return &hostLatency;
                if (name == CLAP_EXT_GUI)            return &hostGui;
                if (name == CLAP_EXT_AUDIO_PORTS)    return &hostAudioPorts;
                if (name == CLAP_EXT_NOTE_PORTS)     return &hostNotePorts;
                return nullptr;
            }

            // Keeps the library loaded for as long as this instance exists; descriptor, plugin and
            // the extension pointers below all point into it or into the plug-in it made.
            std::shared_ptr<ClapModule> module;
            clap_host_t host {};
            const clap_plugin_descriptor_t* descriptor = nullptr;
            const clap_plugin_t* plugin = nullptr;
            const clap_plugin_params_t* params = nullptr;
            const clap_plugin_state_t* state = nullptr;
            const clap_plugin_audio_ports_t* audioPorts = nullptr;
            const clap_plugin_note_ports_t* notePorts = nullptr;
            const clap_plugin_timer_support_t* timerSupport = nullptr;
            const clap_plugin_gui_t* gui = nullptr;
            // Present exactly while the editor is open; the editor methods use null as their sign
            // for closed.
            std::unique_ptr<HostWindow> window;
            std::vector<clap_param_info_t> parameterInfos;
            std::vector<HostTimer> timers;
            clap_id nextTimerId = 1;
            // The thread that constructs this object is the one the thread check calls the main
            // thread.
            const std::thread::id mainThread = std::this_thread::get_id();
            // active follows activate and deactivate, processing follows start_processing and
            // stop_processing. A plug-in can be active without processing if it refuses to start.
            bool inAudioContext = false, active = false, processing = false, callbackRequested = false;
            bool insideInit = false, timerRegisteredInInit = false;
            int64_t steadyTime = 0;
        };
    }

    // Opens or reuses the module and makes an instance of its first plug-in. On failure it returns
    // null with the reason in error, and the local owners release whatever had been made.
    std::unique_ptr<HostedPlugin> loadClapPlugin (const std::string& path, std::string& error)
    {
        auto module = ClapModule::open (path, error);

        if (module == nullptr)
            return {};

        // The instance takes over this share of the module, so the library can unload as soon as
        // its last instance is gone.
        auto plugin = std::make_unique<ClapHostedPlugin> (std::move (module));

        if (! plugin->create (error))
            return {};

        return plugin;
    }
}
