// Preset and pattern files, the factory init preset and the clipboard.
#include "TamborellAudioProcessor.h"
#include "PatternName.h"
#include "SafeFile.h"

namespace
{
    // Every state document starts with its tag, the product's name followed by "_SETTINGS":
    // the loader looks for the name, the saver's read-back for the suffix.
    const char* const presetMarker = "Tambor";
    const char* const savedPresetMarker = "SETTINGS";
    constexpr int markerWindow = 4096;

    const char* const presetSaveFailed = "The preset could not be saved. Check that the folder exists and can be written.";
    const char* const patternSaveFailed = "The pattern could not be saved. Check that the folder exists and can be written.";

    juce::String stepKey (size_t row, size_t step)
    {
        return juce::String (tamborell::instruments[row].keyPrefix) + "Step" + juce::String ((int) step);
    }
}

//==============================================================================
bool TamborellAudioProcessor::loadPresetFile (const juce::File& file)
{
    setPresetName (file.getFullPathName());

    const auto start = tamborell::readFileStart (file, markerWindow);

    if (! start || ! start->containsIgnoreCase (presetMarker))
        return false;

    // Parsed whole before anything is applied: a file that fails changes nothing.
    const auto document = tamborell::readXmlFile (file);
    return document != nullptr && applyStateXml (document.get(), true);
}

juce::String TamborellAudioProcessor::savePresetFile (const juce::File& file)
{
    const auto document = createStateXml();

    if (! tamborell::writeXmlFile (*document, file))
        return presetSaveFailed;

    const auto written = tamborell::readFileStart (file, markerWindow);
    return written && written->contains (savedPresetMarker) ? juce::String() : juce::String (presetSaveFailed);
}

void TamborellAudioProcessor::loadInitPreset()
{
    suspendProcessing (true);

    const auto presets = settings.getPresetsFolder();
    const auto file = presets.getChildFile ("Factory").getChildFile ("(Init).qmp");

    if (presets != juce::File() && file.existsAsFile() && loadPresetFile (file))
    {
        // What the init preset holds becomes what a parameter falls back to and returns to.
        for (auto* parameter : params)
            parameter->setDefaultValue (parameter->getValue());
    }
    else
    {
        // No init preset, or one that doesn't read: the built-in defaults, so that every value
        // reaches the engine either way.
        for (auto* parameter : params)
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

        setPresetName ("(Init)");
    }

    suspendProcessing (false);
}

void TamborellAudioProcessor::copyStateToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (tamborell::xmlFileText (*createStateXml()));
}

void TamborellAudioProcessor::pasteStateFromClipboard()
{
    applyStateXml (tamborell::parseXmlSafely (juce::SystemClipboard::getTextFromClipboard()).get(), false);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> TamborellAudioProcessor::createPatternXml() const
{
    auto pattern = std::make_unique<juce::XmlElement> (juce::String (getName()).removeCharacters (" ") + "_PATTERN");

    for (size_t step = 0; step < (size_t) tamborell::numSteps; ++step)
        for (size_t row = 0; row < (size_t) tamborell::numInstruments; ++row)
            pattern->setAttribute (stepKey (row, step), arpeggiator.grid[row][step] ? 1 : 0);

    pattern->setAttribute ("SequencerSteps", arpeggiator.getNumSteps());
    pattern->setAttribute ("StepperTriplet", tripletMode ? 1 : 0);
    pattern->setAttribute ("CurrentRate", rateIndex.load());
    return pattern;
}

void TamborellAudioProcessor::loadPatternFile (const juce::String& path)
{
    // Any element reads as a pattern; a state document gives its grid and timing.
    const auto pattern = tamborell::readXmlFile (juce::File (path));

    if (pattern == nullptr)
        return;

    // Changed whole with respect to a state save on the host's thread.
    const juce::ScopedLock lock (stateLock);

    for (size_t step = 0; step < (size_t) tamborell::numSteps; ++step)
        for (size_t row = 0; row < (size_t) tamborell::numInstruments; ++row)
            arpeggiator.grid[row][step] = pattern->getBoolAttribute (stepKey (row, step), false);

    setStepCount (pattern->getIntAttribute ("SequencerSteps", tamborell::numSteps));
    setRate (pattern->getIntAttribute ("CurrentRate", 2), pattern->getBoolAttribute ("StepperTriplet", false));
}

juce::File TamborellAudioProcessor::patternFileForName (const juce::String& name)
{
    if (tamborell::patternNameProblem (name).isNotEmpty())
        return {};

    const auto presets = settings.getPresetsFolder();

    if (presets == juce::File())
        return {};

    // Whatever the name, the file lies directly in the Patterns folder or there is none.
    const auto folder = presets.getChildFile ("Patterns");
    // Joined by hand: getChildFile would take a name beginning with "~" for a home folder.
    const auto file = juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name + ".ptr");
    return file.getParentDirectory() == folder && file.getFileName() == name + ".ptr" ? file : juce::File();
}

juce::String TamborellAudioProcessor::savePatternFile (const juce::File& file)
{
    return tamborell::writeXmlFile (*createPatternXml(), file) ? juce::String() : juce::String (patternSaveFailed);
}
