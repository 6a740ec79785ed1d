// The top bar against the processor and the files: stepping through presets with wrap-around and
// what a chosen preset changes in the window, deleting into the trash with its question, its
// refusals and its failures, and the logo menu's pages handed to the desktop's opener.
#include "EditorFixture.h"
#include "platform/WebPage.h"
#include "tests/RecordingMessageBoxes.h"
#include <cstdlib>

using namespace tamborell::test;

namespace
{
    juce::File presetsRoot()   { return juce::File ("~/Documents/Quillmere/Presets/Tamborell"); }
    juce::File trashFolder()   { return juce::File ("~/.local/share/Trash"); }

    constexpr int driveIndex = TamborellAudioProcessor::bypassIndex - 3;

    /** A preset that sets Drive, the step count and the rate to values of its own. */
    struct PresetValues
    {
        const char* name;
        float drive;
        int steps, rate;
        bool triplet;
    };

    const PresetValues presetA { "A", 0.25f, 12, 4, false };
    const PresetValues presetB { "B", 0.75f, 20, 2, true };

    juce::File writePreset (const PresetValues& values)
    {
        TamborellAudioProcessor writer;
        writer.params[(size_t) driveIndex]->setValueNotifyingHost (values.drive);
        writer.stepCount = values.steps;
        writer.arpeggiator.setNumSteps (values.steps);
        writer.rateIndex = values.rate;
        writer.tripletMode = values.triplet;
        const auto file = presetsRoot().getChildFile ("User").getChildFile (juce::String (values.name) + ".qmp");
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_EQ (writer.savePresetFile (file), juce::String());
        return file;
    }

    /** A recording opener first on PATH while it exists: each call leaves a file holding its
        arguments. Without a script, PATH holds no opener at all. */
    struct RecordingOpener
    {
        explicit RecordingOpener (bool withScript = true)
        {
            EXPECT_TRUE (calls.createDirectory() && sandbox.getChildFile ("bin").createDirectory());
            const auto folder = calls.getFullPathName().quoted ('\'');
            const auto script = sandbox.getChildFile ("bin/xdg-open");

            if (withScript)
            {
                EXPECT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s' \"$*\" > " + folder + "/.$$\nmv " + folder + "/.$$ " + folder + "/$$\n",
                                                     false, false, "\n"));
                EXPECT_TRUE (script.setExecutePermission (true));
            }

            setenv ("PATH", (sandbox.getChildFile ("bin").getFullPathName() + (withScript ? ":" + originalPath : juce::String())).toRawUTF8(), 1);
        }

        ~RecordingOpener()
        {
            setenv ("PATH", originalPath.toRawUTF8(), 1);
            sandbox.deleteRecursively();
        }

        /** What the opener was handed, sorted, once there are at least that many calls. */
        juce::StringArray waitForCalls (int expected) const
        {
            pumpMessagesUntil ([&] { return calls.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles) >= expected; }, 10000);
            juce::StringArray opened;

            for (const auto& call : calls.findChildFiles (juce::File::findFiles, false))
                opened.add (call.loadFileAsString());

            opened.sort (false);
            return opened;
        }

        const juce::String originalPath { std::getenv ("PATH") };
        const juce::File sandbox { juce::File ("~").getNonexistentChildFile ("opener", "") };
        const juce::File calls { sandbox.getChildFile ("calls") };
    };

    class TopBarTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            presetsRoot().deleteRecursively();
            trashFolder().deleteRecursively();
            fileA = writePreset (presetA);
            fileB = writePreset (presetB);
            open = std::make_unique<OpenEditor>();
        }

        void TearDown() override
        {
            open.reset();
            presetsRoot().deleteRecursively();
            trashFolder().setReadOnly (false, true);
            trashFolder().deleteRecursively();
        }

        TamborellPluginWindow& window() { return open->window(); }
        TamborellAudioProcessor& processor() { return open->processor; }

        /** Clicks a top-bar button as the pointer does, and lets the box's change message arrive. */
        void press (juce::Button& button)
        {
            button.triggerClick();
            pumpMessagesFor (50);
        }

        float drive() { return processor().params[(size_t) driveIndex]->getValue(); }

        juce::File fileA, fileB;
        std::unique_ptr<OpenEditor> open;
    };
}

