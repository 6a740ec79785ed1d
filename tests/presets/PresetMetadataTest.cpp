// A preset's rating, tags and author: read from every form earlier files used, written back
// without losing anything else in the file, and never at the cost of a file that doesn't read.
#include "PresetTree.h"
#include "engine/SafeFile.h"

using namespace vortel;
using namespace tamborell::test;

namespace
{
    struct PresetMetadataTest : public PresetTreeTest
    {
        // Only a path, worked out when the fixture is built; each test creates the file itself.
        const juce::File preset = presetTreeRoot().getChildFile ("User/Bright.qmp");
    };
}

TEST (PresetMetadataRating, ReadsTheLeadingWholeNumberClamped)
{
    // Digits are read up to the first other character, so "3.9" gives 3 and "5stars" gives 5, and
    // the result is held within 0 to 5. Text without a leading number gives 0. The twenty-digit
    // values must end at the limit on their own side instead of wrapping round.
    const std::pair<const char*, int> cases[] = {
        { "7", 5 }, { "-1", 0 }, { "3.9", 3 }, { " 2", 2 }, { "x", 0 }, { "", 0 }, { "+4", 4 },
        { "99999999999999999999", 5 }, { "-99999999999999999999", 0 }, { "5stars", 5 }, { "\t1", 1 }, { "- 3", 0 },
    };

    for (const auto& [text, rating] : cases)
        EXPECT_EQ (parseRating (text), rating) << "\"" << text << "\"";
}

TEST_F (PresetMetadataTest, AnOldElementNameIsReadAndUpdatedInPlace)
{
    // The "Other" element comes first and has a rating too, so code that took the first child or
    // the first rating it met would read 1 instead of 4.
    writePreset (preset, "<Other rating=\"1\"/><metadata Rating=\"4\" Tags=\"warm\" author=\"Ana\" colour=\"red\"/>");

    auto info = readPresetMetadata (preset);
    EXPECT_EQ (info.rating, 4);
    EXPECT_EQ (info.tags, "warm");
    EXPECT_EQ (info.author, "Ana");

    info.rating = 2;
    info.tags = " dry , loud ";
    ASSERT_TRUE (writePresetMetadata (preset, info).wasOk());

    const auto root = tamborell::readXmlFile (preset);
    ASSERT_NE (root, nullptr);
    // Still two children: the old "metadata" element was reused and no second one added beside it.
    EXPECT_EQ (root->getNumChildElements(), 2);
    EXPECT_EQ (root->getChildElement (0)->getIntAttribute ("rating"), 1); // another element stays as it was
    const auto* element = root->getChildByName ("metadata");
    ASSERT_NE (element, nullptr);
    // The old "Rating" spelling is left in place and a lower-case "rating" is added. Both are now
    // in the file, and the read further down returns 2, so the lower-case one must win.
    EXPECT_EQ (element->getStringAttribute ("Rating"), "4");
    EXPECT_EQ (element->getStringAttribute ("rating"), "2");
    EXPECT_EQ (element->getStringAttribute ("colour"), "red");
    EXPECT_EQ (root->getStringAttribute ("BassDrumVolume"), "0.5");

    const auto again = readPresetMetadata (preset);
    EXPECT_EQ (again.rating, 2);
    // Tags are stored exactly as given, spaces included; trimming is left to the caller, as the
    // save window does.
    EXPECT_EQ (again.tags, " dry , loud ");
}

