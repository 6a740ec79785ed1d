// The preset browser in the product's window, worked with the real pointer: where its panel lands
// at the window's full and smallest size, a click on a star, a click on a preset's name, and the
// column titles clicked to sort. The window and processor live in this process, so each check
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
    constexpr int bassDrumVolumeIndex = 0, bassDrumNote = 60;

    // Where the browser's parts lie in the window's design, with its 850 x 500 panel.
    const juce::Rectangle<int> panelArea { 32, 42, 850, 500 };
    constexpr float presetListX = 373.0f, presetListY = 148.0f, rowHeight = 30.0f;
    constexpr float columnTitlesY = 136.0f, ratingTitleX = 612.0f;

    juce::Point<float> starOfRow (int row)      { return { presetListX + 14.0f, presetListY + rowHeight * (float) row + 14.0f }; }
    juce::Point<float> nameOfRow (int row)      { return { presetListX + 80.0f, presetListY + rowHeight * (float) row + 15.0f }; }

    /** A processor with its editor in a host window on the screen, and presets on disk. */
    struct BrowserWindow
    {
        BrowserWindow()
        {
            processor.prepareToPlay (48000.0, 512);
            editor.reset (dynamic_cast<TamborellProcessorEditor*> (processor.createEditor()));
            host = std::make_unique<HostWindow> (100, 80, editor->getWidth(), editor->getHeight());
            host->setContent (editor.get());
            host->open();
            GuiDriver::pump (300);
            driver.follow (host->getEditorBounds());
        }

        ~BrowserWindow()
        {
            host->setContent (nullptr);
            editor.reset();
            host.reset();
            processor.releaseResources();
        }

        TamborellPluginWindow& window() { return *editor->getWindow(); }
        vortel::PresetBrowser& browser() { return window().presetBrowser; }

        juce::File presetsRoot() const { return VortelSettings().getPresetsFolder(); }

        /** Saves the processor's sound with the bass drum at the given volume as a preset. */
        juce::File savePreset (const juce::String& relativePath, float bassDrumVolume, int rating, int steps = 32)
        {
            processor.getParameters()[bassDrumVolumeIndex]->setValueNotifyingHost (bassDrumVolume);
            processor.arpeggiator.setNumSteps (steps);
            const auto file = presetsRoot().getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            EXPECT_EQ (processor.savePresetFile (file), juce::String());
            EXPECT_TRUE (vortel::writePresetMetadata (file, { rating, {}, {} }).wasOk());
            return file;
        }

        void openBrowser()
        {
            window().showPresetBrowser();
            ASSERT_TRUE (GuiDriver::waitUntil ([this] { return browser().library.isScanComplete() && browser().getAlpha() >= 1.0f; }, 10000));
            GuiDriver::pump (200);
        }

        juce::StringArray shownNames()
        {
            juce::StringArray names;

            for (int row = 0; row < browser().lists.filteredIndices.size(); ++row)
                names.add (browser().lists.getPresetAtRow (browser().library, row)->name);

            return names;
        }

        juce::MemoryBlock state()
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            return block;
        }

        /** The loudest sample of a bass drum hit, rendered after the parameters have settled. */
        float bassDrumPeak()
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer none, hit;

            for (int i = 0; i < 4; ++i)
                processor.processBlock (buffer, none);

            hit.addEvent (juce::MidiMessage::noteOn (1, bassDrumNote, (juce::uint8) 127), 0);
            float peak = 0.0f;

            for (int i = 0; i < 8; ++i)
            {
                buffer.clear();
                processor.processBlock (buffer, i == 0 ? hit : none);
                peak = juce::jmax (peak, buffer.getMagnitude (0, 0, buffer.getNumSamples()));
            }

            return peak;
        }

        TamborellAudioProcessor processor;
        std::unique_ptr<TamborellProcessorEditor> editor;
        std::unique_ptr<HostWindow> host;
        GuiDriver driver;
    };
}

TEST (PresetBrowserGui, OpensOverTheWindowAtItsPanelGeometryAtFullAndSmallestSize)
{
    for (const auto smallest : { false, true })
    {
        BrowserWindow w;

        if (smallest)
        {
            w.editor->setSize (TamborellPluginWindow::designWidth / 2, TamborellPluginWindow::designHeight / 2);
            GuiDriver::pump (300);
            w.driver.follow (w.host->getEditorBounds());
        }

        const auto name = juce::String (smallest ? "smallest" : "full");
        const auto before = w.driver.screenshot (name + "-closed");
        w.openBrowser();
        const auto open = w.driver.screenshot (name + "-open");
        ASSERT_TRUE (before.isValid() && open.isValid());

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
            EXPECT_LE (channelDistance (open.atDesign (m, inside), panelColour), 3) << name << " at " << inside.toString();

            const auto window = before.atDesign (m, outside);
            const auto dimmed = open.atDesign (m, outside);
            const auto expected = juce::Colour::fromFloatRGBA (window.getFloatRed() * 0.72f, window.getFloatGreen() * 0.72f,
                                                               window.getFloatBlue() * 0.72f, 1.0f);
            EXPECT_LE (channelDistance (dimmed, expected), 4) << name << " at " << outside.toString();
        }

        // Escape closes it and the window shows as before.
        w.driver.click ({ 450.0f, 300.0f });
        w.driver.key ("Escape");
        ASSERT_TRUE (GuiDriver::waitUntil ([&] { return ! w.browser().isVisible(); }));
    }
}

