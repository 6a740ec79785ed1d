// The settings window: note names as typed and shown, what Save, Default and Cancel do to the
// settings files and the processor, a save that fails, and the maker-wide switches' keys.
#include "EditorFixture.h"
#include "editor/NoteNames.h"
#include "engine/MakerSettingsKeys.h"

using namespace tamborell::test;

namespace
{
    // The order is the instrument index that the window's editors and notes and the processor's
    // instrumentNotes share, so noteKeys[1] goes with noteEditors[1]. The expected arrays in the
    // tests below rely on the same order.
    const char* const noteKeys[] = { "BassDrumNote", "CongaLowNote", "CongaHighNote", "BongoNote", "ClavesNote", "MaracasNote" };

    // The path is asked of a new settings object on each call, so the tests touch the same file as
    // the code they test.
    juce::File productFile()  { return juce::File (VortelSettings().getProductSettingsFile()); }
    juce::File companyFile()  { return juce::File (VortelSettings().getCompanySettingsFile()); }

    // Every test starts without settings files, as on a fresh machine.
    struct SettingsWindowTest : ::testing::Test
    {
        // Files are removed on both sides of a test: before it, in case an earlier run broke off
        // half way, and after it, so that nothing saved here changes what later tests load.
        void SetUp() override    { removeFiles(); }
        void TearDown() override { removeFiles(); }

        static void removeFiles()
        {
            for (const auto& file : { productFile(), companyFile() })
            {
                // A test below leaves the file read-only, and Windows refuses to delete such a
                // file. The results are ignored because usually there is no file yet.
                file.setReadOnly (false);
                file.deleteFile();
            }
        }

        static void writeProductFile (const juce::String& attributes)
        {
            // On a fresh machine the folder may not exist either, and writing the file does not
            // create it.
            productFile().getParentDirectory().createDirectory();
            // The attributes go into the root element as they are, so the caller supplies valid,
            // escaped XML. A failed ASSERT leaves only this helper; the calling test is marked as
            // failed but runs on.
            ASSERT_TRUE (productFile().replaceWithText ("<?xml version=\"1.0\"?><Tamborell_GLOBAL_SETTINGS " + attributes + "/>"));
        }

        static std::unique_ptr<juce::XmlElement> readProductFile()
        {
            // The result is null when the file is missing or does not parse.
            return juce::parseXML (productFile());
        }
    };

    // Counts the action messages a listener of the settings window receives.
    struct MessageLog : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { messages.add (message); }
        juce::StringArray messages;
    };

    /** Types into an editor as the keyboard would, one character at a time, each change
        delivered as the toolkit delivers it. */
    void typeInto (juce::TextEditor& editor, const juce::String& text)
    {
        // Clearing with a notification lets the window react to the empty text too, so each typed
        // name starts from an empty editor.
        editor.setText ({}, true);
        deliverPendingMessages();

        for (int i = 0; i < text.length(); ++i)
        {
            // The window may have replaced the text with its own spelling since the last
            // character, so the caret is put back at the end; otherwise the next character could
            // land inside the name.
            editor.moveCaretToEnd();
            editor.insertTextAtCaret (text.substring (i, i + 1));
            // Delivering after every character makes the window respell each intermediate text, as
            // it does for a user. Delivering once after the loop would test only the finished
            // text.
            deliverPendingMessages();
        }
    }

    void click (juce::Button& button)
    {
        // triggerClick only posts the click, so the button's handler runs while the messages are
        // delivered.
        button.triggerClick();
        deliverPendingMessages();
    }

    // Returns the highest peak over 8 blocks of 512 samples, 4096 in all, after a single note-on.
    // A result of exactly 0 means that nothing answered the note.
    float levelAfterNote (OpenEditor& open, int note)
    {
        // The tail of a note measured earlier must not count towards this one.
        open.processor.reset();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);

        float level = 0.0f;

        for (int block = 0; block < 8; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            // A new AudioBuffer holds undefined samples, which would otherwise be measured as
            // sound.
            buffer.clear();
            open.processor.processBlock (buffer, midi);
            level = juce::jmax (level, buffer.getMagnitude (0, 512));
            // The note-on belongs to the first block only; left in the buffer, it would strike
            // again in each of the eight.
            midi.clear();
        }

        return level;
    }
}

