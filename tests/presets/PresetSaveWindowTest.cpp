// The save window over a preset tree on disk: what it fills in on opening, the banks and
// categories it offers, its heights, the names it saves under or refuses, the overwrite
// question, and a save that failed.
#include "PresetTree.h"
#include "presets/PresetSaveWindow.h"
#include "tests/RecordingMessageBoxes.h"
#include <unistd.h>

using namespace vortel;
using namespace tamborell::test;

namespace
{
    /** A save window inside a parent of the plug-in window's size, over the test's tree. */
    struct OpenSaveWindow
    {
        // The default height has room for the panel at its full size; a smaller one tests how the
        // panel shrinks.
        explicit OpenSaveWindow (int parentHeight = 585)
        {
            parent.setSize (915, parentHeight);
            // Adds the window without showing it, so it becomes visible only through its own
            // show().
            parent.addChildComponent (window);
            window.presetsRoot = presetTreeRoot().getFullPathName();
            // This name must be missing from the boxes and refused when typed as a new bank or
            // category.
            window.excludedFolderNames = { "Patterns" };
        }

        // Stands in for the code that writes the preset: it records each request and returns
        // whatever "answer" holds at that moment, so a test can set a failure before or after
        // showing. The callback keeps a pointer to this object, which must outlive any save.
        void show (const juce::String& current = {})
        {
            window.show (current, [this] (const PresetSaveWindow::SaveDetails& details)
            {
                saved.push_back (details);
                return answer;
            });
        }

        // Lists the entries in display order, so a test can compare the whole box at once.
        juce::StringArray items (const juce::ComboBox& box) const
        {
            juce::StringArray texts;

            for (int i = 0; i < box.getNumItems(); ++i)
                texts.add (box.getItemText (i));

            return texts;
        }

        void choose (juce::ComboBox& box, const juce::String& text)
        {
            // Selects by the text a user sees. The notification is synchronous, so whatever the
            // choice changes, such as the category list or the panel's height, is up to date on
            // return. A text that isn't in the box selects nothing.
            for (int i = 0; i < box.getNumItems(); ++i)
                if (box.getItemText (i) == text)
                    box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
        }

        /** Types into a field and lets its change message arrive, as typing does. */
        static void type (juce::TextEditor& field, const juce::String& text)
        {
            // The editor posts its change message instead of calling its listeners at once.
            // Without the pump, checks on the Save button would see the state from before the
            // typing.
            field.setText (text, true);
            pumpMessagesFor (10);
        }

        /** Clicks Save and lets the click arrive. */
        void clickSave()
        {
            // triggerClick only posts the click, so the save has not run until messages are
            // pumped.
            window.saveButton.triggerClick();
            pumpMessagesFor (10);
        }

        // Declared before the window so that it is destroyed after it: the window is its child.
        juce::Component parent;
        PresetSaveWindow window;
        // Catches the message boxes, which a test then inspects and answers by index, in the order
        // they appeared.
        RecordingMessageBoxes boxes;
        // One entry for each call of the save callback; empty means that nothing was handed over
        // for writing.
        std::vector<PresetSaveWindow::SaveDetails> saved;
        juce::Result answer = juce::Result::ok();
    };

    juce::File root() { return presetTreeRoot(); }

    using PresetSaveWindowTest = PresetTreeTest;
}

