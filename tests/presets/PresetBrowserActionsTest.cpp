// What the preset browser's buttons, rating dots and editable cells do to the preset tree: each
// edit lands in the preset it began on and is written once, every refusal and failure reaches
// the user, deleting asks first and goes to the trash, and archives go through the file chooser.
#include "PresetTree.h"
#include "presets/PresetBrowser.h"
#include "presets/PresetBrowserActions.h"
#include "presets/PresetFavorites.h"
#include "tests/RecordingMessageBoxes.h"
#include <sys/stat.h>

using namespace vortel;
using namespace tamborell::test;

namespace
{
    // The presets location: each folder directly under it, such as User, counts as a bank, and
    // folders inside a bank are its categories.
    juce::File root() { return presetTreeRoot().getChildFile ("Presets"); }
    juce::File factoryRoot() { return presetTreeRoot().getChildFile ("Factory"); }
    // JUCE expands the leading ~ to the home directory. Deleted presets and folders are looked for
    // here under their own names.
    juce::File trashFiles() { return juce::File ("~/.local/share/Trash/files"); }

    /** Answers the file chooser for the user: the file it holds, or nothing for a cancel. */
    struct AnsweringChooser : PresetFileChooser
    {
        // Calls back before it returns, so a test that sees `asked` go up knows the answer has
        // already been handed over.
        void chooseArchiveToImport (juce::Component&, std::function<void (const juce::File&)> onChosen) override
        {
            ++asked;
            onChosen (answer);
        }

        void chooseExportDestination (juce::Component&, const juce::File& preparedArchive,
                                      std::function<void (const juce::File&)> onChosen) override
        {
            ++asked;
            // Kept so that a test can check that the temporary archive is gone once the dialog has
            // been answered.
            prepared = preparedArchive;
            onChosen (answer);
        }

        // A default `juce::File` names no file and stands for a cancel. An answer stays set for
        // later requests until a test replaces it.
        juce::File answer, prepared;
        int asked = 0;
    };

    // Tells a replaced file from an untouched one: a file renamed over the old path has another
    // inode, even if its text is the same. Returns 0 if the file can't be read by `stat`, so
    // compare only files known to exist.
    ino_t inodeOf (const juce::File& file)
    {
        struct stat info {};
        return stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
    }

    // Builds a small preset tree and shows a browser on it: bank User with Kick and the category
    // Drums holding Snare, and the read-only bank Factory holding Conga. The tests call the
    // browser's actions directly instead of simulating mouse and keyboard events.
    struct PresetBrowserActionsTest : public PresetTreeTest
    {
        PresetBrowserActionsTest()
        {
            // Clears the folder above `files`, so that a Kick.qmp or Drums trashed by an earlier
            // test can't satisfy the checks that look for them in the trash.
            trashFiles().getParentDirectory().deleteRecursively();
            writePreset (root().getChildFile ("User/Kick.qmp"), "<PresetMetadata rating=\"0\" tags=\"deep\" author=\"Ana\"/>");
            writePreset (root().getChildFile ("User/Drums/Snare.qmp"));
            writePreset (factoryRoot().getChildFile ("Conga.qmp"));

            parent.setSize (915, 585);
            browser.panelWidth = 850;
            browser.panelHeight = 500;
            browser.library.setHandOverPause (0);

            PresetLocation presets, factory;
            presets.path = root().getFullPathName();
            factory.path = factoryRoot().getFullPathName();
            // This location is one bank as a whole, so Conga lies directly in it, whereas the
            // banks of the other location are its subfolders.
            factory.isBank = true;
            factory.bankName = "Factory";
            factory.editable = false;
            browser.library.setLocations ({ presets, factory });
            parent.addChildComponent (browser);

            // The actions take ownership and the fixture keeps a plain pointer to steer the
            // answers. That pointer is valid only until another chooser is set.
            auto chooserOwned = std::make_unique<AnsweringChooser>();
            chooser = chooserOwned.get();
            actions().setFileChooser (std::move (chooserOwned));
            // Records the path instead of opening a file manager. Returning true reports success;
            // a test that needs the failure message installs its own function returning false.
            actions().revealFile = [this] (const juce::File& f) { revealed.add (f.getFullPathName()); return true; };

            browser.show ([] {});
            // The lists can only be searched for presets once the scan is complete. This is an
            // EXPECT because GoogleTest's ASSERT macros can't be used in a constructor.
            EXPECT_TRUE (waitForScan());
        }

        PresetBrowserActions& actions() { return browser.getActions(); }

        // Needed after a test has changed files on disk itself, because the library then has to
        // read the tree again before the lists can show the change.
        bool rescan()
        {
            browser.library.rescanPresets();
            return waitForScan();
        }