//==============================================================================
TEST (NoteNames, TypedTextsSettleOnTheNamesSpellingAndTheirNote)
{
    struct Case { const char* typed; const char* shown; int note; };

    // Octaves count from C-2 = 0, so a note is 12 * (octave + 2) + semitone: Bb0 is 12 * 2 + 10 =
    // 34. A respelling keeps the octave digit even across the octave's edge, so Cb3 becomes B3
    // (71) and B#3 becomes C3 (60). Text is cut to four characters, which turns C#-10 into C#-1
    // (13).
    const Case cases[] = {
        { "C3", "C3", 60 },        { "c#3", "C#3", 61 },     { "db3", "C#3", 61 },    { "DB3", "C#3", 61 },
        { "E#3", "F3", 65 },       { "fb3", "E3", 64 },      { "B#-2", "C-2", 0 },    { "B#3", "C3", 60 },
        { "Cb3", "B3", 71 },       { "a#0", "Bb0", 34 },     { "gb1", "F#1", 42 },    { "eb-1", "Eb-1", 15 },
        { "C#-10", "C#-1", 13 },   { "g8", "G8", 127 },      { "c-2", "C-2", 0 },
        // A respelling that brings a new pair together settles in more than one pass.
        { "E#B3", "E3", 64 },
        // Names outside 0..127, unknown letters, nothing and noise name no note.
        { "G#8", "Ab8", -1 },      { "C9", "C9", -1 },       { "B-3", "B-3", -1 },    { "H3", "H3", -1 },
        { "", "", -1 },            { "x", "X", -1 },         { "3c", "3c", -1 },      { "C 3", "C 3", -1 },
        { "##b!?<>", "##b!", -1 }, { "\xe2\x99\xaa" "3", "\xe2\x99\xaa" "3", -1 },
    };

    for (const auto& c : cases)
    {
        // The texts are decoded as UTF-8 because one case starts with a three-byte symbol, which
        // has to count as one character.
        const auto shown = tamborell::noteNames::normalise (juce::String::fromUTF8 (c.typed));
        EXPECT_EQ (shown, juce::String::fromUTF8 (c.shown)) << c.typed;
        // The note is looked up from the settled spelling, not from what was typed, just as the
        // note column describes the shown name.
        EXPECT_EQ (tamborell::noteNames::noteFor (shown), c.note) << c.typed;
    }
}

TEST (NoteNames, EveryNoteHasOneNameThatReadsBackAsItself)
{
    // Both ends of the range and the first value beyond each. The empty name for -1 is what lets
    // an unset note show as an empty editor.
    EXPECT_EQ (tamborell::noteNames::nameOf (0), "C-2");
    EXPECT_EQ (tamborell::noteNames::nameOf (60), "C3");
    EXPECT_EQ (tamborell::noteNames::nameOf (127), "G8");
    EXPECT_EQ (tamborell::noteNames::nameOf (-1), "");
    EXPECT_EQ (tamborell::noteNames::nameOf (128), "");

    for (int note = 0; note < 128; ++note)
    {
        const auto name = tamborell::noteNames::nameOf (note);
        // normalise keeps four characters, so a longer name would be cut when shown in an editor
        // and would no longer name its note.
        EXPECT_LE (name.length(), 4) << note;
        // A name from nameOf must already be in its final spelling; otherwise filling an editor
        // with it would change the text at once.
        EXPECT_EQ (tamborell::noteNames::normalise (name), name) << note;
        EXPECT_EQ (tamborell::noteNames::noteFor (name), note) << note;
    }
}