TEST_F (PresetSaveWindowTest, OpeningFillsNameBankCategoryAndMetadataFromTheCurrentPreset)
{
    writePreset (root().getChildFile ("User/Drums/Kit 1.qmp"), "<PresetMetadata rating=\"4\" tags=\"dry\" author=\"Ana\"/>");
    writePreset (root().getChildFile ("Loose.qmp"));
    writePreset (root().getChildFile ("Factory/Hand/Kick 1.2.qmp"));

    struct Case { juce::String path, name, bank, category; };
    // Only the final ".qmp" is taken off, so "Kick 1.2" keeps its dot. A preset directly in the
    // root, or outside the tree, falls back to bank "User" and "No Category". Text that names no
    // preset file, such as "(Init)" or nothing, gives "Custom Preset".
    const Case cases[] = {
        { root().getChildFile ("User/Drums/Kit 1.qmp").getFullPathName(), "Kit 1", "User", "Drums" },
        { root().getChildFile ("Loose.qmp").getFullPathName(), "Loose", "User", "No Category" },
        { root().getChildFile ("Factory/Hand/Kick 1.2.qmp").getFullPathName(), "Kick 1.2", "Factory", "Hand" },
        { "/elsewhere/Far.qmp", "Far", "User", "No Category" },
        { root().getChildFile ("User/Gone.qmp").getFullPathName(), "Gone", "User", "No Category" },
        { {}, "Custom Preset", "User", "No Category" },
        { "(Init)", "Custom Preset", "User", "No Category" },
    };

    OpenSaveWindow open;

    for (const auto& c : cases)
    {
        // The same window is shown again for every case without being closed, so each opening must
        // replace all that the last one filled in.
        open.show (c.path);
        EXPECT_EQ (open.window.nameEditor.getText(), c.name) << c.path;
        EXPECT_EQ (open.window.bankBox.getText(), c.bank) << c.path;
        EXPECT_EQ (open.window.categoryBox.getText(), c.category) << c.path;
        EXPECT_TRUE (open.window.saveButton.isEnabled()) << c.path;
    }

    // Opens the rated preset again first, so that the empty fields checked afterwards show that
    // old metadata is cleared and not just never set.
    open.show (cases[0].path);
    EXPECT_EQ (open.window.ratingSelector.rating, 4);
    EXPECT_EQ (open.window.tagsEditor.getText(), "dry");
    EXPECT_EQ (open.window.authorEditor.getText(), "Ana");

    // A file that is not there has no metadata to show.
    open.show (cases[4].path);
    EXPECT_EQ (open.window.ratingSelector.rating, 0);
    EXPECT_EQ (open.window.tagsEditor.getText(), "");
}

TEST_F (PresetSaveWindowTest, BoxesOfferOnlyRealFoldersInNaturalOrder)
{
    // A mixture of folders to offer and folders to leave out: an excluded name, names with a
    // leading dot, the special bank "Favorites", and "user", which differs from the built-in
    // "User" only in case.
    for (const auto* folder : { "user", "Bank 10", "Bank 2", "Patterns", ".vortel-import-1", ".hidden", "Favorites", "Bank 2/Hats", "Bank 2/.vortel-move" })
        ASSERT_TRUE (root().getChildFile (folder).createDirectory());

    const auto outside = juce::File ("~/outside");
    ASSERT_TRUE (outside.createDirectory());
    // The link's target exists and is a real folder, so it can only be left out for being a link.
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), root().getChildFile ("Linked").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), root().getChildFile ("Bank 2/LinkedCat").getFullPathName().toRawUTF8()), 0);

    OpenSaveWindow open;
    open.show();
    // "User" and "Factory" follow the command entry even though no Factory folder was made, and
    // "user" adds no second entry. The remaining banks are in natural order, with 2 before 10.
    EXPECT_EQ (open.items (open.window.bankBox), juce::StringArray ({ "New Bank...", "User", "Factory", "Bank 2", "Bank 10" }));
    EXPECT_EQ (open.items (open.window.categoryBox), juce::StringArray ({ "No Category", "New Category..." }));

    // Changing the bank refills the categories from that bank's folders. "Hats" is offered, while
    // the dotted folder and the link beside it are not.
    open.choose (open.window.bankBox, "Bank 2");
    EXPECT_EQ (open.items (open.window.categoryBox), juce::StringArray ({ "No Category", "New Category...", "Hats" }));
    EXPECT_EQ (open.window.categoryBox.getText(), "No Category");
    // This folder lies outside the preset tree, so the test removes it itself.
    outside.deleteRecursively();
}