        bool waitForScan()
        {
            // The message loop has to run while waiting, so a plain sleep on this thread would not
            // do. The result is false if the scan did not complete in time, which the callers
            // check.
            return pumpMessagesUntil ([this] { return browser.library.isScanComplete(); });
        }

        /** Shows a bank and selects one of its presets, as clicks on the lists would. */
        int selectPreset (const juce::String& bank, const juce::String& name)
        {
            browser.lists.selectBank (bank);
            // Rebuilds the filtered rows for the bank just selected; without it the loop below
            // could search the rows of the previous bank.
            browser.refreshLists();

            // Rows are positions in the list as it is filtered and sorted now. The row returned is
            // therefore good only until the next sort, filter change or rescan.
            for (int row = 0; row < browser.lists.filteredIndices.size(); ++row)
            {
                if (const auto* entry = browser.lists.getPresetAtRow (browser.library, row); entry->name == name)
                {
                    browser.lists.selectPresetRow (*entry, row);
                    return row;
                }
            }

            // Marks the test as failed but doesn't stop it, so the caller goes on with row -1.
            ADD_FAILURE() << "no preset " << name << " in " << bank;
            return -1;
        }

        /** The x of the k-th rating dot (1..5) in a row. */
        int dotX (int k) const
        {
            // Dots are 10 pixels apart and k starts at 1: dot 1 lies 39 pixels past the width of
            // the name column, dot 3 lies 59 past it and dot 5 lies 79 past it. The width is read
            // each time, so a changed column moves the dots along.
            return browser.columns.widths[PresetBrowserLists::nameColumn] + 36 + 1 + 10 * (k - 1) + 2;
        }

        // Joins title and text of the boxes in the order they were shown, so one comparison checks
        // wording, order and count together.
        juce::StringArray messages() const
        {
            juce::StringArray texts;

            for (const auto& box : boxes.boxes)
                texts.add (box.title() + ": " + box.message());

            return texts;
        }

        // Members are destroyed in reverse order, so the browser goes while its parent and the
        // recorded message boxes still exist. Keep both declared before it.
        RecordingMessageBoxes boxes;
        juce::Component parent;
        PresetBrowser browser;
        // Not owned. A test that replaces the chooser must stop using this pointer.
        AnsweringChooser* chooser = nullptr;
        juce::StringArray revealed;
    };
}

TEST_F (PresetBrowserActionsTest, ARatingDragWritesOnceOnReleaseAndAClickOnTheLastLitDotClears)
{
    const auto kick = root().getChildFile ("User/Kick.qmp");
    const auto row = selectPreset ("User", "Kick");
    const auto before = kick.loadFileAsString();
    // Text and inode together show that the drag neither changes the file nor rewrites it with the
    // same content.
    const auto inode = inodeOf (kick);

    actions().beginRatingEdit (row, dotX (1));
    for (int k = 2; k <= 5; ++k)
        actions().updateRating (dotX (k), false);

    // Nothing is written while the pointer is down, though the row shows the new rating.
    EXPECT_EQ (kick.loadFileAsString(), before);
    EXPECT_EQ (inodeOf (kick), inode);
    // The pending rating is held by the actions and shown from there: the row says 5 while the
    // file still says 0.
    EXPECT_EQ (actions().getShownRating (*browser.lists.getPresetAtRow (browser.library, row)), 5);

    actions().finishRatingEdit();
    EXPECT_EQ (readPresetMetadata (kick).rating, 5);
    // A rating edit must leave the other metadata as it was.
    EXPECT_EQ (readPresetMetadata (kick).tags, "deep");
    // The save puts a new file in place of the old one rather than writing into it, so the inode
    // has to differ.
    EXPECT_NE (inodeOf (kick), inode);

    struct Click { int dot, expected; };
    // The clicks build on each other, starting from the 5 left by the drag. Dot 3 is not the last
    // lit one, so it sets 3; dot 3 again is now the last lit one and clears to 0; dot 1 then sets
    // 1.
    const Click clicks[] { { 3, 3 }, { 3, 0 }, { 1, 1 } };

    for (const auto& c : clicks)
    {
        const auto r = selectPreset ("User", "Kick");
        // Beginning and finishing without an update in between is a plain click.
        actions().beginRatingEdit (r, dotX (c.dot));
        actions().finishRatingEdit();
        EXPECT_EQ (readPresetMetadata (kick).rating, c.expected) << "dot " << c.dot;
    }

    EXPECT_TRUE (boxes.boxes.empty());
}