//==============================================================================
TEST_F (SettingsWindowTest, OpensFilledFromTheProcessorWithThePanelInTheMiddle)
{
    // The file has to exist before the editor is opened, because the processor takes its notes and
    // switches from it when it is constructed. Attributes left out here, such as MaracasNote, fall
    // back to their defaults.
    writeProductFile ("BassDrumNote=\"40\" CongaLowNote=\"-1\" StartNote=\"0\" StopNote=\"127\" DetectNoteOff=\"1\" ArpReset=\"0\" StartWithKey=\"1\"");
    OpenEditor open;
    auto& w = open.window().settingsWindow;

    EXPECT_FALSE (w.isVisible());
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (0, 0, 915, 585));
    // The panel is centred in the 915 x 585 window: (915 - 329) / 2 = 293, and (585 - 268) / 2 =
    // 158.5, cut to 158.
    EXPECT_EQ (w.getPanelBounds(), juce::Rectangle<int> (293, 158, 329, 268));

    open.window().showSettingsWindow();
    deliverPendingMessages();

    EXPECT_TRUE (w.isVisible());
    // Note 40 is 12 * 3 + 4, the E of octave 1.
    EXPECT_EQ (w.noteEditors[0]->getText(), "E1");
    EXPECT_EQ (w.noteEditors[1]->getText(), "") << "a note outside 0..127 shows nothing";
    // MaracasNote is not in the file, so this is the default 69, 12 * 5 + 9.
    EXPECT_EQ (w.noteEditors[5]->getText(), "A3");
    EXPECT_EQ (w.startEditor->getText(), "C-2");
    EXPECT_EQ (w.stopEditor->getText(), "G8");
    EXPECT_EQ (w.notes[1], -1);
    EXPECT_TRUE (w.startStopWithKeysToggle->getToggleState());
    EXPECT_TRUE (w.stopWithNoteOffToggle->getToggleState());
    EXPECT_FALSE (w.resetToggle->getToggleState());

    // Stopping on the start note's release leaves the stop note unused; the editor follows the
    // switch at once.
    EXPECT_FALSE (w.stopEditor->isEnabled());
    // The switch starts on, from DetectNoteOff="1", so the first click turns it off and frees the
    // stop editor, and the second locks it again.
    click (*w.stopWithNoteOffToggle);
    EXPECT_TRUE (w.stopEditor->isEnabled());
    click (*w.stopWithNoteOffToggle);
    EXPECT_FALSE (w.stopEditor->isEnabled());
}

TEST_F (SettingsWindowTest, TypedNamesAreRespeltAndStoredAsTheirNotes)
{
    OpenEditor open;
    auto& w = open.window().settingsWindow;
    open.window().showSettingsWindow();
    deliverPendingMessages();

    typeInto (*w.noteEditors[0], "db3");
    EXPECT_EQ (w.noteEditors[0]->getText(), "C#3");
    EXPECT_EQ (w.notes[0], 61);

    // The fifth character no longer fits, so the name stays at C#-1, which is 12 * 1 + 1 = 13.
    typeInto (*w.startEditor, "C#-10");
    EXPECT_EQ (w.startEditor->getText(), "C#-1");
    EXPECT_EQ (w.startNote, 13);

    // An unknown name stays in the editor, with its letter raised, while the stored note becomes
    // -1.
    typeInto (*w.stopEditor, "h3");
    EXPECT_EQ (w.stopEditor->getText(), "H3");
    EXPECT_EQ (w.stopNote, -1);

    // A huge paste settles at once on its first four characters.
    w.noteEditors[2]->setText (juce::String::repeatedString ("g#7", 100000), true);
    deliverPendingMessages();
    // The first four characters are "g#7g"; G# is respelt as Ab, and the trailing g keeps the text
    // from naming a note.
    EXPECT_EQ (w.noteEditors[2]->getText(), "Ab7g");
    EXPECT_EQ (w.notes[2], -1);

    // Nothing reaches the processor before Save.
    EXPECT_EQ (open.processor.instrumentNotes[0], 60);
    // Without a settings file the processor runs on its defaults, here 72 for the start note.
    EXPECT_EQ (open.processor.startNote, 72);
}

