// The preset browser in the product's window, worked with the real pointer: where its panel lands
// at the window's full and smallest size, a click on a star, a click on a preset's name, the
// column titles clicked to sort, a bank exported and imported back, the delete questions and
// "Move To...". The window and processor live in this process, so each check
// reads the processor's own state and the files on disk, and renders the sound it makes.
#include "GuiDriver.h"
#include "GuiTestSupport.h"
#include "HostWindow.h"

#include "editor/TamborellPluginWindow.h"
#include "editor/TamborellProcessorEditor.h"
#include "presets/PresetBrowserActions.h"
#include "engine/TamborellAudioProcessor.h"

#include <gtest/gtest.h>

using namespace tamborell::testhost;
using namespace tamborell::gui;

namespace
{
    // Presets in these tests differ in the bass drum's volume, and a hit on this note makes that
    // difference measurable.
    constexpr int bassDrumVolumeIndex = 0, bassDrumNote = 60;

    // Where the browser's parts lie in the window's design, with its 850 x 500 panel.
    const juce::Rectangle<int> panelArea { 32, 42, 850, 500 };
    // The list's left edge and the top of its first row, so row 1 spans y 178 to 208. The helpers
    // below assume a list that isn't scrolled.
    constexpr float presetListX = 373.0f, presetListY = 148.0f, rowHeight = 30.0f;
    constexpr float columnTitlesY = 136.0f, ratingTitleX = 612.0f;

    // For row 1 this is (373 + 14, 148 + 30 + 14) = (387, 192).
    juce::Point<float> starOfRow (int row)      { return { presetListX + 14.0f, presetListY + rowHeight * (float) row + 14.0f }; }
    // Far enough to the right to miss the star, which would mark a favourite instead of choosing
    // the preset.
    juce::Point<float> nameOfRow (int row)      { return { presetListX + 80.0f, presetListY + rowHeight * (float) row + 15.0f }; }

    // The home trash of a Linux desktop. Tests that look in here first delete its parent folder,
    // so an item left by an earlier run can't satisfy a check or force a different name on a new
    // one.
    juce::File trashFiles() { return juce::File ("~/.local/share/Trash/files"); }

    /** Answers the browser's file chooser for the user: the file or folder it holds. */
    struct AnsweringChooser : vortel::PresetFileChooser
    {
        // Answers within the call itself, before the click's handler returns, so a test must set
        // the answer before it clicks the button.
        void chooseArchiveToImport (juce::Component&, std::function<void (const juce::File&)> onChosen) override
        {
            onChosen (answer);
        }

        // Ignores the suggested file and gives the same answer as for an import; the export test
        // answers with a folder.
        void chooseExportDestination (juce::Component&, const juce::File&, std::function<void (const juce::File&)> onChosen) override
        {
            onChosen (answer);
        }

        juce::File answer;
    };

    /** A processor with its editor in a host window on the screen, and presets on disk. */
    struct BrowserWindow
    {
        BrowserWindow()
        {
            processor.prepareToPlay (48000.0, 512);
            // createEditor hands over a raw pointer that the caller owns; the unique_ptr takes it,
            // and the destructor below decides when it goes.
            editor.reset (dynamic_cast<TamborellProcessorEditor*> (processor.createEditor()));
            host = std::make_unique<HostWindow> (100, 80, editor->getWidth(), editor->getHeight());
            host->setContent (editor.get());
            host->open();
            GuiDriver::pump (300);
            // Follows only after the window has opened and the message loop has turned, since the
            // mapping from design to screen comes from the editor's bounds on the screen.
            driver.follow (host->getEditorBounds());
        }

        ~BrowserWindow()
        {
            // The order matters: the host lets go of the editor before the editor is deleted, and
            // the editor goes while its processor still lives, as JUCE requires.
            host->setContent (nullptr);
            editor.reset();
            host.reset();
            processor.releaseResources();
        }

        // These two reach into the live window rather than a copy, so what they return must not
        // outlast the editor.
        TamborellPluginWindow& window() { return *editor->getWindow(); }
        vortel::PresetBrowser& browser() { return window().presetBrowser; }

        // Builds the settings anew on each call, so the folder is the one in force at that moment.
        juce::File presetsRoot() const { return VortelSettings().getPresetsFolder(); }

        /** Saves the processor's sound with the bass drum at the given volume as a preset. */
        juce::File savePreset (const juce::String& relativePath, float bassDrumVolume, int rating, int steps = 32)
        {
            // The preset is saved from the processor's live state, so this changes the processor
            // too: after several calls it holds the values of the last preset saved. A test that
            // needs another one as its starting point has to load it.
            processor.getParameters()[bassDrumVolumeIndex]->setValueNotifyingHost (bassDrumVolume);
            processor.arpeggiator.setNumSteps (steps);
            const auto file = presetsRoot().getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            EXPECT_EQ (processor.savePresetFile (file), juce::String());
            // The rating is stored in the preset file itself, so it can be written only once the
            // save has made that file.
            EXPECT_TRUE (vortel::writePresetMetadata (file, { rating, {}, {} }).wasOk());
            return file;
        }

        void openBrowser()
        {
            window().showPresetBrowser();
            // Waits for the scan as well as the fade-in: without the first the lists may still be
            // incomplete, and without the second colours in a screenshot would be a blend. A
            // failed wait ends only this helper, not the test that called it.
            ASSERT_TRUE (GuiDriver::waitUntil ([this] { return browser().library.isScanComplete() && browser().getAlpha() >= 1.0f; }, 10000));
            GuiDriver::pump (200);
        }