TEST_F (PresetMetadataTest, RootAttributesAreReadButNeverWritten)
{
    // The third argument goes into the root element itself, which here is the only place with
    // metadata.
    writePreset (preset, {}, " presetRating=\"5\" presetTags=\"old\" presetAuthor=\"Bo\"");
    EXPECT_EQ (readPresetMetadata (preset).rating, 5);
    EXPECT_EQ (readPresetMetadata (preset).author, "Bo");

    // The new values go into a PresetMetadata child. The root keeps its old rating of 5, but from
    // now on the child is preferred when reading.
    ASSERT_TRUE (writePresetMetadata (preset, { 1, "new", "Cy" }).wasOk());

    const auto root = tamborell::readXmlFile (preset);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("presetRating"), "5");
    ASSERT_NE (root->getChildByName ("PresetMetadata"), nullptr);
    EXPECT_EQ (root->getChildByName ("PresetMetadata")->getIntAttribute ("rating"), 1);
    EXPECT_EQ (readPresetMetadata (preset).rating, 1);
    EXPECT_EQ (readPresetMetadata (preset).author, "Cy");

    // A rating from outside the five stars is stored clamped.
    ASSERT_TRUE (writePresetMetadata (preset, { 1000, {}, {} }).wasOk());
    // This tree was parsed before the latest write, so it still says 1; the next line reads the
    // file again to see the clamped 5.
    EXPECT_EQ (root->getChildByName ("PresetMetadata")->getIntAttribute ("rating"), 1);
    EXPECT_EQ (tamborell::readXmlFile (preset)->getChildByName ("PresetMetadata")->getStringAttribute ("rating"), "5");
    ASSERT_TRUE (writePresetMetadata (preset, { -3, {}, {} }).wasOk());
    EXPECT_EQ (readPresetMetadata (preset).rating, 0);
}

TEST_F (PresetMetadataTest, AFileThatDoesNotReadIsReportedAndLeftUntouched)
{
    // "make" brings the preset into the bad state, and "failure" is the exact message the write
    // must then return.
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        const char* failure;
    };

    // The read-only preset is valid XML, so it gets past reading and fails only at the write,
    // hence its different message. The missing one deletes what the case before it left behind.
    const Case cases[] = {
        { "not XML", [] (const juce::File& f) { f.replaceWithText ("just some words"); }, "Preset is not valid XML" },
        { "a document type", [] (const juce::File& f) { f.replaceWithText ("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"y\">]><Tamborell_SETTINGS a=\"&e;\"/>"); }, "Preset is not valid XML" },
        { "cut off", [] (const juce::File& f) { f.replaceWithText ("<?xml version=\"1.0\"?><Tamborell_SETTINGS a=\"1\" b="); }, "Preset is not valid XML" },
        { "missing", [] (const juce::File& f) { f.deleteFile(); }, "Preset is not valid XML" },
        { "read-only", [] (const juce::File& f) { writePreset (f); chmod (f.getFullPathName().toRawUTF8(), 0444); }, "Could not write preset metadata" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        preset.getParentDirectory().createDirectory();
        // Each case begins with a writable file. On the first pass there is no file yet, and the
        // failing call is ignored.
        chmod (preset.getFullPathName().toRawUTF8(), 0644);
        c.make (preset);
        // Taken after the damage is done, so the comparison at the end shows only what the read
        // and the write changed.
        const auto before = snapshotOf (presetTreeRoot());

        const auto info = readPresetMetadata (preset);
        // A failed read gives a rating of 0 and no error; only the write reports one.
        EXPECT_EQ (info.rating, 0);

        const auto result = writePresetMetadata (preset, { 3, "t", "a" });
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), c.failure);
        EXPECT_EQ (snapshotOf (presetTreeRoot()), before);
    }
}

TEST_F (PresetMetadataTest, AHugeFileIsNotRead)
{
    writePreset (preset, "<PresetMetadata rating=\"4\"/>");
    // Proves that the file reads well at its normal size, so the 0 below can only come from its
    // length.
    ASSERT_EQ (readPresetMetadata (preset).rating, 4);

    // The same preset followed by a gigabyte of nothing (sparse: it takes no disk).
    ASSERT_EQ (truncate (preset.getFullPathName().toRawUTF8(), 1024LL * 1024 * 1024), 0);
    EXPECT_EQ (readPresetMetadata (preset).rating, 0);
    EXPECT_EQ (writePresetMetadata (preset, { 1, {}, {} }).getErrorMessage(), "Preset is not valid XML");
    // The refused write has not cut the file back to its XML either.
    EXPECT_EQ (preset.getSize(), 1024LL * 1024 * 1024);
}
