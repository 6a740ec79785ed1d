// The plug-in instance: every format creates one through createPluginFilter and everything else
// of the product hangs off it. It owns the engine (parameters, sequencer, effects) and the
// sequencer and settings fields that the editor reads and writes.
#pragma once

#include "Arpeggiator.h"
#include "ClapSynth.h"
#include "DriveStage.h"
#include "DspPrimitives.h"
#include "Instrument.h"
#include "MidiLearnMap.h"
#include "PatternMidiFile.h"
#include "ParameterText.h"
#include "PlateReverb.h"
#include "RealtimeAnnotations.h"
#include "SharedRecordings.h"
#include "VortelParameterBase.h"
#include "VortelProcessor.h"
#include "VortelSettings.h"
#include "notifications/PluginNotifications.h"
#include "ui_kit/SharedData.h"
#include "ui_kit/VortelLookAndFeel.h"
#include <map>

class TamborellAudioProcessor : public VortelProcessor,
                                public juce::ChangeListener,
                                public juce::ChangeBroadcaster
{
public:
    // The parameter layout. An index is the parameter's ID in every format and in the projects
    // hosts save, so the order never changes: four controls per instrument, in instrument order,
    // then the master section.
    enum InstrumentControl { volumeControl, panControl, pitchControl, muteControl, controlsPerInstrument };
    static constexpr int driveIndex = controlsPerInstrument * tamborell::numInstruments;
    static constexpr int reverbIndex = driveIndex + 1, masterGainIndex = driveIndex + 2, bypassIndex = driveIndex + 3;
    static constexpr int numParameters = bypassIndex + 1;

    static constexpr int parameterIndex (int instrument, int control) noexcept { return controlsPerInstrument * instrument + control; }

    /** The instrument a parameter belongs to, or -1 for the master section. */
    static constexpr int instrumentOf (int index) noexcept { return index >= 0 && index < driveIndex ? index / controlsPerInstrument : -1; }

    /** The name hosts show and the window's knobs carry: "Bass Drum Volume", "Drive". */
    static juce::String parameterName (int index);

    /** A product parameter: formats its value text and routes each new value to the engine. */
    class VortelParameter : public QuillmereVortel::VortelParameterBase
    {
    public:
        VortelParameter (int index, float defaultValue, const juce::String& name, TamborellAudioProcessor* owner);

        void setValue (float newValue) override;
        juce::String getText (float normalisedValue, int maximumLength) const override;
        std::optional<float> parseValueText (const juce::String& text) const override;

        tamborell::ParameterKind getKind() const noexcept { return kind; }

        /** The name without spaces: the parameter's key in the state document. */
        juce::String getStateKey() const { return getName (1024).removeCharacters (" "); }

    private:
        void route (float v) noexcept;

        template <typename Function>
        void forEachVoice (Function&& f) noexcept;

        TamborellAudioProcessor& owner;
        const tamborell::ParameterKind kind;
        const int instrument; // -1 for the master section
    };

    TamborellAudioProcessor();
    ~TamborellAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}

    /** Silence at once: every voice stopped, the reverb's tail cleared. */
    void reset() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) TAMBORELL_NONBLOCKING override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The product's own "Bypass", so that no format adds a second one. */
    juce::AudioProcessorParameter* getBypassParameter() const override { return params[bypassIndex]; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts list the one program by name (some validators fail a program without one).
    const juce::String getProgramName (int) override { return getPresetDisplayName(); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override { restoreState (data, sizeInBytes); }
    bool restoreState (const void* data, int sizeInBytes) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    /** The state document: 28 parameters, the step grid, random flags and sequencer settings. */
    std::unique_ptr<juce::XmlElement> createStateXml();

    /** Applies a state document: read whole first, then stored into the fields the audio
        thread reads without ever making it wait. A preset leaves "Bypass" and the locked
        parameters alone; a restored state or a pasted document sets every parameter. False
        when the document was not one of ours and nothing changed. */
    bool applyStateXml (const juce::XmlElement* document, bool isPreset);

    /** Step length in whole notes from the rate menu, the triplet flag and the time signature. */
    void updateStepLength (int numerator, int denominator) noexcept;

    /** The factory "(Init)" preset, whose values become the parameters' defaults; without
        it, every parameter at its default through the host-notifying path. */
    void loadInitPreset();

    /** Loads a preset file; a file that is missing, unmarked, too large or doesn't parse
        applies nothing. The preset path follows the file either way. */
    bool loadPresetFile (const juce::File& file);

    /** Writes the state document as a preset, whole or not at all. Empty on success, else the
        message to show. */
    juce::String savePresetFile (const juce::File& file);

    void copyStateToClipboard();
    void pasteStateFromClipboard();

    /** The step grid, step count, triplet flag and rate from a pattern file, if it reads. */
    void loadPatternFile (const juce::String& path);

    /** The pattern file of a name the user typed, in the presets root's "Patterns" folder; no
        file for a name that patternNameProblem refuses. */
    juce::File patternFileForName (const juce::String& name);

    /** Writes the current pattern; empty on success, else the message to show. */
    juce::String savePatternFile (const juce::File& file);

    /** The global settings: note mapping, sequencer start and stop, window scale, skin. */
    void loadSettings();

    /** The step count and the rate from any source (a file, a state, the window), limited
        before the audio thread sees them: counts into 1..32, rates into 0..5. */
    void setStepCount (int steps) noexcept;
    void setRate (int newRateIndex, bool triplet) noexcept;

    /** The MIDI note an instrument answers to and the sequencer plays for its row. */
    void setInstrumentNote (int instrument, int note);

    /** Writes the product settings this instance changed since it last read or wrote them, into
        the file as it stands, so that another instance's changes survive. */
    bool saveSettings();

    std::unique_ptr<juce::XmlElement> createPatternXml() const;

    /** The pattern as the MIDI file holds it: grid, count, notes, rate and triplet flag, copied
        at once. */
    tamborell::PatternSnapshot capturePattern() const;

    /** Where the pattern's MIDI file for dragging out lives: "Tamborell.mid" in the data root's
        Temp folder; no file without a data root. */
    juce::File patternMidiFileLocation() const;

    /** Switches the sequencer off and writes the pattern as that MIDI file, whole or not at all.
        The file written, or no file when it could not be written. */
    juce::File writePatternMidiFile();

    /** Six new synthesisers with two voices each, at the current sample rate. */
    void createSynths();

    /** Takes the process's decoded recordings (the first instance decodes them); then builds
        the sounds. */
    void shareRecordings();

    /** Ten sounds per synthesiser over the shared recordings, replaced with processing suspended. */
    void createSounds();

    /** Renders the unmuted instruments, master gain, drive and the reverb send into a
        two-channel buffer that holds zeros on entry. */
    void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numSamples) noexcept;

    /** Sizes the work buffers; they keep their memory when it suffices. */
    void prepareWorkBuffers (int numSamples);

    /** The notes the sequencer wrote in the last block. */
    const juce::MidiBuffer& getSequencerMidi() const noexcept { return sequencerMidi; }

    juce::String getStateTag() const;

    //==============================================================================
    std::array<VortelParameter*, numParameters> params {};
    std::array<std::unique_ptr<QuillmereVortel::ClapSynth>, tamborell::numInstruments> synths;
    std::shared_ptr<const tamborell::SharedRecordings> recordings; // one copy for the whole process

    LinearRamp masterGain;
    std::atomic<double> tempo { 120.0 };
    std::array<std::atomic<bool>, tamborell::numInstruments> mutes;
    std::array<std::atomic<int>, tamborell::numInstruments> instrumentNotes;
    std::atomic<int> startNote { 72 }, stopNote { 74 };
    std::atomic<int> rateIndex { 3 };
    std::atomic<double> stepLength { 0.25 };
    std::atomic<bool> tripletMode { false };
    std::atomic<bool> sequencerPower { true };
    std::atomic<bool> sequencerPlaying { false };
    std::atomic<bool> startedByKey { false };
    std::atomic<bool> keyHeld { false };
    std::atomic<bool> startWithKey { false };
    std::atomic<bool> detectNoteOff { false };
    std::atomic<bool> arpReset { true };
    std::atomic<bool> sequencerRestartRequested { false }; // the sequencer starts over at step 0
    std::atomic<int> stepCount { tamborell::numSteps };
    Arpeggiator arpeggiator;
    std::atomic<bool> gridChanged { false };
    std::atomic<int> stateApplications { 0 }; // counts applied states, presets and pastes
    VortelSettings settings;
    juce::AudioBuffer<float> reverbBuffer;
    PlateReverb reverb;
    LinearRamp reverbAmount;
    DriveStage drive;
    MidiLearnMap midiLearn { *this };
    std::unique_ptr<vortel::VortelLookAndFeel> lookAndFeel; // for the editor and its menus
    std::shared_ptr<SharedData> sharedData { SharedData::getInstance() };

    // The update-notification download; checked once, at the end of construction.
    vortel::PluginNotifications notifications { vortel::notification::productIdentifier };

    /** The longest stretch rendered in one go; longer host blocks are split. */
    static constexpr int maxChunkSize = 2048;

private:
    struct Transport
    {
        bool playing = false;
        double tempo = 120.0, position = 0.0;
        int numerator = 4, denominator = 4;
    };

    void processChunk (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const Transport& transport) noexcept;

    // Does on the message thread what the audio thread only flags: tells the host about
    // parameters that learned controllers moved, and writes a changed MIDI-learn map.
    struct PendingWrites : private juce::Timer
    {
        explicit PendingWrites (MidiLearnMap& m) : map (m) { startTimerHz (30); }
        ~PendingWrites() override { stopTimer(); map.saveIfChanged(); }
        void timerCallback() override
        {
            map.notifyHostOfMovedParameters();
            map.saveIfChanged();
        }
        MidiLearnMap& map;
    };

    PendingWrites pendingWrites { midiLearn };

    // The product settings as last read or written, to tell which ones this instance changed.
    std::map<juce::String, double> settingsAsLoaded;
    std::vector<std::pair<juce::String, double>> productSettingValues() const;

    void advanceSequencer (int& position, int target, int numSamples, double hostPosition) noexcept;
    void stopSequencer (int samplePosition) noexcept;

    // The sequencer's notes and the host's MIDI of the current chunk; sized once so that a
    // block never allocates.
    juce::MidiBuffer sequencerMidi, chunkMidi;

    // Targets written by whichever thread moves a parameter and taken up by the audio thread at
    // the start of its next block, so that only the audio thread ever steps a ramp.
    std::atomic<float> masterGainTarget { 0.01f }, reverbAmountTarget { 0.01f };

    void writeDefaultPattern();
    void prepareReverb();

    // What the state document holds, as plain values: copied out of the shared fields for a
    // save, and read from a document before a load swaps it in.
    struct StateSnapshot
    {
        std::array<float, numParameters> values {};
        std::array<bool, numParameters> applies {}; // a preset leaves some parameters alone
        std::array<std::array<bool, tamborell::numSteps>, tamborell::numInstruments> grid {};
        std::array<bool, tamborell::numInstruments> randomRows {};
        bool sequencerPower = false, tripletMode = false;
        int numSteps = tamborell::numSteps, rateIndex = 2;
    };

    StateSnapshot captureState() const;
    void swapInState (const StateSnapshot& snapshot);

    // Held by state saves and loads (and pattern loads) while they copy fields out or in; the
    // audio thread never takes it.
    juce::CriticalSection stateLock;


    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamborellAudioProcessor)
};