        // Follows the filtered indices, so the names come in the order of the rows, with bank,
        // search and sorting applied. A position in this list is therefore a row number for
        // nameOfRow and starOfRow.
        juce::StringArray shownNames()
        {
            juce::StringArray names;

            for (int row = 0; row < browser().lists.filteredIndices.size(); ++row)
                names.add (browser().lists.getPresetAtRow (browser().library, row)->name);

            return names;
        }

        // The same data a host would store with its project; two blocks are compared byte for byte
        // to show that nothing changed.
        juce::MemoryBlock state()
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            return block;
        }

        /** The loudest sample of a bass drum hit, rendered after the parameters have settled. */
        float bassDrumPeak()
        {
            // Plays the processor directly on this thread, with no audio device. The four blocks
            // before the hit give 4 * 512 = 2048 samples, about 43 ms at 48 kHz, for a changed
            // volume to take hold.
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer none, hit;

            for (int i = 0; i < 4; ++i)
                processor.processBlock (buffer, none);

            // Full velocity at the first sample of the block, so the peaks of two presets differ
            // by their settings and not by how hard the drum was struck.
            hit.addEvent (juce::MidiMessage::noteOn (1, bassDrumNote, (juce::uint8) 127), 0);
            float peak = 0.0f;

            for (int i = 0; i < 8; ++i)
            {
                // Cleared for each block, so that no sound from the block before can count towards
                // the peak.
                buffer.clear();
                // Only the first of the eight blocks carries the note; the other seven let it
                // ring, about 85 ms in all.
                processor.processBlock (buffer, i == 0 ? hit : none);
                // Measures the first channel only, as the largest absolute sample value.
                peak = juce::jmax (peak, buffer.getMagnitude (0, 0, buffer.getNumSamples()));
            }

            return peak;
        }

        /** Where a part of a component lies in the window's design (the browser covers the window). */
        juce::Point<float> designPointOf (juce::Component& c, juce::Rectangle<int> area)
        {
            // The window's own coordinates are the design's, whatever size it is shown at, so the
            // result can go straight to the driver, which applies the scale.
            return window().getLocalArea (&c, area).getCentre().toFloat();
        }

        /** Clicks a bank's row in the BANKS list. */
        void clickBank (const juce::String& name)
        {
            auto& lists = browser().lists;

            for (int row = 0; row < lists.bankRows.size(); ++row)
            {
                if (lists.bankRows.getReference (row).name == name)
                {
                    // The row's position is asked for relative to the list box, with scrolling
                    // taken into account, which is the space designPointOf converts from.
                    driver.click (designPointOf (browser().bankList, browser().bankList.getRowPosition (row, true)));
                    // Waits for the browser to take up the choice, so that callers can read the
                    // new bank's presets straight away.
                    EXPECT_TRUE (GuiDriver::waitUntil ([&] { return browser().lists.selectedBank == name; })) << name;
                    return;
                }
            }

            // Reached only when no row bears the name; it records a failure but lets the test go
            // on.
            ADD_FAILURE() << "no bank " << name;
        }

        /** Clicks a preset's name in the PRESETS list, which selects it (and loads it). */
        void clickPreset (const juce::String& name)
        {
            const auto names = shownNames();
            // Gives -1 for a name that isn't shown; the check below then stops before a click
            // above the first row.
            const auto row = names.indexOf (name);
            ASSERT_GE (row, 0) << name << " not in " << names.joinIntoString (", ");
            driver.click (nameOfRow (row));
            EXPECT_TRUE (GuiDriver::waitUntil ([&] { return browser().lists.selectedPresetName == name; })) << name;
        }

        void clickButton (juce::Button& button)
        {
            // Clicks the centre of the button wherever it is nested, since the area is converted
            // from the button's own coordinates.
            driver.click (designPointOf (button, button.getLocalBounds()));
        }

        /** The message box open in the host's window, if any. */
        juce::AlertWindow* openBox()
        {
            // Message boxes are looked for beside the editor, among the children of its top-level
            // component, and hidden ones don't count.
            for (auto* child : editor->getTopLevelComponent()->getChildren())
                if (auto* box = dynamic_cast<juce::AlertWindow*> (child); box != nullptr && box->isVisible())
                    return box;

            return nullptr;
        }

        /** Waits for a box titled so, checks its text, and clicks its button with the real pointer. */
        void answerBox (const juce::String& title, const juce::String& message, const juce::String& buttonText, const juce::String& shotName)
        {
            // Waits for the title and not just for a box, because one question may follow another
            // and the first may still be closing.
            ASSERT_TRUE (GuiDriver::waitUntil ([&] { return openBox() != nullptr && openBox()->getName() == title; }, 10000)) << title;
            GuiDriver::pump (200);
            driver.screenshot (shotName);
            // Fetched again after the pause, since the loop has run in the meantime.
            auto* box = openBox();

            // The box gives its title and text together as its description.
            EXPECT_EQ (box->getDescription(), title + ". " + message);

            juce::TextButton* button = nullptr;

            // Buttons are found by their caption. If none matches, the pointer stays null and the
            // check below ends the helper without a click.
            for (auto* child : box->getChildren())
                if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == buttonText)
                    button = b;

