// The sequencer section's menus and row actions against the processor: the tempo menu and its
// label, the pattern menu's items, saving with its name checks and overwrite question, loading
// good and bad pattern files, built-in rhythms, copy and paste, the row buttons, the randomizer,
// Solo and the pattern name window.
#include "EditorFixture.h"
#include "engine/SafeFile.h"
#include "tests/RecordingMessageBoxes.h"
#include <sys/stat.h>

using namespace tamborell::test;

namespace
{
    // One line per menu: "id text", with "(disabled)" and "(ticked)" marks and sub-menus in brackets.
    juce::String describe (const juce::PopupMenu& menu)
    {
        // Parts are collected in menu order and a sub-menu is written by calling describe again,
        // so nesting of any depth comes out as one string. A sub-menu without items reads as "[]",
        // which is how the test of an empty patterns folder recognises it.
        juce::StringArray parts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            // Separators are tested first because they carry no text and would otherwise end up in
            // the last branch as an id with nothing after it. A sub-menu is printed without its
            // id, since only the items inside it are chosen.
            if (item.isSeparator)
                parts.add ("---");
            else if (item.subMenu != nullptr)
                parts.add (item.text + (item.isEnabled ? "" : " (disabled)") + " [" + describe (*item.subMenu) + "]");
            else
                parts.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)")
                           + (item.isTicked ? " (ticked)" : ""));
        }

        return parts.joinIntoString (" | ");
    }

    // Looks at the top level only and returns a list rather than one name, so a tick that was left
    // behind next to the new one makes the comparison fail.
    juce::StringArray tickedItems (const juce::PopupMenu& menu)
    {
        juce::StringArray ticked;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                ticked.add (it.getItem().text);

        return ticked;
    }

    // JUCE expands "~" to the home folder of whoever runs the tests. The fixture deletes this
    // folder before and after each test, so it must hold nothing worth keeping.
    juce::File patternsFolder() { return juce::File ("~/Documents/Quillmere/Presets/Tamborell/Patterns"); }

    using Grid = std::array<std::array<bool, 32>, 6>;

    // Returns a copy of all 32 steps of the six rows, whatever the current step count is. Later
    // changes to the processor do not reach the copy, so it serves as the "before" in comparisons
    // and also shows changes to hidden steps.
    Grid gridOf (TamborellAudioProcessor& p)
    {
        Grid grid {};

        for (size_t r = 0; r < 6; ++r)
            for (size_t s = 0; s < 32; ++s)
                grid[r][s] = p.arpeggiator.grid[r][s];

        return grid;
    }

    // Writes straight into the arpeggiator's cells and leaves the step count alone. It sends no
    // message of its own, so a test that compares the window's cells afterwards has to call
    // showProcessorGrid first.
    void setGrid (TamborellAudioProcessor& p, const std::function<bool (size_t, size_t)>& on)
    {
        for (size_t r = 0; r < 6; ++r)
            for (size_t s = 0; s < 32; ++s)
                p.arpeggiator.grid[r][s] = on (r, s);
    }

    // Counts the processor's change messages that announce a new grid to the step grid.
    struct GridAnnouncements : juce::ChangeListener
    {
        // Registers here and leaves in the destructor, so it has to be declared after the editor
        // that owns the processor: locals are destroyed in reverse order, and the processor must
        // still exist then. Change messages arrive asynchronously, so count moves only after
        // messages have been delivered.
        explicit GridAnnouncements (TamborellAudioProcessor& p) : processor (p) { processor.addChangeListener (this); }
        ~GridAnnouncements() override { processor.removeChangeListener (this); }

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            // The processor sends change messages for other reasons too. The flag is read when the
            // message arrives, and only those that find it raised count.
            if (processor.gridChanged)
                ++count;
        }

        TamborellAudioProcessor& processor;
        int count = 0;
    };

    struct SequencerMenusTest : ::testing::Test
    {
        // Runs before the test body, so an editor opened there starts with an empty patterns
        // folder. The fixture opens no editor itself, which lets a test put files in place first.
        // The body's locals, editors included, are gone before the destructor clears the folder
        // again.
        SequencerMenusTest() { patternsFolder().deleteRecursively(); }
        ~SequencerMenusTest() override { patternsFolder().deleteRecursively(); }
    };
}

//==============================================================================
TEST_F (SequencerMenusTest, TheTempoMenuTicksTheProcessorsRateAndSetsItWithTheLabel)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;

    EXPECT_EQ (window.tempoLabel.getText(), "Tempo: 1/8");
    EXPECT_EQ (describe (window.tempoMenu),
               "100 BAR | 101 1/2 | 102 1/2T | 103 1/4 | 104 1/4T | 105 1/8 (ticked) | 106 1/8T | 107 1/16 | 108 1/16T"
               " | 109 1/32 | 110 1/32T");

    // Ids start at 100 for the bar, which has no triplet item, and then go in pairs: a rate of 1
    // or more has its straight item at 99 + 2 * rate and its triplet item one above. Rate 4 gives
    // 107 for 1/16 and 108 for 1/16T.
    struct Case { int id; const char* text; int rate; bool triplet; };
    // The order matters at the end: the last case leaves 1/8 chosen, and the check of a bar in
    // triplets below expects exactly that label to stay.
    const Case cases[] = {
        { 106, "1/8T", 3, true }, { 100, "BAR", 0, false }, { 102, "1/2T", 1, true }, { 103, "1/4", 2, false },
        { 108, "1/16T", 4, true }, { 109, "1/32", 5, false }, { 110, "1/32T", 5, true }, { 105, "1/8", 3, false },
    };

    for (const auto& c : cases)
    {
        window.tempoMenuItemChosen (c.id);
        EXPECT_EQ (p.rateIndex, c.rate) << c.text;
        EXPECT_EQ (p.tripletMode, c.triplet) << c.text;
        EXPECT_EQ (window.tempoLabel.getText(), juce::String ("Tempo: ") + c.text);
        // The whole list is compared, so this also shows that the tick of the previous case has
        // gone.
        EXPECT_EQ (tickedItems (window.tempoMenu), juce::StringArray (c.text));
    }

    // A whole bar in triplets only comes from a file: nothing ticked, the label left as it was.
    p.rateIndex = 0;
    p.tripletMode = true;
    // The two fields were assigned directly, which tells the window nothing, so the update is
    // asked for by hand.
    window.updateTempoMenu();
    EXPECT_EQ (window.tempoLabel.getText(), "Tempo: 1/8");
    EXPECT_TRUE (tickedItems (window.tempoMenu).isEmpty());

    // A state the host restores, or a preset, brings its tempo into the label and the tick as
    // soon as the processor announces it.
    auto state = p.createStateXml();
    state->setAttribute ("CurrentRate", 5);
    state->setAttribute ("StepperTriplet", 1);
    ASSERT_TRUE (p.applyStateXml (state.get(), false));
    // The processor announces the new state with a message. Until it is delivered the label still
    // shows the old tempo.
    deliverPendingMessages();
    EXPECT_EQ (window.tempoLabel.getText(), "Tempo: 1/32T");
    EXPECT_EQ (tickedItems (window.tempoMenu), juce::StringArray ("1/32T"));

    // The audio follows: triplet eighths are two thirds of an eighth long.
    window.tempoMenuItemChosen (105);
    // The step length is read only after a block has run, because the choice in the menu reaches
    // it through the audio processing. Comparing the two lengths as a ratio keeps the check
    // independent of the sample rate and the host's tempo.
    open.processBlock ({});
    const auto straight = p.stepLength.load();
    window.tempoMenuItemChosen (106);
    open.processBlock ({});
    EXPECT_NEAR (p.stepLength.load() / straight, 2.0 / 3.0, 1e-9);
}

