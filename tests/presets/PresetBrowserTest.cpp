// The preset browser as the window opens it: where its panel lands, its buttons, its colour
// schemes kept across instances, and its lists over a preset tree on disk.
#include "PresetTree.h"
#include "presets/PresetBrowser.h"
#include "tests/RecordingMessageBoxes.h"

using namespace vortel;
using namespace tamborell::test;

namespace
{
    /** A browser inside a parent of the window's size, over the test's preset tree. */
    struct OpenBrowser
    {
        explicit OpenBrowser (int parentWidth = 915, int parentHeight = 585, int panelWidth = 850, int panelHeight = 500)
        {
            parent.setSize (parentWidth, parentHeight);
            browser = std::make_unique<PresetBrowser>();
            browser->panelWidth = panelWidth;
            browser->panelHeight = panelHeight;
            browser->library.setDefaultLocation (presetTreeRoot().getFullPathName());
            browser->library.setHandOverPause (0);
            parent.addChildComponent (*browser);
        }

        bool showAndScan (const juce::String& currentPreset = "(Init)")
        {
            browser->lists.selectedPresetPath = currentPreset;
            browser->show ([this] { chosen.add (browser->lists.selectedPresetPath); });
            return pumpMessagesUntil ([this] { return browser->library.isScanComplete(); });
        }

        juce::StringArray shownNames() const
        {
            juce::StringArray names;

            for (int row = 0; row < browser->lists.filteredIndices.size(); ++row)
                names.add (browser->lists.getPresetAtRow (browser->library, row)->name);

            return names;
        }

        juce::Component parent;
        std::unique_ptr<PresetBrowser> browser;
        juce::StringArray chosen;
    };

    juce::File companySettingsFile()
    {
        return juce::File (VortelSettings().getCompanySettingsFile());
    }

    void writeRatedPreset (const juce::String& relativePath, int rating, const juce::String& tags = {})
    {
        writePreset (presetTreeRoot().getChildFile (relativePath),
                     "<PresetMetadata rating=\"" + juce::String (rating) + "\" tags=\"" + tags + "\"/>");
    }

    using PresetBrowserTest = PresetTreeTest;
}

TEST_F (PresetBrowserTest, PanelLandsWhereTheWindowSizeAllows)
{
    struct Case
    {
        int parentWidth, parentHeight, panelWidth, panelHeight;
        juce::Rectangle<int> expected;
    };

    const Case cases[] {
        { 915, 585, 850, 500, { 32, 42, 850, 500 } },  // the plug-in window
        { 850, 500, 850, 500, { 8, 8, 834, 484 } },    // a window no larger than the panel
        { 915, 585, 100, 100, { 297, 182, 320, 220 } }, // a tiny panel grows to the minimum, centred
        { 200, 120, 850, 500, { 8, 8, 320, 220 } },    // a tiny host window: the minimum at the corner
    };

    for (const auto& c : cases)
    {
        OpenBrowser open (c.parentWidth, c.parentHeight, c.panelWidth, c.panelHeight);
        ASSERT_TRUE (open.showAndScan());
        EXPECT_EQ (open.browser->getBounds(), open.parent.getLocalBounds());
        EXPECT_EQ (open.browser->getPanelBounds(), c.expected) << c.parentWidth << " x " << c.parentHeight;
    }
}

