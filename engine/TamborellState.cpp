// The state document: what the host stores in its project, what a preset file holds and what
// goes to the clipboard.
#include "TamborellAudioProcessor.h"
#include "SafeFile.h"

namespace
{
    juce::String stepKey (size_t row, size_t step)
    {
        return juce::String (tamborell::instruments[row].keyPrefix) + "Step" + juce::String ((int) step);
    }

    juce::String randomKey (size_t row)
    {
        return juce::String (tamborell::instruments[row].keyPrefix) + "Random";
    }
}

juce::String TamborellAudioProcessor::getStateTag() const
{
    return juce::String (getName()).removeCharacters (" ") + "_SETTINGS";
}

TamborellAudioProcessor::StateSnapshot TamborellAudioProcessor::captureState() const
{
    StateSnapshot snapshot;

    for (size_t i = 0; i < params.size(); ++i)
        snapshot.values[i] = params[i]->getValue();

    // The audio thread re-draws the random rows while this copies them; a row caught between
    // two draws is as random as either, and no other row is written there.
    for (size_t row = 0; row < (size_t) tamborell::numInstruments; ++row)
    {
        for (size_t step = 0; step < (size_t) tamborell::numSteps; ++step)
            snapshot.grid[row][step] = arpeggiator.grid[row][step];

        snapshot.randomRows[row] = arpeggiator.randomRows[row];
    }

    snapshot.sequencerPower = sequencerPower;
    snapshot.numSteps = arpeggiator.getNumSteps();
    snapshot.tripletMode = tripletMode;
    snapshot.rateIndex = rateIndex;
    return snapshot;
}

std::unique_ptr<juce::XmlElement> TamborellAudioProcessor::createStateXml()
{
    const auto snapshot = [this]
    {
        const juce::ScopedLock lock (stateLock);
        return captureState();
    }();

    auto document = std::make_unique<juce::XmlElement> (getStateTag());

    for (size_t i = 0; i < params.size(); ++i)
        document->setAttribute (params[i]->getStateKey(), (double) snapshot.values[i]);

    for (size_t step = 0; step < (size_t) tamborell::numSteps; ++step)
        for (size_t row = 0; row < (size_t) tamborell::numInstruments; ++row)
            document->setAttribute (stepKey (row, step), snapshot.grid[row][step] ? 1 : 0);

    for (size_t row = 0; row < (size_t) tamborell::numInstruments; ++row)
        document->setAttribute (randomKey (row), snapshot.randomRows[row] ? 1 : 0);

    document->setAttribute ("SequencerPower", snapshot.sequencerPower ? 1 : 0);
    document->setAttribute ("SequencerSteps", snapshot.numSteps);
    document->setAttribute ("StepperTriplet", snapshot.tripletMode ? 1 : 0);
    document->setAttribute ("CurrentRate", snapshot.rateIndex);
    return document;
}

void TamborellAudioProcessor::swapInState (const StateSnapshot& snapshot)
{
    // Every field here is an atomic of its own that a block reads and limits by itself, as it
    // does when the window or the host moves one, so the audio thread is never made to wait:
    // the one block that renders during these few stores may hear part of the new state early.
    for (size_t i = 0; i < params.size(); ++i)
        if (snapshot.applies[i])
            params[i]->setValue (snapshot.values[i]);

    for (size_t row = 0; row < (size_t) tamborell::numInstruments; ++row)
    {
        for (size_t step = 0; step < (size_t) tamborell::numSteps; ++step)
            arpeggiator.grid[row][step] = snapshot.grid[row][step];

        arpeggiator.randomRows[row] = snapshot.randomRows[row];
    }

    sequencerPower = snapshot.sequencerPower;
    setStepCount (snapshot.numSteps);
    setRate (snapshot.rateIndex, snapshot.tripletMode);
}