TEST_F (SequencerMenusTest, ThePatternMenuOffersItsItemsWithTheBuiltInRhythmsAfterRandomPattern)
{
    OpenEditor open;
    auto& window = open.window();

    EXPECT_EQ (window.patternsLabel.getText(), "Patterns");
    EXPECT_EQ (window.sequencerMenuButton.getTooltip(), "Sequencer Menu");
    EXPECT_EQ (window.tempoValuesButton.getTooltip(), "Tempo Values");
    EXPECT_EQ (window.sequencerMenuButton.getBounds(), juce::Rectangle<int> (160, 375, 85, 20));
    EXPECT_EQ (window.tempoValuesButton.getBounds(), juce::Rectangle<int> (259, 375, 85, 20));

    const juce::String rows = "Bass Drum | Conga Low | Conga High | Bongo | Claves | Maracas";
    // Builds the expected text of a sub-menu with one item per row. With first = 110 it gives "110
    // Bass Drum | 111 Conga Low" and so on up to "115 Maracas". Splitting at the bar leaves the
    // blanks around the names, hence the trim.
    const auto numbered = [&rows] (int first)
    {
        juce::StringArray names;
        names.addTokens (rows, "|", "");
        for (int i = 0; i < names.size(); ++i)
            names.set (i, juce::String (first + i) + " " + names[i].trim());
        return names.joinIntoString (" | ");
    };

    // Load Pattern is disabled and empty here because the fixture has just removed the patterns
    // folder. Its files would take the ids from 1 to 50, below the 101 of the first fixed item.
    EXPECT_EQ (describe (window.sequencerMenu),
               "101 Save Pattern | Load Pattern (disabled) [] | --- | 102 Random Pattern | Built-in Patterns [310 Rumba"
               " | 311 Beguine | 312 Samba | 313 Mambo | 314 Chacha | 315 Guaracha | 316 Afro Cuban | 317 Melenge"
               " | 318 Samba Cansion] | --- | Copy From [" + numbered (110) + "] | Paste To [" + numbered (210) + "]");
}

TEST_F (SequencerMenusTest, FiftyOneFilesListTheFirstFiftyInNaturalOrderAndOnlyRegularOnes)
{
    patternsFolder().createDirectory();

    // The names mix upper and lower case and have no leading zeros, so a plain character sort
    // would fail: it puts every "Groove" before every "groove", and "Groove 11" before "Groove 3".
    for (int i = 1; i <= 51; ++i)
        ASSERT_TRUE (patternsFolder().getChildFile ((i % 2 == 0 ? "groove " : "Groove ") + juce::String (i) + ".ptr")
                         .replaceWithText ("<P BassDrumStep0=\"" + juce::String (i == 50 ? 1 : 0) + "\" SequencerSteps=\"" + juce::String (i % 32 + 1) + "\"/>"));

    // Named like patterns but no pattern files: a FIFO would block the reader, a folder is none.
    ASSERT_EQ (mkfifo (patternsFolder().getChildFile ("A fifo.ptr").getFullPathName().toRawUTF8(), 0600), 0);
    // The FIFO and this folder start with "A", ahead of every "Groove". If either were listed, all
    // the names after it would move by one and the comparison below would show it.
    patternsFolder().getChildFile ("A folder.ptr").createDirectory();
    patternsFolder().getChildFile (".hidden.ptr").replaceWithText ("<P/>");
    patternsFolder().getChildFile ("notes.txt").replaceWithText ("x");

    // Opened only after the files exist, so the window finds them when it first builds its menu.
    // Tests that add files to an open window call buildPatternMenu themselves.
    OpenEditor open;
    auto& window = open.window();

    ASSERT_EQ (window.userPatternNames.size(), 50);

    for (int i = 1; i <= 50; ++i)
        EXPECT_EQ (window.userPatternNames[i - 1], (i % 2 == 0 ? "groove " : "Groove ") + juce::String (i));

    // Item 50 loads the fiftieth file.
    window.patternMenuItemChosen (50);
    // Of all the files only number 50 has a hit on bass drum step 0. Its step count is 50 % 32 + 1
    // = 19, while files 49 and 51 carry 18 and 20, so an item that is off by one cannot pass.
    EXPECT_TRUE (open.processor.arpeggiator.grid[0][0]);
    EXPECT_EQ (open.processor.stepCount, 50 % 32 + 1);
}