TEST_F (PresetBrowserActionsTest, EditsStayWithThePresetTheyBeganOnWhenTheRowsAreRebuilt)
{
    writePreset (root().getChildFile ("User/Alpha.qmp"), "<PresetMetadata rating=\"4\"/>");
    writePreset (root().getChildFile ("User/Zed.qmp"), "<PresetMetadata rating=\"1\"/>");
    // Both files were written behind the library's back, so they appear in the rows only after a
    // rescan.
    ASSERT_TRUE (rescan());

    const auto kick = root().getChildFile ("User/Kick.qmp");
    const auto alpha = root().getChildFile ("User/Alpha.qmp");
    const auto alphaBefore = alpha.loadFileAsString();

    // Sorted by name, Kick is the second row; sorted by rating, Snare takes that row.
    auto row = selectPreset ("User", "Kick");
    // By name the rows are Alpha, Kick, Snare, Zed. Snare is listed too, because a bank shows the
    // presets of its categories.
    ASSERT_EQ (row, 1);
    actions().beginRatingEdit (row, dotX (2));
    // Moves Kick to another row while its rating edit is still open. By ascending rating the rows
    // become Kick 0, Snare 0, Zed 1, Alpha 4.
    browser.lists.sortBy (PresetBrowserLists::ratingColumn);
    browser.refreshLists();
    // Without this the test could pass by row number alone, because the edit's row might still
    // hold Kick.
    ASSERT_NE (browser.lists.getPresetAtRow (browser.library, row)->name, "Kick");
    actions().finishRatingEdit();

    // Sorted by rating, Kick (now 2) is the third row; sorted by name, Snare takes it.
    row = selectPreset ("User", "Kick");
    // With Kick at 2 the order is Snare 0, Zed 1, Kick 2, Alpha 4.
    ASSERT_EQ (row, 2);
    actions().beginCellEdit (row, PresetBrowserLists::authorColumn);
    ASSERT_TRUE (actions().cellEditor.isVisible());
    actions().cellEditor.setText ("Bo");
    browser.lists.sortBy (PresetBrowserLists::nameColumn);
    browser.refreshLists();
    ASSERT_EQ (browser.lists.getPresetAtRow (browser.library, row)->name, "Snare");
    actions().endCellEdit (true);

    EXPECT_EQ (readPresetMetadata (kick).rating, 2);
    EXPECT_EQ (readPresetMetadata (kick).author, "Bo");
    EXPECT_EQ (alpha.loadFileAsString(), alphaBefore);

    // An edit whose file went meanwhile writes nowhere, creates nothing and says so.
    const auto dropped = "Preset \"Alpha\" changed on disk while it was being edited; the edit was not saved";
    row = selectPreset ("User", "Alpha");
    actions().beginCellEdit (row, PresetBrowserLists::tagsColumn);
    actions().cellEditor.setText ("lost");
    // Outside both preset locations, so the library has no preset there, yet the file can still be
    // read to show that the edit did not follow it.
    const auto moved = presetTreeRoot().getChildFile ("Alpha.qmp");
    ASSERT_TRUE (alpha.moveFileTo (moved));
    actions().endCellEdit (true);
    // Saving must not create the file again at its old path.
    EXPECT_FALSE (alpha.exists());
    EXPECT_EQ (moved.loadFileAsString(), alphaBefore);
    // The same text goes to the status label and to a message box, so the user still sees it after
    // closing the box.
    EXPECT_EQ (browser.statusLabel.getText(), dropped);
    ASSERT_EQ (boxes.boxes.size(), 1u);
    EXPECT_EQ (boxes.boxes[0].message(), dropped);

    // Nothing typed, nothing to lose: the edit ends without a word.
    ASSERT_TRUE (moved.moveFileTo (alpha));
    row = selectPreset ("User", "Alpha");
    actions().beginCellEdit (row, PresetBrowserLists::tagsColumn);
    ASSERT_TRUE (alpha.moveFileTo (moved));
    actions().endCellEdit (true);
    EXPECT_EQ (moved.loadFileAsString(), alphaBefore);
    // Still the one box from the dropped edit above.
    EXPECT_EQ (boxes.boxes.size(), 1u);
}