TEST_F (PresetBrowserTest, WindowPanelHasItsThreeColumnsAndFitsThePresetColumnsOnFirstOpening)
{
    OpenBrowser open;
    ASSERT_TRUE (open.showAndScan());
    auto& b = *open.browser;

    EXPECT_EQ (b.bankList.getBounds(), juce::Rectangle<int> (46, 124, 131, 376));
    EXPECT_EQ (b.categoryList.getBounds(), juce::Rectangle<int> (201, 124, 148, 404));
    EXPECT_EQ (b.presetList.getBounds(), juce::Rectangle<int> (373, 148, 495, 380));

    // 465 pixels for the four columns: first the rating column reaches its minimum, then name,
    // tags and author give a pixel each in turn.
    const int expected[] { 185, 56, 131, 93 };

    for (int i = 0; i < PresetColumns::numColumns; ++i)
        EXPECT_EQ (b.columns.widths[i], expected[i]) << "column " << i;

    // The status line sits in the panel's title bar.
    EXPECT_TRUE (b.statusLabel.isVisible());
    EXPECT_EQ (b.statusLabel.getParentComponent(), &b);
    EXPECT_TRUE (b.getPanelBounds().contains (b.statusLabel.getBounds()));
    EXPECT_LT (b.statusLabel.getRight(), b.searchEditor.getX());
    EXPECT_EQ (b.statusLabel.getText(), "0 presets");
}

TEST_F (PresetBrowserTest, ColumnsFitNarrowAndWideLists)
{
    PresetColumns narrow;
    narrow.fit (391);
    EXPECT_EQ (juce::Array<int> (narrow.widths, 4), juce::Array<int> ({ 140, 56, 80, 86 }));

    PresetColumns wide;
    wide.fit (700);
    EXPECT_EQ (juce::Array<int> (wide.widths, 4), juce::Array<int> ({ 271, 76, 181, 142 }));

    // A separator dragged far left stops at the minimum; its neighbour takes what it lost.
    PresetColumns dragged;
    dragged.resize (0, 235, 76, -500);
    EXPECT_EQ (juce::Array<int> (dragged.widths, 4), juce::Array<int> ({ 140, 171, 181, 142 }));
    dragged.resize (1, 171, 181, 500);
    EXPECT_EQ (juce::Array<int> (dragged.widths, 4), juce::Array<int> ({ 140, 272, 80, 142 }));
}

TEST_F (PresetBrowserTest, TenIconButtonsWithTheirTooltips)
{
    PresetBrowser browser;
    const juce::StringArray expected { "Toggle preset browser dark mode", "Add bank", "Remove bank", "Import presets",
                                       "Export presets", "Add category", "Remove category", "Assign category",
                                       "Delete preset", "Show preset in folder" };
    const auto buttons = browser.getIconButtons();
    ASSERT_EQ (buttons.size(), expected.size());

    for (int i = 0; i < buttons.size(); ++i)
    {
        EXPECT_EQ (buttons[i]->getTooltip(), expected[i]);
        EXPECT_EQ (buttons[i]->getParentComponent(), &browser);
        EXPECT_FALSE (PresetBrowserIconButton::getIconPath (buttons[i]->iconIndex, false).isEmpty()) << expected[i];
    }

    EXPECT_EQ (browser.closeButton.getTooltip(), "Close preset browser");

    // The click runs the action set at that time: the browser's own, or one set later.
    RecordingMessageBoxes boxes;
    int deletes = 0;
    browser.onDeletePreset = [&deletes] { ++deletes; };
    browser.deletePresetButton.triggerClick();
    browser.importButton.triggerClick(); // no preset root to import into: it says so
    deliverPendingMessages();
    EXPECT_EQ (deletes, 1);
    ASSERT_EQ (boxes.boxes.size(), 1u);
    EXPECT_EQ (boxes.boxes[0].message(), "No editable preset root");
}