TEST_F (TopBarTest, PrevAndNextStepThroughThePresetsWrappingAtBothEndsAndTheSoundFollows)
{
    auto& box = window().presetsBox;
    EXPECT_EQ (box.getShownText(), "(Init)");
    EXPECT_EQ (box.getSelectedFile(), juce::String());

    // From "(Init)" Next starts at the first preset, Prev at the last.
    struct Step { juce::Button* button; const PresetValues* expected; };
    const Step steps[] = {
        { &window().nextPresetButton, &presetA }, { &window().nextPresetButton, &presetB },
        { &window().nextPresetButton, &presetA }, { &window().prevPresetButton, &presetB },
        { &window().prevPresetButton, &presetA },
    };

    for (const auto& step : steps)
    {
        press (*step.button);
        const auto file = step.expected == &presetA ? fileA : fileB;
        EXPECT_EQ (box.getShownText(), step.expected->name);
        EXPECT_EQ (box.getSelectedFile(), file.getFullPathName());
        EXPECT_EQ (processor().getPresetName(), file.getFullPathName());
        EXPECT_NEAR (drive(), step.expected->drive, 1e-6f) << step.expected->name;
    }

    OpenEditor fresh;
    fresh.window().prevPresetButton.triggerClick();
    pumpMessagesFor (50);
    EXPECT_EQ (fresh.window().presetsBox.getSelectedFile(), fileB.getFullPathName());
}

TEST_F (TopBarTest, AChosenPresetShowsItsStepCountGridAndTempoInTheWindow)
{
    for (const auto* values : { &presetA, &presetB })
    {
        press (window().nextPresetButton);
        EXPECT_EQ (processor().stepCount.load(), values->steps);
        EXPECT_EQ (window().stepsWindow.getNumSteps(), values->steps) << values->name;
        EXPECT_EQ (window().sequencerWindow.getNumSteps(), values->steps) << values->name;
        EXPECT_EQ (processor().arpeggiator.getNumSteps(), values->steps) << values->name;
    }

    EXPECT_EQ (window().tempoLabel.getText(), "Tempo: 1/4T");
    press (window().nextPresetButton);
    EXPECT_EQ (window().tempoLabel.getText(), "Tempo: 1/16");
}

TEST_F (TopBarTest, DeleteAsksFirstAndOnOkMovesTheShownPresetToTheTrashKeepingTheSound)
{
    RecordingMessageBoxes boxes;
    press (window().nextPresetButton);
    const auto driveBefore = drive();

    // Cancel keeps the file.
    press (window().deletePresetButton);
    ASSERT_EQ (boxes.boxes.size(), 1u);
    EXPECT_EQ (boxes.boxes[0].numButtons(), 2);
    EXPECT_TRUE (boxes.boxes[0].message().endsWith (" A?")) << boxes.boxes[0].message();
    boxes.answer (0, 0);
    EXPECT_TRUE (fileA.existsAsFile());

    // OK moves it, with the note that lets the file manager put it back.
    press (window().deletePresetButton);
    ASSERT_EQ (boxes.boxes.size(), 2u);
    boxes.answer (1, 1);
    EXPECT_FALSE (fileA.exists());
    EXPECT_TRUE (trashFolder().getChildFile ("files/A.qmp").existsAsFile());
    EXPECT_TRUE (trashFolder().getChildFile ("info/A.qmp.trashinfo").loadFileAsString().contains ("Path=" + fileA.getFullPathName()));
    EXPECT_EQ (boxes.boxes.size(), 2u) << "a move that worked says nothing";

    // The box selects nothing at once and lists the folder again a second later.
    auto& box = window().presetsBox;
    EXPECT_EQ (box.getSelectedFile(), juce::String());
    EXPECT_EQ (box.getPresetFiles().size(), 2);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return box.getPresetFiles().size() == 1; }, 3000));
    EXPECT_EQ (box.getPresetFiles()[0], fileB.getFullPathName());
    EXPECT_EQ (processor().getPresetName(), fileA.getFullPathName());
    EXPECT_EQ (drive(), driveBefore);
}