TEST_F (SettingsWindowTest, SaveWritesTheFileAndThePlayingNotesFollowAtOnce)
{
    // Neither key is edited in this window. They are here to show that Save changes its own
    // attributes and keeps the rest of the file.
    writeProductFile ("WindowSize=\"1.25\" SomeoneElsesKey=\"kept\"");
    OpenEditor open;
    auto& w = open.window().settingsWindow;
    MessageLog log;
    w.addActionListener (&log);

    // This baseline gives the silence on note 62 after the save its meaning.
    ASSERT_GT (levelAfterNote (open, 62), 0.0f) << "the conga low answers to its default note";

    open.window().showSettingsWindow();
    deliverPendingMessages();
    // D2 is 12 * 4 + 2 = 50, and E#4 below settles on F4, 12 * 6 + 5 = 77.
    typeInto (*w.noteEditors[1], "d2");
    typeInto (*w.stopEditor, "e#4");
    // Both switches start from their defaults, so this click turns starting with a key on and the
    // next turns the reset off.
    click (*w.startStopWithKeysToggle);
    click (*w.resetToggle);
    click (*w.saveButton);
    // Action messages are posted rather than delivered directly, so the one sent while the click
    // was handled gets another round to arrive.
    deliverPendingMessages();

    EXPECT_EQ (log.messages, juce::StringArray ("SettingsUpdated"));
    EXPECT_FALSE (w.isVisible()) << "the main window closes it once the processor has the values";
    EXPECT_FALSE (w.isShowingSaveFailure());

    EXPECT_EQ (open.processor.instrumentNotes[1], 50);
    // The arpeggiator holds its own note list, which has to change together with the processor's.
    EXPECT_EQ (open.processor.arpeggiator.notes[1], 50);
    EXPECT_EQ (open.processor.stopNote, 77);
    EXPECT_TRUE (open.processor.startWithKey);
    EXPECT_FALSE (open.processor.arpReset);
    EXPECT_FALSE (open.processor.detectNoteOff);

    EXPECT_GT (levelAfterNote (open, 50), 0.0f) << "the conga low answers to its new note";
    EXPECT_EQ (levelAfterNote (open, 62), 0.0f) << "and no longer to the old one";

    const auto xml = readProductFile();
    ASSERT_NE (xml, nullptr);
    const int expected[] = { 60, 50, 64, 65, 67, 69 };

    // The fallback -99 is neither a note nor the -1 for no note, so a missing attribute cannot
    // pass as a saved value.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (xml->getIntAttribute (noteKeys[i], -99), expected[i]) << noteKeys[i];

    // Comparing strings fixes the stored form as well: switches are written as 1 and 0, not as
    // words.
    EXPECT_EQ (xml->getStringAttribute ("StartNote"), "72");
    EXPECT_EQ (xml->getStringAttribute ("StopNote"), "77");
    EXPECT_EQ (xml->getStringAttribute ("StartWithKey"), "1");
    EXPECT_EQ (xml->getStringAttribute ("DetectNoteOff"), "0");
    EXPECT_EQ (xml->getStringAttribute ("ArpReset"), "0");
    EXPECT_EQ (xml->getStringAttribute ("SomeoneElsesKey"), "kept");
    EXPECT_EQ (xml->getStringAttribute ("WindowSize"), "1.25");

    // A new instance starts with what was saved.
    TamborellAudioProcessor next;
    EXPECT_EQ (next.instrumentNotes[1], 50);
    EXPECT_EQ (next.stopNote, 77);
    EXPECT_TRUE (next.startWithKey);
    EXPECT_FALSE (next.arpReset);

    // The log was declared after the editor and is destroyed before it, so the window has to let
    // go of its pointer first.
    w.removeActionListener (&log);
}

