/*
 * Pins down the processor's 28 parameters: their order and IDs, their defaults, the text shown for
 * a value and read back from typing, the limits on stored values, and the points where the
 * switches flip. Each test gets a fresh processor from the fixture and reaches parameters by
 * index, four controls for each of six instruments and then four master ones. The text tables run
 * in both directions, through getText and through parseValueText, and a sweep then joins the two.
 */
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
    // The value is in the parameter's 0 to 1 range. The text is the expected display in one table
    // and the typed input in the other.
    struct TextCase
    {
        int index;
        float value;
        const char* text;
    };

    class ParameterTest : public ::testing::Test
    {
    protected:
        TamborellAudioProcessor processor;

        TamborellAudioProcessor::VortelParameter& parameter (int index) { return *processor.params[(size_t) index]; }
    };
}

TEST_F (ParameterTest, NamesIdsAndDefaultsFollowTheInstrumentOrder)
{
    const char* expectedNames[] = {
        "Bass Drum Volume", "Bass Drum Pan", "Bass Drum Pitch", "Bass Drum Mute",
        "Conga Low Volume", "Conga Low Pan", "Conga Low Pitch", "Conga Low Mute",
        "Conga High Volume", "Conga High Pan", "Conga High Pitch", "Conga High Mute",
        "Bongo Volume", "Bongo Pan", "Bongo Pitch", "Bongo Mute",
        "Claves Volume", "Claves Pan", "Claves Pitch", "Claves Mute",
        "Maracas Volume", "Maracas Pan", "Maracas Pitch", "Maracas Mute",
        "Drive", "Reverb", "Master Gain", "Bypass"
    };
    const float controlDefaults[] = { 1.0f, 0.5f, 0.5f, 0.0f };
    const float masterDefaults[] = { 0.0f, 0.0f, 0.71f, 0.0f };

    // Stops the test here on a wrong count, since the loop indexes the name table and params up to
    // 27.
    ASSERT_EQ (processor.getParameters().size(), 28);

    for (int i = 0; i < 28; ++i)
    {
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p, processor.params[(size_t) i]);
        EXPECT_EQ (p->getParameterID(), juce::String (i));
        EXPECT_EQ (p->getName (100), expectedNames[i]);
        // Below 24 the control is i % 4: index 14 is Bongo Pitch, 14 % 4 = 2, default 0.5. From 24
        // on the master table takes over, so 26 gives 0.71.
        EXPECT_FLOAT_EQ (p->getDefaultValue(), i < 24 ? controlDefaults[i % 4] : masterDefaults[i - 24]);
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue());
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isDiscrete());
    }

    EXPECT_EQ (parameter (4).getName (7), "Conga L");
}