TEST_F (PresetSaveWindowTest, OptionalRowsMakeThePanelTallerAndSaveFollowsTheFields)
{
    OpenSaveWindow open;
    open.show();
    auto& w = open.window;
    // The panel is centred in the 915 by 585 parent: (915 - 320) / 2 rounds down to 297, and (585
    // - 261) / 2 is 162.
    EXPECT_EQ (w.getPanelBounds(), juce::Rectangle<int> (297, 162, 320, 261));
    EXPECT_FALSE (w.newBankEditor.isVisible());

    open.choose (w.bankBox, "New Bank...");
    // The extra row adds 28 pixels, 261 + 28 = 289; the category row further down adds another 28,
    // for 317.
    EXPECT_EQ (w.getPanelBounds().getHeight(), 289);
    EXPECT_TRUE (w.newBankEditor.isVisible());
    EXPECT_FALSE (w.saveButton.isEnabled()); // no bank name yet
    OpenSaveWindow::type (w.newBankEditor, "Mine");
    EXPECT_TRUE (w.saveButton.isEnabled());

    open.choose (w.categoryBox, "New Category...");
    EXPECT_EQ (w.getPanelBounds().getHeight(), 317);
    EXPECT_FALSE (w.saveButton.isEnabled()); // no category name yet
    OpenSaveWindow::type (w.newCategoryEditor, "Loops");
    EXPECT_TRUE (w.saveButton.isEnabled());

    // Spaces alone count as no name, even with the bank and category both filled in.
    OpenSaveWindow::type (w.nameEditor, "   ");
    EXPECT_FALSE (w.saveButton.isEnabled());

    // Opening again refreshes Save from the filled-in name rather than keeping it disabled.
    open.show();
    EXPECT_TRUE (w.saveButton.isEnabled());

    OpenSaveWindow low (270);
    low.show();
    // A 270 pixel parent cannot hold the usual 261 with its margin, so the height is limited to
    // 260, ten less than the parent.
    EXPECT_EQ (low.window.getPanelBounds().getHeight(), 260);
}

TEST_F (PresetSaveWindowTest, ADotIsPartOfTheNameAndATypedExtensionIsNotDoubled)
{
    struct Case { const char* typed; const char* fileName; };
    // Whatever follows the last dot is cut only if it is the preset extension in any case, so
    // "Snare.QMP" becomes "Snare.qmp" while "v2.0 final" stays whole. Outer spaces are dropped.
    const Case cases[] = {
        { "Kick 1.2", "Kick 1.2.qmp" },
        { "Kick 1.2.qmp", "Kick 1.2.qmp" },
        { "Snare.QMP", "Snare.qmp" },
        { "  v2.0 final  ", "v2.0 final.qmp" },
    };

    for (const auto& c : cases)
    {
        // A new window for each case keeps "saved" at one entry. The callback writes no file, so
        // the second "Kick 1.2" meets no existing preset and no overwrite question.
        OpenSaveWindow open;
        open.show();
        OpenSaveWindow::type (open.window.nameEditor, c.typed);
        open.clickSave();
        ASSERT_EQ (open.saved.size(), 1u) << c.typed;
        EXPECT_EQ (open.saved[0].file, root().getChildFile ("User").getChildFile (c.fileName)) << c.typed;
        // The bank folder is there although the callback only records the request, so it doesn't
        // fall to the callback to create it.
        EXPECT_TRUE (root().getChildFile ("User").isDirectory());
        EXPECT_FALSE (open.window.isVisible()); // a save that worked closes the panel
    }
}