TEST_F (SequencerMenusTest, SavingAsksBeforeReplacingAndShowsWhatItRefusesOrCouldNotWrite)
{
    RecordingMessageBoxes boxes;
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;
    auto& names = window.patternNameWindow;
    const auto file = patternsFolder().getChildFile ("Groove 1.ptr");

    // Takes the user's whole path: menu item, empty name field, typed name, confirmation, delivery
    // of the message that does the saving. The check for an empty field also covers the case after
    // a refused name, where the window is still open with the old text.
    const auto saveAs = [&] (const juce::String& name)
    {
        window.patternMenuItemChosen (TamborellPluginWindow::savePatternItem);
        EXPECT_TRUE (names.isVisible());
        EXPECT_TRUE (names.nameEditor.getText().isEmpty());
        names.nameEditor.setText (name, true);
        names.confirmName();
        deliverPendingMessages(); // the name arrives as an action message
    };

    // A new name: written at once, listed, and the name window closes.
    setGrid (p, [] (size_t r, size_t s) { return (r + s) % 3 == 0; });
    saveAs ("Groove 1");
    EXPECT_TRUE (boxes.boxes.empty());
    EXPECT_FALSE (names.isVisible());
    // Kept as the reference for the Cancel case below. The grid has not changed since the save, so
    // the pattern written out again must give the same text.
    const auto saved = file.loadFileAsString();
    EXPECT_EQ (saved, tamborell::xmlFileText (*p.createPatternXml()));
    EXPECT_TRUE (window.userPatternNames.contains ("Groove 1"));

    // The same name again: the question, and Cancel leaves the file as it was.
    setGrid (p, [] (size_t, size_t) { return true; });
    // The grid was filled just before, so a write that did not wait for the answer would change
    // the file's text and be noticed.
    saveAs ("Groove 1");
    ASSERT_EQ (boxes.boxes.size(), 1u);
    EXPECT_EQ (boxes.boxes[0].title(), "Overwrite");
    EXPECT_EQ (boxes.boxes[0].message(), "Are you sure you want to overwrite Groove 1?");
    EXPECT_FALSE (names.isVisible());
    // The first argument is the index of the recorded box, the second the answer: 0 is Cancel, 1
    // is OK.
    boxes.answer (0, 0);
    EXPECT_EQ (file.loadFileAsString(), saved);

    // OK replaces it with the pattern as it is when the user answers.
    saveAs ("Groove 1");
    // A fatal check, because the next line answers the box at index 1 and needs it to exist.
    ASSERT_EQ (boxes.boxes.size(), 2u);
    boxes.answer (1, 1);
    EXPECT_EQ (file.loadFileAsString(), tamborell::xmlFileText (*p.createPatternXml()));
    // Replacing a file must not add its name to the list a second time.
    EXPECT_EQ (window.userPatternNames, juce::StringArray ("Groove 1"));

    // A name that could name another file: a warning, the window stays open with the text,
    // nothing is written anywhere.
    for (const auto* unsafe : { "../evil", "a/b", "..", "what?", "tab\there" })
    {
        // Counted anew for each name, so that exactly one warning per refused name is required,
        // whatever the earlier names have left in the list.
        const auto numBoxes = boxes.boxes.size();
        saveAs (unsafe);
        ASSERT_EQ (boxes.boxes.size(), numBoxes + 1) << unsafe;
        EXPECT_EQ (boxes.boxes.back().options.getIconType(), juce::MessageBoxIconType::WarningIcon) << unsafe;
        EXPECT_TRUE (boxes.boxes.back().message().contains ("cannot be saved")) << unsafe;
        boxes.answer (boxes.boxes.size() - 1, 0);
        EXPECT_TRUE (names.isVisible()) << unsafe;
        EXPECT_EQ (names.nameEditor.getText(), unsafe);
    }

    // The search goes through the whole home folder, not just the patterns folder, because
    // "../evil" or "a/b" would land elsewhere. The single hit is Groove 1.ptr, so the count relies
    // on a home folder without any other pattern files.
    EXPECT_EQ (juce::File ("~").findChildFiles (juce::File::findFiles, true, "*.ptr").size(), 1);
    EXPECT_EQ (juce::File ("~").findChildFiles (juce::File::findFiles, true, "evil*").size(), 0);
}

TEST_F (SequencerMenusTest, APatternNamedWithALeadingTildeLoadsBackFromThePatternsFolder)
{
    // A name like "~groove" is a plain file name here, not a home folder.
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;

    // The hits lie on steps 0, 5, 10 and so on up to 30. With 20 steps in use those on 20, 25 and
    // 30 are hidden, so the comparison after loading also proves that hidden steps are saved.
    setGrid (p, [] (size_t r, size_t s) { return r == 3 && s % 5 == 0; });
    p.setStepCount (20);
    window.savePatternNamed ("~groove");
    // The path is joined as text because getChildFile takes anything that starts with "~" for an
    // absolute path and would look outside the patterns folder.
    ASSERT_TRUE (juce::File (patternsFolder().getFullPathName() + "/~groove.ptr").existsAsFile());
    const auto saved = gridOf (p);

    // Grid and step count are both moved away from the saved values, so each has to come back from
    // the file.
    setGrid (p, [] (size_t, size_t) { return false; });
    p.setStepCount (32);
    // Item ids of saved patterns are their list index plus one. A missing name gives -1 + 1 = 0,
    // which the next line catches before it is used as an id.
    const auto id = window.userPatternNames.indexOf ("~groove") + 1;
    ASSERT_GT (id, 0);
    window.patternMenuItemChosen (id);
    EXPECT_EQ (gridOf (p), saved);
    EXPECT_EQ (p.stepCount, 20);
}

