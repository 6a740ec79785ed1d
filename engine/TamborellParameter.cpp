/*
 * Carries each host value into the engine. The constructor derives a parameter's kind from its
 * name and its instrument from its index, and both steer everything after. setValue limits the
 * value and passes it to route, which writes an atomic or calls a setter of the owner, or reaches
 * the voices of one instrument through forEachVoice. Value texts depend on the kind alone, in both
 * directions.
 */
#include "TamborellAudioProcessor.h"

using ParameterKind = tamborell::ParameterKind;

TamborellAudioProcessor::VortelParameter::VortelParameter (int indexToUse, float initialDefault, const juce::String& parameterName,
                                                           TamborellAudioProcessor* ownerProcessor)
    : VortelParameterBase (indexToUse, parameterName, initialDefault),
      owner (*ownerProcessor),
      kind (tamborell::parameterKindForName (parameterName)),
      instrument (instrumentOf (indexToUse))
{
    jassert (ownerProcessor != nullptr);
}

void TamborellAudioProcessor::VortelParameter::setValue (float newValue)
{
    // A host can hand over any float; one that is not a number counts as the default.
    const auto v = juce::jlimit (0.0f, 1.0f, std::isnan (newValue) ? getDefaultValue() : newValue);
    value.store (v, std::memory_order_relaxed);
    // The new value is stored before routing, so getValue already returns it while route runs.
    // storeValue then flushes tiny values: 0.0000005 is routed as it is but kept as 0.
    route (v);
    storeValue (v);
}

template <typename Function>
void TamborellAudioProcessor::VortelParameter::forEachVoice (Function&& f) noexcept
{
    // An instrument slot without a synth is skipped; the parameter still keeps its value.
    if (auto& synth = owner.synths[(size_t) instrument])
        synth->forEachVoice (f);
}

void TamborellAudioProcessor::VortelParameter::route (float v) noexcept
{
    switch (kind)
    {
        case ParameterKind::mute:
            // Exactly 0.5 leaves the instrument unmuted, whereas bypass below switches on at 0.5.
            owner.mutes[(size_t) instrument].store (v > 0.5f, std::memory_order_relaxed);
            break;

        case ParameterKind::drive:
            owner.drive.setDrive (v);
            break;

        case ParameterKind::reverb:
            // Squared, so the middle of the range gives 0.25 and small amounts get finer steps.
            // Volume uses the same curve.
            owner.reverbAmountTarget.store (v * v, std::memory_order_relaxed);
            break;

        case ParameterKind::masterGain:
            owner.masterGainTarget.store (tamborell::masterGainCurve (v), std::memory_order_relaxed);
            break;

        case ParameterKind::bypass:
            owner.setBypassed (v >= 0.5f);
            break;

        case ParameterKind::volume:
            forEachVoice ([v] (auto& voice) { voice.setLevel (v * v); });
            break;

        case ParameterKind::pan:
            forEachVoice ([v] (auto& voice) { voice.setPan (v); });
            break;

        case ParameterKind::pitch:
            forEachVoice ([v] (auto& voice) { voice.setPitch (v); });
            break;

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