TEST_F (PresetSaveWindowTest, OverwriteQuestionNamesTheWholeFileAndCancelLeavesItByteForByte)
{
    const auto existing = root().getChildFile ("User/Drums/Kick 1.2.qmp");
    writePreset (existing, "<PresetMetadata rating=\"2\"/>");
    // A neighbour with the name that would result if "Kick 1.2" were cut at its dot; the question
    // must name the other file.
    writePreset (root().getChildFile ("User/Drums/Kick 1.qmp"));
    const auto before = snapshotOf (root());
    juce::MemoryBlock bytesBefore;
    existing.loadFileAsData (bytesBefore);

    OpenSaveWindow open;
    // Opening on the existing preset fills in its own name, bank and category, so clicking Save at
    // once targets the same file.
    open.show (existing.getFullPathName());
    open.clickSave();

    ASSERT_EQ (open.boxes.boxes.size(), 1u);
    EXPECT_EQ (open.boxes.boxes[0].title(), "Overwrite Preset");
    EXPECT_EQ (open.boxes.boxes[0].message(), "A preset named \"Kick 1.2.qmp\" already exists. Overwrite it?");

    // The first number picks the box, the second is the button: 0 cancels and 1 confirms.
    open.boxes.answer (0, 0);
    EXPECT_TRUE (open.saved.empty());
    EXPECT_TRUE (open.window.isVisible());
    juce::MemoryBlock bytesAfter;
    existing.loadFileAsData (bytesAfter);
    EXPECT_EQ (bytesAfter, bytesBefore);
    EXPECT_EQ (snapshotOf (root()), before);

    // OK saves what was asked about, even when the name changed meanwhile.
    open.clickSave();
    OpenSaveWindow::type (open.window.nameEditor, "Other");
    open.boxes.answer (1, 1);
    ASSERT_EQ (open.saved.size(), 1u);
    EXPECT_EQ (open.saved[0].file, existing);
    EXPECT_EQ (open.saved[0].metadata.rating, 2);
}

TEST_F (PresetSaveWindowTest, HostileNamesAreRefusedWithTheirTextAndNothingIsWrittenAnywhere)
{
    ASSERT_TRUE (root().getChildFile ("User").createDirectory());
    // Gives the last case an existing factory preset to run into, which is refused outright
    // instead of leading to the overwrite question.
    writePreset (root().getChildFile ("Factory/(Init).qmp"));
    const auto outside = juce::File ("~/outside");
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), root().getChildFile ("Linked").getFullPathName().toRawUTF8()), 0);

    // A null bank or category leaves that box as it opened; a string is typed in as a new name.
    struct Case { const char* name; const char* newBank; const char* newCategory; const char* text; };
    // Forbidden characters are removed first, so "?" becomes empty and gets the message for a
    // missing name, while ".." survives and is called invalid. "patterns" shows that excluded
    // names match in any case. The literal with \x01 is split because the "b" would otherwise be
    // read as a further hex digit.
    const Case cases[] = {
        { "?", nullptr, nullptr, "Enter a preset name" },
        { "..", nullptr, nullptr, "Preset name is not valid" },
        { ". .", nullptr, nullptr, "Preset name is not valid" },
        { ".vortel-stage", nullptr, nullptr, "Preset name is not valid" },
        { "a\x01" "b", nullptr, nullptr, "Preset name is not valid" },
        { "Fine", "..", nullptr, "Preset location is not valid" },
        { "Fine", "?", nullptr, "Choose a bank" },
        { "Fine", "patterns", nullptr, "Preset location is not valid" },
        { "Fine", "Favorites", nullptr, "Preset location is not valid" },
        { "Fine", "All Presets", nullptr, "Preset location is not valid" },
        { "Fine", ".vortel-import-2", nullptr, "Preset location is not valid" },
        { "Fine", "Linked", nullptr, "Preset location is not valid" },
        { "Fine", nullptr, "..", "Preset location is not valid" },
        { "Fine", nullptr, "Patterns", "Preset location is not valid" },
        { "Fine", "Ok\x1f", nullptr, "Preset location is not valid" },
        { "(Init)", "Factory", nullptr, "Factory presets cannot be overwritten" },
    };

    // Both snapshots are compared again after the loop, so a file or folder that any of the
    // refused names left in either place fails the test.
    const auto before = snapshotOf (juce::File ("~/trees"));
    const auto outsideBefore = snapshotOf (outside);

    for (const auto& c : cases)
    {
        OpenSaveWindow open;
        open.show();
        auto& w = open.window;
        OpenSaveWindow::type (w.nameEditor, juce::String::fromUTF8 (c.name));

        if (c.newBank != nullptr)
        {
            open.choose (w.bankBox, "New Bank...");
            OpenSaveWindow::type (w.newBankEditor, juce::String::fromUTF8 (c.newBank));
        }

        if (c.newCategory != nullptr)
        {
            open.choose (w.categoryBox, "New Category...");
            OpenSaveWindow::type (w.newCategoryEditor, juce::String::fromUTF8 (c.newCategory));
        }

        // Called directly instead of through the button, so the refusal must come from savePreset
        // itself, whether or not Save is enabled.
        w.savePreset();

        EXPECT_TRUE (open.saved.empty()) << c.name << " / " << (c.newBank ? c.newBank : "") << (c.newCategory ? c.newCategory : "");
        EXPECT_EQ (w.statusLabel.getText(), c.text) << c.name;
        // Stops before the next lines index a box that might not exist. One refusal must raise one
        // box, with the same text as the status label.
        ASSERT_EQ (open.boxes.boxes.size(), 1u) << c.name;
        EXPECT_EQ (open.boxes.boxes[0].title(), "Problem saving preset");
        EXPECT_EQ (open.boxes.boxes[0].message(), c.text);
        EXPECT_TRUE (w.isVisible());
    }

    EXPECT_EQ (snapshotOf (juce::File ("~/trees")), before);
    EXPECT_EQ (snapshotOf (outside), outsideBefore);
    outside.deleteRecursively();
}