TEST_F (TopBarTest, DeleteWithNothingSelectedOrAMoveThatFailsSaysSoAndKeepsEveryFile)
{
    RecordingMessageBoxes boxes;

    // "(Init)" names no file, though presets are listed: nothing is asked, nothing moves.
    press (window().deletePresetButton);
    ASSERT_EQ (boxes.boxes.size(), 1u);
    EXPECT_EQ (boxes.boxes[0].numButtons(), 1);
    EXPECT_TRUE (fileA.existsAsFile() && fileB.existsAsFile());

    // A trash that can't be written: the preset stays and the user is told.
    press (window().nextPresetButton);
    ASSERT_TRUE (trashFolder().getParentDirectory().createDirectory());
    ASSERT_TRUE (trashFolder().replaceWithText ("not a folder"));
    press (window().deletePresetButton);
    ASSERT_EQ (boxes.boxes.size(), 2u);
    boxes.answer (1, 1);
    ASSERT_EQ (boxes.boxes.size(), 3u) << "the failed move was not reported";
    EXPECT_EQ (boxes.boxes[2].numButtons(), 1);
    EXPECT_TRUE (boxes.boxes[2].message().contains ("could not be moved")) << boxes.boxes[2].message();
    EXPECT_TRUE (fileA.existsAsFile());
}

TEST (TopBarLogoMenu, SixPagesEachWithItsPictogramAndEachHandsItsOwnHttpsAddressToTheOpener)
{
    const RecordingOpener opener;
    RecordingMessageBoxes boxes;
    OpenEditor open;
    auto& window = open.window();
    juce::StringArray texts, expected;
    int separators = 0, firstSeparatorAt = -1;

    for (const auto& link : TamborellPluginWindow::webLinks())
    {
        EXPECT_TRUE (tamborell::platform::isOpenableWebAddress (link.address)) << link.address;
        expected.addIfNotAlreadyThere (link.address);
    }

    EXPECT_EQ (expected.size(), 6) << "two items share an address";

    for (juce::PopupMenu::MenuItemIterator it (window.logoMenu); it.next();)
    {
        auto& item = it.getItem();

        if (item.isSeparator)
        {
            ++separators;
            firstSeparatorAt = texts.size();
            continue;
        }

        texts.add (item.text);
        EXPECT_NE (item.image, nullptr) << item.text;
        ASSERT_NE (item.action, nullptr) << item.text;
        item.action();
    }

    EXPECT_EQ (texts.size(), 6);
    EXPECT_EQ (separators, 1);
    EXPECT_EQ (firstSeparatorAt, 1);
    EXPECT_EQ (texts[1], "Join our Discord server");
    EXPECT_EQ (boxes.boxes.size(), 0u);

    expected.sort (false);
    EXPECT_EQ (opener.waitForCalls (6), expected);
}

TEST (TopBarLogoMenu, APageThatCannotBeOpenedSaysSo)
{
    const RecordingOpener noOpener (false);
    RecordingMessageBoxes boxes;
    OpenEditor open;
    open.window().openWebLink (TamborellPluginWindow::webLinks()[0].address);
    ASSERT_EQ (boxes.boxes.size(), 1u);
    EXPECT_TRUE (boxes.boxes[0].message().contains (TamborellPluginWindow::webLinks()[0].address)) << boxes.boxes[0].message();
}

TEST_F (TopBarTest, TheBoxsFolderItemShowsThePresetsRootInTheFileManager)
{
    const RecordingOpener opener;
    window().presetsBox.menuItemChosen (window().presetsBox.getFolderItemId());
    EXPECT_EQ (opener.waitForCalls (1), juce::StringArray (presetsRoot().getFullPathName()));
    EXPECT_EQ (processor().getPresetName(), "(Init)");
}

