#include "VortelParameterBase.h"

namespace QuillmereVortel
{
    VortelParameterBase::VortelParameterBase (int indexToUse, const juce::String& parameterName, float initialDefault)
        : juce::AudioProcessorParameterWithID (juce::ParameterID { juce::String (indexToUse), 1 }, parameterName),
          value (initialDefault),
          index (indexToUse),
          defaultValue (initialDefault)
    {
    }

    void VortelParameterBase::setValue (float newValue)
    {
        storeValue (juce::jlimit (0.0f, 1.0f, std::isnan (newValue) ? getDefaultValue() : newValue));
    }

    void VortelParameterBase::storeValue (float v) noexcept
    {
        value.store (v <= 0.000001f ? 0.0f : v, std::memory_order_relaxed);
    }

    juce::String VortelParameterBase::getText (float normalisedValue, int) const
    {
        return juce::String (normalisedValue);
    }

    std::optional<float> VortelParameterBase::parseValueText (const juce::String& text) const
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
            return std::nullopt;

        const auto v = trimmed.getFloatValue();
        return std::isfinite (v) ? std::optional<float> (juce::jlimit (0.0f, 1.0f, v)) : std::nullopt;
    }

    float VortelParameterBase::valueFromStoredText (const juce::String& text) const
    {
        // The whole text must be one number: JUCE's own reading would take "abc" for 0 and
        // "0.5abc" for 0.5. Read without the locale, as the number was written.
        const auto start = text.getCharPointer().findEndOfWhitespace();
        auto end = start;
        const auto number = juce::CharacterFunctions::readDoubleValue (end);
        const auto v = (float) number;

        if (end == start || ! end.findEndOfWhitespace().isEmpty() || ! std::isfinite (number) || ! std::isfinite (v))
            return getDefaultValue();

        return juce::jlimit (0.0f, 1.0f, v);
    }

    float VortelParameterBase::getValueForText (const juce::String& text) const
    {
        // A host can't be told that a text was refused, so a text that isn't a value keeps the
        // parameter where it is instead of throwing it to 0.
        return parseValueText (text).value_or (getValue());
    }
}