            ASSERT_NE (button, nullptr) << buttonText << " in " << title;
            // Works in screen coordinates because the box belongs to the host's window and not to
            // the editor's design. The pointer comes in from 20 pixels above, so the button sees
            // it arrive.
            const auto centre = button->getScreenBounds().getCentre();
            driver.moveToScreen (centre.translated (0, -20));
            driver.moveToScreen (centre);
            GuiDriver::pump (150);
            // Press and release are sent apart, with the message loop turning in between, as in a
            // click made by hand.
            driver.xdotool ({ "mousedown", "1" });
            GuiDriver::pump (100);
            driver.xdotool ({ "mouseup", "1" });
            // The box counts as closed once it is no longer the one found, so a second question
            // that takes its place passes here as well. The pointer is only compared, never
            // followed, as the box may be gone by then.
            EXPECT_TRUE (GuiDriver::waitUntil ([&] { return openBox() != box; }, 3000)) << title << " still open";
        }

        // Declared first and so destroyed last, after the editor and the host that depend on it.
        TamborellAudioProcessor processor;
        std::unique_ptr<TamborellProcessorEditor> editor;
        std::unique_ptr<HostWindow> host;
        GuiDriver driver;
    };
}

// Runs twice, each time with a new processor, editor and host window, so the small pass inherits
// nothing from the full one.
TEST (PresetBrowserGui, OpensOverTheWindowAtItsPanelGeometryAtFullAndSmallestSize)
{
    for (const auto smallest : { false, true })
    {
        BrowserWindow w;

        if (smallest)
        {
            // Half the design's width and height. The driver must follow the window again
            // afterwards, or its mapping would still send design points to where they lay at full
            // size.
            w.editor->setSize (TamborellPluginWindow::designWidth / 2, TamborellPluginWindow::designHeight / 2);
            GuiDriver::pump (300);
            w.driver.follow (w.host->getEditorBounds());
        }

        const auto name = juce::String (smallest ? "smallest" : "full");
        // The closed picture is the reference for the dimming, so it has to be taken before the
        // browser opens.
        const auto before = w.driver.screenshot (name + "-closed");
        w.openBrowser();
        const auto open = w.driver.screenshot (name + "-open");
        ASSERT_TRUE (before.isValid() && open.isValid());

        // Both comparisons are in design coordinates, so the same numbers hold at either size.
        EXPECT_EQ (w.browser().getPanelBounds(), panelArea);
        EXPECT_EQ (w.browser().getBounds(), w.window().getLocalBounds());

        const auto& m = w.driver.getMapping();
        const auto panel = panelArea.toFloat();
        const juce::Colour panelColour (0xfff7f7f4);

        // Just inside each edge the panel; just outside it the window, dimmed.
        const std::pair<juce::Point<float>, juce::Point<float>> edges[] {
            { { panel.getX() + 4.0f, 300.0f }, { panel.getX() - 4.0f, 300.0f } },
            { { panel.getRight() - 4.0f, 300.0f }, { panel.getRight() + 4.0f, 300.0f } },
            { { 450.0f, panel.getY() + 4.0f }, { 450.0f, panel.getY() - 4.0f } },
            { { 450.0f, panel.getBottom() - 4.0f }, { 450.0f, panel.getBottom() + 4.0f } },
        };

        for (const auto& [inside, outside] : edges)
        {
            // Points 4 design pixels inside the edge are still 2 screen pixels inside at half
            // size, which keeps them off the blended edge itself.
            EXPECT_LE (channelDistance (open.atDesign (m, inside), panelColour), 3) << name << " at " << inside.toString();

            const auto window = before.atDesign (m, outside);
            const auto dimmed = open.atDesign (m, outside);
            // Dimming leaves 72 % of each channel, as black laid over at 28 % would: a channel of
            // 200 should show as 144. The expected colour comes from the closed picture, so the
            // skin's own colours don't matter.
            const auto expected = juce::Colour::fromFloatRGBA (window.getFloatRed() * 0.72f, window.getFloatGreen() * 0.72f,
                                                               window.getFloatBlue() * 0.72f, 1.0f);
            EXPECT_LE (channelDistance (dimmed, expected), 4) << name << " at " << outside.toString();
        }

        // Escape closes it and the window shows as before.
        w.driver.click ({ 450.0f, 300.0f });
        // The click just before lands inside the panel, so it is the key and not the click that
        // closes the browser.
        w.driver.key ("Escape");
        ASSERT_TRUE (GuiDriver::waitUntil ([&] { return ! w.browser().isVisible(); }));
    }
}