TEST_F (PresetBrowserActionsTest, CellEditsTrimTagsRenameFollowingTheFavouriteAndEscapeChangesNothing)
{
    auto row = selectPreset ("User", "Kick");
    actions().beginCellEdit (row, PresetBrowserLists::tagsColumn);
    EXPECT_EQ (actions().cellEditor.getText(), "deep");
    // The spaces around the tag are trimmed before saving, so " drums " is stored as "drums".
    actions().cellEditor.setText (" drums ");
    actions().endCellEdit (true);
    EXPECT_EQ (readPresetMetadata (root().getChildFile ("User/Kick.qmp")).tags, "drums");

    // Taken after the tag edit, so the escaped rename below is compared with the tree as it stands
    // now.
    const auto tree = snapshotOf (presetTreeRoot());
    row = selectPreset ("User", "Kick");
    actions().beginCellEdit (row, PresetBrowserLists::nameColumn);
    actions().cellEditor.setText ("Gone");
    // False discards what was typed, as Escape does; true commits it.
    actions().endCellEdit (false);
    EXPECT_FALSE (actions().cellEditor.isVisible());
    EXPECT_EQ (snapshotOf (presetTreeRoot()), tree);

    // The key has to be taken before the rename, since it is derived from the file's path and the
    // old path is gone afterwards.
    const auto oldKey = browser.library.getFavoriteKey (root().getChildFile ("User/Kick.qmp"));
    ASSERT_TRUE (browser.library.setFavorite (oldKey, true).wasOk());
    row = selectPreset ("User", "Kick");
    actions().beginCellEdit (row, PresetBrowserLists::nameColumn);
    // The dot is deliberate: ".2" belongs to the name and must not be taken for an extension, so
    // the file becomes "Kick 1.2.qmp".
    actions().cellEditor.setText ("Kick 1.2");
    actions().endCellEdit (true);

    const auto renamed = root().getChildFile ("User/Kick 1.2.qmp");
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_FALSE (root().getChildFile ("User/Kick.qmp").exists());
    // The selection holds a path, so it has to be moved to the new file or it would point at one
    // that no longer exists.
    EXPECT_EQ (browser.lists.selectedPresetPath, renamed.getFullPathName());
    EXPECT_EQ (browser.lists.selectedPresetName, "Kick 1.2");
    EXPECT_TRUE (browser.library.getFavoriteKeys().contains (browser.library.getFavoriteKey (renamed)));
    // The favourite moves rather than being copied; a stale key for the old path would be left
    // behind otherwise.
    EXPECT_FALSE (browser.library.getFavoriteKeys().contains (oldKey));
    EXPECT_TRUE (boxes.boxes.empty());
}