TEST_F (SequencerMenusTest, AWriteThatFailsIsShownAndNothingSaysItWasSaved)
{
    RecordingMessageBoxes boxes;
    OpenEditor open;
    auto& window = open.window();

    // A folder where the new file would go (first save), and one where the replaced file is
    // (overwrite): neither can be written.
    patternsFolder().getChildFile ("Taken.ptr").createDirectory();
    patternsFolder().getParentDirectory().getChildFile ("Blocked").replaceWithText ("a file, not a folder");

    window.patternNameWindow.setPatternName ("Taken");
    window.patternNameWindow.confirmName();
    deliverPendingMessages();
    // The folder called Taken.ptr counts as an existing pattern, so the overwrite question comes
    // first. Only after OK is the write tried, and its failure opens the second box.
    ASSERT_EQ (boxes.boxes.size(), 1u);
    boxes.answer (0, 1); // overwrite
    ASSERT_EQ (boxes.boxes.size(), 2u);
    EXPECT_EQ (boxes.boxes[1].title(), "Save Pattern");
    EXPECT_TRUE (boxes.boxes[1].message().contains ("could not be saved"));
    EXPECT_TRUE (patternsFolder().getChildFile ("Taken.ptr").isDirectory());

    // The Patterns folder itself cannot be made.
    patternsFolder().deleteRecursively();
    // A plain file in the place of the folder stops both the creation of the folder and the write
    // into it. deleteRecursively removes a plain file as well, so the fixture still cleans up.
    patternsFolder().replaceWithText ("in the way");
    window.patternNameWindow.setPatternName ("Fresh");
    window.patternNameWindow.confirmName();
    deliverPendingMessages();
    // Only one box is added this time: nothing called Fresh exists, so no question precedes the
    // error.
    ASSERT_EQ (boxes.boxes.size(), 3u);
    EXPECT_TRUE (boxes.boxes[2].message().contains ("could not be saved"));
    EXPECT_EQ (patternsFolder().loadFileAsString(), "in the way");
}

TEST_F (SequencerMenusTest, AnOverwriteAnsweredAfterTheWindowClosedDoesNothing)
{
    RecordingMessageBoxes boxes;
    // Held by pointer so that the window can be destroyed while its question is still open. The
    // recorder is declared first and outlives it, which keeps the box available for an answer.
    auto open = std::make_unique<OpenEditor>();
    const auto file = patternsFolder().getChildFile ("Kept.ptr");
    ASSERT_TRUE (patternsFolder().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("original"));

    open->window().savePatternNamed ("Kept");
    ASSERT_EQ (boxes.boxes.size(), 1u);
    open.reset();

    // OK is answered when window and processor no longer exist. The answer must neither reach for
    // them nor replace the file, whose text is not even XML and would change with any save.
    boxes.answer (0, 1);
    EXPECT_EQ (file.loadFileAsString(), "original");
}

TEST_F (SequencerMenusTest, BadPatternFilesLoseNothingAndKeepTheSequencerPlaying)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;
    patternsFolder().createDirectory();

    // steps and rate are the values expected after loading. They mean nothing for unreadable
    // files, where the state from before has to survive instead.
    struct Case { const char* name; juce::String text; int steps, rate; bool readable; };
    // An unfinished element that each case completes. It holds one hit and the triplet flag but no
    // CurrentRate, which is why the cases about the step count expect rate 2: a missing rate gives
    // 2, not the 4 set before loading.
    const juce::String good = "<?xml version=\"1.0\"?>\n<P BassDrumStep5=\"1\" StepperTriplet=\"1\" ";
    // The first three are refused whole: the first ends after 30 characters in "<P BassD", the
    // second declares a document type, the third is well formed but over two megabytes long. In
    // the others only the number is corrected: 0 steps become 1, 999 become 32, "x" becomes 1 and
    // rate 9 becomes 5.
    const Case cases[] = {
        { "cut off", good.substring (0, 30), 0, 0, false },
        { "doctype", "<?xml version=\"1.0\"?><!DOCTYPE P [<!ENTITY e SYSTEM \"/etc/passwd\">]><P BassDrumStep5=\"&e;\"/>", 0, 0, false },
        { "huge", good + "SequencerSteps=\"8\" Pad=\"" + juce::String::repeatedString ("x", 2 * 1024 * 1024) + "\"/>", 0, 0, false },
        { "steps 0", good + "SequencerSteps=\"0\"/>", 1, 2, true },
        { "steps 999", good + "SequencerSteps=\"999\"/>", 32, 2, true },
        { "steps x", good + "SequencerSteps=\"x\"/>", 1, 2, true },
        { "rate 9", good + "SequencerSteps=\"12\" CurrentRate=\"9\"/>", 12, 5, true },
    };

    for (const auto& c : cases)
        ASSERT_TRUE (patternsFolder().getChildFile (juce::String (c.name) + ".ptr").replaceWithText (c.text));

    ASSERT_EQ (mkfifo (patternsFolder().getChildFile ("zz fifo.ptr").getFullPathName().toRawUTF8(), 0600), 0);
    // The files were written after the window had opened, so the list has to be built again before
    // their names can be looked up.
    window.buildPatternMenu();

    p.sequencerPlaying = true;
    p.startedByKey = true;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from the same state, with hits on row 2 only. A hit on bass drum step 5
        // can therefore come only from the file.
        setGrid (p, [] (size_t r, size_t s) { return r == 2 && s % 4 == 0; });
        // The arpeggiator keeps its own step count next to the processor's. Both are set here and
        // both are checked after loading, since a load that updated only one would leave them
        // apart.
        p.arpeggiator.setNumSteps (20);
        p.stepCount = 20;
        p.rateIndex = 4;
        p.tripletMode = false;
        const auto before = gridOf (p);

        const auto id = window.userPatternNames.indexOf (c.name) + 1;
        ASSERT_GT (id, 0);
        window.patternMenuItemChosen (id);

        if (c.readable)
        {
            EXPECT_TRUE (p.arpeggiator.grid[0][5]);
            EXPECT_EQ (p.stepCount, c.steps);
            EXPECT_EQ (p.arpeggiator.getNumSteps(), c.steps);
            EXPECT_EQ (p.rateIndex, c.rate);
            EXPECT_TRUE (p.tripletMode);
        }
        else
        {
            EXPECT_EQ (gridOf (p), before);
            EXPECT_EQ (p.stepCount, 20);
            EXPECT_EQ (p.rateIndex, 4);
        }

        // A block is run after each load, so that a sequencer which would stop only when it next
        // processes audio is caught too.
        open.processBlock ({});
        EXPECT_TRUE (p.sequencerPlaying);
    }

    // The FIFO is never listed, so it can never be opened.
    EXPECT_FALSE (window.userPatternNames.contains ("zz fifo"));
}

