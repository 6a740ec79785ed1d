/*
 * Saves a processor's state, loads it into the same or another instance, and checks what arrives.
 * State travels either as a binary block, through getStateInformation and setStateInformation, or
 * as an XML document handed straight to applyStateXml, which lets a test supply values that a save
 * would not write. Comparing whole saved blocks shows that a load restored everything or, for
 * rejected input, touched nothing. Parameters are compared as normalised values from 0 to 1.
 */
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock stateOf (TamborellAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Values go in as raw text, so malformed numbers reach the loader unchanged. Attributes left
    // out of the list count as missing when the document is applied.
    std::unique_ptr<juce::XmlElement> documentWith (const juce::String& tag, std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        auto document = std::make_unique<juce::XmlElement> (tag);
        for (const auto& [name, value] : attributes)
            document->setAttribute (name, value);
        return document;
    }
}

TEST (StateTest, AttributesComeInTheirFixedOrder)
{
    TamborellAudioProcessor p;
    const auto document = p.createStateXml();

    ASSERT_EQ (document->getTagName(), "Tamborell_SETTINGS");
    // 28 parameters, 32 steps of 6 instruments, 6 random flags and 4 sequencer settings: 28 + 192
    // + 6 + 4 = 230. Steps are grouped by step, then instrument, so a cell sits at 28 + step * 6 +
    // row; MaracasStep31 is 28 + 186 + 5 = 219.
    ASSERT_EQ (document->getNumAttributes(), 230);
    EXPECT_EQ (document->getAttributeName (0), "BassDrumVolume");
    EXPECT_EQ (document->getAttributeName (26), "MasterGain");
    EXPECT_EQ (document->getAttributeName (27), "Bypass");
    EXPECT_EQ (document->getAttributeName (28), "BassDrumStep0");
    EXPECT_EQ (document->getAttributeName (29), "CongaLowStep0");
    EXPECT_EQ (document->getAttributeName (34), "BassDrumStep1");
    EXPECT_EQ (document->getAttributeName (219), "MaracasStep31");
    EXPECT_EQ (document->getAttributeName (220), "BassDrumRandom");
    EXPECT_EQ (document->getAttributeName (226), "SequencerPower");
    EXPECT_EQ (document->getAttributeName (229), "CurrentRate");

    juce::MemoryBlock block;
    // The binary form appends its two extra fields after the 230, so the earlier positions do not
    // move.
    p.getStateInformation (block);
    const auto withHostFields = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (withHostFields, nullptr);
    EXPECT_EQ (withHostFields->getAttributeName (230), "Preset");
    EXPECT_EQ (withHostFields->getAttributeName (231), "ParameterLock");
}

TEST (StateTest, StateComesBackWholeInAFreshInstance)
{
    TamborellAudioProcessor original;
    original.params[0]->setValueNotifyingHost (0.25f);
    original.params[5]->setValueNotifyingHost (0.8f);
    original.params[TamborellAudioProcessor::bypassIndex]->setValueNotifyingHost (1.0f);
    // Step 17 lies outside the count of 12 set below, so this also shows that cells beyond the
    // active steps are saved.
    original.arpeggiator.grid[3][17] = true;
    original.arpeggiator.randomRows[4] = true;
    original.arpeggiator.setNumSteps (12);
    original.rateIndex = 5;
    original.tripletMode = true;
    original.sequencerPower = false;
    original.setParameterLockText ("Drive|Bass Drum Volume");
    original.setPresetName ("/some/where/Groove.qmp");

    const auto saved = stateOf (original);

    TamborellAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    for (size_t i = 0; i < 28; ++i)
        EXPECT_EQ (restored.params[i]->getValue(), original.params[i]->getValue()) << i;

    EXPECT_TRUE (restored.isBypassed());
    EXPECT_TRUE (restored.arpeggiator.grid[3][17]);
    EXPECT_TRUE (restored.arpeggiator.randomRows[4]);
    EXPECT_EQ (restored.arpeggiator.getNumSteps(), 12);
    // The step count is held in two places, and a load has to update both.
    EXPECT_EQ (restored.stepCount, 12);
    EXPECT_EQ (restored.rateIndex, 5);
    EXPECT_TRUE (restored.tripletMode);
    EXPECT_FALSE (restored.sequencerPower);
    EXPECT_EQ (restored.getParameterLocks(), juce::StringArray ({ "Drive", "Bass Drum Volume" }));
    EXPECT_EQ (restored.getPresetName(), original.getPresetName());
    EXPECT_TRUE (restored.gridChanged);
    // Saving again must give the same bytes, which also covers saved fields that have no check of
    // their own above.
    EXPECT_EQ (stateOf (restored), saved);
}

TEST (StateTest, AControlCharacterInThePresetPathComesBack)
{
    // JUCE writes such a character as a reference that XML forbids; the state must load all the same.
    TamborellAudioProcessor original;
    // A value other than the default of 1.0 shows that the rest of the document loads too, not
    // just the name.
    original.params[0]->setValueNotifyingHost (0.25f);
    original.setPresetName (juce::String ("/some/where/Odd") + juce::String::charToString (1) + "Name.qmp");

    const auto saved = stateOf (original);

    TamborellAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (restored.getPresetName(), original.getPresetName());
    EXPECT_EQ (restored.params[0]->getValue(), 0.25f);
}

