/*
 * Gives products their shared name, default bus layouts, and preset and parameter lock details.
 * One lock guards the preset name, the lock text and the list parsed from it, and the getters
 * return copies, so a caller can use a result after the lock is released.
 */
#include "VortelProcessor.h"
#include "PluginIdentity.h"

VortelProcessor::VortelProcessor() = default;

const juce::String VortelProcessor::getName() const
{
    return tamborell::identity::name;
}

bool VortelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    // Stereo into mono is refused, and so is a layout without an input.
    return (in == juce::AudioChannelSet::mono() && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo()))
        || (in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::stereo());
}

void VortelProcessor::setPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (presetInfoLock);
    presetName = name;
}

juce::String VortelProcessor::getPresetName() const
{
    const juce::ScopedLock lock (presetInfoLock);
    return presetName;
}

juce::String VortelProcessor::getPresetDisplayName() const
{
    auto name = getPresetName().trim();

    // A session saved on another system may hold a path with backslashes.
    if (name.containsAnyOf ("/\\"))
    {
        // Each cut returns the whole text when its separator is missing, so either kind of path
        // works: "C:\Kits\Dry.v2.qmp" gives "Dry.v2".
        const auto fileName = name.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
        const auto stem = fileName.upToLastOccurrenceOf (".", false, false);
        // A file named just ".qmp" has no stem and keeps its full name.
        name = stem.isNotEmpty() ? stem : fileName;
    }

    return name.isNotEmpty() ? name : juce::String ("(Init)");
}

void VortelProcessor::setParameterLockText (const juce::String& text)
{
    const juce::ScopedLock lock (presetInfoLock);
    parameterLockText = text;
    // Cleared first because addTokens appends. "A||B" gives two names, while the text itself is
    // kept unchanged for the state.
    parameterLocks.clear();
    parameterLocks.addTokens (text, "|", "");
    parameterLocks.removeEmptyStrings();
}

juce::String VortelProcessor::getParameterLockText() const
{
    const juce::ScopedLock lock (presetInfoLock);
    return parameterLockText;
}

bool VortelProcessor::isParameterLocked (const juce::String& name) const
{
    const juce::ScopedLock lock (presetInfoLock);
    // The whole name must match, including upper and lower case.
    return parameterLocks.contains (name);
}

juce::StringArray VortelProcessor::getParameterLocks() const
{
    const juce::ScopedLock lock (presetInfoLock);
    return parameterLocks;
}