TEST (PresetBrowserGui, StarClickWritesTheFavouritesAndChangesNeitherSoundNorSelection)
{
    BrowserWindow w;
    const auto loud = w.savePreset ("User/Hits/Loud.qmp", 1.0f, 2);
    w.savePreset ("User/Hits/Quiet.qmp", 0.0f, 4);
    // Saving Quiet left the processor at its volume of 0. Loading Loud gives a known preset and
    // selection that a click on Quiet's star could disturb.
    ASSERT_TRUE (w.processor.loadPresetFile (loud));

    w.openBrowser();
    ASSERT_EQ (w.shownNames(), juce::StringArray ({ "Loud", "Quiet" }));
    // The browser opens with the loaded preset selected; Loud comes first by name, so that is row
    // 0.
    ASSERT_EQ (w.browser().lists.selectedRow, 0);

    // The state holds every value the sound is made of.
    const auto stateBefore = w.state();
    const auto favourites = w.browser().library.getFavoritesFile();
    // The file must not exist yet, because its appearance is the sign that the click on the star
    // was handled.
    EXPECT_FALSE (favourites.existsAsFile());

    w.driver.click (starOfRow (1));
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return favourites.existsAsFile(); }));
    GuiDriver::pump (200);

    EXPECT_TRUE (favourites.loadFileAsString().contains ("Hits/Quiet.qmp")) << favourites.loadFileAsString();
    EXPECT_TRUE (w.browser().library.getPresets()[1].isFavorite);
    // Equal blocks show that marking a favourite neither loaded Quiet nor changed a parameter.
    EXPECT_EQ (w.state(), stateBefore);
    EXPECT_EQ (w.processor.getPresetName(), loud.getFullPathName());
    // The browser's own record of the row and the list box's selection are separate, so both are
    // checked.
    EXPECT_EQ (w.browser().lists.selectedRow, 0);
    EXPECT_EQ (w.browser().presetList.getSelectedRow(), 0);

    const auto shot = w.driver.screenshot ("star-marked");
    EXPECT_LE (channelDistance (shot.atDesign (w.driver.getMapping(), starOfRow (1)), juce::Colour (0xffd49b28)), 30);

    // The Favorites bank now counts and lists it.
    EXPECT_EQ (w.browser().lists.bankRows[1].name, "Favorites");
    // Row 1 of the banks is Favorites, and its count must have moved from none to the one starred
    // preset.
    EXPECT_EQ (w.browser().lists.bankRows[1].count, 1);

    // A favourites file the user made read-only is left alone, and the title bar says so.
    ASSERT_TRUE (favourites.setReadOnly (true));
    // Remembered before the second click, to show afterwards that not a character of the file
    // changed.
    const auto kept = favourites.loadFileAsString();
    w.driver.click (starOfRow (0));
    // The title bar normally ends in " presets", as in a count; any other text means a message has
    // replaced it.
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return ! w.browser().statusLabel.getText().endsWith (" presets"); }));
    // The mark in memory must not run ahead of the file: when the write fails, the preset stays
    // unmarked.
    EXPECT_FALSE (w.browser().library.getPresets()[0].isFavorite);
    EXPECT_EQ (favourites.loadFileAsString(), kept);
    w.driver.screenshot ("favourites-read-only");
    // Made writable again so that the file can be replaced or removed later.
    favourites.setReadOnly (false);
}

TEST (PresetBrowserGui, ClickingAPresetsNameLoadsItAndItsSoundFollows)
{
    BrowserWindow w;
    const auto loud = w.savePreset ("User/Hits/Loud.qmp", 1.0f, 2);
    const auto quiet = w.savePreset ("User/Hits/Quiet.qmp", 0.0f, 4, 16);
    // The two saves left Quiet's volume and its 16 steps in the processor; this brings back Loud
    // with the default 32, so that the click has something to change.
    ASSERT_TRUE (w.processor.loadPresetFile (loud));
    GuiDriver::pump (200);
    ASSERT_EQ (w.window().stepsWindow.getNumSteps(), 32);
    const auto loudPeak = w.bassDrumPeak();
    // Guards the comparison further down: were Loud silent too, a quiet result would prove
    // nothing.
    ASSERT_GT (loudPeak, 0.05f);

    w.openBrowser();
    w.driver.click (nameOfRow (1));
    // The processor's preset name is the file's full path, so this tells apart presets of the same
    // name in different banks.
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.processor.getPresetName() == quiet.getFullPathName(); }));

    EXPECT_FLOAT_EQ (w.processor.getParameters()[bassDrumVolumeIndex]->getValue(), 0.0f);
    // Quiet has its bass drum at volume 0, so at most a twentieth of the loud peak may remain: for
    // a peak of 0.5, less than 0.025.
    EXPECT_LT (w.bassDrumPeak(), loudPeak * 0.05f);
    EXPECT_EQ (w.browser().lists.selectedRow, 1);
    EXPECT_TRUE (w.browser().isVisible()); // the browser stays open until it is closed

    // The step-count bar follows the preset's count.
    EXPECT_TRUE (GuiDriver::waitUntil ([&] { return w.window().stepsWindow.getNumSteps() == 16; }));
    w.driver.screenshot ("quiet-chosen");
}