TEST_F (PresetBrowserActionsTest, RefusalsAndFailedOperationsShowTheirText)
{
    // The fixture's Snare lies in Drums, where it doesn't clash with Kick. The rename case needs
    // one in Kick's own folder.
    writePreset (root().getChildFile ("User/Snare.qmp"));
    ASSERT_TRUE (rescan());
    // Compared after every case: a refusal may show a message but must not change anything on
    // disk.
    const auto tree = snapshotOf (presetTreeRoot());

    struct Case
    {
        const char* name;
        std::function<void()> act;
        const char* message;
    };

    // The cases share one browser and run in order, so each sets up the bank and selection it
    // needs before it acts.
    const Case cases[] {
        { "rename onto a sibling", [this]
          {
              actions().beginCellEdit (selectPreset ("User", "Kick"), PresetBrowserLists::nameColumn);
              actions().cellEditor.setText ("Snare");
              actions().endCellEdit (true);
          }, "A preset with this name already exists" },
        { "rate a factory preset", [this] { actions().beginRatingEdit (selectPreset ("Factory", "Conga"), dotX (3)); actions().finishRatingEdit(); },
          "Factory presets cannot be edited" },
        { "edit a factory preset", [this] { actions().beginCellEdit (selectPreset ("Factory", "Conga"), PresetBrowserLists::tagsColumn); },
          "Factory presets cannot be edited" },
        { "delete a factory preset", [this] { selectPreset ("Factory", "Conga"); actions().deleteSelectedPreset(); },
          "Factory presets cannot be deleted" },
        { "move a factory preset", [this] { selectPreset ("Factory", "Conga"); actions().showMoveToMenu(); },
          "Factory presets cannot be moved" },
        { "remove the factory bank", [this] { selectPreset ("Factory", "Conga"); actions().removeBank(); },
          "Select an editable bank first" },
        { "add a category to all presets", [this] { browser.lists.selectBank (allPresetsName); actions().addCategory(); },
          "Select an editable bank first" },
        { "remove no category", [this] { browser.lists.selectBank ("User"); actions().removeCategory(); },
          "Select an editable category first" },
        { "delete without a selection", [this]
          {
              browser.lists.selectBank ("User");
              // An earlier case may have left a preset selected, so the selection is emptied by
              // hand before the delete.
              browser.lists.selectedPresetPath.clear();
              browser.refreshLists();
              actions().deleteSelectedPreset();
          }, "Select a preset first" },
        { "export all presets", [this] { browser.lists.selectBank (allPresetsName); actions().exportPresets(); },
          "Select a bank to export" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Lets the count below cover this case alone, so a second message for one refusal fails
        // the test.
        boxes.boxes.clear();
        c.act();
        // An ASSERT, because the next lines read `boxes[0]`, which must not happen when there is
        // no box.
        ASSERT_EQ (boxes.boxes.size(), 1u);
        EXPECT_EQ (boxes.boxes[0].title(), "Preset Browser");
        EXPECT_EQ (boxes.boxes[0].message(), c.message);
        EXPECT_EQ (browser.statusLabel.getText(), c.message);
        EXPECT_EQ (snapshotOf (presetTreeRoot()), tree);
    }

    // The refused export must stop before it gets as far as asking for a destination.
    EXPECT_EQ (chooser->asked, 0);
}

TEST_F (PresetBrowserActionsTest, NewBanksAndCategoriesComeFromTheNameFieldOrAreRefused)
{
    actions().addBank();
    ASSERT_TRUE (actions().folderNameEditor.isVisible());
    EXPECT_EQ (actions().folderNameEditor.placeholderText, "New Bank");
    // The name field opens over the list it adds to, one pixel below the top of the banks header.
    EXPECT_EQ (actions().folderNameEditor.getY(), browser.banksHeader.getY() + 1);

    actions().folderNameEditor.setText ("Bass");
    actions().finishNewFolderEntry (true);
    EXPECT_FALSE (actions().folderNameEditor.isVisible());
    EXPECT_TRUE (root().getChildFile ("Bass").isDirectory());
    // The new bank reaches the lists through a scan, so its selection is checked only after that.
    ASSERT_TRUE (waitForScan());
    EXPECT_EQ (browser.lists.selectedBank, "Bass");

    // The category goes into the selected bank, which is the Bass just made, hence Bass/Toms
    // below.
    actions().addCategory();
    EXPECT_EQ (actions().folderNameEditor.placeholderText, "New Category");
    actions().folderNameEditor.setText ("Toms");
    actions().finishNewFolderEntry (true);
    EXPECT_TRUE (root().getChildFile ("Bass/Toms").isDirectory());
    ASSERT_TRUE (waitForScan());
    EXPECT_EQ (browser.lists.selectedCategory, "Toms");
    EXPECT_TRUE (boxes.boxes.empty());

    // Taken with Bass and Toms in place, so the first case below meets a bank that already exists.
    const auto tree = snapshotOf (presetTreeRoot());

    // A null `message` marks a case for which only the unchanged tree is checked.
    struct Case { const char* typed; bool escape; const char* message; };
    // Bass is refused as taken, while ".." and "Patterns" are refused as names although no such
    // bank was made. "Keys" would be a good name but is escaped, and a name of spaces alone
    // creates nothing even when committed.
    const Case cases[] {
        { "Bass", false, "Preset location already exists" },
        { "..", false, "Preset location is not valid" },
        { "Patterns", false, "Preset location is not valid" },
        { "Keys", true, nullptr },
        { "   ", false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        boxes.boxes.clear();
        // Starts from another bank than Bass, so a refusal that wrongly moved the selection would
        // show.
        browser.lists.selectBank ("User");
        actions().addBank();
        actions().folderNameEditor.setText (c.typed);

        if (c.escape)
            actions().finishNewFolderEntry (false);
        else
            actions().finishNewFolderEntry (true);

        // Lets a scan that may have been started finish before the tree is compared. The result is
        // not needed here.
        waitForScan();

        if (c.message != nullptr)
        {
            ASSERT_EQ (boxes.boxes.size(), 1u);
            EXPECT_EQ (boxes.boxes[0].message(), c.message);
            EXPECT_EQ (browser.lists.selectedBank, "User");
        }

        EXPECT_EQ (snapshotOf (presetTreeRoot()), tree);
    }
}

TEST_F (PresetBrowserActionsTest, DeletingAPresetOrFolderAsksAndOkMovesItToTheTrash)
{
    const auto kick = root().getChildFile ("User/Kick.qmp");
    selectPreset ("User", "Kick");
    actions().deleteSelectedPreset();
    ASSERT_EQ (boxes.boxes.size(), 1u);
    EXPECT_EQ (boxes.boxes[0].title(), "Delete Preset");
    EXPECT_EQ (boxes.boxes[0].message(), "Delete preset \"Kick\"?");
    // The first number picks the box, the second the button: 0 cancels and 1 confirms. Nothing may
    // be deleted on a cancel.
    boxes.answer (0, 0);
    EXPECT_TRUE (kick.existsAsFile());

    actions().deleteSelectedPreset();
    // The boxes were not cleared, so the second question has index 1.
    boxes.answer (1, 1);
    EXPECT_FALSE (kick.exists());
    EXPECT_TRUE (trashFiles().getChildFile ("Kick.qmp").existsAsFile());
    EXPECT_TRUE (browser.lists.selectedPresetPath.isEmpty());
    ASSERT_TRUE (waitForScan());

    // An empty category asks once; a full one asks twice before it goes.
    ASSERT_TRUE (root().getChildFile ("User/Empty").createDirectory());
    ASSERT_TRUE (rescan());

    struct Case { const char* category; juce::StringArray questions; };
    const Case cases[] {
        { "Empty", { "Delete Category: Delete empty category \"Empty\"?" } },
        { "Drums", { "Category Not Empty: This category contains presets or folders. Delete it and all contents?",
                     "Delete Category: Delete category \"Drums\"?" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.category);
        // Starts the numbering of boxes at 0 again for this category.
        boxes.boxes.clear();
        browser.lists.selectBank ("User");
        browser.lists.clickCategory (c.category);
        actions().removeCategory();

        for (int i = 0; i < c.questions.size(); ++i)
        {
            // Questions come one at a time: the second box for Drums may appear only after the
            // first is confirmed. The folder must still be there before each answer, so only the
            // last one deletes it.
            ASSERT_EQ ((int) boxes.boxes.size(), i + 1);
            EXPECT_TRUE (root().getChildFile ("User").getChildFile (c.category).isDirectory());
            boxes.answer ((size_t) i, 1);
        }

        EXPECT_EQ (messages(), c.questions);
        EXPECT_FALSE (root().getChildFile ("User").getChildFile (c.category).exists());
        EXPECT_TRUE (trashFiles().getChildFile (c.category).isDirectory());
        EXPECT_TRUE (browser.lists.selectedCategory.isEmpty());
        // Has the lists up to date before the next case selects its category.
        ASSERT_TRUE (waitForScan());
    }
}

TEST_F (PresetBrowserActionsTest, MoveToListsEditableBanksAndMovesTheSelectedPreset)
{
    // A bank without categories, to compare with User: Loops becomes a plain item, while User gets
    // a submenu because it holds Drums.
    ASSERT_TRUE (root().getChildFile ("Loops").createDirectory());
    ASSERT_TRUE (rescan());
    selectPreset ("User", "Kick");

    auto menu = actions().buildMoveToMenu();
    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Flattens the menu to text: headers in brackets, submenus with " >", and other items with
        // their ID. Submenu entries follow their parent, indented, so the order and nesting can be
        // compared as one list.
        items.add (item.isSectionHeader ? "[" + item.text + "]" : item.subMenu != nullptr ? item.text + " >" : item.text + " " + juce::String (item.itemID));

        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                items.add ("  " + (sub.getItem().isSeparator ? juce::String ("---") : sub.getItem().text + " " + juce::String (sub.getItem().itemID)));
    }

    // Factory is read-only and the special banks stand for no folder.
    EXPECT_EQ (items, juce::StringArray ({ "[Move To...]", "Loops 2000", "User >", "  No Category 2001", "  ---", "  Drums 2002" }));

    // JUCE reports 0 when a menu is closed without a choice, so nothing may move.
    actions().moveToMenuChosen (0, browser.lists.selectedPresetPath);
    EXPECT_TRUE (root().getChildFile ("User/Kick.qmp").existsAsFile());

    // The ID listed for Drums above, so Kick goes into the category rather than staying at the top
    // of User.
    actions().moveToMenuChosen (2002, browser.lists.selectedPresetPath);
    EXPECT_FALSE (root().getChildFile ("User/Kick.qmp").exists());
    EXPECT_TRUE (root().getChildFile ("User/Drums/Kick.qmp").existsAsFile());
    EXPECT_TRUE (boxes.boxes.empty());
}

TEST_F (PresetBrowserActionsTest, ShowInFolderRevealsTheSelectedFile)
{
    selectPreset ("User", "Kick");
    actions().showSelectedInFolder();
    // Comparing the whole list also proves that the folder was revealed exactly once.
    EXPECT_EQ (revealed, juce::StringArray (root().getChildFile ("User/Kick.qmp").getFullPathName()));

    actions().revealFile = [] (const juce::File&) { return false; };
    actions().showSelectedInFolder();
    ASSERT_EQ (boxes.boxes.size(), 1u);
    EXPECT_EQ (boxes.boxes[0].message(), "Could not open the preset's folder");
}

TEST_F (PresetBrowserActionsTest, ExportAndImportGoThroughTheFileChooser)
{
    const auto exports = juce::File ("~/exports");
    exports.deleteRecursively();
    ASSERT_TRUE (exports.createDirectory());

    // The archive is packed and unpacked on the archives' worker: each step is awaited.
    const auto settled = [this] { return pumpMessagesUntil ([this] { return ! actions().archives.isBusy(); }, 30000.0); };

    // A cancelled export leaves nothing, not even the prepared archive.
    browser.lists.selectBank ("User");
    actions().exportPresets();
    // The chooser is asked only after the packing. Waiting for it first matters, because a
    // `prepared` that was never set doesn't exist either and would pass the next check at once.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return chooser->asked == 1; }, 30000.0));
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! chooser->prepared.exists(); }, 5000.0));

    // The answer is a folder, not a file name: the archive lands in it under its prepared name.
    chooser->answer = exports;
    actions().exportPresets();
    const auto archive = exports.getChildFile ("Tamborell User Presets.zip");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return chooser->asked == 2 && archive.existsAsFile() && ! actions().archives.isBusy(); }, 30000.0));
    EXPECT_TRUE (archive.hasFileExtension ("zip"));
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! chooser->prepared.exists(); }, 5000.0));
    // Kick and Drums/Snare: presets in categories are counted too.
    EXPECT_EQ (browser.statusLabel.getText(), "Exported 2 presets");
    EXPECT_TRUE (boxes.boxes.empty());

    // The archive's top folder names the bank it goes into: User, which is there, so it asks.
    const auto user = root().getChildFile ("User");
    const auto tree = snapshotOf (presetTreeRoot());
    chooser->answer = archive;
    actions().importPresets();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return boxes.boxes.size() == 1u; }, 30000.0));
    EXPECT_EQ (boxes.boxes[0].title(), "Overwrite Bank");
    boxes.answer (0, 0);
    EXPECT_TRUE (settled());
    EXPECT_EQ (snapshotOf (presetTreeRoot()), tree);

    // With Kick gone from the bank, finding it again below proves that the import really wrote the
    // archive's content.
    ASSERT_TRUE (user.getChildFile ("Kick.qmp").deleteFile());
    actions().importPresets();
    // The cancelled question is still recorded, so this one is the second box and has index 1.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return boxes.boxes.size() == 2u; }, 30000.0));
    boxes.answer (1, 1);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return browser.statusLabel.getText() == "Imported 2 presets"; }, 30000.0))
        << browser.statusLabel.getText();
    ASSERT_TRUE (waitForScan());
    EXPECT_TRUE (user.getChildFile ("Kick.qmp").existsAsFile());
    EXPECT_TRUE (user.getChildFile ("Drums/Snare.qmp").existsAsFile());
    EXPECT_EQ (browser.lists.selectedBank, "User");
    EXPECT_EQ (boxes.boxes.size(), 2u);

    // A file that is no archive: its failure text, nothing changed.
    const auto notZip = exports.getChildFile ("notes.zip");
    ASSERT_TRUE (notZip.replaceWithText ("not a zip"));
    chooser->answer = notZip;
    boxes.boxes.clear();
    const auto imported = snapshotOf (presetTreeRoot());
    actions().importPresets();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return boxes.boxes.size() == 1u; }, 30000.0));
    EXPECT_EQ (boxes.boxes[0].title(), "Preset Browser");
    // Only asks for some text, without fixing its wording.
    EXPECT_FALSE (boxes.boxes[0].message().isEmpty());
    EXPECT_EQ (snapshotOf (presetTreeRoot()), imported);
}

