// What the options menu's items lead to, each chosen with the real pointer in a host: Settings
// opens the settings window, where a typed note name is saved to the product's settings file;
// About opens the about box, whose logo answers four clicks with a bubble; and the state copied
// to the clipboard, edited there and pasted back moves the Drive knob for the host and on the
// screen.
#include "KnobFrames.h"
#include "OptionsMenuGuiTest.h"

namespace
{
    constexpr int settingsRow = 0, stateRow = 1, aboutRow = 8;
    constexpr int copyRow = 0, pasteRow = 1;

    // The settings window's and the about box's panels, in design coordinates.
    const juce::Rectangle<float> settingsPanel { 293.0f, 158.0f, 329.0f, 268.0f };
    const juce::Rectangle<float> aboutPanel { 337.0f, 142.0f, 240.0f, 300.0f };

    juce::Point<float> inPanel (juce::Rectangle<float> panel, float x, float y)
    {
        return panel.getTopLeft() + juce::Point<float> (x, y);
    }

    juce::File productSettingsFile() { return juce::File ("~/Documents/Quillmere/Settings/Tamborell.qms"); }

    /** Runs xclip on the clipboard while the message loop turns, so that a window of the plug-in
        owning the clipboard can answer; what xclip printed, or nothing when it failed. When xclip
        takes the clipboard it stays behind to serve it, so its output is left unread then. */
    std::optional<juce::String> runXclip (const juce::StringArray& arguments, bool readsOutput)
    {
        juce::ChildProcess process;
        auto command = juce::StringArray { "xclip", "-selection", "clipboard" };
        command.addArray (arguments);

        if (! process.start (command, readsOutput ? juce::ChildProcess::wantStdOut : 0))
            return std::nullopt;

        // The state's text is a few kilobytes, well within a pipe's buffer, so xclip never waits
        // for it to be read and the loop never blocks on a read.
        if (! GuiDriver::waitUntil ([&] { return ! process.isRunning(); }, 5000))
        {
            process.kill();
            return std::nullopt;
        }

        const auto output = readsOutput ? process.readAllProcessOutput() : juce::String();
        return process.getExitCode() == 0 ? std::optional<juce::String> (output) : std::nullopt;
    }

    class OptionsMenuActionsGuiTest : public OptionsMenuGuiTest
    {
    protected:
        /** Opens the menu and clicks one of its rows. */
        void chooseFromMenu (int row, const juce::String& name)
        {
            const auto menu = openMenu (name);
            ASSERT_FALSE (menu.isEmpty()) << "no menu";
            clickAt ({ menu.getX() + scaled (60), rowCentre (menu, row, separatorsAbove (row)) });
        }

        /** Opens the menu, then the state sub-menu, and clicks one of its rows. */
        void chooseFromStateMenu (int row, const juce::String& name)
        {
            const auto menu = openMenu (name);
            ASSERT_FALSE (menu.isEmpty()) << "no menu";
            const auto state = openSubMenu (menu, stateRow, separatorsAbove (stateRow), name + "-state");
            ASSERT_FALSE (state.isEmpty()) << "no state sub-menu";
            EXPECT_NEAR (state.getHeight(), scaled (2 * menuBorder + 2 * menuItemHeight), scaled (3));
            clickAt ({ state.getX() + scaled (30), rowCentre (state, row, 0) });
        }
    };

    //==============================================================================
    TEST_P (OptionsMenuActionsGuiTest, SettingsOpensTheSettingsWindowWhereATypedNoteIsSaved)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto panelSpot = inPanel (settingsPanel, 148, 150);
        const auto before = driver.screenshot ("before");

        chooseFromMenu (settingsRow, "settings");
        GuiDriver::pump (400);
        const auto shown = driver.screenshot ("shown");
        EXPECT_EQ (shown.atDesign (driver.getMapping(), panelSpot).getARGB(), 0xff20201fu) << "no settings window: " << shown.file.getFullPathName();

        // The bass drum's note: select what it shows and type over it.
        driver.click (inPanel (settingsPanel, 112, 69));
        GuiDriver::pump (300);
        driver.key ("ctrl+a");
        driver.type ("db3");
        GuiDriver::pump (400);
        driver.screenshot ("typed");

