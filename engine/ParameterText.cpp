/*
 * Turns normalised parameter values from 0 to 1 into display text, and typed text back into such
 * values. The kind derived from a parameter's name picks the formula and the unit in both
 * directions, so each formula in valueText has its inverse in parseValueText or decibelsToValue,
 * and the two must change together. Typed text is split into a number and a unit, the unit is
 * checked against the kind, and the result is clamped at the very end. The functions keep no state
 * between calls.
 */
#include "ParameterText.h"

namespace tamborell
{
    namespace
    {
        // A number with one decimal; "-100" marks the floor of the decibel scale, shown as -inf.
        // A number with one decimal, without the sign of a value that rounds to zero.
        juce::String tenthsText (double x)
        {
            const auto text = juce::String (x, 1);
            return text == "-0.0" ? juce::String ("0.0") : text;
        }

        juce::String decibelText (double d)
        {
            auto number = tenthsText (juce::jmax (-100.0, d));

            // The test is on the rounded text, so -99.96, which prints as "-100.0", becomes -inf
            // as well.
            if (number.contains ("-100"))
                number = "-inf ";

            return number + "dB";
        }

        // The leading number of a text, with the rest of the text after it; nothing if the text
        // doesn't start with a finite number.
        std::optional<std::pair<double, juce::String>> splitNumber (const juce::String& text)
        {
            const auto trimmed = text.trim();
            auto end = trimmed.getCharPointer();

            if (*end == '+' || *end == '-')
                ++end;

            int digits = 0, points = 0;

            while (end.isDigit() || *end == '.')
            {
                digits += end.isDigit() ? 1 : 0;
                points += *end == '.' ? 1 : 0;
                ++end;
            }

            // A lone sign, a lone point or "1.2.3" is refused here. An exponent isn't read: "1e5"
            // splits into 1 and "e5", which then fails the caller's unit check.
            if (digits == 0 || points > 1)
                return std::nullopt;

            // The pointer difference serves as a character count because only ASCII signs, digits
            // and points were passed over.
            const auto numberLength = (int) (end - trimmed.getCharPointer());
            const auto number = trimmed.substring (0, numberLength).getDoubleValue();

            if (! std::isfinite (number))
                return std::nullopt;

            return std::make_pair (number, trimmed.substring (numberLength).trim());
        }

        bool isOneOf (const juce::String& unit, std::initializer_list<const char*> accepted)
        {
            for (auto* a : accepted)
                if (unit.equalsIgnoreCase (a))
                    return true;

            return false;
        }

        // Converts decibels to the parameter value that produces them, not yet clamped: a volume
        // of +6 dB comes out above 1 and parseValueText cuts it. For "-inf" the gain stays 0,
        // which gives the value 0.
        std::optional<float> decibelsToValue (const juce::String& text, bool masterGain)
        {
            const auto trimmed = text.trim();
            double gain = 0.0;

            if (trimmed.startsWithIgnoreCase ("-inf"))
            {
                if (! isOneOf (trimmed.substring (4).trim(), { "", "dB" }))
                    return std::nullopt;
            }
            else
            {
                const auto split = splitNumber (trimmed);

                if (! split || ! isOneOf (split->second, { "", "dB" }))
                    return std::nullopt;

                gain = std::pow (10.0, split->first / 20.0);
            }

            if (! masterGain)
                return (float) std::sqrt (gain); // the level is the value squared

            // Inverts the squared part of masterGainCurve; dividing by 1.4084507 is multiplying by
            // 0.71, so 0 dB gives 0.71.
            if (gain <= 1.0)
                return (float) (std::sqrt (gain) / 1.4084507);

            // Inverts the straight part: +6 dB is a gain of about 1.995, which gives about 0.9986.
            return (float) (0.71 + (gain - 1.0) / 3.4482756);
        }
    }

    // Matching is case-sensitive, and the first four words need a space before them, so a bare
    // "Volume" is of kind other.
    ParameterKind parameterKindForName (const juce::String& name)
    {
        if (name.endsWith (" Volume"))  return ParameterKind::volume;
        if (name.endsWith (" Pan"))     return ParameterKind::pan;
        if (name.endsWith (" Pitch"))   return ParameterKind::pitch;
        if (name.endsWith (" Mute"))    return ParameterKind::mute;
        if (name == "Drive")            return ParameterKind::drive;
        if (name == "Reverb")           return ParameterKind::reverb;
        if (name == "Master Gain")      return ParameterKind::masterGain;
        if (name == "Bypass")           return ParameterKind::bypass;
        return ParameterKind::other;
    }

    float masterGainCurve (float v) noexcept
    {
        // Dividing by the default itself, as a float, makes the default exactly unity gain.
        constexpr float unityPoint = 0.71f;

        // Compared as doubles, 0.71f lies just below 0.71, so the default takes this branch and
        // gives exactly 1.
        if ((double) v <= 0.71)
        {
            const auto scaled = (double) v / (double) unityPoint;
            return (float) (scaled * scaled);
        }

        return 1.0f + (v - 0.71f) * 3.4482756f;
    }