TEST_F (TopBarTest, AClickOnThePresetBoxOpensTheBrowserAndAPresetChosenThereIsTheBoxsAndTheSounds)
{
    auto& box = window().presetsBox;
    ASSERT_TRUE (box.onClick != nullptr);
    box.onClick();
    pumpMessagesFor (100);
    EXPECT_TRUE (window().presetBrowser.isVisible());

    // Choosing B in the browser: the processor plays it, and the box names it for Prev, Next,
    // Delete and Save.
    window().presetBrowser.lists.selectedPresetPath = fileB.getFullPathName();
    window().loadPresetFromBrowser();
    pumpMessagesFor (50);

    EXPECT_EQ (box.getSelectedFile(), fileB.getFullPathName());
    EXPECT_EQ (processor().getPresetName(), fileB.getFullPathName());
    EXPECT_FLOAT_EQ (drive(), presetB.drive);
    EXPECT_EQ (window().stepsWindow.getNumSteps(), presetB.steps);
    EXPECT_EQ (window().tempoLabel.getText(), "Tempo: 1/4T");

    press (window().nextPresetButton);
    EXPECT_EQ (box.getSelectedFile(), fileA.getFullPathName());
}

TEST_F (TopBarTest, TheNotificationsButtonLooksPressedWhileItsListIsOpen)
{
    auto& button = window().notificationsButton;
    EXPECT_FALSE (button.getToggleState());

    // A click shows it held at once; the refresh keeps it so while the list is open.
    press (button);
    EXPECT_TRUE (window().notificationWindow.isVisible());
    pumpMessagesFor (200);
    EXPECT_TRUE (button.getToggleState());

    window().notificationWindow.setVisible (false);
    pumpMessagesFor (200);
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (TopBarTest, DeletingAPresetThatIsAlreadyGoneOnlyListsTheBoxAnew)
{
    RecordingMessageBoxes boxes;
    press (window().nextPresetButton);
    const auto shown = window().presetsBox.getSelectedFile();
    ASSERT_TRUE (juce::File (shown).existsAsFile());

    // Removed behind the window's back while the question is open: OK finds nothing to move,
    // which is what was asked for, so no failure is reported; the box drops its selection.
    press (window().deletePresetButton);
    ASSERT_EQ (boxes.boxes.size(), 1u);
    ASSERT_TRUE (juce::File (shown).deleteFile());
    boxes.answer (0, 1);
    pumpMessagesFor (50);

    EXPECT_EQ (boxes.boxes.size(), 1u) << boxes.boxes.back().message();
    EXPECT_EQ (window().presetsBox.getSelectedItemId(), -1);
    pumpMessagesUntil ([&] { return window().presetsBox.getNextItemId() == 2; }, 3000);
    EXPECT_EQ (window().presetsBox.getPresetFiles().size(), 1);
}

TEST_F (TopBarTest, AWindowOpenedOnALoadedPresetSelectsItAndKeepsItThroughASkinRebuild)
{
    // The box is listed before it is shown the current preset, so Delete names that preset and
    // Next goes on from it rather than back to the first.
    open.reset();
    OpenEditor reopened ([this] (TamborellAudioProcessor& p) { EXPECT_TRUE (p.loadPresetFile (fileB)); });
    auto& box = reopened.window().presetsBox;
    EXPECT_EQ (box.getShownText(), "B");
    EXPECT_EQ (box.getSelectedFile(), fileB.getFullPathName());

    reopened.window().nextPresetButton.triggerClick();
    pumpMessagesFor (50);
    EXPECT_EQ (box.getSelectedFile(), fileA.getFullPathName());

    reopened.window().skinImagesRebuilt();
    EXPECT_EQ (box.getShownText(), "A");
    EXPECT_EQ (box.getSelectedFile(), fileA.getFullPathName());
}

TEST_F (TopBarTest, PrevRightAfterADeleteStepsOverTheDeletedPreset)
{
    // Within the second before the box lists its folder again, a step still acts on what is on
    // disk: it never lands on, and names, the preset just moved to the trash.
    RecordingMessageBoxes boxes;
    press (window().nextPresetButton);
    press (window().nextPresetButton);
    press (window().deletePresetButton);
    boxes.answer (0, 1);
    press (window().prevPresetButton);

    EXPECT_EQ (window().presetsBox.getShownText(), "A");
    EXPECT_EQ (window().presetsBox.getSelectedFile(), fileA.getFullPathName());
    EXPECT_EQ (processor().getPresetName(), fileA.getFullPathName());
}