TEST (PresetBrowserGui, RatingTitleClickedTwiceSortsUpThenDownAndTheTitleBarWorks)
{
    BrowserWindow w;
    w.savePreset ("User/Hits/Bongo.qmp", 0.5f, 3);
    w.savePreset ("User/Hits/Agogo.qmp", 0.5f, 3);
    w.savePreset ("User/Hits/Conga.qmp", 0.5f, 5);
    w.savePreset ("User/Hits/Daf.qmp", 0.5f, 1);
    w.openBrowser();
    w.browser().lists.selectBank ("User");
    // The bank was chosen in the data and not by a click, so the lists have to be told to show it.
    w.browser().refreshLists();
    ASSERT_EQ (w.shownNames(), juce::StringArray ({ "Agogo", "Bongo", "Conga", "Daf" }));

    w.driver.click ({ ratingTitleX, columnTitlesY });
    // The first click on a title sorts by that column, going up.
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().lists.sortColumn == vortel::PresetBrowserLists::ratingColumn; }));
    // The ratings are Daf 1, Agogo 3, Bongo 3 and Conga 5; the two equal ones stay in order of
    // name.
    EXPECT_EQ (w.shownNames(), juce::StringArray ({ "Daf", "Agogo", "Bongo", "Conga" }));
    w.driver.screenshot ("rating-up");

    w.driver.click ({ ratingTitleX, columnTitlesY });
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return ! w.browser().lists.sortAscending; }));
    // Going down reverses the whole order, ties included, so Bongo now stands before Agogo.
    EXPECT_EQ (w.shownNames(), juce::StringArray ({ "Conga", "Bongo", "Agogo", "Daf" }));

    // Typed into the search box, the search reaches every bank.
    w.savePreset ("Factory/Kit/Conga Deep.qmp", 0.5f, 0);
    // The library doesn't know of a file saved behind its back until it scans again.
    w.browser().library.rescanPresets();
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().library.isScanComplete(); }, 10000));
    w.driver.click ({ 750.0f, 63.0f });
    w.driver.type ("conga");
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().lists.searchText == "conga"; }));
    // Lower-case letters find capitals, and the second hit comes from the Factory bank although
    // User is the one selected.
    EXPECT_EQ (w.shownNames(), juce::StringArray ({ "Conga", "Conga Deep" }));
    w.driver.screenshot ("search-conga");

    // Escape in the search box clears the search and leaves the browser open.
    w.driver.key ("Escape");
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().lists.searchText.isEmpty(); }));
    EXPECT_TRUE (w.browser().isVisible());
    // With the search gone the selected bank counts again: its four presets, without the one from
    // Factory.
    EXPECT_EQ (w.shownNames().size(), 4);

    // The dark-mode switch in the title bar repaints the whole panel, and back.
    const juce::Point<float> darkModeSwitch { 833.0f, 63.0f }, panelPoint { 60.0f, 535.0f };
    w.driver.click (darkModeSwitch);
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().isDarkMode(); }));
    GuiDriver::pump (200);
    // The point lies 7 pixels above the panel's bottom edge at y 542, away from the lists, so it
    // shows the plain panel colour.
    EXPECT_LE (channelDistance (w.driver.colourAt (panelPoint, "dark"), juce::Colour (0xff242522)), 3);
    w.driver.click (darkModeSwitch);
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return ! w.browser().isDarkMode(); }));
    GuiDriver::pump (200);
    EXPECT_LE (channelDistance (w.driver.colourAt (panelPoint, "light"), juce::Colour (0xfff7f7f4)), 3);

    // A click outside the panel closes it.
    w.driver.click ({ 16.0f, 300.0f });
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return ! w.browser().isVisible(); }));
}

TEST (PresetBrowserGui, SeparatorDraggedFarLeftStopsAtTheMinimumAndTheNeighbourTakesTheRest)
{
    BrowserWindow w;
    w.savePreset ("User/A Long Preset Name For The Name Column.qmp", 0.5f, 5);
    w.openBrowser();

    auto& columns = w.browser().columns;
    // Copies of the widths before the drag; the reference above shows the live ones.
    const auto nameWidth = columns.widths[0], ratingWidth = columns.widths[1];
    // The start of column 1 is the line between name and rating, the place where the pointer can
    // take hold of the separator.
    const auto separatorX = presetListX + (float) columns.start (1);

    w.driver.drag ({ separatorX, columnTitlesY }, { presetListX + 10.0f, columnTitlesY });
    // The drag ends 10 pixels from the list's left edge, far below the least width, so the column
    // stops at 140.
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return columns.widths[0] == 140; }));
    // What the name column loses the rating column gains: with widths of 300 and 90, say, the
    // result would be 140 and 250.
    EXPECT_EQ (columns.widths[1], ratingWidth + nameWidth - 140);
    // The columns and the fixed star column still fill the list exactly, so the drag opens no gap
    // and pushes nothing out of view.
    EXPECT_EQ (columns.sum(), w.browser().presetList.getWidth() - vortel::PresetColumns::starWidth);
    EXPECT_EQ (w.browser().lists.sortColumn, vortel::PresetBrowserLists::nameColumn); // a drag is no sort
    w.driver.screenshot ("name-column-narrowest");
}

TEST (PresetBrowserGui, RatingDraggedAcrossTheDotsIsWrittenOnceOnRelease)
{
    BrowserWindow w;
    const auto bongo = w.savePreset ("User/Hits/Bongo.qmp", 0.5f, 0);
    w.savePreset ("User/Hits/Conga.qmp", 0.5f, 2);
    w.openBrowser();
    w.browser().lists.selectBank ("User");
    w.browser().refreshLists();
    ASSERT_EQ (w.shownNames(), juce::StringArray ({ "Bongo", "Conga" }));

    // The k-th dot of a row, where the rating column draws it.
    const auto dot = [&w] (int row, int k)
    {
        // Dots are counted from 1 and stand 10 pixels apart, the first 39 past the name column's
        // width. The width is read at each call, so the points stay right if the column changes.
        const auto x = presetListX + (float) w.browser().columns.widths[0] + 39.0f + 10.0f * (float) (k - 1);
        return juce::Point<float> { x, presetListY + rowHeight * (float) row + 15.0f };
    };

    // Each write replaces the file whole, so each gives it a new modification time or size.
    const auto stampOf = [&bongo] { return juce::String (bongo.getLastModificationTime().toMilliseconds()) + "/" + juce::String (bongo.getSize()); };
    // Starts with the stamp from before the press, so the number of writes is one less than the
    // number of entries.
    juce::StringArray stamps { stampOf() };
    // Runs whenever the driver lets the message loop turn, so a write in the middle of the drag is
    // caught even if a later one follows it.
    w.driver.whilePumping = [&] { if (stampOf() != stamps[stamps.size() - 1]) stamps.add (stampOf()); };

    // Presses on the first dot and passes over each of the others in turn with the button held;
    // each of them could cause a write if the rating weren't held back.
    w.driver.press (dot (0, 1));
    for (int k = 2; k <= 5; ++k)
        w.driver.moveTo (dot (0, k));

    EXPECT_EQ (stamps.size(), 1) << "written during the drag";
    // Taken with the button still down, to see the rating that is shown but not yet saved.
    const auto dragging = w.driver.screenshot ("rating-dragging");
    w.driver.release();
    GuiDriver::pump (200);
    // The hook refers to variables of this test, which are destroyed before the window and its
    // driver, so it must be taken off here.
    w.driver.whilePumping = nullptr;

    EXPECT_EQ (vortel::readPresetMetadata (bongo).rating, 5);
    // The library's entry has to follow the file without a new scan.
    EXPECT_EQ (w.browser().library.getPresets()[0].rating, 5);
    // The stamp from before the press and at most one more, written on release.
    EXPECT_LE (stamps.size(), 2) << stamps.joinIntoString (" ");
    // Rating a preset also selects its row.
    EXPECT_EQ (w.browser().lists.selectedPresetPath, bongo.getFullPathName());

    // The fifth dot is lit while dragging: the row's text colour, not the faint outline.
    const auto lit = dragging.atDesign (w.driver.getMapping(), dot (0, 5));
    // Conga is rated 2, so its fifth dot is unlit, and it gives the comparison within the same
    // picture.
    const auto unlitOnConga = dragging.atDesign (w.driver.getMapping(), dot (1, 5));
    EXPECT_GT (channelDistance (lit, unlitOnConga), 40);
    w.driver.screenshot ("rating-five");
}