TEST_F (SequencerMenusTest, RowActionsCoverAllThirtyTwoStepsAndTheGridHearsOfThem)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;
    GridAnnouncements announced (p);

    // Half of the 32 steps are hidden from here on, while the bass drum row has hits on even steps
    // up to 30. Step 30 is what tells an action on the whole row from one on the visible steps.
    p.arpeggiator.setNumSteps (16);
    p.stepCount = 16;
    setGrid (p, [] (size_t r, size_t s) { return r == 0 && s % 2 == 0; });

    // Copy the bass drum onto the claves, hidden steps included.
    window.patternMenuItemChosen (TamborellPluginWindow::firstCopyFromItem + 0);
    // Row numbers are added to the first id of each sub-menu, so + 4 is the claves. The copy has
    // to come first: the paste writes the row that was last copied in this window.
    window.patternMenuItemChosen (TamborellPluginWindow::firstPasteToItem + 4);
    deliverPendingMessages();
    EXPECT_EQ (gridOf (p)[4], gridOf (p)[0]);
    EXPECT_TRUE (p.arpeggiator.grid[4][30]);
    // At least one rather than an exact number, because change messages sent before a delivery are
    // merged into one callback.
    EXPECT_GE (announced.count, 1);

    // "Clear track" empties all 32 steps of its row only.
    window.clearTrackButtons[4].triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (gridOf (p)[4], (std::array<bool, 32> {}));
    EXPECT_TRUE (p.arpeggiator.grid[0][30]);

    // "Randomize" draws every step of its row, the hidden ones too, and leaves the others.
    window.random.setSeed (7);
    const auto before = gridOf (p);
    window.randomizeButtons[1].triggerClick();
    deliverPendingMessages();
    const auto after = gridOf (p);
    const auto hits = std::count (after[1].begin(), after[1].end(), true);
    const auto hiddenHits = std::count (after[1].begin() + 16, after[1].end(), true);
    // The limits are wide on purpose: they rule out a row that is nearly empty or nearly full
    // without fixing the outcome. The seed makes the draw the same on every run.
    EXPECT_GT (hits, 4);
    EXPECT_LT (hits, 28);
    EXPECT_GT (hiddenHits, 0);
    EXPECT_EQ (after[0], before[0]);

    // A paste before any copy in a new window clears the row.
    OpenEditor other;
    // Every step is on, so a cleared row stands out. The first window has already copied a row, so
    // this also shows that each window keeps its own copy.
    setGrid (other.processor, [] (size_t, size_t) { return true; });
    other.window().patternMenuItemChosen (TamborellPluginWindow::firstPasteToItem + 2);
    EXPECT_EQ (gridOf (other.processor)[2], (std::array<bool, 32> {}));

    // "Random Pattern" draws all six rows and keeps the step count.
    setGrid (p, [] (size_t, size_t) { return false; });
    window.patternMenuItemChosen (TamborellPluginWindow::randomPatternItem);
    for (const auto& row : gridOf (p))
        EXPECT_GT (std::count (row.begin(), row.end(), true), 0);
    EXPECT_EQ (p.stepCount, 16);
    EXPECT_TRUE (p.gridChanged);
}

TEST_F (SequencerMenusTest, EveryChangeOfTheGridOrCountFromOutsideTheGridShowsInTheGridAndTheCountBar)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;

    // Documents of 16 steps with the claves on every third step, as a pattern file, a preset and
    // the clipboard hold them.
    const auto document = [&p]
    {
        auto state = p.createStateXml();

        for (int s = 0; s < 32; ++s)
            state->setAttribute ("ClavesStep" + juce::String (s), s % 3 == 0 ? 1 : 0);

        state->setAttribute ("SequencerSteps", 16);
        return state;
    };

    patternsFolder().createDirectory();
    ASSERT_TRUE (document()->writeTo (patternsFolder().getChildFile ("Sixteen.ptr")));
    const auto preset = juce::File ("~/sixteen.qmp");
    ASSERT_TRUE (document()->writeTo (preset));
    window.buildPatternMenu();

    // steps is the count expected afterwards: 16 where a document brings its own count, 32 where
    // the action touches only the grid or, like a built-in rhythm, sets all 32 steps.
    struct Case { const char* name; std::function<void()> change; int steps; };
    const Case cases[] = {
        { "pattern file", [&] { window.patternMenuItemChosen (window.userPatternNames.indexOf ("Sixteen") + 1); }, 16 },
        { "built-in rhythm", [&] { window.patternMenuItemChosen (TamborellPluginWindow::firstBuiltInPatternItem + 3); }, 32 },
        { "Randomize", [&] { window.randomizeButtons[2].triggerClick(); }, 32 },
        { "Clear track", [&] { window.clearTrackButtons[5].triggerClick(); }, 32 },
        { "Random Pattern", [&] { window.patternMenuItemChosen (TamborellPluginWindow::randomPatternItem); }, 32 },
        { "Paste To", [&] { window.patternMenuItemChosen (TamborellPluginWindow::firstCopyFromItem + 0);
                            window.patternMenuItemChosen (TamborellPluginWindow::firstPasteToItem + 1); }, 32 },
        { "state", [&] { ASSERT_TRUE (p.applyStateXml (document().get(), false)); }, 16 },
        { "preset", [&] { ASSERT_TRUE (p.loadPresetFile (preset)); }, 16 },
        { "clipboard", [&] { juce::SystemClipboard::copyTextToClipboard (document()->toString());
                             p.pasteStateFromClipboard(); }, 16 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // This start makes each action visible. Every row has hits, so Clear track has something
        // to remove, and neighbouring rows differ: row 0 has steps 0, 4, 8 and row 1 has 3, 7, 11,
        // so pasting one over the other changes the grid.
        setGrid (p, [] (size_t r, size_t s) { return (r + s) % 4 == 0; });
        p.setStepCount (32);
        // Brings the cells and the count bar level with the processor after the direct writes. A
        // mismatch found below then belongs to the change under test and not to the previous case.
        window.showProcessorGrid();
        const auto before = gridOf (p);

        c.change();
        deliverPendingMessages();

        const auto after = gridOf (p);
        EXPECT_NE (after, before);
        EXPECT_EQ (p.stepCount, c.steps);

        // A fatal check, so the first wrong cell ends the test instead of up to 192 failures being
        // listed.
        for (size_t r = 0; r < 6; ++r)
            for (int s = 0; s < 32; ++s)
                ASSERT_EQ (window.sequencerWindow.rows[r][s]->getToggleState(), after[r][(size_t) s]) << "row " << r << ", step " << s;

        EXPECT_EQ (window.sequencerWindow.getNumSteps(), c.steps);
        EXPECT_EQ (window.stepsWindow.getNumSteps(), c.steps);
        // Checks the edge from both sides: with 16 steps, index 15 must be shown and index 16
        // hidden. With 32 steps there is no next cell, hence the condition further down.
        EXPECT_EQ (window.sequencerWindow.rows[0][c.steps - 1]->isVisible(), true);
        EXPECT_EQ (window.stepsWindow.countButtons[c.steps - 1]->getToggleState(), true);

        if (c.steps < 32)
        {
            EXPECT_FALSE (window.sequencerWindow.rows[0][c.steps]->isVisible());
            EXPECT_FALSE (window.stepsWindow.countButtons[c.steps]->getToggleState());
        }
    }
}