TEST_F (SettingsWindowTest, AnUnknownNameIsSavedAsNoNoteAndShowsEmptyNextTime)
{
    OpenEditor open;
    auto& w = open.window().settingsWindow;
    open.window().showSettingsWindow();
    deliverPendingMessages();

    typeInto (*w.noteEditors[4], "H3");
    click (*w.saveButton);
    deliverPendingMessages();

    // The -1 is written out rather than left out, because a missing attribute would load as the
    // instrument's default note.
    EXPECT_EQ (readProductFile()->getIntAttribute ("ClavesNote"), -1);
    EXPECT_EQ (open.processor.instrumentNotes[4], -1);

    // Opening again fills the editors from the processor, so the unknown text typed earlier gives
    // way to the empty name of -1.
    open.window().showSettingsWindow();
    deliverPendingMessages();
    EXPECT_EQ (w.noteEditors[4]->getText(), "");
}

TEST_F (SettingsWindowTest, CancelAndClicksBesideTheControlsCloseWithoutSaving)
{
    writeProductFile ("BassDrumNote=\"40\"");
    // The whole text is compared later, so even a rewrite with equal values would show if it
    // changed the formatting.
    const auto before = productFile().loadFileAsString();

    struct Case { const char* what; std::function<void (SettingsWindow&)> close; };
    const Case cases[] = {
        { "Cancel", [] (SettingsWindow& w) { click (*w.cancelButton); } },
        { "the dimmed area", [] (SettingsWindow& w) { w.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &w, &w, juce::Time::getCurrentTime(), { 10.0f, 10.0f }, juce::Time::getCurrentTime(), 1, false)); } },
    };

    for (const auto& c : cases)
    {
        // Each way of closing gets its own processor and window, so edits left by one case cannot
        // hide in the next.
        OpenEditor open;
        auto& w = open.window().settingsWindow;
        MessageLog log;
        w.addActionListener (&log);

        open.window().showSettingsWindow();
        deliverPendingMessages();
        // Both edits differ from the loaded values; if closing saved anything, the checks below
        // would see it.
        typeInto (*w.noteEditors[0], "G2");
        click (*w.resetToggle);

        c.close (w);
        deliverPendingMessages();

        EXPECT_FALSE (w.isVisible()) << c.what;
        EXPECT_TRUE (log.messages.isEmpty()) << c.what;
        EXPECT_EQ (productFile().loadFileAsString(), before) << c.what;
        EXPECT_EQ (open.processor.instrumentNotes[0], 40) << c.what;
        EXPECT_TRUE (open.processor.arpReset) << c.what;

        w.removeActionListener (&log);
    }
}

TEST_F (SettingsWindowTest, ClicksInsideTheGroupsReachTheOverlayAndClicksOnControlsDoNot)
{
    OpenEditor open;
    auto& w = open.window().settingsWindow;
    open.window().showSettingsWindow();
    deliverPendingMessages();

    // Points relative to the panel's corner: beside the controls inside each group, between
    // two rows, and on the controls themselves.
    struct Case { int x, y; bool closes; };
    const Case cases[] = {
        { 12, 150, true },  { 136, 70, true },  { 100, 85, true },  { 300, 60, true },
        { 4, 4, true },     { 20, 65, false },  { 110, 65, false }, { 220, 100, false },
        { 170, 130, false }, { 170, 235, false }, { 290, 235, false },
    };

    const auto corner = w.getPanelBounds().getPosition();

    for (const auto& c : cases)
    {
        // getComponentAt returns the deepest component that accepts the point. Getting the window
        // itself means a press there reaches its own mouseDown, which closes it; nothing is
        // pressed in this test.
        auto* hit = w.getComponentAt (corner + juce::Point<int> (c.x, c.y));
        ASSERT_NE (hit, nullptr) << c.x << ", " << c.y;
        EXPECT_EQ (hit == &w, c.closes) << c.x << ", " << c.y << " reaches " << hit->getName();
    }
}