TEST_F (PresetBrowserTest, DarkModeSurvivesANewInstanceAndTwoClicksReturnTheLightScheme)
{
    const auto clickDarkMode = [] (PresetBrowser& browser)
    {
        browser.darkModeButton.triggerClick();
        deliverPendingMessages();
    };

    {
        PresetBrowser first;
        EXPECT_FALSE (first.isDarkMode());
        EXPECT_EQ (first.getColours().panel, juce::Colour (0xfff7f7f4));
        clickDarkMode (first);
        EXPECT_TRUE (first.isDarkMode());
        EXPECT_EQ (first.getColours().panel, juce::Colour (0xff242522));
    }

    {
        PresetBrowser second;
        EXPECT_TRUE (second.isDarkMode());
        EXPECT_TRUE (second.darkModeButton.getToggleState());
        EXPECT_EQ (second.getColours().text, juce::Colour (0xfff0f0ea));
        EXPECT_EQ (second.getColours().shade, juce::Colours::black.withAlpha (0.44f));
        clickDarkMode (second);
        EXPECT_FALSE (second.isDarkMode());
    }

    const auto settings = juce::parseXML (companySettingsFile());
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getStringAttribute ("QM-DarkMode"), "0");

    PresetBrowser third;
    EXPECT_FALSE (third.isDarkMode());
    EXPECT_EQ (third.getColours().panel, juce::Colour (0xfff7f7f4));
}

TEST_F (PresetBrowserTest, BanksAndCategoriesWithCountsAndTheFirstOpeningOnInit)
{
    writeRatedPreset ("Factory/Kits/Deep Conga.qmp", 2);
    writeRatedPreset ("Factory/Kits/Bongo Roll.qmp", 4);
    writeRatedPreset ("Factory/Loops/Shaker.qmp", 1);
    writeRatedPreset ("User/Conga Hit.qmp", 3);
    writeRatedPreset ("Favorites/Kept.qmp", 5);
    ASSERT_TRUE (presetTreeRoot().getChildFile ("User/Empty Category").createDirectory());

    OpenBrowser open;
    ASSERT_TRUE (open.showAndScan());
    auto& b = *open.browser;

    juce::StringArray banks;

    for (const auto& row : b.lists.bankRows)
        banks.add (row.name + " " + juce::String (row.count));

    // A bank folder named "Favorites" is the Favorites row: its count holds that bank's presets.
    EXPECT_EQ (banks, juce::StringArray ({ "All Presets 5", "Favorites 1", "Factory 3", "User 1" }));

    // "(Init)" is no file: nothing selected, and the Factory bank shown.
    EXPECT_EQ (b.lists.selectedBank, "Factory");
    EXPECT_EQ (b.lists.selectedRow, -1);
    EXPECT_TRUE (b.presetList.getSelectedRows().isEmpty());
    EXPECT_EQ (open.shownNames(), juce::StringArray ({ "Bongo Roll", "Deep Conga", "Shaker" }));
    EXPECT_EQ (b.statusLabel.getText(), "5 presets");

    // A category narrows the list; clicking it again shows all of the bank's categories.
    b.lists.clickCategory ("Kits");
    b.refreshLists();
    EXPECT_EQ (open.shownNames(), juce::StringArray ({ "Bongo Roll", "Deep Conga" }));
    b.lists.clickCategory ("Kits");
    b.refreshLists();
    EXPECT_EQ (open.shownNames().size(), 3);

    // An empty category folder is listed for its bank.
    b.lists.selectBank ("User");
    b.refreshLists();
    ASSERT_EQ (b.lists.categoryRows.size(), 1);
    EXPECT_EQ (b.lists.categoryRows[0].name, "Empty Category");
    EXPECT_EQ (b.lists.categoryRows[0].count, 0);

    // Selecting the Favorites row lists only the marked presets, not the bank of that name.
    b.lists.selectBank ("Favorites");
    b.refreshLists();
    EXPECT_TRUE (open.shownNames().isEmpty());
}