        driver.click (inPanel (settingsPanel, 290, 240));
        ASSERT_TRUE (GuiDriver::waitUntil ([] { return productSettingsFile().existsAsFile(); }, 3000)) << "Save wrote nothing";

        const auto xml = juce::parseXML (productSettingsFile());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getIntAttribute ("BassDrumNote"), 61);

        GuiDriver::pump (400);
        const auto closed = driver.screenshot ("saved");
        EXPECT_EQ (closed.atDesign (driver.getMapping(), panelSpot), before.atDesign (driver.getMapping(), panelSpot))
            << "Save closes the window: " << closed.file.getFullPathName();
    }

    TEST_P (OptionsMenuActionsGuiTest, AboutOpensTheAboutBoxWhoseLogoShowsTheBubbleAfterFourClicks)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto brightSpot = inPanel (aboutPanel, 6, 120), bubbleSpot = inPanel (aboutPanel, 30, 97);
        const auto before = driver.screenshot ("before");

        chooseFromMenu (aboutRow, "about");
        GuiDriver::pump (800);
        const auto shown = driver.screenshot ("shown");
        EXPECT_GT (shown.atDesign (driver.getMapping(), brightSpot).getBrightness(), 0.75f) << "no about box: " << shown.file.getFullPathName();
        EXPECT_NE (shown.atDesign (driver.getMapping(), brightSpot), before.atDesign (driver.getMapping(), brightSpot));

        const auto logo = inPanel (aboutPanel, 120, 35);

        for (int i = 0; i < 3; ++i)
            driver.click (logo);

        GuiDriver::pump (600);
        const auto threeClicks = driver.screenshot ("three-clicks");
        EXPECT_EQ (threeClicks.atDesign (driver.getMapping(), bubbleSpot), shown.atDesign (driver.getMapping(), bubbleSpot))
            << "three clicks show nothing: " << threeClicks.file.getFullPathName();

        driver.click (logo);
        GuiDriver::pump (800);
        const auto bubble = driver.screenshot ("bubble");
        EXPECT_NE (bubble.atDesign (driver.getMapping(), bubbleSpot), shown.atDesign (driver.getMapping(), bubbleSpot))
            << "the bubble covers the version line: " << bubble.file.getFullPathName();
    }

    TEST_P (OptionsMenuActionsGuiTest, ACopiedStateEditedOnTheClipboardAndPastedBackMovesTheDriveKnob)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto filmstrip = skinPicture (driveKnob.filmstrip);
        ASSERT_TRUE (filmstrip.isValid());
        ASSERT_EQ (plugin->getParameterValue (driveIndex), 0.0f);

        chooseFromStateMenu (copyRow, "copy");
        const auto copied = runXclip ({ "-o" }, true);
        ASSERT_TRUE (copied.has_value()) << "nothing on the clipboard";

        auto state = juce::parseXML (*copied);
        ASSERT_NE (state, nullptr) << *copied;
        ASSERT_TRUE (state->hasAttribute ("Drive")) << *copied;
        state->setAttribute ("Drive", 0.75);

        const auto edited = juce::File::createTempFile (".xml");
        ASSERT_TRUE (edited.replaceWithText (state->toString()));
        ASSERT_TRUE (runXclip ({ "-i", edited.getFullPathName() }, false).has_value());

        chooseFromStateMenu (pasteRow, "paste");
        EXPECT_TRUE (GuiDriver::waitUntil ([&] { return std::abs (plugin->getParameterValue (driveIndex) - 0.75f) < 0.001f; }, 3000))
            << "the host sees " << plugin->getParameterValue (driveIndex);

        driver.moveTo ({ 450.0f, 560.0f });
        GuiDriver::pump (500);
        const auto after = driver.screenshot ("pasted");
        EXPECT_EQ (frameShown (after, driver.getMapping(), driveKnob, filmstrip), frameForValue (0.75f)) << "see " << after.file.getFullPathName();
        edited.deleteFile();
    }

    INSTANTIATE_TEST_SUITE_P (Formats, OptionsMenuActionsGuiTest, testing::ValuesIn (builtFormats()), formatName);
}