TEST (PresetBrowserGui, StarClickWritesTheFavouritesAndChangesNeitherSoundNorSelection)
{
    BrowserWindow w;
    const auto loud = w.savePreset ("User/Hits/Loud.qmp", 1.0f, 2);
    w.savePreset ("User/Hits/Quiet.qmp", 0.0f, 4);
    ASSERT_TRUE (w.processor.loadPresetFile (loud));

    w.openBrowser();
    ASSERT_EQ (w.shownNames(), juce::StringArray ({ "Loud", "Quiet" }));
    ASSERT_EQ (w.browser().lists.selectedRow, 0);

    // The state holds every value the sound is made of.
    const auto stateBefore = w.state();
    const auto favourites = w.browser().library.getFavoritesFile();
    EXPECT_FALSE (favourites.existsAsFile());

    w.driver.click (starOfRow (1));
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return favourites.existsAsFile(); }));
    GuiDriver::pump (200);

    EXPECT_TRUE (favourites.loadFileAsString().contains ("Hits/Quiet.qmp")) << favourites.loadFileAsString();
    EXPECT_TRUE (w.browser().library.getPresets()[1].isFavorite);
    EXPECT_EQ (w.state(), stateBefore);
    EXPECT_EQ (w.processor.getPresetName(), loud.getFullPathName());
    EXPECT_EQ (w.browser().lists.selectedRow, 0);
    EXPECT_EQ (w.browser().presetList.getSelectedRow(), 0);

    const auto shot = w.driver.screenshot ("star-marked");
    EXPECT_LE (channelDistance (shot.atDesign (w.driver.getMapping(), starOfRow (1)), juce::Colour (0xffd49b28)), 30);

    // The Favorites bank now counts and lists it.
    EXPECT_EQ (w.browser().lists.bankRows[1].name, "Favorites");
    EXPECT_EQ (w.browser().lists.bankRows[1].count, 1);

    // A favourites file the user made read-only is left alone, and the title bar says so.
    ASSERT_TRUE (favourites.setReadOnly (true));
    const auto kept = favourites.loadFileAsString();
    w.driver.click (starOfRow (0));
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return ! w.browser().statusLabel.getText().endsWith (" presets"); }));
    EXPECT_FALSE (w.browser().library.getPresets()[0].isFavorite);
    EXPECT_EQ (favourites.loadFileAsString(), kept);
    w.driver.screenshot ("favourites-read-only");
    favourites.setReadOnly (false);
}