TEST (PresetBrowserGui, ANameEditedInPlaceRenamesTheFileAndEscapeLeavesItAlone)
{
    BrowserWindow w;
    const auto bongo = w.savePreset ("User/Hits/Bongo.qmp", 0.5f, 3);
    w.openBrowser();
    w.browser().lists.selectBank ("User");
    w.browser().refreshLists();
    ASSERT_EQ (w.shownNames(), juce::StringArray ({ "Bongo" }));

    auto& actions = w.browser().getActions();
    w.driver.doubleClick (nameOfRow (0));
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return actions.cellEditor.isVisible(); }));
    w.driver.type ("Gone");
    // Escape must end the edit only: the file keeps its name, and the browser, which Escape would
    // otherwise close, stays open.
    w.driver.key ("Escape");
    GuiDriver::pump (100);
    EXPECT_FALSE (actions.cellEditor.isVisible());
    EXPECT_TRUE (bongo.existsAsFile());
    EXPECT_TRUE (w.browser().isVisible());

    w.driver.doubleClick (nameOfRow (0));
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return actions.cellEditor.isVisible(); }));
    // The dot in the name is deliberate: were ".2" taken for an extension, the file would not end
    // up as "Bongo 1.2.qmp". The text must also replace the old name and not be added to it.
    w.driver.type ("Bongo 1.2");
    w.driver.screenshot ("rename-typing");
    w.driver.key ("Return");
    const auto renamed = bongo.getSiblingFile ("Bongo 1.2.qmp");
    // Looks on the disk for the new name, which shows that the rename itself took place and not
    // only the list's text.
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return renamed.existsAsFile(); }));
    GuiDriver::pump (200);

    EXPECT_FALSE (bongo.exists());
    EXPECT_EQ (w.shownNames(), juce::StringArray ({ "Bongo 1.2" }));
    // The rating is kept in the file, so it has to survive the rename.
    EXPECT_EQ (vortel::readPresetMetadata (renamed).rating, 3);

    // The double click's first click loaded the preset; the processor follows it to its new name.
    EXPECT_EQ (w.processor.getPresetName(), renamed.getFullPathName());
    w.driver.screenshot ("renamed");
}

TEST (PresetBrowserGui, ExportOpensTheFileBrowserInsideTheWindowAndCancelLeavesNothing)
{
    BrowserWindow w;
    w.savePreset ("User/Hits/Bongo.qmp", 0.5f, 3);
    w.openBrowser();
    w.browser().lists.selectBank ("User");
    w.browser().refreshLists();

    // Looks among the browser's own children, so a dialog in a separate desktop window would not
    // be found. Null means that none is visible, which also serves to tell when it has closed.
    const auto findDialog = [&w]() -> juce::FileChooserDialogBox*
    {
        for (auto* child : w.browser().getChildren())
            if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (child); dialog != nullptr && dialog->isVisible())
                return dialog;

        return nullptr;
    };

    w.driver.click (w.browser().exportButton.getBounds().getCentre().toFloat());
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return findDialog() != nullptr; }));
    GuiDriver::pump (300);
    w.driver.screenshot ("export-chooser");

    // The archive is made in the temporary folder before the user has picked a destination, so it
    // exists while the dialog is open and Cancel has to remove it.
    const auto prepared = VortelSettings().getTempFolder().getChildFile ("Tamborell User Presets.zip");
    EXPECT_TRUE (prepared.existsAsFile());

    juce::TextButton* cancel = nullptr;
    // Searches the dialog at any depth, because the button may sit inside another component. It is
    // a std::function so that it can call itself.
    std::function<void (juce::Component&)> findCancel = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* text = dynamic_cast<juce::TextButton*> (child); text != nullptr && text->getButtonText().containsIgnoreCase ("cancel"))
                cancel = text;

            findCancel (*child);
        }
    };

    findCancel (*findDialog());

    ASSERT_NE (cancel, nullptr);
    // The button's bounds are relative to its parent; converted to the browser, which covers the
    // window, they are design coordinates.
    w.driver.click (w.browser().getLocalArea (cancel->getParentComponent(), cancel->getBounds()).getCentre().toFloat());
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return findDialog() == nullptr; }));
    // Waits separately from the dialog's closing, since the file may be deleted a little later.
    EXPECT_TRUE (GuiDriver::waitUntil ([&] { return ! prepared.exists(); }));
    EXPECT_TRUE (w.browser().isVisible());
}

