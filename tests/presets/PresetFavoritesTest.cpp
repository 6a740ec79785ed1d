// The favourites file that every instance shares: read in any form it was left in, changed one
// mark at a time without undoing another instance's marks, and never lost to a failed write.
#include "PresetTree.h"
#include "engine/SafeFile.h"
#include "presets/PresetFavorites.h"

using namespace vortel;
using namespace tamborell::test;

namespace
{
    struct PresetFavoritesTest : public PresetTreeTest
    {
        PresetFavoritesTest()
        {
            library.setDefaultLocation (presetTreeRoot().getFullPathName());
            library.setHandOverPause (0);
        }

        static juce::File favoritesFile() { return juce::File ("~/Documents/Quillmere/Settings/Tamborell.fav"); }

        PresetLibrary library;
    };
}

TEST_F (PresetFavoritesTest, TheFileIsReadWhateverItsRootAndRepeats)
{
    ASSERT_EQ (library.getFavoritesFile(), favoritesFile());
    favoritesFile().replaceWithText ("<?xml version=\"1.0\"?><SomethingElse>"
                                     "<Preset path=\"User/A.qmp\"/><preset path=\"User/A.qmp\"/><Preset path=\"\"/>"
                                     "<Other path=\"User/C.qmp\"/><PRESET path=\"User/B.qmp\"/></SomethingElse>");

    EXPECT_EQ (readFavoriteKeys (favoritesFile()), juce::StringArray ({ "User/A.qmp", "User/B.qmp" }));
}

TEST_F (PresetFavoritesTest, TwoInstancesKeepEachOthersMarks)
{
    writePreset (presetTreeRoot().getChildFile ("User/A.qmp"));
    writePreset (presetTreeRoot().getChildFile ("User/B.qmp"));

    PresetLibrary other;
    other.setDefaultLocation (presetTreeRoot().getFullPathName());
    other.setHandOverPause (0);

    ASSERT_TRUE (scanToEnd (library));
    ASSERT_TRUE (scanToEnd (other));

    // Neither has seen the other's change when it makes its own.
    ASSERT_TRUE (library.setFavorite ("User/A.qmp", true).wasOk());
    ASSERT_TRUE (other.setFavorite ("User/B.qmp", true).wasOk());
    EXPECT_EQ (readFavoriteKeys (favoritesFile()), juce::StringArray ({ "User/A.qmp", "User/B.qmp" }));
    EXPECT_TRUE (findPreset (other, "A")->isFavorite);

    ASSERT_TRUE (library.setFavorite ("User/B.qmp", false).wasOk());
    EXPECT_EQ (readFavoriteKeys (favoritesFile()), juce::StringArray ({ "User/A.qmp" }));

    // The file is written as the product writes all of its files.
    const auto text = favoritesFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<QuillmerePresetFavorites>\r\n  <Preset path=\"User/A.qmp\"/>\r\n</QuillmerePresetFavorites>"));

    // Marks follow the file at every rescan, also for presets that stay on screen.
    EXPECT_TRUE (findPreset (other, "B")->isFavorite);
    ASSERT_TRUE (scanToEnd (other));
    EXPECT_FALSE (findPreset (other, "B")->isFavorite);
    EXPECT_TRUE (findPreset (other, "A")->isFavorite);
}

TEST_F (PresetFavoritesTest, AFileThatIsNotXmlIsSetAsideNotWiped)
{
    favoritesFile().getParentDirectory().createDirectory();
    favoritesFile().replaceWithText ("User/A.qmp\nUser/B.qmp\n", false, false, "\n");
    ASSERT_TRUE (scanToEnd (library));
    EXPECT_TRUE (library.getFavoriteKeys().isEmpty());
    EXPECT_EQ (favoritesFile().loadFileAsString(), "User/A.qmp\nUser/B.qmp\n"); // reading changes nothing

    ASSERT_TRUE (library.setFavorite ("User/C.qmp", true).wasOk());
    EXPECT_EQ (readFavoriteKeys (favoritesFile()), juce::StringArray ({ "User/C.qmp" }));

    const auto aside = favoritesFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, ".vortel-Tamborell.fav*.backup");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside[0].loadFileAsString(), "User/A.qmp\nUser/B.qmp\n");
}

TEST_F (PresetFavoritesTest, AFailedWriteSaysSoAndKeepsTheMarksOnDisk)
{
    writePreset (presetTreeRoot().getChildFile ("User/A.qmp"));
    ASSERT_TRUE (scanToEnd (library));
    ASSERT_TRUE (library.setFavorite ("User/A.qmp", true).wasOk());

    chmod (favoritesFile().getFullPathName().toRawUTF8(), 0444);
    const auto before = favoritesFile().loadFileAsString();

    const auto result = library.setFavorite ("User/A.qmp", false);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith ("Could not save the favourites to "));
    EXPECT_EQ (favoritesFile().loadFileAsString(), before);

    // What the library shows is what the file holds, not the change that was lost.
    EXPECT_TRUE (library.getFavoriteKeys().contains ("User/A.qmp"));
    EXPECT_TRUE (findPreset (library, "A")->isFavorite);

    // A change that asks for nothing new writes nothing and fails nothing.
    EXPECT_TRUE (library.setFavorite ("User/A.qmp", true).wasOk());
    chmod (favoritesFile().getFullPathName().toRawUTF8(), 0644);
}
