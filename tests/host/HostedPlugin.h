// The test host: loads a built deliverable the way a DAW does and offers one view of it,
// whatever its format, so that every host-level test runs unchanged in VST3, VST2 and CLAP.
// It loads only the binaries: nothing here links the product's own code.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamborell::testhost
{
    /** What a host's scanner records about the plug-in. */
    struct PluginIdentity
    {
        std::string name, vendor, version;
        std::vector<std::string> categories; // VST3 sub-categories, the VST2 category, CLAP features
        bool isInstrument = false;
        int uniqueId = 0;                    // the VST2 plug-in ID; 0 where the format has none
    };

    struct ParameterInfo
    {
        std::string id, name;
        std::optional<float> defaultValue; // nothing where the format can't tell a host
    };

    /** A parameter value the host sends with a block, at a sample position within it. */
    struct ParameterChange
    {
        int index = 0;
        float value = 0.0f;
        int sampleOffset = 0;
    };

    /** The host's transport as the plug-in is told it for a block. */
    struct Transport
    {
        bool playing = false;
        double bpm = 120.0;
        double ppqPosition = 0.0;
        int64_t samplePosition = 0;
        int numerator = 4, denominator = 4;
    };

    /** Where the editor's window is on the screen, in pixels. */
    struct EditorBounds
    {
        int x = 0, y = 0, width = 0, height = 0;
    };

    /** The most messages one dispatchPending() delivers, so that a plug-in that keeps posting
        cannot hold up the blocks. */
    inline constexpr int maxMessagesPerStep = 64;

    class HostedPlugin
    {
    public:
        virtual ~HostedPlugin() = default;

        virtual PluginIdentity getIdentity() const = 0;

        virtual int getNumInputChannels() const = 0;
        virtual int getNumOutputChannels() const = 0;

        /** Asks for another output width before prepare(); false when refused or the format's
            host can't ask. */
        virtual bool setNumOutputChannels (int numChannels) = 0;

        virtual bool acceptsMidi() const = 0;
        virtual bool producesMidi() const = 0;

        /** The automatable parameters that a host lists for automation, in the plug-in's order. */
        virtual int getNumParameters() const = 0;
        virtual ParameterInfo getParameterInfo (int index) const = 0;

        /** The normalised value (0..1) that the plug-in reports. */
        virtual float getParameterValue (int index) = 0;

        /** The host sets a normalised value between blocks, as an automation lane or a knob would. */
        virtual void setParameterValue (int index, float normalisedValue) = 0;

        virtual std::string getParameterText (int index, float normalisedValue) = 0;

        /** The normalised value for a typed text; nothing where the plug-in refuses the text or
            the format has no way to ask. */
        virtual std::optional<float> getParameterValueForText (int index, const std::string& text) = 0;

        /** The names of the programs a host lists, as its program or preset menu shows them;
            empty where the format has no programs (CLAP). */
        virtual std::vector<std::string> getProgramNames() = 0;

        virtual void prepare (double sampleRate, int maximumBlockSize) = 0;

        /** Renders one block into output (sized to the output channels and the block's length),
            with the block's MIDI, parameter changes and transport. */
        virtual void process (juce::AudioBuffer<float>& output,
                              const juce::MidiBuffer& midi,
                              const std::vector<ParameterChange>& changes,
                              const Transport& transport) = 0;

        /** Gives the plug-in's main-thread work its turn: timers, callbacks, pending messages. */
        virtual void idle() = 0;

        /** Gives only the main-thread work that is already due its turn, and returns without
            waiting for more: a host's step between blocks that it renders faster than real time. */
        virtual void dispatchPending() = 0;

        /** Opens the plug-in's editor in a borderless top-level window of the host's whose top-left
            corner is at the given screen position, as a DAW shows a plug-in window; false when
            the plug-in has no editor or refuses to open one. Message thread, like every editor
            call. */
        virtual bool openEditor (int screenX, int screenY) = 0;

        virtual bool isEditorOpen() const = 0;

        /** The editor's window on the screen; nothing while no editor is open. */
        virtual std::optional<EditorBounds> getEditorBounds() = 0;

        /** Asks the editor for a new size as a host does when the user drags its window's frame,
            and returns the window as it is afterwards: the size the plug-in accepted. */
        virtual EditorBounds requestEditorSize (int width, int height) = 0;

        virtual void closeEditor() = 0;

        /** The plug-in's own state bytes, as a host stores them in a session. */
        virtual std::vector<uint8_t> getState() = 0;
        virtual void setState (const std::vector<uint8_t>& state) = 0;
    };

    /** Loads the plug-in in a file through the named format ("VST3", "VST2" or "CLAP"); on
        failure returns nothing and says why in error. */
    std::unique_ptr<HostedPlugin> loadPlugin (const std::string& format, const std::string& path, std::string& error);

    std::unique_ptr<HostedPlugin> loadJucePlugin (const std::string& format, const std::string& path, std::string& error);
    std::unique_ptr<HostedPlugin> loadClapPlugin (const std::string& path, std::string& error);
}