TEST (PresetBrowserGui, ANewCategoryIsMadeByAClickBesideItsFieldAndEscapeMakesNone)
{
    BrowserWindow w;
    w.savePreset ("User/Bongo.qmp", 0.5f, 3);
    w.openBrowser();
    w.browser().lists.selectBank ("User");
    w.browser().refreshLists();

    auto& actions = w.browser().getActions();
    // A category is a folder inside its bank, so the checks look for one under User.
    const auto user = w.presetsRoot().getChildFile ("User");
    const auto addCategory = w.browser().addCategoryButton.getBounds().getCentre().toFloat();
    // Inside the panel, so the click doesn't close the browser, and far below the only preset row,
    // which ends at y 178, so it chooses no preset.
    const juce::Point<float> panelBackground { 600.0f, 450.0f };

    w.driver.click (addCategory);
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return actions.folderNameEditor.isVisible(); }));
    w.driver.type ("Keys");
    w.driver.key ("Escape");
    GuiDriver::pump (100);
    EXPECT_FALSE (actions.folderNameEditor.isVisible());
    // Checked before the second attempt, so that a folder made despite Escape can't go unnoticed.
    EXPECT_FALSE (user.getChildFile ("Keys").exists());

    w.driver.click (addCategory);
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return actions.folderNameEditor.isVisible(); }));
    w.driver.type ("Toms");
    w.driver.screenshot ("category-typing");
    // Leaving the field by a click confirms the name, unlike Escape; no Return is typed.
    w.driver.click (panelBackground);
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return user.getChildFile ("Toms").isDirectory(); }));
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().library.isScanComplete(); }, 10000));
    GuiDriver::pump (200);
    // The new category is selected once the scan that finds it is over, though it holds no presets
    // yet.
    EXPECT_EQ (w.browser().lists.selectedCategory, "Toms");
    EXPECT_TRUE (w.browser().isVisible());
    w.driver.screenshot ("category-made");
}

TEST (PresetBrowserGui, ABankExportedFromTheBrowserComesBackThroughImportAfterTheOverwriteQuestion)
{
    BrowserWindow w;
    // The trash starts empty, so the replaced bank can arrive there under its own name.
    trashFiles().getParentDirectory().deleteRecursively();
    const auto conga = w.savePreset ("User/Conga.qmp", 0.5f, 2);
    w.savePreset ("User/Bongo.qmp", 0.5f, 3);
    w.savePreset ("User/Hits/Daf.qmp", 0.5f, 4);
    // Lies outside the exported bank: the count of 3 further down shows that it was left out.
    w.savePreset ("Live/Agogo.qmp", 0.5f, 1);
    const auto exports = juce::File ("~/exports");
    exports.deleteRecursively();
    ASSERT_TRUE (exports.createDirectory());

    w.openBrowser();
    auto chooserOwned = std::make_unique<AnsweringChooser>();
    // Keeps a way to change the answer after ownership has passed to the browser's actions; it is
    // valid as long as they hold this chooser.
    auto& chooser = *chooserOwned;
    w.browser().getActions().setFileChooser (std::move (chooserOwned));

    // Export: the bank's row, then the Export button; the chooser answers with a folder.
    w.clickBank ("User");
    // Set before the click, because the chooser answers at once. Given a folder, the export puts
    // its own file name inside it.
    chooser.answer = exports;
    w.clickButton (w.browser().exportButton);
    const auto archive = exports.getChildFile ("Tamborell User Presets.zip");
    // The file may appear while it is still being written, so the job must have ended too.
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return archive.existsAsFile() && ! w.browser().getActions().archives.isBusy(); }, 20000));
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().statusLabel.getText() == "Exported 3 presets"; }))
        << w.browser().statusLabel.getText();
    w.driver.screenshot ("exported");

    // A preset goes missing from the bank; the archive brings it back.
    ASSERT_TRUE (conga.deleteFile());
    w.browser().library.rescanPresets();
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().library.isScanComplete(); }, 10000));
    w.browser().refreshLists();
    // Daf lies in the category folder Hits, yet it is listed with the whole bank.
    ASSERT_EQ (w.shownNames(), juce::StringArray ({ "Bongo", "Daf" }));

    chooser.answer = archive;
    w.clickButton (w.browser().importButton);
    // Nothing is replaced until this is answered, since a bank named User is still there.
    w.answerBox ("Overwrite Bank", "Bank \"User\" already exists. Replace it with the imported bank?", "OK", "overwrite-question");
    // Conga was deleted above, so its return can only come from the archive.
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return conga.existsAsFile() && ! w.browser().getActions().archives.isBusy(); }, 20000))
        << w.browser().statusLabel.getText();
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().library.isScanComplete(); }, 10000));
    GuiDriver::pump (300);

    // The import's outcome outlasts the rescan that follows it; the next click gives the count back.
    EXPECT_EQ (w.browser().statusLabel.getText(), "Imported 3 presets");

    EXPECT_EQ (w.browser().lists.selectedBank, "User");
    // Daf is back from its sub-folder too, so the archive keeps the folders within the bank.
    EXPECT_EQ (w.shownNames(), juce::StringArray ({ "Bongo", "Conga", "Daf" }));
    EXPECT_TRUE (conga.existsAsFile());
    EXPECT_TRUE (trashFiles().getChildFile ("User/Bongo.qmp").existsAsFile()); // restored, it is the bank "User" again
    EXPECT_TRUE (w.browser().importButton.isEnabled() && w.browser().exportButton.isEnabled());
    w.driver.screenshot ("imported");

    w.clickBank ("Live");
    // The count covers the whole library and not just the bank that was clicked.
    EXPECT_EQ (w.browser().statusLabel.getText(), juce::String (w.browser().library.getPresets().size()) + " presets");
}