TEST (StateTest, MissingAndHostileValuesFallBackToDefaults)
{
    TamborellAudioProcessor p;
    // Moved off their defaults first, so that finding a default afterwards proves the load wrote
    // it.
    p.params[0]->setValueNotifyingHost (0.3f);
    p.params[1]->setValueNotifyingHost (0.3f);
    p.rateIndex = 4;

    // The lower-case tag is accepted, and the unknown attribute is ignored. 1e300 is finite as a
    // double but too large for a float, and gives the pan's default rather than the upper limit;
    // Drive's 7 is clamped to 1.
    const auto document = documentWith ("tamborell_settings", {
        { "BassDrumVolume", "1e999" }, { "BassDrumPan", "1e300" }, { "BassDrumPitch", "nan" },
        { "Drive", "7" }, { "SequencerSteps", "0" }, { "CurrentRate", "99" }, { "Unknown", "1" } });

    p.applyStateXml (document.get(), false);

    EXPECT_EQ (p.params[0]->getValue(), 1.0f);  // the default
    EXPECT_EQ (p.params[1]->getValue(), 0.5f);
    EXPECT_EQ (p.params[2]->getValue(), 0.5f);
    EXPECT_EQ (p.params[TamborellAudioProcessor::driveIndex]->getValue(), 1.0f);
    EXPECT_EQ (p.arpeggiator.getNumSteps(), 32); // no count: the whole grid
    EXPECT_EQ (p.rateIndex, 4);                  // no rate of the menu: kept
    EXPECT_FALSE (p.sequencerPower);            // missing flags are off
    EXPECT_FALSE (p.arpeggiator.grid[0][0]);
}

TEST (StateTest, AValueThatIsNotAFiniteNumberTakesTheDefault)
{
    // The pan's default is the centre, 0.5; each value is applied over a pan of 0.3.
    struct Case
    {
        const char* text;
        float expected;
    };

    // Text must be a number as a whole: "0.25abc" gives 0.5, not the 0.25 it starts with.
    // Surrounding spaces, a plus sign and an exponent are accepted. Finite values out of range are
    // clamped instead of replaced, so 7 becomes 1 and -3 becomes 0.
    const Case cases[] = {
        { "abc", 0.5f }, { "", 0.5f }, { "0.25abc", 0.5f }, { "0.2.5", 0.5f }, { "-", 0.5f }, { ".", 0.5f },
        { "nan", 0.5f }, { "-inf", 0.5f }, { "1e999", 0.5f }, { "0x10", 0.5f },
        { "0.25", 0.25f }, { " 0.25 ", 0.25f }, { "2.5e-1", 0.25f }, { "+0.75", 0.75f }, { "0", 0.0f },
        { "7", 1.0f }, { "-3", 0.0f },
    };

    TamborellAudioProcessor p;

    for (const auto& c : cases)
    {
        // Set again for every case because the processor is reused; otherwise a 0.5 left by the
        // previous case could pass for a default just applied.
        p.params[1]->setValueNotifyingHost (0.3f);
        // The temporary document lives until the end of this statement, so the raw pointer stays
        // valid throughout the call.
        p.applyStateXml (documentWith ("Tamborell_SETTINGS", { { "BassDrumPan", c.text } }).get(), false);
        EXPECT_FLOAT_EQ (p.params[1]->getValue(), c.expected) << "\"" << c.text << "\"";
    }
}

TEST (StateTest, AnotherTagOrNoDocumentChangesNothing)
{
    TamborellAudioProcessor p;
    const auto before = stateOf (p);

    // The attribute itself is valid, so only the tag can be the reason for ignoring it.
    p.applyStateXml (documentWith ("Tamborell_PATTERN", { { "BassDrumVolume", "0.1" } }).get(), false);
    p.applyStateXml (nullptr, false);

    EXPECT_EQ (stateOf (p), before);
    // The flag stays down too, so a rejected document does not announce a grid change.
    EXPECT_FALSE (p.gridChanged);
}

TEST (StateTest, PresetsKeepBypassAndLockedParameters)
{
    TamborellAudioProcessor p;
    p.setParameterLockText ("Bass Drum Volume");
    const auto document = documentWith ("Tamborell_SETTINGS", { { "BassDrumVolume", "0.2" }, { "Bypass", "1" }, { "Drive", "0.4" } });

    // With true, the document loads as a preset: the locked volume stays at 1.0 and bypass stays
    // off, while the unlocked Drive takes 0.4.
    p.applyStateXml (document.get(), true);
    EXPECT_EQ (p.params[0]->getValue(), 1.0f);
    EXPECT_FALSE (p.isBypassed());
    EXPECT_FLOAT_EQ (p.params[TamborellAudioProcessor::driveIndex]->getValue(), 0.4f);

    // With false, the same document applies in full. The lock is still set but no longer holds the
    // volume back.
    p.applyStateXml (document.get(), false);
    EXPECT_FLOAT_EQ (p.params[0]->getValue(), 0.2f);
    EXPECT_TRUE (p.isBypassed());
}

TEST (StateTest, BadBlobsLeaveTheInstanceAsItWas)
{
    TamborellAudioProcessor p;
    p.params[7]->setValueNotifyingHost (0.9f);
    const auto before = stateOf (p);

    // A fixed seed gives the same megabyte of noise in every run.
    juce::Random random (42);
    juce::MemoryBlock noise (1 << 20);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    // In turn: no data, a valid pointer with size zero, a state cut in half, noise, and four
    // bytes, fewer than the eight-byte header JUCE puts before the XML.
    p.setStateInformation (nullptr, 0);
    p.setStateInformation (before.getData(), 0);
    p.setStateInformation (before.getData(), (int) before.getSize() / 2);
    p.setStateInformation (noise.getData(), (int) noise.getSize());
    p.setStateInformation ("VC2!", 4);

    // One comparison after all five calls is enough, since a change made by one of them would
    // remain in the state.
    EXPECT_EQ (stateOf (p), before);
}