TEST (PresetBrowserGui, ClickingAPresetsNameLoadsItAndItsSoundFollows)
{
    BrowserWindow w;
    const auto loud = w.savePreset ("User/Hits/Loud.qmp", 1.0f, 2);
    const auto quiet = w.savePreset ("User/Hits/Quiet.qmp", 0.0f, 4, 16);
    ASSERT_TRUE (w.processor.loadPresetFile (loud));
    GuiDriver::pump (200);
    ASSERT_EQ (w.window().stepsWindow.getNumSteps(), 32);
    const auto loudPeak = w.bassDrumPeak();
    ASSERT_GT (loudPeak, 0.05f);

    w.openBrowser();
    w.driver.click (nameOfRow (1));
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.processor.getPresetName() == quiet.getFullPathName(); }));

    EXPECT_FLOAT_EQ (w.processor.getParameters()[bassDrumVolumeIndex]->getValue(), 0.0f);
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
    w.browser().refreshLists();
    ASSERT_EQ (w.shownNames(), juce::StringArray ({ "Agogo", "Bongo", "Conga", "Daf" }));

    w.driver.click ({ ratingTitleX, columnTitlesY });
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().lists.sortColumn == vortel::PresetBrowserLists::ratingColumn; }));
    EXPECT_EQ (w.shownNames(), juce::StringArray ({ "Daf", "Agogo", "Bongo", "Conga" }));
    w.driver.screenshot ("rating-up");

    w.driver.click ({ ratingTitleX, columnTitlesY });
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return ! w.browser().lists.sortAscending; }));
    EXPECT_EQ (w.shownNames(), juce::StringArray ({ "Conga", "Bongo", "Agogo", "Daf" }));

    // Typed into the search box, the search reaches every bank.
    w.savePreset ("Factory/Kit/Conga Deep.qmp", 0.5f, 0);
    w.browser().library.rescanPresets();
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().library.isScanComplete(); }, 10000));
    w.driver.click ({ 750.0f, 63.0f });
    w.driver.type ("conga");
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().lists.searchText == "conga"; }));
    EXPECT_EQ (w.shownNames(), juce::StringArray ({ "Conga", "Conga Deep" }));
    w.driver.screenshot ("search-conga");

    // Escape in the search box clears the search and leaves the browser open.
    w.driver.key ("Escape");
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().lists.searchText.isEmpty(); }));
    EXPECT_TRUE (w.browser().isVisible());
    EXPECT_EQ (w.shownNames().size(), 4);

    // The dark-mode switch in the title bar repaints the whole panel, and back.
    const juce::Point<float> darkModeSwitch { 833.0f, 63.0f }, panelPoint { 60.0f, 535.0f };
    w.driver.click (darkModeSwitch);
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().isDarkMode(); }));
    GuiDriver::pump (200);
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
    const auto nameWidth = columns.widths[0], ratingWidth = columns.widths[1];
    const auto separatorX = presetListX + (float) columns.start (1);

    w.driver.drag ({ separatorX, columnTitlesY }, { presetListX + 10.0f, columnTitlesY });
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return columns.widths[0] == 140; }));
    EXPECT_EQ (columns.widths[1], ratingWidth + nameWidth - 140);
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
        const auto x = presetListX + (float) w.browser().columns.widths[0] + 39.0f + 10.0f * (float) (k - 1);
        return juce::Point<float> { x, presetListY + rowHeight * (float) row + 15.0f };
    };

    // Each write replaces the file whole, so each gives it a new modification time or size.
    const auto stampOf = [&bongo] { return juce::String (bongo.getLastModificationTime().toMilliseconds()) + "/" + juce::String (bongo.getSize()); };
    juce::StringArray stamps { stampOf() };
    w.driver.whilePumping = [&] { if (stampOf() != stamps[stamps.size() - 1]) stamps.add (stampOf()); };

    w.driver.press (dot (0, 1));
    for (int k = 2; k <= 5; ++k)
        w.driver.moveTo (dot (0, k));

    EXPECT_EQ (stamps.size(), 1) << "written during the drag";
    const auto dragging = w.driver.screenshot ("rating-dragging");
    w.driver.release();
    GuiDriver::pump (200);
    w.driver.whilePumping = nullptr;

    EXPECT_EQ (vortel::readPresetMetadata (bongo).rating, 5);
    EXPECT_EQ (w.browser().library.getPresets()[0].rating, 5);
    EXPECT_LE (stamps.size(), 2) << stamps.joinIntoString (" ");
    EXPECT_EQ (w.browser().lists.selectedPresetPath, bongo.getFullPathName());

    // The fifth dot is lit while dragging: the row's text colour, not the faint outline.
    const auto lit = dragging.atDesign (w.driver.getMapping(), dot (0, 5));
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
    w.driver.key ("Escape");
    GuiDriver::pump (100);
    EXPECT_FALSE (actions.cellEditor.isVisible());
    EXPECT_TRUE (bongo.existsAsFile());
    EXPECT_TRUE (w.browser().isVisible());

    w.driver.doubleClick (nameOfRow (0));
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return actions.cellEditor.isVisible(); }));
    w.driver.type ("Bongo 1.2");
    w.driver.screenshot ("rename-typing");
    w.driver.key ("Return");
    const auto renamed = bongo.getSiblingFile ("Bongo 1.2.qmp");
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return renamed.existsAsFile(); }));
    GuiDriver::pump (200);

    EXPECT_FALSE (bongo.exists());
    EXPECT_EQ (w.shownNames(), juce::StringArray ({ "Bongo 1.2" }));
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

    const auto prepared = VortelSettings().getTempFolder().getChildFile ("Tamborell User Presets.zip");
    EXPECT_TRUE (prepared.existsAsFile());

    juce::TextButton* cancel = nullptr;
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
    w.driver.click (w.browser().getLocalArea (cancel->getParentComponent(), cancel->getBounds()).getCentre().toFloat());
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return findDialog() == nullptr; }));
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
    const auto user = w.presetsRoot().getChildFile ("User");
    const auto addCategory = w.browser().addCategoryButton.getBounds().getCentre().toFloat();
    const juce::Point<float> panelBackground { 600.0f, 450.0f };

    w.driver.click (addCategory);
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return actions.folderNameEditor.isVisible(); }));
    w.driver.type ("Keys");
    w.driver.key ("Escape");
    GuiDriver::pump (100);
    EXPECT_FALSE (actions.folderNameEditor.isVisible());
    EXPECT_FALSE (user.getChildFile ("Keys").exists());

    w.driver.click (addCategory);
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return actions.folderNameEditor.isVisible(); }));
    w.driver.type ("Toms");
    w.driver.screenshot ("category-typing");
    w.driver.click (panelBackground);
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return user.getChildFile ("Toms").isDirectory(); }));
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.browser().library.isScanComplete(); }, 10000));
    GuiDriver::pump (200);
    EXPECT_EQ (w.browser().lists.selectedCategory, "Toms");
    EXPECT_TRUE (w.browser().isVisible());
    w.driver.screenshot ("category-made");
}