TEST_F (SequencerMenusTest, EachBuiltInRhythmFillsTwoBarsOfThirtyTwoStepsShowsThemAtOnceAndKeepsTheTempo)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;
    // Chooses 1/16T, which is rate 4 with triplets and not the tempo the window starts with. A
    // rhythm that reset or replaced the tempo would be seen in the checks at the end of the loop.
    window.tempoMenuItemChosen (108);

    // The nine rhythms written out a second time, one bar each, "x" for a hit: bass drum, conga
    // low, conga high, bongo, claves, maracas.
    struct Rhythm { const char* name; const char* rows[6]; };
    const Rhythm rhythms[] = {
        { "Rumba", { "x.x.x.x.x.x.x.x.", "......xx......xx", "x..x....x..x....", "................", "x..x..x...x.x...", "xxxxxxxxxxxxxxxx" } },
        { "Beguine", { "x...x.x.x...x.x.", "x...x.x.x...x.x.", ".x.x.x.x.x.x.x.x", "................", "x..x..x...x.x...", "xxxxxxxxxxxxxxxx" } },
        { "Samba", { "x.x.x.x.x.x.x.x.", "....x.......x...", "x.x....x.x.x....", "................", "x...x.x.x...x.x.", "xxxxxxxxxxxxxxxx" } },
        { "Mambo", { "x...x...x...x...", "......xx......xx", "..x.......x.....", "x.x.x.x.x.x.x.x.", "x...x.x.x...x.x.", "xxxxxxxxxxxxxxxx" } },
        { "Chacha", { "x.x.x.x.x.x.x.x.", "x...x.x.x...x.x.", "..xx......xx....", "x.x.xxx.x.x.xxx.", "x..x..x...x.x...", "xxxxxxxxxxxxxxxx" } },
        { "Guaracha", { "x...x.x.x...x.x.", "......xx......xx", "..x.......x.....", "x.x.xx.xx.x.xx.x", "x...x.x.x...x.x.", "xxxxxxxxxxxxxxxx" } },
        { "Afro Cuban", { "x..xx..xx..xx..x", "......xx......xx", "..x.......x.....", "x.x.x.xxx.x.x.xx", "x...x.x.x...x.x.", "xxxxxxxxxxxxxxxx" } },
        { "Melenge", { "x.x.x.x.x.x.x.x.", ".....x.x.....x.x", "x..x....x..x....", "................", "................", "xxxxxxxxxxxxxxxx" } },
        { "Samba Cansion", { "x.x.x.x.x.x.x.x.", ".....x.x.....x.x", "..xx......xx....", "................", "................", "xxxxxxxxxxxxxxxx" } },
    };

    for (int k = 0; k < 9; ++k)
    {
        SCOPED_TRACE (rhythms[k].name);
        EXPECT_STREQ (SequencerWindow::builtInPatternNames[k], rhythms[k].name);

        // A shorter pattern before, which the rhythm replaces with all 32 steps.
        setGrid (p, [] (size_t r, size_t s) { return (r * 7 + s) % 3 == 0; });
        p.setStepCount (12);
        window.showProcessorGrid();

        window.patternMenuItemChosen (TamborellPluginWindow::firstBuiltInPatternItem + k);

        // The processor, the grid's cells and the count bar have it before any message is delivered.
        for (size_t r = 0; r < 6; ++r)
        {
            // A row is compared as text, so a failure prints the whole pattern next to the
            // expected one instead of a single step.
            juce::String expected, inProcessor, onScreen;

            for (int s = 0; s < 32; ++s)
            {
                // The bar of 16 characters is played twice: step 19 reads character 3 again, which
                // is a hit in Rumba's conga high row "x..x....x..x....".
                expected << juce::String::charToString (rhythms[k].rows[r][s % 16]);
                inProcessor << (p.arpeggiator.grid[r][(size_t) s] ? "x" : ".");
                onScreen << (window.sequencerWindow.rows[r][s]->getToggleState() ? "x" : ".");
            }

            EXPECT_EQ (inProcessor, expected) << "row " << r;
            EXPECT_EQ (onScreen, expected) << "row " << r;
        }

        EXPECT_EQ (p.stepCount, 32);
        EXPECT_EQ (p.arpeggiator.getNumSteps(), 32);
        EXPECT_EQ (window.sequencerWindow.getNumSteps(), 32);
        EXPECT_EQ (window.stepsWindow.getNumSteps(), 32);
        EXPECT_TRUE (window.sequencerWindow.rows[0][31]->isVisible());
        EXPECT_TRUE (window.stepsWindow.countButtons[31]->getToggleState());
        EXPECT_EQ (p.rateIndex, 4);
        EXPECT_TRUE (p.tripletMode);

        // The grid's own change message, when it comes, agrees.
        const auto loaded = gridOf (p);
        // Only now does the announcement of the last load arrive. It must not write an older grid
        // from the window back into the processor.
        deliverPendingMessages();
        EXPECT_EQ (gridOf (p), loaded);
    }
}