bool TamborellAudioProcessor::applyStateXml (const juce::XmlElement* document, bool isPreset)
{
    if (document == nullptr || ! document->getTagName().equalsIgnoreCase (getStateTag()))
        return false;

    // Everything is read from the document before anything changes.
    StateSnapshot snapshot;

    for (size_t i = 0; i < params.size(); ++i)
    {
        auto* parameter = params[i];

        if (isPreset && (parameter->getKind() == tamborell::ParameterKind::bypass
                         || isParameterLocked (parameter->getName (50))))
            continue;

        snapshot.values[i] = parameter->valueFromStoredText (document->getStringAttribute (parameter->getStateKey()));
        snapshot.applies[i] = true;
    }

    for (size_t step = 0; step < (size_t) tamborell::numSteps; ++step)
        for (size_t row = 0; row < (size_t) tamborell::numInstruments; ++row)
            snapshot.grid[row][step] = document->getBoolAttribute (stepKey (row, step), false);

    for (size_t row = 0; row < (size_t) tamborell::numInstruments; ++row)
        snapshot.randomRows[row] = document->getBoolAttribute (randomKey (row), false);

    snapshot.sequencerPower = document->getBoolAttribute ("SequencerPower", false);

    // A document may come from anywhere (the clipboard, an edited file): a step count that is
    // no count plays the whole grid, and a rate outside the menu leaves the rate as it is.
    const auto steps = document->getIntAttribute ("SequencerSteps", tamborell::numSteps);
    snapshot.numSteps = steps >= 1 && steps <= tamborell::numSteps ? steps : tamborell::numSteps;
    snapshot.tripletMode = document->getBoolAttribute ("StepperTriplet", false);
    const auto rate = document->getIntAttribute ("CurrentRate", 2);
    snapshot.rateIndex = juce::isPositiveAndBelow (rate, 6) ? rate : rateIndex.load();

    {
        // One save or load at a time, so that a save on the host's thread never holds half of
        // a load made on the message thread.
        const juce::ScopedLock lock (stateLock);
        swapInState (snapshot);
    }

    // The host hears of the new values after the swap, without any lock held: its listeners
    // may take locks of their own.
    for (size_t i = 0; i < params.size(); ++i)
    {
        if (! snapshot.applies[i])
            continue;

        auto* parameter = params[i];
        parameter->beginChangeGesture();
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
        parameter->endChangeGesture();
    }

    gridChanged = true;
    ++stateApplications;
    sendChangeMessage();
    return true;
}

void TamborellAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto document = createStateXml();
    document->setAttribute ("Preset", getPresetName());
    document->setAttribute ("ParameterLock", getParameterLockText());
    copyXmlToBinary (*document, destData);
}

bool TamborellAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return false;

    // A blob shorter than the text length its header announces was cut off on the way; JUCE
    // would parse what is left and reset everything after the cut to defaults.
    const auto announcedLength = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (announcedLength > (juce::uint32) sizeInBytes - 8)
        return false;

    // The text of JUCE's binary form (a magic number, the length, the text), parsed with the
    // same care as a file: checked as UTF-8 bytes, and no larger than a file.
    const auto document = juce::ByteOrder::littleEndianInt (data) == 0x21324356 && announcedLength > 0
        ? tamborell::parseXmlSafely (static_cast<const char*> (data) + 8, (size_t) announcedLength)
        : nullptr;

    if (document == nullptr)
        return false;

    const auto applied = applyStateXml (document.get(), false);

    setPresetName (document->getStringAttribute ("Preset"));
    setParameterLockText (document->getStringAttribute ("ParameterLock"));
    return applied;
}


void TamborellAudioProcessor::setStepCount (int steps) noexcept
{
    arpeggiator.setNumSteps (steps);
    stepCount = arpeggiator.getNumSteps();
}

void TamborellAudioProcessor::setRate (int newRateIndex, bool triplet) noexcept
{
    tripletMode = triplet;
    rateIndex = juce::jlimit (0, 5, newRateIndex);
}