    juce::String valueText (ParameterKind kind, float v)
    {
        // NaN would pass through jlimit, and converting it to int below is undefined, so it is
        // replaced first.
        v = std::isnan (v) ? 0.0f : juce::jlimit (0.0f, 1.0f, v);

        switch (kind)
        {
            case ParameterKind::volume:
            {
                const auto level = (double) v * v;
                // Zero has no logarithm, so it is given the floor directly. A value of 0.5 has
                // level 0.25 and reads "-12.0dB".
                return decibelText (level > 0.0 ? 20.0 * std::log10 (level) : -100.0);
            }

            case ParameterKind::pan:
            {
                // The cast cuts towards zero: 0.75 gives "50R", and anything less than one step
                // from the middle reads "Center".
                const auto n = (int) (v * 200.0f - 100.0f);

                if (n > 0)  return juce::String (n) + "R";
                if (n < 0)  return juce::String (-n) + "L";
                return "Center";
            }

            case ParameterKind::pitch:
            {
                const auto number = tenthsText (v * 24.0f - 12.0f);
                // The sign is chosen from the rounded number, so a shift of 0.04 reads "0.0st"
                // without a plus.
                return (number.getDoubleValue() > 0.0 ? "+" : "") + number + "st";
            }

            // Exactly 0.5 still reads "on", meaning not muted, whereas bypass at 0.5 already
            // counts as on.
            case ParameterKind::mute:       return v > 0.5f ? "mute" : "on";
            case ParameterKind::drive:
            case ParameterKind::reverb:     return juce::String ((int) (v * 100.0f)) + "%";

            case ParameterKind::masterGain:
            {
                const auto gain = (double) masterGainCurve (v);
                return decibelText (gain > 0.0 ? 20.0 * std::log10 (gain) : -100.0);
            }

            case ParameterKind::bypass:     return v < 0.5f ? "off" : "on";
            case ParameterKind::other:      break;
        }

        return juce::String (v);
    }

    std::optional<float> parseValueText (ParameterKind kind, const juce::String& text)
    {
        const auto trimmed = text.trim();
        std::optional<float> result;

        switch (kind)
        {
            case ParameterKind::volume:     result = decibelsToValue (trimmed, false); break;
            case ParameterKind::masterGain: result = decibelsToValue (trimmed, true); break;

            case ParameterKind::pan:
            {
                if (isOneOf (trimmed, { "Center", "Centre", "C" }))
                {
                    result = 0.5f;
                    break;
                }

                if (const auto split = splitNumber (trimmed))
                {
                    // Positive is right: "50R" and "50" both become 50.01 and then 0.75005, which
                    // valueText cuts back to 50. Without a letter, a minus sign means left.
                    auto n = split->first;
                    const auto hasSide = isOneOf (split->second, { "L", "R" });

                    // A side is named by its letter, not by a sign as well ("-50L").
                    if (hasSide && (trimmed.startsWithChar ('-') || trimmed.startsWithChar ('+')))
                        break;

                    if (isOneOf (split->second, { "L" }))
                        n = -n;
                    else if (! isOneOf (split->second, { "R", "" }))
                        break;

                    // The text cuts towards 0, so aim a hair past the whole number to read back the same.
                    result = (float) ((n + (n > 0 ? 0.01 : n < 0 ? -0.01 : 0.0) + 100.0) / 200.0);
                }
                break;
            }

            case ParameterKind::pitch:
                // "+3.0st" gives (3 + 12) / 24 = 0.625.
                if (const auto split = splitNumber (trimmed); split && isOneOf (split->second, { "", "st" }))
                    result = (float) ((split->first + 12.0) / 24.0);
                break;

            case ParameterKind::drive:
            case ParameterKind::reverb:
                if (const auto split = splitNumber (trimmed); split && isOneOf (split->second, { "", "%" }))
                    result = (float) ((split->first > 0.0 ? split->first + 0.01 : split->first) / 100.0); // the text cuts towards 0
                break;

            case ParameterKind::mute:
                if (isOneOf (trimmed, { "mute", "muted" }))     result = 1.0f;
                else if (isOneOf (trimmed, { "on" }))           result = 0.0f;
                break;

            case ParameterKind::bypass:
                // "on" is 1 here but 0 for mute, so the two kinds can't share a word list.
                if (isOneOf (trimmed, { "on" }))                result = 1.0f;
                else if (isOneOf (trimmed, { "off" }))          result = 0.0f;
                break;

            case ParameterKind::other:
                if (const auto split = splitNumber (trimmed); split && split->second.isEmpty())
                    result = (float) split->first;
                break;
        }

        // Finite results out of range are clamped, so "150%" gives 1. One that overflowed is
        // refused instead: "9999dB" makes the gain infinite and yields nothing.
        if (result && std::isfinite (*result))
            return juce::jlimit (0.0f, 1.0f, *result);

        return std::nullopt;
    }
}
