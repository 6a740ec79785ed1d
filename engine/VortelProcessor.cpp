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

    return (in == juce::AudioChannelSet::mono() && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo()))
        || (in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::stereo());
}