TEST_F (SettingsWindowTest, DefaultWritesTheDefaultsAndLeavesTheProcessorUntilSave)
{
    // Each value given here differs from its default, so a setting that Default failed to restore
    // would stand out.
    writeProductFile ("BassDrumNote=\"40\" StartNote=\"10\" StopNote=\"11\" ArpReset=\"0\" DetectNoteOff=\"1\" StartWithKey=\"1\"");
    OpenEditor open;
    auto& w = open.window().settingsWindow;
    MessageLog log;
    w.addActionListener (&log);

    open.window().showSettingsWindow();
    deliverPendingMessages();
    click (*w.defaultButton);
    deliverPendingMessages();

    EXPECT_TRUE (w.isVisible());
    // No message means that the processor has not been told to take the new values.
    EXPECT_TRUE (log.messages.isEmpty());

    juce::StringArray shown;
    for (auto& editor : w.noteEditors)
        shown.add (editor->getText());
    // The last two names in the joined text are the start and stop notes: C4 = 72 and D4 = 74.
    shown.add (w.startEditor->getText());
    shown.add (w.stopEditor->getText());
    EXPECT_EQ (shown.joinIntoString (" "), "C3 D3 E3 F3 G3 A3 C4 D4");
    EXPECT_TRUE (w.resetToggle->getToggleState());
    EXPECT_FALSE (w.stopWithNoteOffToggle->getToggleState());
    EXPECT_FALSE (w.startStopWithKeysToggle->getToggleState());
    // The file had locked this editor with DetectNoteOff="1"; the default turns that switch off,
    // so the editor has to become usable again.
    EXPECT_TRUE (w.stopEditor->isEnabled());

    const auto xml = readProductFile();
    const int expected[] = { 60, 62, 64, 65, 67, 69 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (xml->getIntAttribute (noteKeys[i], -99), expected[i]) << noteKeys[i];
    EXPECT_EQ (xml->getIntAttribute ("StartNote"), 72);
    EXPECT_EQ (xml->getIntAttribute ("StopNote"), 74);
    EXPECT_EQ (xml->getStringAttribute ("ArpReset"), "1");
    EXPECT_EQ (xml->getStringAttribute ("DetectNoteOff"), "0");
    EXPECT_EQ (xml->getStringAttribute ("StartWithKey"), "0");

    // Cancel after Default: the file keeps the defaults, the processor its own values.
    click (*w.cancelButton);
    // These are still the values loaded from the file when the editor opened.
    EXPECT_EQ (open.processor.instrumentNotes[0], 40);
    EXPECT_EQ (open.processor.startNote, 10);
    EXPECT_FALSE (open.processor.arpReset);
    EXPECT_TRUE (open.processor.detectNoteOff);

    w.removeActionListener (&log);
}

TEST_F (SettingsWindowTest, ASaveThatFailsIsReportedAndTheWindowStaysOpen)
{
    writeProductFile ("BassDrumNote=\"40\"");
    const auto before = productFile().loadFileAsString();
    // The read-only flag is what makes the write fail. It stays set for the whole test and is
    // cleared by removeFiles in TearDown.
    ASSERT_TRUE (productFile().setReadOnly (true));

    OpenEditor open;
    auto& w = open.window().settingsWindow;

    // Save has to come last: Default leaves the processor alone, and the check after the loop
    // expects the D3 (62) that Save handed over.
    for (auto* button : { w.defaultButton.get(), w.saveButton.get() })
    {
        // In the second round the window is still open with the report of the first, so this also
        // checks that showing it again clears the report.
        open.window().showSettingsWindow();
        deliverPendingMessages();
        EXPECT_FALSE (w.isShowingSaveFailure()) << "a new opening starts without the report";

        typeInto (*w.noteEditors[0], "D3");
        click (*button);
        deliverPendingMessages();

        EXPECT_TRUE (w.isVisible()) << button->getButtonText();
        EXPECT_TRUE (w.isShowingSaveFailure()) << button->getButtonText();
        EXPECT_EQ (productFile().loadFileAsString(), before) << button->getButtonText();
    }

    // Saved or not, the processor plays the notes the user saved.
    EXPECT_EQ (open.processor.instrumentNotes[0], 62);
}

//==============================================================================
TEST_F (SettingsWindowTest, TheMakerWideSwitchesReadBackUnderTheKeysTheyAreWrittenUnder)
{
    namespace keys = tamborell::makerKeys;

    // Going on, off and on again takes each switch through both changes, so a value left over from
    // the previous pass or a default cannot satisfy every pass.
    for (const int value : { 1, 0, 1 })
    {
        VortelSettings writer;
        ASSERT_TRUE (writer.writeCompanyInt (keys::leftHandedMouse, value));
        ASSERT_TRUE (writer.writeCompanyInt (keys::accelerateGui, value));
        ASSERT_TRUE (writer.writeCompanyInt (keys::notifications, value));

        // What a new instance reads at start, and what a reader that reloads sees.
        TamborellAudioProcessor processor;
        EXPECT_EQ (processor.leftHandedMouse.load(), value == 1) << value;
        EXPECT_EQ (processor.accelerateGui.load(), value == 1) << value;

        VortelSettings reader;
        reader.loadCompanySettings();
        // The fallback is the opposite of the expected value: for 1 it is false, so true can only
        // have come from the file.
        EXPECT_EQ (reader.getCompanyBool (keys::notifications, value == 0), value == 1) << value;
    }

    // Without a file, notifications are on and the other two off.
    companyFile().deleteFile();
    // New objects are made after the file is deleted, so none of them can still hold values read
    // earlier.
    VortelSettings fresh;
    EXPECT_TRUE (fresh.getCompanyBool (keys::notifications, true));
    TamborellAudioProcessor processor;
    EXPECT_FALSE (processor.leftHandedMouse);
    EXPECT_FALSE (processor.accelerateGui);
}

TEST_F (SettingsWindowTest, TheOverlayDimsTheWindowAroundADarkPanel)
{
    OpenEditor open;
    auto& window = open.window();
    // Taken before the overlay opens, this picture supplies the undimmed colour that the blend
    // below is worked out from.
    const auto before = window.createComponentSnapshot (window.getLocalBounds());

    window.showSettingsWindow();
    deliverPendingMessages();
    const auto shown = window.createComponentSnapshot (window.getLocalBounds());
    keepSnapshot (shown, "settings-window");

    // Beside the panel, the window under a half-transparent grey.
    const auto under = before.getPixelAt (40, 40);
    // Each channel moves 128/255, about half, of the way to 0x5f (95): a value of 200 would end
    // near 147.
    const auto expected = under.interpolatedWith (juce::Colour (0xff5f5f5f), 128.0f / 255.0f);
    const auto dimmed = shown.getPixelAt (40, 40);
    // The tolerance of 2 leaves room for rounding when the overlay is painted.
    EXPECT_NEAR (dimmed.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (dimmed.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR (dimmed.getBlue(), expected.getBlue(), 2);

    // Between the two groups the panel's own colour; the title in light grey above them.
    EXPECT_EQ (shown.getPixelAt (293 + 148, 158 + 150).getARGB(), 0xff20201fu);

    // Text is drawn slightly differently from platform to platform, so bright pixels are counted
    // in the 70 x 29 title area instead of comparing an exact picture.
    int titlePixels = 0;
    for (int y = 158 + 5; y < 158 + 34; ++y)
        for (int x = 293 + 130; x < 293 + 200; ++x)
            if (shown.getPixelAt (x, y).getBrightness() > 0.6f)
                ++titlePixels;

    EXPECT_GT (titlePixels, 40) << "the title is drawn";
}
