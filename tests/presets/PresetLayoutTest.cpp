// Where a preset lies decides its bank, category and favourite key.
#include "presets/PresetLayout.h"
#include <gtest/gtest.h>

using namespace vortel;

namespace
{
    // Every path in these tests is built from this string; nothing is created on disk, so the
    // layout is tested on path text alone.
    const juce::String root = "/data/Presets/Tamborell";

    // One location whose second member, the fixed bank name, is empty, so the first folder below
    // the root names the bank. "Factory" is the bank for presets that lie in no folder at all.
    PresetLayout defaultLayout()
    {
        PresetLayout layout;
        layout.presetsRoot = root;
        layout.locations.add ({ root, {}, "Factory", false, true });
        return layout;
    }
}

TEST (PresetLayout, ClassifiesByPlaceBelowTheRoot)
{
    struct Case
    {
        const char* relative;
        const char* bank;
        const char* category;
        const char* favoriteKey; // empty: the full path
    };

    // "A/B/C/a.qmp" shows the split: the first folder is the bank, the second the category, and
    // the third survives only in the favourite key. With no second folder the category is "All
    // Presets".
    const Case cases[] = {
        { "Factory/Bass/a.qmp", "Factory", "Bass", "Factory/Bass/a.qmp" },
        { "User/a.qmp", "User", "All Presets", "User/a.qmp" },
        { "a.qmp", "Factory", "All Presets", "" },
        { "A/B/C/a.qmp", "A", "B", "A/B/C/a.qmp" },
        // A backslash is part of a name on Linux, never a separator.
        { "User/Kick\\Snare.qmp", "User", "All Presets", "User/Kick\\Snare.qmp" },
        { "Us\\er/Bass\\Low/a.qmp", "Us\\er", "Bass\\Low", "Us\\er/Bass\\Low/a.qmp" },
        { "User/two\nlines.qmp", "User", "All Presets", "User/two\nlines.qmp" },
    };

    const auto layout = defaultLayout();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.relative);
        PresetEntry entry;
        entry.path = root + "/" + c.relative;
        // Starts out wrong on purpose, so the check below proves that classifyPreset copies the
        // flag from the location.
        entry.editable = false;
        layout.classifyPreset (entry);

        EXPECT_EQ (entry.bank, c.bank);
        EXPECT_EQ (entry.category, c.category);
        EXPECT_TRUE (entry.editable);
        // A preset in a folder is keyed by its path below the root, while a loose one such as
        // "a.qmp" keeps its full path as the key.
        EXPECT_EQ (layout.getFavoriteKey (juce::File (entry.path)), juce::String (c.favoriteKey).isEmpty() ? entry.path : juce::String (c.favoriteKey));
    }
}

TEST (PresetLayout, PathsFollowTheFileSystemsCaseRule)
{
    const auto layout = defaultLayout();
    // The expectations below hold only where names differing in case are different files, so the
    // test stops here on other systems.
    ASSERT_TRUE (juce::File::areFileNamesCaseSensitive());

    // Another folder on Linux, though its name differs only in case.
    const juce::File other ("/data/presets/tamborell/User/a.qmp");
    // Outside the location the index is -1, the relative path shrinks to the bare file name and
    // the favourite key falls back to the full path.
    EXPECT_EQ (layout.findLocationIndex (other), -1);
    EXPECT_EQ (layout.getRelativePath (other), "a.qmp");
    EXPECT_EQ (layout.getFavoriteKey (other), other.getFullPathName());

    // A sibling whose name merely begins like the root is not inside it.
    EXPECT_EQ (layout.findLocationIndex (juce::File (root + "Old/User/a.qmp")), -1);
    // The location's own folder counts as inside it.
    EXPECT_EQ (layout.findLocationIndex (juce::File (root)), 0);
}

