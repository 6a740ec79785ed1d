// Ties MIDI controllers (CC 0 to 127) to the processor's parameters, in both directions, with
// a pending learn request that the next controller message resolves, and keeps the map in the
// product's MIDI-learn file.
//
// The audio thread resolves learn requests and reads the map for every controller message, so
// both directions of the map are atomics. A change touches both directions, so changes are made
// one at a time under a spin lock that the audio thread only ever tries: when the message thread
// holds it, the learn request waits for the next controller. The file is never written there: an
// assignment raises a flag, and the owner writes the file from the message thread (see
// saveIfChanged).
#pragma once

#include "VortelSettings.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>

class MidiLearnMap
{
public:
    static constexpr int numControllers = 128;
    static constexpr int maxParameters = 64;

    explicit MidiLearnMap (juce::AudioProcessor& owner);

    /** One entry per current parameter of the owner, all unmapped. */
    void setNumParameters();
    void clear() noexcept;

    /** Maps a controller to a parameter, taking it from any other; a controller outside 0..127
        removes the parameter's mapping. Waits for a learn the audio thread is completing, which
        takes a few stores; the file follows from saveIfChanged. */
    void assign (int parameterIndex, int controller) noexcept;

    /** Replaces the whole map by the element's mappings, keyed by parameter ID or name. */
    void loadFromXml (const juce::XmlElement& element);

    /** Writes the mappings this instance changed into the file as it now stands on disk, so that
        another instance's mappings survive. False when the write failed. Message thread. */
    bool saveIfChanged();

    /** The map as this instance holds it, in the file's form. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** The file, read if it is there. */
    void loadFile();

    /** The parameter's key in the file: its ID, or its name without spaces for a parameter
        without one. */
    static juce::String midiLearnKey (const juce::AudioProcessorParameter& parameter);

    int getControllerFor (int parameterIndex) const noexcept;
    int getParameterFor (int controller) const noexcept;

    /** A controller message of a block: resolves a pending learn request, then moves the
        learned parameter. Audio thread: touches only atomics. */
    void handleController (int controller, int value) noexcept;

    /** Tells the host about parameters that controllers moved since the last call. Message
        thread. */
    void notifyHostOfMovedParameters();

    static constexpr int firstChannelModeController = 120;

    /** The parameter waiting for the next controller message, or -1. */
    std::atomic<int> learnRequest { -1 };

private:
    juce::AudioProcessor& owner;
    VortelSettings settings;
    std::array<std::atomic<int>, maxParameters> paramToCC;
    std::array<std::atomic<int>, numControllers> ccToParam;
    std::atomic<int> numParameters { 0 };
    juce::SpinLock writerLock; // held by whichever thread changes the map

    void clearLocked() noexcept;
    void assignLocked (int parameterIndex, int controller) noexcept;
    void markChanged (int parameterIndex) noexcept;

    /** The controller an attribute names, or -1 for anything but a plain number 0..999. */
    static int controllerIn (const juce::XmlElement& element, const juce::String& key);

    std::atomic<juce::uint64> changedSinceSave { 0 }; // one bit per parameter
    std::atomic<juce::uint64> movedParameters { 0 };  // moved by a controller, host not yet told

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnMap)
};
