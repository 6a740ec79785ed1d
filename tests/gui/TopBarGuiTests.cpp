// The top bar as a user works it in a host: the preset box at first start, Prev and Next through
// two presets on disk with the sound following, Delete with its question answered by the
// pointer, and the logo menu opening inside the window and handing each page to the desktop's
// opener. Checks read what the host sees (state, audio), the files on disk and the screen.
#include "GuiDriver.h"
#include "GuiTestSupport.h"
#include "HostedState.h"
#include "HostWindow.h"
#include "HostedPlugin.h"
#include "PluginPaths.h"
#include "PreparedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace tamborell::testhost;
using namespace tamborell::gui;

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    // The position in the plug-in's parameter list that setParameterValue takes. It has to follow
    // when that list is reordered, or presets A and B no longer differ in loudness.
    constexpr int masterGainIndex = 26;

    // Design coordinates, not screen pixels. The driver's mapping converts them, so they hold at
    // any editor scale but only mean something once open() has succeeded.
    const juce::Point<float> logoArea { 143.0f, 48.0f }, prevButton { 333.0f, 28.0f }, nextButton { 333.0f, 42.0f },
                             deleteButton { 594.0f, 34.0f };
    // Spans x 346 to 544 and y 24 to 45, between the step buttons at x 333 and Delete at x 594, so
    // a highlight on those buttons does not count as a change of the preset's name.
    const juce::Rectangle<float> presetBoxArea { 346.0f, 24.0f, 198.0f, 21.0f };

    // The separator's height is an integer division, 24 / 10 = 2, so a menu of six rows and one
    // separator is 2 * 2 + 6 * 24 + 2 = 150 design pixels tall.
    constexpr int menuBorder = 2, menuItemHeight = 24, menuSeparatorHeight = menuItemHeight / 10;

    // juce::File resolves the ~ to the current user's home. SetUp and TearDown delete this folder
    // and the trash whole, so run these tests under a home directory where neither holds anything
    // worth keeping.
    juce::File presetsFolder()   { return juce::File ("~/Documents/Quillmere/Presets/Tamborell"); }
    juce::File trashFolder()     { return juce::File ("~/.local/share/Trash"); }

    //==============================================================================
    class TopBarGuiTest : public testing::TestWithParam<std::string>
    {
    protected:
        // Does not load the plug-in: a test calls load() itself, because some must first put a
        // category folder or a changed PATH in place.
        void SetUp() override
        {
            presetsFolder().deleteRecursively();
            trashFolder().deleteRecursively();
        }

        // Runs after a failed ASSERT too. The plug-in goes first, and the pumping lets messages
        // left by its closing run before its folders are removed.
        void TearDown() override
        {
            plugin.reset();
            GuiDriver::pump (50);
            presetsFolder().deleteRecursively();
            trashFolder().deleteRecursively();
        }

        // Returns a bool so that the test can ASSERT on it; a fatal assertion in a helper would
        // end the helper and not the test.
        bool load()
        {
            plugin = loadPrepared (GetParam(), sampleRate, blockSize);

            if (plugin == nullptr)
                return false;
            return true;
        }

        // Needs a successful load(), since it dereferences the plug-in.
        bool open()
        {
            if (! openFollowed (*plugin, driver))
                return false;

            // Computed after openFollowed, which supplies the mapping. The screenshot comparisons
            // that look for a box, menu or panel are limited to this area.
            editorArea = toScreen (driver.getMapping(), { 0.0f, 0.0f, (float) designWidth, (float) designHeight });
            return true;
        }

        /** Presets "A" and "B" in the user bank: the default pattern playing, A at a low master
            gain and B at a high one, written from the plug-in's own state. */
        void writePresets()
        {
            // The gain is set before the state is read, so each file carries its own value.
            for (const auto& [name, gain] : { std::pair<const char*, float> { "A", 0.2f }, { "B", 0.9f } })
            {
                plugin->setParameterValue (masterGainIndex, gain);
                auto state = stateOf (*plugin);
                ASSERT_NE (state, nullptr);
                state->setAttribute ("SequencerPower", 1);
                const auto file = presetsFolder().getChildFile ("User").getChildFile (juce::String (name) + ".qmp");
                ASSERT_TRUE (file.getParentDirectory().createDirectory());
                ASSERT_TRUE (file.replaceWithText (state->toString()));
            }

            // Leaves the live gain at neither preset's value, so a level heard after Next comes
            // from the preset that was loaded and not from the loop's last setting.
            plugin->setParameterValue (masterGainIndex, 0.5f);
        }

        juce::File preset (const char* name) const { return presetsFolder().getChildFile ("User").getChildFile (juce::String (name) + ".qmp"); }

        // Gives the full path of a preset loaded from disk, or "(Init)" before one is chosen. The
        // text for a missing state makes a failed comparison say what went wrong.
        juce::String currentPreset()
        {
            const auto state = stateOf (*plugin);
            return state != nullptr ? state->getStringAttribute ("Preset") : juce::String ("(no state)");
        }

        /** The RMS level of two seconds of the host playing from the start at 120 BPM, after four
            seconds stopped, so that no tail of an earlier run is heard. */
        double renderLevel()
        {
            Transport transport;
            juce::AudioBuffer<float> block (plugin->getNumOutputChannels(), blockSize);

            // The transport stays stopped and its position does not move here. 4 * 44100 / 512
            // rounds up to 345 blocks, whose output is thrown away.
            for (int start = 0; start < (int) (4 * sampleRate); start += blockSize)
            {
                block.clear();
                plugin->process (block, {}, {}, transport);
            }

            transport.playing = true;
            double sum = 0.0;
            int64_t count = 0;

            for (int start = 0; start < (int) (2 * sampleRate); start += blockSize)
            {
                // The block is both input and output, so without clearing it the previous block's
                // sound would be fed back in.
                block.clear();
                plugin->process (block, {}, {}, transport);

                for (int ch = 0; ch < block.getNumChannels(); ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        sum += block.getSample (ch, i) * (double) block.getSample (ch, i);

                // Counts samples over all channels, as the sum does, so the result is a mean over
                // channels and time and does not grow with the channel count.
                count += blockSize * block.getNumChannels();
                transport.samplePosition += blockSize;
                // Position in quarter notes: at 120 BPM a block advances it by 512 * 120 / (60 *
                // 44100), about 0.023. It must move in step with samplePosition for the sequencer
                // to see steady playing.
                transport.ppqPosition += blockSize * transport.bpm / (60.0 * sampleRate);
            }

            // The lower limit of 1 avoids a division by zero for a plug-in without output
            // channels, which then gives 0.
            return std::sqrt (sum / (double) juce::jmax<int64_t> (1, count));
        }

        // The pumping gives the editor time to act and repaint, so a screenshot or state read
        // straight afterwards sees the click's result.
        void clickAndSettle (juce::Point<float> point)
        {
            driver.click (point);
            GuiDriver::pump (300);
        }

        /** The message box that opened since the screenshot, as its area on the screen. */
        juce::Rectangle<int> findBox (const Screenshot& before, const juce::String& name)
        {
            // The earlier screenshot must be taken before the click that opens the box, as the box
            // is found purely by what differs between the two. The later one is kept in boxShot
            // for failure messages.
            GuiDriver::pump (400);
            boxShot = driver.screenshot (name);
            return changedArea (before, boxShot, editorArea);
        }

        /** Clicks a button of a message box: OK left of the middle, Cancel right of it. */
        void clickBoxButton (juce::Rectangle<int> box, int offsetFromCentre)
        {
            // Offsets here are plain screen pixels, not scaled design pixels. For a box 300 wide
            // and 150 high at (100, 200), an offset of 37 gives (287, 313).
            const juce::Point<int> target { box.getCentreX() + offsetFromCentre, box.getBottom() - 37 };
            // Coming in from 20 pixels above makes the pointer really move onto the button before
            // the press, even if it was resting there already.
            driver.moveToScreen (target.translated (0, -20));
            driver.moveToScreen (target);
            GuiDriver::pump (150);
            // Press and release are sent apart with messages pumped between them, so the button
            // handles one before the other arrives.
            driver.xdotool ({ "mousedown", "1" });
            GuiDriver::pump (100);
            driver.xdotool ({ "mouseup", "1" });
            GuiDriver::pump (500);
        }

        // Turns a design length into screen pixels, rounded to the nearest: at a scale of 1.25,
        // 150 becomes 188. Needs the mapping that open() sets up.
        int scaled (int designPixels) const { return (int) std::lround (designPixels * driver.getMapping().scale); }

        std::unique_ptr<HostedPlugin> plugin;
        GuiDriver driver;
        juce::Rectangle<int> editorArea;
        Screenshot boxShot;
    };

    //==============================================================================
    TEST_P (TopBarGuiTest, PrevAndNextStepBetweenTwoPresetsWrappingAndTheSoundFollows)
    {
        ASSERT_TRUE (load());
        // Needs the loaded plug-in for its state, and comes before open() so that both files are
        // on disk when the editor appears.
        writePresets();
        ASSERT_TRUE (open());

        const auto boxArea = toScreen (driver.getMapping(), presetBoxArea);
        const auto initShot = driver.screenshot ("init");
        EXPECT_EQ (currentPreset(), "(Init)");

        // The box shows a name: its text stands out from the box's fill.
        int ink = 0;

        for (int y = boxArea.getY(); y < boxArea.getBottom(); ++y)
            for (int x = boxArea.getX(); x < boxArea.getRight(); ++x)
                if (initShot.atScreen ({ x, y }).getBrightness() > 0.5f)
                    ++ink;

        // At scale 1 the box covers 198 * 21 = 4158 pixels, of which more than 20 must be bright.
        EXPECT_GT (ink, scaled (20)) << "the box shows no text; see " << initShot.file.getFullPathName();

        clickAndSettle (nextButton);
        const auto shotA = driver.screenshot ("A");
        EXPECT_EQ (currentPreset(), preset ("A").getFullPathName());
        EXPECT_GT (differingShare (initShot, shotA, boxArea), 0.01) << "see " << shotA.file.getFullPathName();
        const auto levelA = renderLevel();

        clickAndSettle (nextButton);
        const auto shotB = driver.screenshot ("B");
        EXPECT_EQ (currentPreset(), preset ("B").getFullPathName());
        // A lower limit than for the step from "(Init)", because here one single-letter name
        // replaces another: 0.005 of 4158 pixels is about 21.
        EXPECT_GT (differingShare (shotA, shotB, boxArea), 0.005) << "see " << shotB.file.getFullPathName();
        const auto levelB = renderLevel();

        // Next wraps from the last to the first, Prev from the first to the last.
        clickAndSettle (nextButton);
        EXPECT_EQ (currentPreset(), preset ("A").getFullPathName());
        // The same name must give nearly the same picture: 0.002 allows about 8 differing pixels
        // at scale 1.
        EXPECT_LT (differingShare (shotA, driver.screenshot ("A-again"), boxArea), 0.002);
        const auto levelAAgain = renderLevel();

        clickAndSettle (prevButton);
        EXPECT_EQ (currentPreset(), preset ("B").getFullPathName());
        EXPECT_LT (differingShare (shotB, driver.screenshot ("B-again"), boxArea), 0.002);

        // Checked because a silent A would let any sound from B pass the next check and would make
        // the last ratio meaningless.
        EXPECT_GT (levelA, 0.0);
        // The stored gains are 0.2 and 0.9, a ratio of 4.5. Asking for a factor of 2 leaves room
        // for how the parameter maps to loudness.
        EXPECT_GT (levelB, levelA * 2.0) << levelA << " " << levelB;
        EXPECT_NEAR (levelAAgain / levelA, 1.0, 0.1) << levelA << " " << levelAAgain;
    }

    TEST_P (TopBarGuiTest, DeleteAnsweredCancelKeepsThePresetAndOkMovesItToTheTrash)
    {
        ASSERT_TRUE (load());
        writePresets();
        ASSERT_TRUE (open());
        // Selects A, the first preset after "(Init)", so that Delete has a file to act on.
        clickAndSettle (nextButton);
        ASSERT_EQ (currentPreset(), preset ("A").getFullPathName());

        const auto beforeCancel = driver.screenshot ("before-cancel");
        clickAndSettle (deleteButton);
        const auto question = findBox (beforeCancel, "question");
        ASSERT_GT (question.getWidth(), 200) << "no question; see " << boxShot.file.getFullPathName();
        clickBoxButton (question, 37); // Cancel
        EXPECT_TRUE (preset ("A").existsAsFile());
        // Compares just the area the question covered; if it were still open, far more than 2%
        // would differ.
        EXPECT_LT (differingShare (beforeCancel, driver.screenshot ("after-cancel"), question), 0.02) << "the question is still open";

        // A fresh screenshot, so that changes left by the cancelled round are not taken for part
        // of the new box.
        const auto beforeOk = driver.screenshot ("before-ok");
        clickAndSettle (deleteButton);
        const auto again = findBox (beforeOk, "question-again");
        ASSERT_GT (again.getWidth(), 200) << "no question; see " << boxShot.file.getFullPathName();
        clickBoxButton (again, -37); // OK
        EXPECT_FALSE (preset ("A").exists());
        // The desktop trash keeps the file under "files" and its record under "info". SetUp
        // emptied the trash, so no earlier A.qmp can force another name.
        EXPECT_TRUE (trashFolder().getChildFile ("files/A.qmp").existsAsFile());
        EXPECT_TRUE (trashFolder().getChildFile ("info/A.qmp.trashinfo").loadFileAsString().contains ("Path=" + preset ("A").getFullPathName()));
        EXPECT_EQ (currentPreset(), preset ("A").getFullPathName()) << "the sound was changed";

        // About a second later the box lists "B" alone: Next lands on it, and stays there.
        GuiDriver::pump (1300);
        clickAndSettle (nextButton);
        EXPECT_EQ (currentPreset(), preset ("B").getFullPathName());
        // With one entry left, first and last are the same, so the step wraps onto B itself.
        clickAndSettle (nextButton);
        EXPECT_EQ (currentPreset(), preset ("B").getFullPathName());
        driver.screenshot ("after-delete");
    }

    TEST_P (TopBarGuiTest, TheLogoMenuOpensInsideTheWindowWithSixPagesEachHandedToTheOpenerAsHttps)
    {
        // A recording opener first on PATH: each call leaves a file holding its arguments.
        const auto sandbox = juce::File ("~").getNonexistentChildFile ("logo-menu", "");
        const auto calls = sandbox.getChildFile ("calls");
        ASSERT_TRUE (calls.createDirectory() && sandbox.getChildFile ("bin").createDirectory());
        const auto folder = calls.getFullPathName().quoted ('\'');
        const auto script = sandbox.getChildFile ("bin/xdg-open");
        // The shell's process id, $$, gives each call its own file. It is written under a hidden
        // name and then renamed, so a count that ignores hidden files sees finished ones alone.
        // The last arguments ask for no Unicode, no byte order mark and plain line feeds, so that
        // the script starts with "#!" and sh can read it.
        ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s' \"$*\" > " + folder + "/.$$\nmv " + folder + "/.$$ " + folder + "/$$\n",
                                             false, false, "\n"));
        ASSERT_TRUE (script.setExecutePermission (true));
        const juce::String originalPath (std::getenv ("PATH"));
        // Set before the plug-in loads, so that any process started from here on finds the
        // recording xdg-open ahead of the system's.
        setenv ("PATH", (sandbox.getChildFile ("bin").getFullPathName() + ":" + originalPath).toRawUTF8(), 1);

        ASSERT_TRUE (load());
        ASSERT_TRUE (open());

        for (int row = 0; row < 6; ++row)
        {
            // Parks the pointer at y 348, clear of the logo and of the menu, which ends near y
            // 221, so that no highlight is in the closed screenshot.
            driver.moveTo (logoArea.translated (0.0f, 300.0f));
            GuiDriver::pump (100);
            const auto closed = driver.screenshot ("closed-" + juce::String (row));
            clickAndSettle (logoArea);
            GuiDriver::pump (200);
            const auto shown = driver.screenshot ("menu-" + juce::String (row));
            // Looks from design y 71 downwards, which keeps a change in the logo's own look out of
            // the menu's measured area.
            const auto menu = changedArea (closed, shown, editorArea.withTop (toScreen (driver.getMapping(), { 0, 71, 1, 1 }).getY()));
            ASSERT_FALSE (menu.isEmpty()) << "no menu; see " << shown.file.getFullPathName();

            // Inside the window, under the logo: six rows of 24 and one separator.
            EXPECT_TRUE (editorArea.contains (menu)) << "see " << shown.file.getFullPathName();
            EXPECT_NEAR (menu.getHeight(), scaled (2 * menuBorder + 6 * menuItemHeight + menuSeparatorHeight), scaled (3))
                << "see " << shown.file.getFullPathName();

            // The middle of the row, with the separator lying after the first one: row 0 is at 2 +
            // 12 = 14, row 1 at 2 + 24 + 2 + 12 = 40 and row 5 at 136 of the menu's 150 design
            // pixels.
            const auto y = menu.getY() + scaled (menuBorder + row * menuItemHeight + (row > 0 ? menuSeparatorHeight : 0) + menuItemHeight / 2);
            // Two moves along the row, so that the menu sees the pointer travel over the item
            // before the press.
            driver.moveToScreen ({ menu.getX() + scaled (10), y });
            driver.moveToScreen ({ menu.getX() + scaled (60), y });
            GuiDriver::pump (300);
            driver.xdotool ({ "mousedown", "1" });
            GuiDriver::pump (100);
            driver.xdotool ({ "mouseup", "1" });
            GuiDriver::pump (300);

            // Row 0 needs one file and row 5 needs six. The wait is long because the opener runs
            // as a process of its own.
            ASSERT_TRUE (GuiDriver::waitUntil ([&] { return calls.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles) > row; }, 5000))
                << "row " << row << " opened nothing";
        }

        juce::StringArray opened;

        for (const auto& call : calls.findChildFiles (juce::File::findFiles, false))
            opened.add (call.loadFileAsString());

        // The script joins its arguments with spaces, so an address handed over in several pieces
        // fails here as well.
        for (const auto& address : opened)
            EXPECT_TRUE (address.startsWith ("https://") && ! address.containsAnyOf (" \t\n")) << address;

        // Two rows leading to the same page would leave five addresses. Case counts in the
        // comparison.
        opened.removeDuplicates (false);
        EXPECT_EQ (opened.size(), 6) << opened.joinIntoString (" ");

        setenv ("PATH", originalPath.toRawUTF8(), 1);
        sandbox.deleteRecursively();
    }

    TEST_P (TopBarGuiTest, SaveWritesTheNamedPresetWithItsMetadataIntoTheChosenBankAndCategoryAndTheBoxShowsIt)
    {
        // Made before the plug-in loads, so that there is a category to choose.
        ASSERT_TRUE (presetsFolder().getChildFile ("User/Drums").createDirectory());
        ASSERT_TRUE (load());
        ASSERT_TRUE (open());

        // The save window's panel on a 915 x 585 window: 320 x 261 in the middle, rows of 24
        // with gaps of 4 from y 211, the buttons below them.
        const juce::Point<float> saveButton { 562.0f, 34.0f }, bankBox { 495.0f, 251.0f }, categoryBox { 495.0f, 279.0f },
                                 thirdDot { 412.0f, 307.0f }, tagsField { 495.0f, 335.0f }, panelSave { 560.0f, 396.0f };

        // The same press as clickBoxButton, but with a scaled approach from the left, which stays
        // within a menu row.
        const auto pointerClick = [this] (juce::Point<int> target)
        {
            driver.moveToScreen (target.translated (-scaled (20), 0));
            driver.moveToScreen (target);
            GuiDriver::pump (150);
            driver.xdotool ({ "mousedown", "1" });
            GuiDriver::pump (100);
            driver.xdotool ({ "mouseup", "1" });
            GuiDriver::pump (400);
        };

        // Chooses the item that many rows above a box menu's last one, found on the screen.
        const auto chooseFromBox = [&] (juce::Point<float> box, int rowsAboveLast, const juce::String& name)
        {
            const auto closed = driver.screenshot (name + "-closed");
            clickAndSettle (box);
            const auto shown = driver.screenshot (name + "-menu");
            // Starts 12 design pixels below the box's centre, half a row of 24, so the box's own
            // highlight is left out and a menu opening downwards is measured.
            const auto menu = changedArea (closed, shown, editorArea.withTop (driver.toScreen (box.translated (0.0f, 12.0f)).getY()));
            // A menu of one row is 2 + 24 + 2 = 28 design pixels tall and one of two rows 52, so
            // this asks for at least two.
            ASSERT_GT (menu.getHeight(), scaled (40)) << "no menu; see " << shown.file.getFullPathName();
            // Counted from the bottom, so the rows above do not matter: the last item is 2 + 12 =
            // 14 design pixels up, the one before it 38.
            pointerClick ({ menu.getCentreX(), menu.getBottom() - scaled (menuBorder + menuItemHeight / 2 + rowsAboveLast * menuItemHeight) });
        };

        // Stays the reference to the end of the first save: it locates the panel, then shows that
        // the panel went and that the preset box changed.
        const auto closedShot = driver.screenshot ("closed");
        clickAndSettle (saveButton);
        const auto openShot = driver.screenshot ("open");
        const auto panel = changedArea (closedShot, openShot, editorArea);
        ASSERT_FALSE (panel.isEmpty()) << "no save window; see " << openShot.file.getFullPathName();

        // Typed without a click first, so the name field must have the keyboard focus when the
        // window opens. Selecting all replaces any name already there.
        driver.key ("ctrl+a");
        // The space and the dot are deliberate test input: ".2" must stay part of the name and not
        // be taken for a file extension.
        driver.type ("Alpha 1.2");
        GuiDriver::pump (200);
        chooseFromBox (bankBox, 1, "bank");        // "User", above "Factory"
        chooseFromBox (categoryBox, 0, "category"); // "Drums", the only category
        // The dots are the fourth row after y 211, centred at 211 + 3 * 28 + 12 = 307. The third
        // one is the rating of 3 read back from the file.
        clickAndSettle (thirdDot);
        clickAndSettle (tagsField);
        driver.type ("warm");
        GuiDriver::pump (200);
        driver.screenshot ("filled");
        clickAndSettle (panelSave);
        GuiDriver::pump (300);
        const auto savedShot = driver.screenshot ("saved");

        const auto file = presetsFolder().getChildFile ("User/Drums/Alpha 1.2.qmp");
        ASSERT_TRUE (file.existsAsFile()) << "see " << savedShot.file.getFullPathName();
        const auto document = juce::parseXML (file);
        ASSERT_NE (document, nullptr);
        EXPECT_TRUE (document->getTagName().equalsIgnoreCase ("Tamborell_SETTINGS"));
        const auto* metadata = document->getChildByName ("PresetMetadata");
        ASSERT_NE (metadata, nullptr);
        EXPECT_EQ (metadata->getIntAttribute ("rating"), 3);
        EXPECT_EQ (metadata->getStringAttribute ("tags"), "warm");
        EXPECT_EQ (currentPreset(), file.getFullPathName());

        // The panel is gone and the box shows the new name where "(Init)" was.
        const auto boxArea = toScreen (driver.getMapping(), presetBoxArea);
        // Starts 10 design pixels below the preset box, since the box itself is meant to have
        // changed.
        EXPECT_LT (differingShare (closedShot, savedShot, panel.getIntersection (editorArea).withTop (boxArea.getBottom() + scaled (10))), 0.02)
            << "the save window is still open; see " << savedShot.file.getFullPathName();
        EXPECT_GT (differingShare (closedShot, savedShot, boxArea), 0.005) << "see " << savedShot.file.getFullPathName();

        // Saving again asks first; Cancel leaves the file as it was, byte for byte.
        const auto bytes = file.loadFileAsString();
        clickAndSettle (saveButton);
        const auto beforeQuestion = driver.screenshot ("before-question");
        // Nothing is filled in this time: the question can only come if the window still points at
        // the preset just saved.
        clickAndSettle (panelSave);
        const auto question = findBox (beforeQuestion, "question");
        ASSERT_GT (question.getWidth(), 200) << "no question; see " << boxShot.file.getFullPathName();
        clickBoxButton (question, 37); // Cancel
        EXPECT_EQ (file.loadFileAsString(), bytes);
        driver.screenshot ("after-cancel");
    }

    // Runs each test once for every plug-in format that builtFormats() returns; GetParam() in
    // load() is that format.
    INSTANTIATE_TEST_SUITE_P (Formats, TopBarGuiTest, testing::ValuesIn (builtFormats()), formatName);
}