TEST_F (ParameterTest, ValueTexts)
{
    // Volume follows 40 * log10 (value), so 0.5 shows -12.0dB. Pan 0.75 lies halfway to the right,
    // 50R, and 0.502 rounds to Center. The switches differ at exactly 0.5: mute still shows "on",
    // meaning audible, while bypass already shows "on", meaning bypassed.
    const TextCase cases[] = {
        { 0, 1.0f, "0.0dB" },   { 0, 0.5f, "-12.0dB" }, { 0, 0.1f, "-40.0dB" }, { 0, 0.0f, "-inf dB" },
        { 1, 0.75f, "50R" },    { 1, 0.0f, "100L" },    { 1, 0.502f, "Center" }, { 1, 1.0f, "100R" },
        { 2, 1.0f, "+12.0st" }, { 2, 0.5f, "0.0st" },   { 2, 0.0f, "-12.0st" },
        { 3, 0.6f, "mute" },    { 3, 0.5f, "on" },
        { 24, 0.5f, "50%" },    { 25, 1.0f, "100%" },   { 24, 0.0f, "0%" },
        { 26, 0.71f, "0.0dB" }, { 26, 1.0f, "6.0dB" },  { 26, 0.0f, "-inf dB" },
        { 27, 0.5f, "on" },     { 27, 0.4f, "off" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parameter (c.index).getText (c.value, 100), c.text) << c.index << " at " << c.value;
}

TEST_F (ParameterTest, TypedTextsReadBackAndNonsenseIsRefused)
{
    // Out-of-range numbers are limited, not refused: "+20dB" gives 1.0 and "40" semitones gives
    // 1.0. A bare pan number counts to the right.
    const TextCase cases[] = {
        { 0, 0.5f, "-12.0dB" }, { 0, 1.0f, "0 dB" },   { 0, 0.0f, "-inf dB" }, { 0, 1.0f, "+20dB" },
        { 1, 0.75f, "50R" },    { 1, 0.25f, "50 L" },  { 1, 0.5f, "center" },  { 1, 0.75f, "50" },
        { 2, 0.625f, "+3.0st" }, { 2, 0.0f, "-12st" }, { 2, 1.0f, "40" },
        { 3, 1.0f, "mute" },    { 3, 0.0f, "on" },
        { 24, 0.5f, "50%" },    { 25, 0.25f, "25" },    { 24, 0.0f, "0%" },   { 25, 0.0f, "0" },
        { 26, 0.71f, "0.0dB" }, { 26, 1.0f, "6.0dB" }, { 26, 0.355f, "-12.0dB" },
        { 27, 1.0f, "on" },     { 27, 0.0f, "OFF" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = parameter (c.index).parseValueText (c.text);
        ASSERT_TRUE (parsed.has_value()) << c.text;
        // The tolerance covers the rounding in the texts: -12.0dB reads back as about 0.501, not
        // 0.5.
        EXPECT_NEAR (*parsed, c.value, 0.005f) << c.index << " '" << c.text << "'";
    }

    for (const auto* nonsense : { "banana", "", "dB", "12 apples", "--3", "nan", "inf", "1.2.3", "-50L", "+20R" })
        for (int index : { 0, 1, 2, 3, 24, 26, 27 })
                EXPECT_FALSE (parameter (index).parseValueText (nonsense).has_value()) << index << " '" << nonsense << "'";

    // A refused text makes getValueForText return the value already held.
    parameter (0).setValue (0.3f);
    EXPECT_FLOAT_EQ (parameter (0).getValueForText ("banana"), 0.3f);
}

TEST_F (ParameterTest, EveryTextReadsBackToItsValue)
{
    for (int index = 0; index < 28; ++index)
    {
        for (float v = 0.05f; v <= 1.0f; v += 0.05f)
        {
            const auto text = parameter (index).getText (v, 100);
            const auto back = parameter (index).getValueForText (text);
            // Texts are compared, not values, because a rounded text cannot restore the exact
            // value.
            EXPECT_EQ (parameter (index).getText (back, 100), text) << index << " at " << v;
        }
    }
}

TEST_F (ParameterTest, ValuesAreLimitedAndTinyValuesStoredAsZero)
{
    auto& volume = parameter (0);

    volume.setValue (1.5f);
    EXPECT_EQ (volume.getValue(), 1.0f);
    volume.setValue (-1.0f);
    EXPECT_EQ (volume.getValue(), 0.0f);
    volume.setValue (0.0000005f);
    EXPECT_EQ (volume.getValue(), 0.0f);
    // The value held before is 0, so reading 1.0 shows that NaN gives the default and does not
    // leave the old value.
    volume.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (volume.getValue(), volume.getDefaultValue());
}

TEST_F (ParameterTest, HostileValuesGiveSaneTexts)
{
    // getText receives values that never went through setValue, so it has to limit them itself;
    // NaN reads as 0 here, not as the default.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (parameter (1).getText (nan, 100), "100L");
    EXPECT_EQ (parameter (24).getText (1e30f, 100), "100%");
    // 0.03125 * 24 - 12 is exactly -11.25, a tie at one decimal, so the expected text is built
    // with JUCE's own rounding.
    EXPECT_EQ (parameter (2).getText (0.03125f, 100), juce::String (0.03125f * 24.0f - 12.0f, 1) + "st");
}

TEST_F (ParameterTest, MasterGainCurve)
{
    EXPECT_EQ (tamborell::masterGainCurve (0.71f), 1.0f);
    EXPECT_FLOAT_EQ (tamborell::masterGainCurve (1.0f), 2.0f);
    // Below 0.71 the curve is a square: half of 0.71 gives a quarter of the gain.
    EXPECT_FLOAT_EQ (tamborell::masterGainCurve (0.355f), 0.25f);
    EXPECT_EQ (tamborell::masterGainCurve (0.0f), 0.0f);
}

TEST_F (ParameterTest, MuteAndBypassSwitchAtOneHalf)
{
    // Mute needs more than one half, whereas bypass switches at one half itself.
    auto& mute = parameter (TamborellAudioProcessor::parameterIndex (2, TamborellAudioProcessor::muteControl));

    mute.setValue (0.5f);
    EXPECT_FALSE (processor.mutes[2]);
    mute.setValue (0.51f);
    EXPECT_TRUE (processor.mutes[2]);
    EXPECT_FALSE (processor.mutes[1]);

    auto& bypass = parameter (TamborellAudioProcessor::bypassIndex);
    bypass.setValue (0.49f);
    EXPECT_FALSE (processor.isBypassed());
    bypass.setValue (0.5f);
    EXPECT_TRUE (processor.isBypassed());
}