TEST_F (PresetBrowserTest, SearchLooksAcrossBanksAndEscapeRestoresTheBank)
{
    writeRatedPreset ("Factory/Kits/Deep Conga.qmp", 2);
    writeRatedPreset ("Factory/Kits/Bongo Roll.qmp", 4, "conga-like");
    writeRatedPreset ("Other/Loops/Shaker.qmp", 1);
    writeRatedPreset ("User/Hits/Conga Hit.qmp", 3);
    writeRatedPreset ("User/Hits/Claves.qmp", 3);

    OpenBrowser open;
    ASSERT_TRUE (open.showAndScan (presetTreeRoot().getChildFile ("User/Hits/Claves.qmp").getFullPathName()));
    auto& b = *open.browser;

    // The current preset's bank is shown and its row selected.
    EXPECT_EQ (b.lists.selectedBank, "User");
    EXPECT_EQ (open.shownNames(), juce::StringArray ({ "Claves", "Conga Hit" }));
    EXPECT_EQ (b.lists.selectedRow, 0);

    b.searchEditor.setText ("  CONGA ", true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return open.shownNames().size() == 3; }, 5000));
    EXPECT_EQ (open.shownNames(), juce::StringArray ({ "Bongo Roll", "Conga Hit", "Deep Conga" }));
    EXPECT_EQ (b.lists.selectedBank, "User");

    b.searchEditor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return b.lists.searchText.isEmpty(); }, 5000));
    EXPECT_TRUE (b.searchEditor.isEmpty());
    EXPECT_EQ (open.shownNames(), juce::StringArray ({ "Claves", "Conga Hit" }));
}

TEST_F (PresetBrowserTest, SortingByARatingTwiceReversesItAndTiesGoByName)
{
    writeRatedPreset ("User/b.qmp", 3);
    writeRatedPreset ("User/A.qmp", 3);
    writeRatedPreset ("User/c.qmp", 5);
    writeRatedPreset ("User/Preset 10.qmp", 1);
    writeRatedPreset ("User/Preset 9.qmp", 0);

    OpenBrowser open;
    ASSERT_TRUE (open.showAndScan());
    auto& b = *open.browser;
    b.lists.selectBank ("User");
    b.refreshLists();

    // Natural order, ignoring case.
    EXPECT_EQ (open.shownNames(), juce::StringArray ({ "A", "b", "c", "Preset 9", "Preset 10" }));

    b.lists.sortBy (PresetBrowserLists::ratingColumn);
    b.refreshLists();
    EXPECT_EQ (open.shownNames(), juce::StringArray ({ "Preset 9", "Preset 10", "A", "b", "c" }));

    b.lists.sortBy (PresetBrowserLists::ratingColumn);
    b.refreshLists();
    EXPECT_FALSE (b.lists.sortAscending);
    EXPECT_EQ (open.shownNames(), juce::StringArray ({ "c", "b", "A", "Preset 10", "Preset 9" }));

    // Another column starts ascending again.
    b.lists.sortBy (PresetBrowserLists::nameColumn);
    b.refreshLists();
    EXPECT_TRUE (b.lists.sortAscending);
    EXPECT_EQ (open.shownNames()[0], "A");
}

TEST_F (PresetBrowserTest, ClosingDuringAScanHidesAtOnceAndTheScanStillEnds)
{
    constexpr int count = 200;

    for (int i = 0; i < count; ++i)
        writePreset (presetTreeRoot().getChildFile ("User/Kit " + juce::String (i % 5) + "/Preset " + juce::String (i) + ".qmp"));

    OpenBrowser open;
    auto& b = *open.browser;
    b.library.setHandOverPause (3);
    b.lists.selectedPresetPath = "(Init)";
    b.show ([] {});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return b.library.getPresets().size() > 0 && b.getAlpha() >= 1.0f; }, 10000));
    ASSERT_TRUE (b.library.isScanning());

    b.close();
    EXPECT_FALSE (b.isVisible());
    EXPECT_TRUE (b.library.isScanning());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return b.library.isScanComplete(); }));
    EXPECT_EQ (b.library.getPresets().size(), count);
    EXPECT_EQ (b.lists.bankRows[0].count, count);

    // Reopening scans again.
    b.show ([] {});
    EXPECT_TRUE (b.library.isScanning());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return b.library.isScanComplete(); }));

    // A browser destroyed while it scans stops its scanner on the way out.
    b.show ([] {});
    ASSERT_TRUE (b.library.isScanning());
    open.browser.reset();
}