TEST_F (PresetSaveWindowTest, AFailedSaveIsShownAndThePanelKeepsItsEntries)
{
    OpenSaveWindow open;
    // The callback reads this when Save is clicked, so the request is still recorded but reported
    // as failed.
    open.answer = juce::Result::fail ("Disk full");
    open.show();
    OpenSaveWindow::type (open.window.nameEditor, "Alpha");
    // Sends no change message, so the tags must be read from the field at the moment of saving.
    // They arrive trimmed, unlike the name checked at the end, which stays as typed.
    open.window.tagsEditor.setText ("  warm  ", false);
    open.clickSave();

    ASSERT_EQ (open.saved.size(), 1u);
    EXPECT_EQ (open.saved[0].metadata.tags, "warm");
    EXPECT_EQ (open.window.statusLabel.getText(), "Disk full");
    ASSERT_EQ (open.boxes.boxes.size(), 1u);
    EXPECT_EQ (open.boxes.boxes[0].title(), "Problem saving preset");
    EXPECT_EQ (open.boxes.boxes[0].message(), "Disk full");
    EXPECT_TRUE (open.window.isVisible());
    EXPECT_EQ (open.window.nameEditor.getText(), "Alpha");

    // Without a writer nothing claims to have saved.
    PresetSaveWindow unconfigured;
    unconfigured.presetsRoot = root().getFullPathName();
    // An empty callback: the save must end with a message instead of calling it.
    unconfigured.show ({}, {});
    unconfigured.savePreset();
    EXPECT_EQ (unconfigured.statusLabel.getText(), "Preset saving is not configured");
}

TEST_F (PresetSaveWindowTest, RatingClickSetsAndClearsAndADragNeverClears)
{
    // The selector works by itself, so the mouse events can be handed straight to it without a
    // window or a message loop.
    PresetSaveWindow::RatingSelector rating;
    rating.setSize (100, 24);

    // Builds a left-to-right position at half the height; only x differs between events.
    const auto at = [&] (float x) { return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 12.0f },
                                                            {}, 1.0f, 0, 0, 0, 0, &rating, &rating, juce::Time(), { x, 12.0f },
                                                            juce::Time(), 1, false); };
    rating.mouseDown (at (25.0f));
    EXPECT_EQ (rating.rating, 3);
    // A second press on the star that is already the rating clears it, so 3 becomes 0.
    rating.mouseDown (at (25.0f));
    EXPECT_EQ (rating.rating, 0);

    rating.mouseDown (at (45.0f));
    EXPECT_EQ (rating.rating, 5);
    // The same position that a second press would clear keeps its 5 here, since small movements
    // during a press also arrive as drags.
    rating.mouseDrag (at (45.0f));
    EXPECT_EQ (rating.rating, 5);
    rating.mouseDrag (at (1.0f));
    EXPECT_EQ (rating.rating, 0); // the left edge stands for no stars, not a toggle
    // A drag can raise the rating again after reaching 0, within the same gesture.
    rating.mouseDrag (at (15.0f));
    EXPECT_EQ (rating.rating, 2);
}