TEST (PresetBrowserGui, DeletingAPresetAndABankAsksFirstAndMoveToCarriesAPresetIntoAnotherBank)
{
    BrowserWindow w;
    trashFiles().getParentDirectory().deleteRecursively();
    const auto bongo = w.savePreset ("User/Bongo.qmp", 0.5f, 3);
    const auto conga = w.savePreset ("User/Conga.qmp", 0.5f, 2);
    w.savePreset ("Live/Agogo.qmp", 0.5f, 1);
    const auto daf = w.savePreset ("Old/Daf.qmp", 0.5f, 4);
    w.openBrowser();

    // "Move To...": the menu lists the editable banks; Live takes Bongo.
    w.clickBank ("User");
    // The move acts on the selected preset, so Bongo has to be selected before the button is
    // clicked.
    w.clickPreset ("Bongo");
    w.clickButton (w.browser().assignCategoryButton);

    juce::Component* menu = nullptr;
    ASSERT_TRUE (GuiDriver::waitUntil ([&]
    {
        // The menu may be a child of the window or of the browser, so both are searched for the
        // name that JUCE gives its menu component.
        for (auto* parent : { static_cast<juce::Component*> (&w.window()), static_cast<juce::Component*> (&w.browser()) })
            for (auto* child : parent->getChildren())
                if (child->getName() == "menu" && child->isVisible())
                    menu = child;

        return menu != nullptr;
    }));
    GuiDriver::pump (300);
    w.driver.screenshot ("move-to-menu");

    // The menu drops from the button that opened it: its top on the button's bottom edge, and
    // the button within its width.
    const auto button = w.browser().assignCategoryButton.getScreenBounds();
    const auto menuArea = menu->getScreenBounds();
    EXPECT_NEAR (menuArea.getY(), button.getBottom(), 3) << menuArea.toString() << " under " << button.toString();
    EXPECT_LE (menuArea.getX(), button.getX()) << menuArea.toString() << " under " << button.toString();
    EXPECT_GE (menuArea.getRight(), button.getRight()) << menuArea.toString() << " under " << button.toString();

    const auto& targets = w.browser().getActions().moveTargets;
    // Stays -1 if Live isn't offered, and the check below then ends the test before a row is
    // chosen.
    int live = -1;

    for (int i = 0; i < targets.size(); ++i)
        if (targets.getReference (i).bank == "Live")
            live = i;

    // The menu's rows are its section title, then one per target, in that order.
    ASSERT_GE (live, 0);
    ASSERT_EQ (menu->getNumChildComponents(), targets.size() + 1);
    // One further on than the target's index because the title is child 0: target 1, for example,
    // is child 2. The count checked above confirms that layout.
    auto* row = menu->getChildComponent (live + 1);
    w.driver.click (w.designPointOf (*row, row->getLocalBounds()));

    const auto moved = w.presetsRoot().getChildFile ("Live/Bongo.qmp");
    // Both halves are needed: the new file alone would also be there after a copy.
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return moved.existsAsFile() && ! bongo.exists(); }, 5000));
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().library.isScanComplete(); }, 10000));
    w.clickBank ("Live");
    EXPECT_EQ (w.shownNames(), juce::StringArray ({ "Agogo", "Bongo" }));
    w.driver.screenshot ("moved");

    // Delete Preset asks once; OK moves the file to the trash.
    w.clickBank ("User");
    w.clickPreset ("Conga");
    w.clickButton (w.browser().deletePresetButton);
    w.answerBox ("Delete Preset", "Delete preset \"Conga\"?", "OK", "delete-preset-question");
    // The file leaves the bank only after the answer, so its absence shows that OK was acted on.
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return ! conga.exists(); }, 5000));
    EXPECT_TRUE (trashFiles().getChildFile ("Conga.qmp").existsAsFile());
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().library.isScanComplete(); }, 10000));
    // Bongo was moved and Conga deleted, so nothing is left in User.
    EXPECT_TRUE (w.shownNames().isEmpty()) << w.shownNames().joinIntoString (", ");

    // A bank with presets in it asks twice before it goes to the trash whole.
    w.clickBank ("Old");
    w.clickButton (w.browser().removeBankButton);
    w.answerBox ("Bank Not Empty", "This bank contains presets or folders. Delete it and all contents?", "OK", "bank-not-empty");
    // The second question has its own title, which answerBox waits for, so the two can't be mixed
    // up.
    w.answerBox ("Delete Bank", "Delete bank \"Old\"?", "OK", "delete-bank-question");
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return ! daf.getParentDirectory().exists(); }, 5000));
    // The bank goes to the trash as one folder with its preset inside, unlike Conga, which lies
    // there as a single file.
    EXPECT_TRUE (trashFiles().getChildFile ("Old/Daf.qmp").existsAsFile());
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().library.isScanComplete(); }, 10000));
    GuiDriver::pump (300);

    // The names are gathered after the scan, so the list shows what is on the disk: Old is gone
    // and Live untouched.
    juce::StringArray banks;
    for (const auto& bank : w.browser().lists.bankRows)
        banks.add (bank.name);

    EXPECT_FALSE (banks.contains ("Old")) << banks.joinIntoString (", ");
    EXPECT_TRUE (banks.contains ("Live"));
    w.driver.screenshot ("bank-deleted");
}