TEST_F (PresetBrowserActionsTest, WhileAnArchiveIsWorkedOnTheButtonsStartNoSecondOne)
{
    browser.lists.selectBank ("User");
    // The message loop is not run between this start and the refused ones below, so they are made
    // while the export is still outstanding.
    actions().exportPresets();

    // The worker has the job: both buttons are off, and a second start is refused with a message.
    ASSERT_TRUE (actions().archives.isBusy());
    EXPECT_FALSE (browser.importButton.isEnabled());
    EXPECT_FALSE (browser.exportButton.isEnabled());
    EXPECT_EQ (browser.statusLabel.getText(), "Exporting presets...");

    actions().importPresets();
    actions().exportPresets();
    ASSERT_EQ (boxes.boxes.size(), 2u);
    EXPECT_EQ (boxes.boxes[0].message(), vortel::archiveBusyMessage);
    EXPECT_EQ (boxes.boxes[1].message(), vortel::archiveBusyMessage);

    ASSERT_TRUE (pumpMessagesUntil ([this] { return chooser->asked == 1 && ! actions().archives.isBusy(); }, 30000.0));
    EXPECT_TRUE (browser.importButton.isEnabled());
    EXPECT_TRUE (browser.exportButton.isEnabled());
    // One request, from the first export. Neither refused start may reach the chooser, not even
    // after the worker is free again.
    EXPECT_EQ (chooser->asked, 1);
}

