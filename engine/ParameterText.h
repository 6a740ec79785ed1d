// The kinds of the product's parameters, their value texts and how a typed text is read back.
#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace tamborell
{
    enum class ParameterKind { volume, pan, pitch, mute, drive, reverb, masterGain, bypass, other };

    /** The kind of a parameter, from the control word its name ends with. */
    ParameterKind parameterKindForName (const juce::String& name);

    /** Master gain as a linear factor: 1.0 at the default 0.71, 2.0 (about +6 dB) at 1. */
    float masterGainCurve (float v) noexcept;

    juce::String valueText (ParameterKind kind, float v);

    /** Inverts valueText: "-12.0dB", "50R", "Center", "+3.0st", "50%", "mute", "-inf dB".
        The unit may be left out. Gives nothing for a text that is not a value of the kind. */
    std::optional<float> parseValueText (ParameterKind kind, const juce::String& text);
}
