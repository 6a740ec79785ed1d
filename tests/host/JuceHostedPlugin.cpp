// VST3 and VST2 through JUCE's own plug-in hosting: the same code paths a JUCE-based DAW takes.
#include "HostedPlugin.h"
#include "HostWindow.h"
#include "../MessagePump.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace tamborell::testhost
{
    namespace
    {
        // process() stores the block's transport here before it calls processBlock(), so a
        // position the plug-in asks for during a block is that block's start.
        class HostPlayHead final : public juce::AudioPlayHead
        {
        public:
            juce::Optional<PositionInfo> getPosition() const override
            {
                PositionInfo info;
                info.setBpm (transport.bpm);
                info.setTimeSignature (TimeSignature { transport.numerator, transport.denominator });
                info.setPpqPosition (transport.ppqPosition);
                info.setTimeInSamples (transport.samplePosition);
                info.setTimeInSeconds (0.0);
                info.setIsPlaying (transport.playing);
                return info;
            }

            Transport transport;
        };

        // The VST2 effect behind a hosted instance, for the chunk calls a session save makes.
        struct EffectFinder final : juce::ExtensionsVisitor
        {
            // getExtensions() calls the visit method that matches the instance's format. For an
            // instance that is no VST2 client this one isn't called, and effect stays null.
            void visitVSTClient (const VSTClient& client) override { effect = client.getAEffectPtr(); }

            AEffect* effect = nullptr;
        };

        // Splits at each bar and drops empty parts: "Fx||Reverb" gives "Fx" and "Reverb", and an
        // empty category gives an empty list rather than one blank entry.
        std::vector<std::string> splitCategories (const juce::String& category)
        {
            std::vector<std::string> result;

            for (const auto& part : juce::StringArray::fromTokens (category, "|", {}))
                if (part.isNotEmpty())
                    result.push_back (part.toStdString());

            return result;
        }

        // Adapts one JUCE plug-in instance to HostedPlugin. prepare() has to come before
        // process(), and again after setNumOutputChannels(). The two formats differ mainly in
        // state, value text and program names, where the code branches on isVst3 or on effect
        // being set.
        class JuceHostedPlugin final : public HostedPlugin
        {
        public:
            // Takes over the manager and the instance, which must not be null. The description is
            // copied, because the loader's list of descriptions is gone once it returns.
            JuceHostedPlugin (std::unique_ptr<juce::AudioPluginFormatManager> manager,
                              std::unique_ptr<juce::AudioPluginInstance> pluginInstance,
                              const juce::PluginDescription& pluginDescription,
                              bool isVst3Format)
                : formats (std::move (manager)),
                  instance (std::move (pluginInstance)),
                  description (pluginDescription),
                  isVst3 (isVst3Format)
            {
                // Indices in this class count automatable parameters only. If the instance has
                // parameters 0, 1 and 2 and 1 can't be automated, index 1 here is the instance's
                // parameter 2.
                for (auto* parameter : instance->getParameters())
                    if (parameter->isAutomatable())
                        parameters.push_back (parameter);

                // The instance keeps this bare pointer, so playHead has to outlive it; the
                // destructor sees to that.
                instance->setPlayHead (&playHead);

                if (! isVst3)
                {
                    EffectFinder finder;
                    instance->getExtensions (finder);
                    effect = finder.effect;
                }
            }

            ~JuceHostedPlugin() override
            {
                // The editor belongs to the instance's processor, so it has to go while the
                // instance still exists.
                closeEditor();

                if (prepared)
                    instance->releaseResources();

                // Members are destroyed in reverse order of declaration, which would end playHead
                // before the instance that points to it. Resetting here ends the instance first.
                instance.reset();
            }

            PluginIdentity getIdentity() const override
            {
                PluginIdentity identity;
                identity.name = description.name.toStdString();
                identity.vendor = description.manufacturerName.toStdString();
                identity.version = description.version.toStdString();

                // VST2 carries a four-part version number, which JUCE's hosting writes in full.
                if (! isVst3 && description.version.endsWith (".0")
                      && juce::StringArray::fromTokens (description.version, ".", {}).size() == 4)
                    identity.version = description.version.dropLastCharacters (2).toStdString();
                identity.categories = splitCategories (description.category);
                identity.isInstrument = description.isInstrument;
                // A VST3 class is identified by 128 bits, which don't fit this number, so VST3
                // reports 0 here.
                identity.uniqueId = isVst3 ? 0 : description.uniqueId;
                return identity;
            }

            int getNumInputChannels() const override  { return instance->getTotalNumInputChannels(); }
            int getNumOutputChannels() const override { return instance->getTotalNumOutputChannels(); }

            // Returns true only if the plug-in accepts the layout and its total output count then
            // equals the request. The total spans all output buses, so channels on a second bus
            // count too.
            bool setNumOutputChannels (int numChannels) override
            {
                // A host changes a layout only while the plug-in is inactive.
                if (prepared)
                {
                    // The instance stays unprepared from here on, even when the new layout is
                    // refused, so prepare() must run again before the next process().
                    instance->releaseResources();
                    prepared = false;
                }

                auto layout = instance->getBusesLayout();

                if (layout.outputBuses.isEmpty())
                    return false;

                // Only the main output bus changes; 1 becomes mono and 2 becomes stereo. The other
                // buses keep the layout just read.
                layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (numChannels);
                return instance->setBusesLayout (layout) && getNumOutputChannels() == numChannels;
            }

            bool acceptsMidi() const override  { return instance->acceptsMidi(); }
            bool producesMidi() const override { return instance->producesMidi(); }

            int getNumParameters() const override { return (int) parameters.size(); }

            ParameterInfo getParameterInfo (int index) const override
            {
                // at() throws std::out_of_range for a bad index; a negative one turns into a huge
                // size_t and throws too.
                auto* parameter = parameters.at ((size_t) index);
                ParameterInfo info;
                info.name = parameter->getName (1024).toStdString();

                // VST2 has no call that reports a default; JUCE's hosting says 0 for every one.
                if (isVst3)
                    info.defaultValue = parameter->getDefaultValue();

                // Parameters that aren't of JUCE's hosted type have no ID to ask for, so info.id
                // keeps its initial value.
                if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                    info.id = hosted->getParameterID().toStdString();

                return info;
            }

            float getParameterValue (int index) override { return parameters.at ((size_t) index)->getValue(); }

            void setParameterValue (int index, float normalisedValue) override
            {
                parameters.at ((size_t) index)->setValue (normalisedValue);
            }

            std::string getParameterText (int index, float normalisedValue) override
            {
                auto* parameter = parameters.at ((size_t) index);

                if (isVst3)
                    return parameter->getText (normalisedValue, 1024).toStdString();

                // VST2 formats only the current value, so a host shows a value by setting it.
                const auto previous = parameter->getValue();
                // The text has to be read between the two setValue() calls. With 0.25 current and
                // 0.75 asked for, the plug-in goes to 0.75, is read, and goes back to 0.25, so it
                // does see both changes.
                parameter->setValue (normalisedValue);
                const auto text = parameter->getCurrentValueAsText();
                parameter->setValue (previous);
                return text.toStdString();
            }

            std::optional<float> getParameterValueForText (int index, const std::string& text) override
            {
                // The empty result means that no conversion was made, which a caller can tell
                // apart from a text that converts to 0.
                if (! isVst3)
                    return std::nullopt;

                return parameters.at ((size_t) index)->getValueForText (juce::String (text));
            }

            std::vector<std::string> getProgramNames() override
            {
                std::vector<std::string> names;

                if (isVst3)
                    return programNamesFromUnitInfo();

                // VST2 hosts ask by index.
                for (int i = 0; i < instance->getNumPrograms(); ++i)
                    names.push_back (instance->getProgramName (i).toStdString());

                return names;
            }

            void prepare (double sampleRate, int maximumBlockSize) override
            {
                // Each prepareToPlay() after the first is preceded by a release, so a new sample
                // rate or block size starts from an inactive plug-in.
                if (prepared)
                    instance->releaseResources();

                // The mode is set before prepareToPlay(), because JUCE's VST3 hosting passes it on
                // as part of the processing setup.
                instance->setNonRealtime (false);
                instance->prepareToPlay (sampleRate, maximumBlockSize);
                prepared = true;
            }

            // Renders one block into output. Changes are applied in list order, so of two for the
            // same parameter the later one wins; only their index and value are read.
            void process (juce::AudioBuffer<float>& output,
                          const juce::MidiBuffer& midi,
                          const std::vector<ParameterChange>& changes,
                          const Transport& transport) override
            {
                // JUCE's hosting sends parameter changes at the start of the next block.
                for (const auto& change : changes)
                    parameters.at ((size_t) change.index)->setValue (change.value);

                playHead.transport = transport;
                // processBlock() may alter the MIDI buffer it is given, for example with events
                // the plug-in sends, so it gets a copy and the caller's stays as it was.
                midiScratch = midi;
                instance->processBlock (output, midiScratch);
            }

            void idle() override
            {
                // Runs the message loop for 20 ms, so timers and posted messages get real time to
                // arrive.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            }

            void dispatchPending() override
            {
                test::deliverPendingMessages (maxMessagesPerStep);
            }

            std::vector<uint8_t> getState() override
            {
                // Asking the effect itself yields the bare chunk; JUCE's getStateInformation()
                // would wrap it in a bank file's header.
                if (effect != nullptr)
                {
                    void* chunk = nullptr;
                    // Index 0 asks for the whole bank rather than a single program; setState()
                    // uses the same index. The plug-in owns the memory behind the pointer, so the
                    // bytes are copied out before anything else is called.
                    const auto size = effect->dispatcher (effect, effGetChunk, 0, 0, &chunk, 0.0f);

                    if (chunk == nullptr || size <= 0)
                        return {};

                    const auto* bytes = static_cast<const uint8_t*> (chunk);
                    return { bytes, bytes + size };
                }

                // JUCE keeps a VST3's state as the component's and the controller's streams in
                // base64; the component's stream is the plug-in's own state.
                juce::MemoryBlock block;
                instance->getStateInformation (block);

                // Undoes the binary framing that JUCE puts round the XML. A block that doesn't
                // parse, a missing element or bad base64 all end in the empty result at the
                // bottom.
                if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
                {
                    if (auto* component = xml->getChildByName ("IComponent"))
                    {
                        juce::MemoryBlock state;

                        // This is MemoryBlock's own text form, with the byte count and a dot in
                        // front, so three bytes start with "3.". An ordinary base64 decoder
                        // wouldn't read it.
                        if (state.fromBase64Encoding (component->getAllSubText()))
                        {
                            const auto* bytes = static_cast<const uint8_t*> (state.getData());
                            return { bytes, bytes + state.getSize() };
                        }
                    }
                }

                return {};
            }

            void setState (const std::vector<uint8_t>& state) override
            {
                if (effect != nullptr)
                {
                    // A host hands over a chunk as a pointer and a size; keep the pointer valid
                    // even for an empty chunk.
                    uint8_t none = 0;
                    auto* data = state.empty() ? &none : const_cast<uint8_t*> (state.data());
                    // The const_cast above is there because the dispatcher takes a plain void
                    // pointer for every opcode.
                    effect->dispatcher (effect, effSetChunk, 0, (VstIntPtr) state.size(), data, 0.0f);
                    return;
                }

                // Rebuilds the wrapper that getState() takes apart, with the same element name and
                // text form. Only the component's stream goes in; there is no element for the
                // controller.
                juce::XmlElement xml ("VST3PluginState");
                xml.createNewChildElement ("IComponent")
                   ->addTextElement (juce::MemoryBlock (state.data(), state.size()).toBase64Encoding());

                juce::MemoryBlock block;
                // setStateInformation() expects the framed binary form of the XML, not its plain
                // text.
                juce::AudioProcessor::copyXmlToBinary (xml, block);
                instance->setStateInformation (block.getData(), (int) block.getSize());
            }

            //==============================================================================
            bool openEditor (int screenX, int screenY) override
            {
                // A second call while the editor is open succeeds without moving the window to the
                // new position.
                if (window != nullptr)
                    return true;

                if (! instance->hasEditor())
                    return false;

                // The host's side of the editor: JUCE's window that embeds the plug-in's own.
                editor.reset (instance->createEditorIfNeeded());

                // Creation can still fail for a plug-in that says it has an editor. No window
                // exists yet, so isEditorOpen() stays false.
                if (editor == nullptr)
                    return false;

                // The window takes its size from the editor, so the editor has to exist first. The
                // window is handed a plain pointer; the editor stays owned by this class.
                window = std::make_unique<HostWindow> (screenX, screenY, editor->getWidth(), editor->getHeight());
                window->setContent (editor.get());
                window->open();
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

            EditorBounds requestEditorSize (int width, int height) override
            {
                // Without an open editor the result is a default EditorBounds.
                if (window == nullptr)
                    return {};

                // A VST2 host has no way to ask: the plug-in sizes its window and tells the host.
                if (isVst3)
                {
                    editor->setSize (width, height);
                    // The plug-in may answer a resize later or with another size, so the bounds
                    // are read only after the wait.
                    waitForEditorToSettle (*this);
                }

                return window->getEditorBounds();
            }

            void closeEditor() override
            {
                if (window == nullptr)
                    return;

                window->setVisible (false);
                // The window lets go of the editor before the editor is deleted; otherwise it
                // would hold a dangling pointer until its own end.
                window->setContent (nullptr);
                editor.reset();
                window.reset();
                // Gives messages posted by the closing time to arrive while the instance is still
                // alive, also when the destructor is the caller.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            }

        private:
            // JUCE's VST3 hosting lists programs only behind a program-change parameter, which a
            // plug-in with one program doesn't have; a VST3 host (and Steinberg's validator)
            // reads the program lists of the component's unit info instead.
            std::vector<std::string> programNamesFromUnitInfo()
            {
                using namespace Steinberg;
                // Names from all lists go into this one vector in list order: with lists of 2 and
                // 3 programs, entry 2 is the first program of the second list.
                std::vector<std::string> names;

                struct ComponentOf : juce::ExtensionsVisitor
                {
                    void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
                    Vst::IComponent* component = nullptr;
                } visitor;

                // The component pointer comes without a reference of its own, so it is not
                // released here. queryInterface() does add one to unitInfo, which the release() at
                // the end gives back.
                instance->getExtensions (visitor);
                auto* component = visitor.component;
                Vst::IUnitInfo* unitInfo = nullptr;

                if (component == nullptr || component->queryInterface (Vst::IUnitInfo::iid, reinterpret_cast<void**> (&unitInfo)) != kResultOk
                    || unitInfo == nullptr)
                    return names;

                for (int32 list = 0; list < unitInfo->getProgramListCount(); ++list)
                {
                    Vst::ProgramListInfo info {};

                    // A list whose info can't be read adds no names, since its program count is
                    // unknown.
                    if (unitInfo->getProgramListInfo (list, info) != kResultOk)
                        continue;

                    for (int32 program = 0; program < info.programCount; ++program)
                    {
                        Vst::String128 name {};

                        // A program whose name can't be read still adds an empty entry, so the
                        // names after it keep their positions.
                        if (unitInfo->getProgramName (info.id, program, name) == kResultOk)
                            names.push_back (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))).toStdString());
                        else
                            names.push_back ({});
                    }
                }

                unitInfo->release();
                return names;
            }

            // Declared before the instance, so the formats are destroyed after it.
            std::unique_ptr<juce::AudioPluginFormatManager> formats;
            std::unique_ptr<juce::AudioPluginInstance> instance;
            const juce::PluginDescription description;
            const bool isVst3;
            // Set for VST2 only and owned by the instance. Being non-null is what sends getState()
            // and setState() down the chunk path.
            AEffect* effect = nullptr;
            // Plain pointers into the instance, valid as long as it lives.
            std::vector<juce::AudioProcessorParameter*> parameters;
            HostPlayHead playHead;
            juce::MidiBuffer midiScratch;
            // True from prepare() until resources are released; it keeps releaseResources() from
            // being called on an instance that was never prepared.
            bool prepared = false;
            std::unique_ptr<juce::AudioProcessorEditor> editor;
            // Being non-null is what counts as an open editor throughout this class.
            std::unique_ptr<HostWindow> window;
        };
    }

    std::unique_ptr<HostedPlugin> loadJucePlugin (const std::string& format, const std::string& path, std::string& error)
    {
        // Asks without creating, so that a load never sets up a message manager by accident on
        // whatever thread called it.
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        {
            error = "JUCE's message manager must exist before a plug-in is loaded";
            return {};
        }

        const auto isVst3 = format == "VST3";
        auto manager = std::make_unique<juce::AudioPluginFormatManager>();

        // addFormat() takes ownership of the new format. Just one is added, so it is the one at
        // index 0 below.
        if (isVst3)
            manager->addFormat (new juce::VST3PluginFormat());
        else
            manager->addFormat (new juce::VSTPluginFormat());

        auto* pluginFormat = manager->getFormat (0);
        juce::OwnedArray<juce::PluginDescription> found;
        // A file can hold several plug-ins; the first one found is loaded.
        pluginFormat->findAllTypesForFile (found, juce::String (path));

        if (found.isEmpty())
        {
            error = "no " + format + " plug-in found in " + path;
            return {};
        }

        juce::String message;
        // The rate and block size are only starting values; prepare() sets those used for
        // processing.
        auto instance = manager->createPluginInstance (*found.getFirst(), 44100.0, 512, message);

        if (instance == nullptr)
        {
            error = "could not create the " + format + " instance: " + message.toStdString();
            return {};
        }

        // The manager moves in with the instance, so the format lives as long as the plug-in it
        // made.
        return std::make_unique<JuceHostedPlugin> (std::move (manager), std::move (instance), *found.getFirst(), isVst3);
    }

    // Format names are matched exactly, so "vst3" ends in the error. On failure the result is null
    // and error holds the reason.
    std::unique_ptr<HostedPlugin> loadPlugin (const std::string& format, const std::string& path, std::string& error)
    {
        if (format == "VST3" || format == "VST2")
            return loadJucePlugin (format, path, error);

        if (format == "CLAP")
            return loadClapPlugin (path, error);

        error = "unknown plug-in format " + format;
        return {};
    }
}