TEST (PresetLayout, SeveralLocationsAndBankLocations)
{
    PresetLayout layout;
    layout.presetsRoot = root;
    layout.locations.add ({ root, {}, "Factory", false, true });
    // A location with a fixed bank name: the first folder below it is then the category, so
    // "/media/Extra/Pads/x.qmp" gives "Pads". The last member makes its presets read-only.
    layout.locations.add ({ "/media/Extra", "Extra Bank", "Extra Bank", true, false });
    layout.locations.add ({ root + "/Deep", {}, "Deep", false, true }); // nested: the longer one wins

    PresetEntry extra;
    extra.path = "/media/Extra/Pads/x.qmp";
    layout.classifyPreset (extra);
    EXPECT_EQ (extra.bank, "Extra Bank");
    EXPECT_EQ (extra.category, "Pads");
    EXPECT_FALSE (extra.editable);
    EXPECT_EQ (layout.getFavoriteKey (juce::File (extra.path)), "Extra Bank/Pads/x.qmp");

    EXPECT_EQ (layout.findLocationIndex (juce::File (root + "/Deep/B/y.qmp")), 2);
    // With a single location this key was "User/...". Here it begins with the location's folder
    // name, which keeps equal relative paths in different locations apart.
    EXPECT_EQ (layout.getFavoriteKey (juce::File (root + "/User/y.qmp")), "Tamborell/User/y.qmp");

    // Locations 0 and 2 are both editable, and the first one is taken.
    EXPECT_EQ (layout.getDefaultEditableLocation(), 0);
}

TEST (PresetLayout, FolderEntriesAreBanksAndCategoriesWithoutRepeats)
{
    const auto layout = defaultLayout();
    // Three folders give two entries: "User/Drums/Old" has the same bank and category as
    // "User/Drums", so it adds nothing.
    const juce::Array<juce::File> folders {
        juce::File (root + "/User"), juce::File (root + "/User/Drums"), juce::File (root + "/User/Drums/Old")
    };

    const auto entries = layout.buildFolderEntries (folders);
    ASSERT_EQ (entries.size(), 2);

    EXPECT_EQ (entries[0].bank, "User");
    EXPECT_FALSE (entries[0].isCategory);
    EXPECT_EQ (entries[1].bank, "User");
    EXPECT_EQ (entries[1].category, "Drums");
    EXPECT_TRUE (entries[1].isCategory);
    EXPECT_EQ (entries[1].relativePath, "User/Drums");
}

TEST (PresetLayout, SignatureNamesLocationsAndExcludedFolders)
{
    const auto layout = defaultLayout();
    // The names are trimmed, and empty and repeated ones dropped, so three strings leave one
    // "Patterns". The empty field between the two bars is the missing fixed bank name.
    EXPECT_EQ (layout.getLocationsSignature ({ " Patterns", "", "Patterns" }), root + "||Factory|folders|editable;exclude=Patterns");
    EXPECT_EQ (layout.getLocationsSignature ({}), root + "||Factory|folders|editable");
}

TEST (PresetLayout, OrdersAndNames)
{
    // Natural order ignoring case, with a fixed order for names that differ only in case.
    juce::Array<juce::File> files { juce::File ("/r/b10.qmp"), juce::File ("/r/B2.qmp"), juce::File ("/r/b2.qmp"), juce::File ("/r/a.qmp") };
    // std::sort is not stable, so if "B2" and "b2" compared equal their order could change from
    // one run or library to another.
    std::sort (files.begin(), files.end(), comparePresetPaths);
    EXPECT_EQ (files[0].getFileName(), "a.qmp");
    EXPECT_EQ (files[1].getFileName(), "B2.qmp");
    EXPECT_EQ (files[2].getFileName(), "b2.qmp");
    EXPECT_EQ (files[3].getFileName(), "b10.qmp");

    // Preset keys come before folder keys, against the alphabet; within one kind the order is
    // natural, so a2 precedes a10.
    EXPECT_TRUE (compareScanStampKeys ("preset:z", "folder:a"));
    EXPECT_FALSE (compareScanStampKeys ("folder:a", "preset:z"));
    EXPECT_TRUE (compareScanStampKeys ("folder:a2", "folder:a10"));

    // The reserved category name cleans to nothing, whereas the colon in the next case is simply
    // removed.
    EXPECT_EQ (cleanFolderName ("  All Categories "), "");
    EXPECT_EQ (cleanFolderName (" Bass: Low "), "Bass Low");
    EXPECT_TRUE (isSpecialBank ("Favorites"));
    EXPECT_FALSE (isSpecialBank ("favorites"));
}
