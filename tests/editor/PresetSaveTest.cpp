// The top bar's Save as the window wires it: the save window opens on the current preset, a
// confirmed save writes the sound with its metadata and becomes the current preset shown in the
// box, and a write that fails leaves the old file byte for byte and says so.
#include "EditorFixture.h"
#include "presets/PresetMetadata.h"
#include "tests/RecordingMessageBoxes.h"
#include <sys/stat.h>

using namespace tamborell::test;

namespace
{
    juce::File presetsRoot() { return juce::File ("~/Documents/Quillmere/Presets/Tamborell"); }

    class PresetSaveTest : public ::testing::Test
    {
    protected:
        void SetUp() override    { presetsRoot().deleteRecursively(); open = std::make_unique<OpenEditor>(); }
        void TearDown() override { open.reset(); presetsRoot().deleteRecursively(); }

        TamborellPluginWindow& window() { return open->window(); }

        std::unique_ptr<OpenEditor> open;
        RecordingMessageBoxes boxes;
    };
}

TEST_F (PresetSaveTest, SaveWritesTheSoundWithItsMetadataAndTheBoxShowsIt)
{
    window().savePresetButton.triggerClick();
    pumpMessagesFor (50);

    auto& saveWindow = window().presetSaveWindow;
    ASSERT_TRUE (saveWindow.isVisible());
    EXPECT_EQ (saveWindow.nameEditor.getText(), "Custom Preset");

    saveWindow.nameEditor.setText ("Kick 1.2", true);
    saveWindow.ratingSelector.setRating (4);
    saveWindow.authorEditor.setText ("Ana", false);
    pumpMessagesFor (10);
    saveWindow.savePreset();

    const auto file = presetsRoot().getChildFile ("User/Kick 1.2.qmp");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("Tamborell_SETTINGS"));
    EXPECT_EQ (vortel::readPresetMetadata (file).rating, 4);
    EXPECT_EQ (vortel::readPresetMetadata (file).author, "Ana");
    EXPECT_EQ (open->processor.getPresetName(), file.getFullPathName());
    EXPECT_EQ (window().presetsBox.getSelectedFile(), file.getFullPathName());
    EXPECT_EQ (window().presetsBox.getShownText(), "Kick 1.2");
    EXPECT_FALSE (saveWindow.isVisible());
    EXPECT_TRUE (boxes.boxes.empty());

    // No scratch file is left behind.
    EXPECT_EQ (open->processor.settings.getTempFolder().getNumberOfChildFiles (juce::File::findFiles), 0);

    // The browser opens on the saved preset and lists it.
    window().showPresetBrowser();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window().presetBrowser.library.isScanComplete(); }));
    EXPECT_EQ (window().presetBrowser.lists.selectedPresetPath, file.getFullPathName());
    EXPECT_TRUE (std::any_of (window().presetBrowser.library.getPresets().begin(), window().presetBrowser.library.getPresets().end(),
                              [&] (const vortel::PresetEntry& entry) { return entry.path == file.getFullPathName() && entry.rating == 4; }));
}

TEST_F (PresetSaveTest, AWriteThatFailsLeavesTheOldPresetByteForByteAndSaysSo)
{
    const auto file = presetsRoot().getChildFile ("User/Alpha.qmp");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?>\n<Tamborell_SETTINGS BassDrumVolume=\"0.25\"><PresetMetadata rating=\"1\"/></Tamborell_SETTINGS>\n"));
    const auto before = file.loadFileAsString();
    const auto previousPreset = open->processor.getPresetName();

    // The user made the preset read-only: it is never replaced.
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0444), 0);

    vortel::PresetSaveWindow::SaveDetails details;
    details.file = file;
    details.folder = file.getParentDirectory();
    details.name = "Alpha";
    details.bank = "User";
    details.metadata.rating = 5;

    const auto result = window().savePresetFromDialog (details);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (open->processor.getPresetName(), previousPreset);
    EXPECT_EQ (window().presetsBox.getSelectedFile(), juce::String());
    EXPECT_EQ (open->processor.settings.getTempFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}
