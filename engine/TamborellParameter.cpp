#include "TamborellAudioProcessor.h"

using ParameterKind = tamborell::ParameterKind;

TamborellAudioProcessor::VortelParameter::VortelParameter (int index, float defaultValue, const juce::String& name,
                                                           TamborellAudioProcessor* ownerProcessor)
    : VortelParameterBase (index, name, defaultValue),
      owner (*ownerProcessor),
      kind (tamborell::parameterKindForName (name)),
      instrument (index < 4 * tamborell::numInstruments ? index / 4 : -1)
{
    jassert (ownerProcessor != nullptr);
}

void TamborellAudioProcessor::VortelParameter::setValue (float newValue)
{
    // A host can hand over any float; one that is not a number counts as the default.
    const auto v = juce::jlimit (0.0f, 1.0f, std::isnan (newValue) ? getDefaultValue() : newValue);
    value.store (v, std::memory_order_relaxed);
    route (v);
    storeValue (v);
}

void TamborellAudioProcessor::VortelParameter::route (float v) noexcept
{
    switch (kind)
    {
        case ParameterKind::mute:
            owner.mutes[(size_t) instrument].store (v > 0.5f, std::memory_order_relaxed);
            break;

        case ParameterKind::drive:
            owner.drive.setDrive (v);
            break;

        case ParameterKind::reverb:
            owner.reverbAmountTarget.store (v * v, std::memory_order_relaxed);
            break;

        case ParameterKind::masterGain:
            owner.masterGainTarget.store (tamborell::masterGainCurve (v), std::memory_order_relaxed);
            break;

        case ParameterKind::bypass:
            owner.setBypassed (v >= 0.5f);
            break;

        case ParameterKind::volume:
        case ParameterKind::pan:
        case ParameterKind::pitch:
        case ParameterKind::other:
            break;
    }
}

juce::String TamborellAudioProcessor::VortelParameter::getText (float normalisedValue, int) const
{
    return tamborell::valueText (kind, normalisedValue);
}

std::optional<float> TamborellAudioProcessor::VortelParameter::parseValueText (const juce::String& text) const
{
    return tamborell::parseValueText (kind, text);
}