TEST_F (SequencerMenusTest, TheRandomizerQuantisesUnlockedKnobsAndLeavesMuteBypassAndLocksAlone)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;

    // Each of the six instruments has four parameters in a row with its Mute last, so the Mutes
    // are 3, 7, 11, 15, 19 and 23. This one is switched on so that a randomizer that cleared Mutes
    // would show as well.
    p.params[3]->setValueNotifyingHost (1.0f);                           // a Mute on
    p.params[TamborellAudioProcessor::bypassIndex]->setValueNotifyingHost (0.0f);
    // Not a whole hundredth, so no draw of the randomizer could produce this value by chance.
    p.params[TamborellAudioProcessor::driveIndex]->setValueNotifyingHost (0.123f);
    window.knobMembers[18].setLocked (true);                             // Drive
    window.storeParameterLocks();

    // One draw could leave a value unchanged by luck, so forty seeds are tried.
    for (int seed = 1; seed <= 40; ++seed)
    {
        window.random.setSeed (seed);
        window.randomizerButton.triggerClick();
        deliverPendingMessages();

        for (int i = 0; i < TamborellAudioProcessor::numParameters; ++i)
        {
            const auto v = p.params[(size_t) i]->getValue();

            if (i % 4 == 3 && i < 24)
                EXPECT_EQ (v, i == 3 ? 1.0f : 0.0f) << "Mute " << i;
            else if (i == TamborellAudioProcessor::bypassIndex)
                EXPECT_EQ (v, 0.0f);
            else if (i == TamborellAudioProcessor::driveIndex)
                EXPECT_FLOAT_EQ (v, 0.123f);
            else
            {
                EXPECT_LE (v, 0.99f) << i;
                // True only for whole hundredths: 0.37 rounds back to 0.37, while 0.123 would
                // become 0.12. Together with the limit above, the draws range from 0.00 to 0.99
                // and never reach the full 1.0.
                EXPECT_EQ (v, std::floor (v * 100.0f + 0.5f) / 100.0f) << i << " " << v;
            }
        }
    }

    // A scroll over it changes nothing.
    const auto before = p.params[0]->getValue();
    // The event is handed straight to the button with a vertical movement of 1.0, so neither a
    // real mouse nor its position plays a part.
    window.randomizerButton.mouseWheelMove ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0,
                                              &window.randomizerButton, &window.randomizerButton, juce::Time::getCurrentTime(),
                                              {}, juce::Time::getCurrentTime(), 1, false },
                                            { 0.0f, 1.0f, false, false, false });
    EXPECT_EQ (p.params[0]->getValue(), before);
    EXPECT_EQ (window.randomizerButton.getBounds(), juce::Rectangle<int> (611, 22, 31, 25));
}

TEST_F (SequencerMenusTest, WithoutSoloEachInstrumentFollowsItsMuteAndAnAppliedStateReleasesSolo)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;

    p.params[4 * 2 + 3]->setValueNotifyingHost (1.0f); // conga high muted by its parameter
    // The synchronous notification runs the Solo handler before the call returns, so the flags can
    // be read on the next line without delivering messages.
    window.soloButtons[3].setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (p.mutes[3]);

    // Solo off: every flag follows its parameter again, so the conga high stays silent.
    window.soloButtons[3].setToggleState (false, juce::sendNotificationSync);

    // Solo changes the flags in mutes and not the Mute parameters, which is what lets the old
    // state return. Only the conga high, index 2, was muted by its parameter.
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (p.mutes[i].load(), i == 2) << i;
        EXPECT_EQ (window.muteButtons[i].getToggleState(), i == 2) << i;
    }

    // A state applied while a Solo is on: the Solo switches off and the state's Mutes rule.
    window.soloButtons[0].setToggleState (true, juce::sendNotificationSync);
    // The state is taken while bass drum Solo is on, and its Mutes are then swapped: conga high
    // off, bongo on. The flags from before, those of the Solo and those of the state all differ,
    // so the final check can tell which one won.
    auto state = p.createStateXml();
    state->setAttribute ("CongaHighMute", 0.0);
    state->setAttribute ("BongoMute", 1.0);
    ASSERT_TRUE (p.applyStateXml (state.get(), false));
    // The window notices the applied state in its refresh timer. Calling the timer directly saves
    // waiting for it.
    window.timerCallback (TamborellPluginWindow::refreshTimer);

    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_FALSE (window.soloButtons[i].getToggleState()) << i;
        EXPECT_EQ (p.mutes[i].load(), i == 3) << i;
    }
}

TEST_F (SequencerMenusTest, TheRowButtonsSitBesideTheGridWithTheirTooltips)
{
    OpenEditor open;
    auto& window = open.window();

    for (int row = 0; row < 6; ++row)
    {
        // Rows are counted from the bottom: row 0, the bass drum, sits at 535 and row 5, the
        // maracas, at 435.
        const auto y = 535 - 20 * row;
        // Each at the size of its picture, as the skin draws the row.
        EXPECT_EQ (window.randomizeButtons[(size_t) row].getBounds(),
                   juce::Rectangle<int> (831, y, 0, 0).withSize (window.randomizeButtons[0].getNormalImage().getWidth(),
                                                                 window.randomizeButtons[0].getNormalImage().getHeight())) << row;
        EXPECT_EQ (window.clearTrackButtons[(size_t) row].getBounds(),
                   juce::Rectangle<int> (862, y, 0, 0).withSize (window.clearTrackButtons[0].getNormalImage().getWidth(),
                                                                 window.clearTrackButtons[0].getNormalImage().getHeight())) << row;
        EXPECT_EQ (window.randomizeButtons[(size_t) row].getTooltip(), "Randomize");
        EXPECT_EQ (window.clearTrackButtons[(size_t) row].getTooltip(), "Clear track");
        // Both buttons act once per click and must not stay pressed like the Solo and Mute
        // buttons.
        EXPECT_FALSE (window.randomizeButtons[(size_t) row].getClickingTogglesState());
        EXPECT_FALSE (window.clearTrackButtons[(size_t) row].getClickingTogglesState());
    }
}

