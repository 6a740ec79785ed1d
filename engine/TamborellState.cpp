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

    // A value read from a document: its default when it is not a finite float.
    float finiteOrDefault (double v, float defaultValue)
    {
        const auto f = (float) v;
        return std::isfinite (v) && std::isfinite (f) ? f : defaultValue;
    }
}

juce::String TamborellAudioProcessor::getStateTag() const
{
    return juce::String (getName()).removeCharacters (" ") + "_SETTINGS";
}

std::unique_ptr<juce::XmlElement> TamborellAudioProcessor::createStateXml()
{
    const juce::ScopedLock lock (getCallbackLock());
    auto document = std::make_unique<juce::XmlElement> (getStateTag());

    for (auto* parameter : params)
        document->setAttribute (parameter->getStateKey(), (double) parameter->getValue());

    for (size_t step = 0; step < (size_t) tamborell::numSteps; ++step)
        for (size_t row = 0; row < (size_t) tamborell::numInstruments; ++row)
            document->setAttribute (stepKey (row, step), arpeggiator.grid[row][step] ? 1 : 0);

    for (size_t row = 0; row < (size_t) tamborell::numInstruments; ++row)
        document->setAttribute (randomKey (row), arpeggiator.randomRows[row] ? 1 : 0);

    document->setAttribute ("SequencerPower", sequencerPower ? 1 : 0);
    document->setAttribute ("SequencerSteps", arpeggiator.getNumSteps());
    document->setAttribute ("StepperTriplet", tripletMode ? 1 : 0);
    document->setAttribute ("CurrentRate", rateIndex.load());
    return document;
}

bool TamborellAudioProcessor::applyStateXml (const juce::XmlElement* document, bool isPreset)
{
    suspendProcessing (true);
    const auto accepted = document != nullptr && document->getTagName().equalsIgnoreCase (getStateTag());

    if (accepted)
    {
        const juce::ScopedLock lock (getCallbackLock());

        for (auto* parameter : params)
        {
            if (isPreset && (parameter->getKind() == tamborell::ParameterKind::bypass
                             || isParameterLocked (parameter->getName (50))))
                continue;

            const auto defaultValue = parameter->getDefaultValue();
            const auto v = finiteOrDefault (document->getDoubleAttribute (parameter->getStateKey(), defaultValue), defaultValue);

            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (v);
            parameter->endChangeGesture();
        }

        for (size_t step = 0; step < (size_t) tamborell::numSteps; ++step)
            for (size_t row = 0; row < (size_t) tamborell::numInstruments; ++row)
                arpeggiator.grid[row][step] = document->getBoolAttribute (stepKey (row, step), false);

        for (size_t row = 0; row < (size_t) tamborell::numInstruments; ++row)
            arpeggiator.randomRows[row] = document->getBoolAttribute (randomKey (row), false);

        sequencerPower = document->getBoolAttribute ("SequencerPower", false);

        // Counts and indices from a file are limited before they can index the grid or the rates.
        setStepCount (document->getIntAttribute ("SequencerSteps", tamborell::numSteps));
        setRate (document->getIntAttribute ("CurrentRate", 2), document->getBoolAttribute ("StepperTriplet", false));

        gridChanged = true;
        ++stateApplications;
        sendChangeMessage();
    }

    suspendProcessing (false);
    return accepted;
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
    // same care as a file.
    const auto document = juce::ByteOrder::littleEndianInt (data) == 0x21324356 && announcedLength > 0
        ? tamborell::parseXmlSafely (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, (int) announcedLength))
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