TEST_F (PresetBrowserActionsTest, EditsLeftOpenWhileAnImportReplacesTheBankNeverWriteIntoTheImportedPresets)
{
    // An archive of bank "User" whose Kick is another preset with the same path.
    const auto incoming = presetTreeRoot().getChildFile ("incoming");
    // Same path as the fixture's Kick but other tags and author, so the file's text tells which of
    // the two is on disk.
    writePreset (incoming.getChildFile ("User/Kick.qmp"), "<PresetMetadata rating=\"0\" tags=\"theirs\" author=\"Zoe\"/>");
    const auto theirs = incoming.getChildFile ("User/Kick.qmp").loadFileAsString();
    const auto archive = incoming.getChildFile ("User.zip");
    {
        // The inner block closes the output stream before the import reads the archive; without it
        // the end of the file might not be written yet.
        juce::ZipFile::Builder builder;
        // The stored path decides the target: its top folder User names the bank that is to be
        // replaced.
        builder.addFile (incoming.getChildFile ("User/Kick.qmp"), 9, "User/Kick.qmp");
        juce::FileOutputStream out (archive);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    const auto kick = root().getChildFile ("User/Kick.qmp");
    const auto dropped = "Preset \"Kick\" changed on disk while it was being edited; the edit was not saved";
    chooser->answer = archive;

    // The bank is swapped while the unpacking the OK started is on the worker: meanwhile the
    // user opens a cell edit, or drags over the rating dots, on the preset it replaces.
    const auto importWhile = [&] (const std::function<void()>& edit, const std::function<void()>& afterSwap)
    {
        // Leaves just this round's boxes, so index 0 is the overwrite question and `messages()`
        // can be compared whole.
        boxes.boxes.clear();
        actions().importPresets();
        EXPECT_TRUE (pumpMessagesUntil ([this] { return boxes.boxes.size() == 1u; }, 30000.0));
        boxes.answer (0, 1);
        // A failed ASSERT leaves only this lambda, not the test. The edit follows at once, without
        // running the message loop, so the import can't finish before the edit has begun.
        ASSERT_TRUE (actions().archives.isBusy());
        edit();
        EXPECT_TRUE (pumpMessagesUntil ([this] { return browser.statusLabel.getText() == "Imported 1 presets"; }, 30000.0))
            << browser.statusLabel.getText();
        // The edit is finished only after the new bank has been scanned, when the library already
        // knows the imported Kick under the same path.
        EXPECT_TRUE (waitForScan());
        afterSwap();
        // Neither the user's value nor any rewritten metadata may end up in the imported file.
        EXPECT_EQ (kick.loadFileAsString(), theirs);
        juce::StringArray expected;
        expected.add ("Overwrite Bank: Bank \"User\" already exists. Replace it with the imported bank?");
        expected.add (juce::String ("Preset Browser: ") + dropped);
        EXPECT_EQ (messages(), expected);
    };

    importWhile ([&]
                 {
                     actions().beginCellEdit (selectPreset ("User", "Kick"), PresetBrowserLists::authorColumn);
                     ASSERT_TRUE (actions().cellEditor.isVisible());
                     actions().cellEditor.setText ("Bo");
                 },
                 [&] { actions().endCellEdit (true); });

    // In this round the bank already holds the imported Kick, so old and new file have the same
    // text. The edit must be dropped all the same, which comparing contents alone could not
    // achieve.
    importWhile ([&]
                 {
                     actions().beginRatingEdit (selectPreset ("User", "Kick"), dotX (3));
                     actions().updateRating (dotX (4), false);
                 },
                 [&] { actions().finishRatingEdit(); });

    // An edit of a preset that nothing replaced still writes.
    actions().beginCellEdit (selectPreset ("User", "Kick"), PresetBrowserLists::authorColumn);
    actions().cellEditor.setText ("Bo");
    actions().endCellEdit (true);
    EXPECT_EQ (readPresetMetadata (kick).author, "Bo");
}

TEST_F (PresetBrowserActionsTest, ThePreparedArchiveGoesWhenTheExportDialogClosesUnanswered)
{
    // Spelled out here because the dialog used in this test doesn't record the prepared archive as
    // `AnsweringChooser` does.
    const auto prepared = juce::File ("~/Documents/Quillmere/Temp/Tamborell User Presets.zip");
    browser.lists.selectBank ("User");

    // JUCE's own dialog, shown in the window, goes with its chooser when the browser closes.
    actions().setFileChooser (std::make_unique<InWindowFileChooser>());
    // Setting the new chooser destroyed the one this pointer referred to.
    chooser = nullptr;
    actions().exportPresets();
    // When the archive exists and the worker is idle, the packing is over and the dialog should be
    // open.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return prepared.existsAsFile() && ! actions().archives.isBusy(); }, 30000.0));

    const auto dialogShown = [this]
    {
        // Looks only at the browser's direct children, which is where the in-window dialog is
        // placed.
        for (auto* child : browser.getChildren())
            if (dynamic_cast<juce::FileChooserDialogBox*> (child) != nullptr)
                return true;

        return false;
    };

    ASSERT_TRUE (dialogShown());
    // Replacing the chooser destroys the in-window one with its dialog still unanswered, as
    // closing the browser would.
    actions().setFileChooser (std::make_unique<AnsweringChooser>());
    EXPECT_FALSE (dialogShown());
    // Checked without running the message loop, so the archive has to be deleted while the chooser
    // is being replaced, not by a later callback.
    EXPECT_FALSE (prepared.exists());
    EXPECT_TRUE (boxes.boxes.empty());
}