//==============================================================================
TEST (PatternNameWindow, SaveNeedsACharacterAndOnlyAConfirmedNameIsKept)
{
    struct Listener : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { messages.add (m); }
        juce::StringArray messages;
    } listener;

    SetPatternNameWindow names;
    names.addActionListener (&listener);
    names.setBounds (0, 0, 915, 585);
    EXPECT_EQ (names.getPanelBounds().getPosition(), juce::Point<int> (342, 238));

    names.setPatternName ({});
    EXPECT_FALSE (names.saveButton.isEnabled());
    // Calls the Return handler directly. A disabled Save button does not cover this way of
    // confirming, so the handler has to refuse the empty name itself.
    names.textEditorReturnKeyPressed (names.nameEditor);
    deliverPendingMessages();
    EXPECT_TRUE (listener.messages.isEmpty());

    names.nameEditor.setText (" ", true);
    deliverPendingMessages(); // the text field reports changes asynchronously
    EXPECT_TRUE (names.saveButton.isEnabled());
    names.textEditorReturnKeyPressed (names.nameEditor);
    deliverPendingMessages();
    // The message says only that a name was confirmed. The receiver fetches the name itself with
    // getPatternName, and a single blank counts as one.
    EXPECT_EQ (listener.messages, juce::StringArray ("SavePatternButtonClicked"));
    EXPECT_EQ (names.getPatternName(), " ");

    names.nameEditor.setText ("edited later", true);
    // The confirmed name is kept apart from the text field, so typing on after the confirmation
    // cannot change the name that is about to be saved.
    EXPECT_EQ (names.getPatternName(), " ");
    names.removeActionListener (&listener);
}

TEST (PatternNameWindow, AClickOnThePanelKeepsItOpenAndOneOnTheDimmedAreaClosesIt)
{
    SetPatternNameWindow names;
    names.setBounds (0, 0, 915, 585);
    // getComponentAt finds nothing in a hidden component, so the window has to be visible for the
    // clicks below to hit anything.
    names.setVisible (true);

    // What a click hits: the panel's own area inside it, the overlay outside.
    EXPECT_NE (names.getComponentAt (names.getPanelBounds().getCentre().withY (names.getPanelBounds().getY() + 66)), &names);
    // The panel starts at (342, 238), so this point lies outside it and belongs to the overlay
    // itself.
    EXPECT_EQ (names.getComponentAt (20, 20), &names);

    names.cancelButton.triggerClick();
    // triggerClick only posts the click. The window closes when the message is delivered.
    deliverPendingMessages();
    EXPECT_FALSE (names.isVisible());
}

//==============================================================================
TEST_F (SequencerMenusTest, SavedSettingsRetuneAnInstrumentAndItsSequencerRowAndAFailedSaveIsShown)
{
    RecordingMessageBoxes boxes;
    OpenEditor open;
    auto& p = open.processor;

    TamborellPluginWindow::SequencerSettings values;

    // All six notes are filled in, because applySettings takes the complete set and the other five
    // instruments are meant to keep their defaults.
    for (int i = 0; i < 6; ++i)
        values.instrumentNotes[(size_t) i] = tamborell::instruments[(size_t) i].defaultNote;

    const auto oldCongaLow = values.instrumentNotes[1];
    values.instrumentNotes[1] = 50;
    values.startNote = 60;
    values.stopWithNoteOff = true;
    values.resetAtEveryStart = false;
    open.window().applySettings (values);

    EXPECT_TRUE (boxes.boxes.empty());
    EXPECT_EQ (p.instrumentNotes[1], 50);
    EXPECT_EQ (p.startNote, 60);
    EXPECT_TRUE (p.detectNoteOff);
    EXPECT_FALSE (p.arpReset);
    EXPECT_TRUE (juce::File ("~/Documents/Quillmere/Settings/Tamborell.qms").loadFileAsString().contains ("CongaLowNote=\"50\""));

    // Only the conga low sounds: note 50 plays it, its old note no longer does.
    for (int i = 0; i < 6; ++i)
        p.params[(size_t) (4 * i + 3)]->setValueNotifyingHost (i == 1 ? 0.0f : 1.0f);

    // Plays one note at the start of a 512-sample block and returns the peak of the first channel.
    // The reset after the measurement silences the voice, since a drum still ringing would be
    // counted as sound from the next note.
    const auto peakAfter = [&] (int note)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        p.processBlock (buffer, midi);
        const auto peak = buffer.getMagnitude (0, 512);
        p.reset();
        return peak;
    };

    EXPECT_GT (peakAfter (50), 0.001f);
    // Exactly zero is right here: the other instruments are muted, so the old note has nothing
    // left to sound, whatever it is assigned to.
    EXPECT_EQ (peakAfter (oldCongaLow), 0.0f);

    // The sequencer's conga low row plays note 50.
    setGrid (p, [] (size_t r, size_t s) { return r == 1 && s == 0; });
    p.sequencerPlaying = true;
    p.startedByKey = true;
    juce::Array<int> played;

    for (int block = 0; block < 8; ++block)
    {
        open.processBlock ({});

        // Repeats of a note are stored once, so the number of blocks and of passes through the
        // pattern does not matter. The list holds more than one entry only if a different note was
        // played.
        for (const auto m : p.getSequencerMidi())
            if (m.getMessage().isNoteOn())
                played.addIfNotAlreadyThere (m.getMessage().getNoteNumber());
    }

    EXPECT_EQ (played, juce::Array<int> (50));

    // A settings file that cannot be written: the values still apply, and the user hears of it.
    const auto file = juce::File ("~/Documents/Quillmere/Settings/Tamborell.qms");
    file.deleteFile();
    // A folder in the place of the settings file makes the write fail, while the new note must
    // still reach the processor.
    file.createDirectory();
    values.instrumentNotes[1] = 51;
    open.window().applySettings (values);
    EXPECT_EQ (p.instrumentNotes[1], 51);
    ASSERT_EQ (boxes.boxes.size(), 1u);
    EXPECT_EQ (boxes.boxes[0].title(), "Settings");
    // The path is a folder now and is removed, so that later tests can write their settings there
    // again.
    file.deleteRecursively();
}
