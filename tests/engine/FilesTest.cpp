// The product's own files: where they live, what they hold, and that none is ever lost.
#include "engine/PatternName.h"
#include "engine/SafeFile.h"
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
    // The tests of this fixture share one folder under the user's home. They must not run side by
    // side, and whatever that folder held before is gone after a run.
    struct FilesTest : public ::testing::Test
    {
        // Wiping before as well as after matters: a run that was cut short leaves files behind,
        // and a processor reads its files as it is constructed.
        FilesTest() { root().deleteRecursively(); }
        ~FilesTest() override { root().deleteRecursively(); }

        static juce::File root() { return juce::File ("~/Documents/Quillmere"); }
        static juce::File settingsFolder() { return root().getChildFile ("Settings"); }
        static juce::File presetsRoot() { return root().getChildFile ("Presets/Tamborell"); }

        static juce::String read (const juce::File& f) { return f.loadFileAsString(); }
    };

    // Takes out each CRLF pair and looks for a line feed that is left: "a\r\nb\n" becomes "ab\n"
    // and fails.
    bool hasCrLfLinesAndDeclaration (const juce::String& text)
    {
        return text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")
            && ! text.replace ("\r\n", "").containsChar ('\n');
    }
}

TEST_F (FilesTest, FirstStartCreatesTheFoldersAndSettingsFiles)
{
    // Constructing the processor is all it takes: no save or load is called before the folders and
    // files are checked.
    TamborellAudioProcessor p;

    EXPECT_TRUE (settingsFolder().isDirectory());
    EXPECT_TRUE (presetsRoot().isDirectory());
    EXPECT_TRUE (settingsFolder().getChildFile ("Quillmere.qms").existsAsFile());
    EXPECT_TRUE (settingsFolder().getChildFile ("Tamborell.qms").existsAsFile());
    // The MIDI-learn map gets no file on a first start, unlike the two settings files.
    EXPECT_FALSE (settingsFolder().getChildFile ("Tamborell.qmm").exists());

    ASSERT_TRUE (p.saveSettings());
    const auto text = read (settingsFolder().getChildFile ("Tamborell.qms"));
    EXPECT_TRUE (hasCrLfLinesAndDeclaration (text)) << text;
    const auto element = juce::parseXML (text);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "Tamborell_GLOBAL_SETTINGS");
    // Pins the number of settings written, so adding or removing one means changing this count
    // too.
    EXPECT_EQ (element->getNumAttributes(), 14);
}

TEST_F (FilesTest, SettingsLoadClampedAndSortedAndSurviveAnotherInstance)
{
    settingsFolder().createDirectory();
    // The root tag is arbitrary because settings are read whatever it is called. The values probe
    // the limits: 3.5 comes down to 2.0, -0.9 up to -0.5, and "nan" gives 0. The keys "b", "A" and
    // "a" are unknown ones, out of order and partly differing only in case.
    settingsFolder().getChildFile ("Tamborell.qms").replaceWithText (
        "<?xml version=\"1.0\"?><Anything b=\"1\" WindowSize=\"3.5\" Brightness=\"-0.9\" Contrast=\"nan\""
        " ArpReset=\"0\" BassDrumNote=\"36\" A=\"2\" a=\"3\"/>");
    settingsFolder().getChildFile ("Quillmere.qms").replaceWithText ("<?xml version=\"1.0\"?><Other QM-LHMouse=\"yes\"/>");

    TamborellAudioProcessor first;
    EXPECT_EQ (first.uiScale, 2.0);
    EXPECT_EQ (first.brightness, -0.5f);
    EXPECT_EQ (first.contrast, 0.0f);
    EXPECT_FALSE (first.arpReset);
    EXPECT_EQ (first.instrumentNotes[0], 36);
    // The note setting lives in two places, and loading has to fill the arpeggiator's copy as
    // well.
    EXPECT_EQ (first.arpeggiator.notes[0], 36);
    EXPECT_TRUE (first.leftHandedMouse);

    // Another instance changes one setting; the first then changes another: both survive.
    TamborellAudioProcessor second;
    second.startNote = 48;
    ASSERT_TRUE (second.saveSettings());

    // The first instance was built before the 48 was saved and still holds its own start note. A
    // save that wrote out all its values would undo the other instance's change, so only what this
    // instance changed may replace what is in the file.
    first.instrumentNotes[5] = 70;
    ASSERT_TRUE (first.saveSettings());

    TamborellAudioProcessor third;
    EXPECT_EQ (third.startNote, 48);
    EXPECT_EQ (third.instrumentNotes[5], 70);

    // Unknown keys are kept, and every key is written in name order.
    const auto element = juce::parseXML (settingsFolder().getChildFile ("Tamborell.qms"));
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("b"), "1");
    juce::StringArray names;
    for (int i = 0; i < element->getNumAttributes(); ++i)
        names.add (element->getAttributeName (i));
    auto sorted = names;
    sorted.sort (false);
    // The file was written with "b" first and "a" last, so these positions come from the save and
    // not from the input.
    EXPECT_EQ (names.indexOf ("A"), 0);
    EXPECT_LT (names.indexOf ("a"), names.indexOf ("b"));
}

TEST_F (FilesTest, ADamagedSettingsFileIsKeptAsABackup)
{
    settingsFolder().createDirectory();
    const auto file = settingsFolder().getChildFile ("Tamborell.qms");
    // Not XML, though it looks like a setting: 50 must not be picked out of it, and the default of
    // 72 applies.
    file.replaceWithText ("StartNote=50 <<");

    TamborellAudioProcessor p;
    EXPECT_EQ (p.startNote, 72);
    ASSERT_TRUE (p.saveSettings());

    // The backup's name starts with a dot, so this search must not be told to ignore hidden files.
    // The wildcard leaves room for a part that tells several backups apart.
    const auto backups = settingsFolder().findChildFiles (juce::File::findFiles, false, ".vortel-Tamborell.qms*.backup");
    ASSERT_EQ (backups.size(), 1);
    EXPECT_EQ (read (backups[0]), "StartNote=50 <<");
    EXPECT_TRUE (juce::parseXML (file) != nullptr); // and the settings file is whole again
}

TEST_F (FilesTest, PresetRoundTripKeepsLockedParametersAndBypass)
{
    TamborellAudioProcessor p;
    p.params[0]->setValueNotifyingHost (0.2f);
    p.params[TamborellAudioProcessor::driveIndex]->setValueNotifyingHost (0.6f);
    p.arpeggiator.grid[3][7] = true;
    // Nothing here creates the Grooves folder, so saving has to make missing parent folders
    // itself.
    const auto file = presetsRoot().getChildFile ("User/Grooves/Test.qmp");

    ASSERT_EQ (p.savePresetFile (file), "");
    const auto text = read (file);
    EXPECT_TRUE (hasCrLfLinesAndDeclaration (text));
    // A lock belongs to the instance and not to the sound, so it must not travel with the preset.
    EXPECT_FALSE (text.contains ("ParameterLock"));

    TamborellAudioProcessor q;
    // The lock has to be in place before the load. Drive then keeps q's 0.0 instead of taking the
    // 0.6 from the file.
    q.setParameterLockText ("Drive");
    q.params[TamborellAudioProcessor::bypassIndex]->setValueNotifyingHost (1.0f);
    q.loadPresetFile (file);

    EXPECT_FLOAT_EQ (q.params[0]->getValue(), 0.2f);
    EXPECT_EQ (q.params[TamborellAudioProcessor::driveIndex]->getValue(), 0.0f); // locked
    EXPECT_TRUE (q.isBypassed());                                                // presets never touch it
    EXPECT_TRUE (q.arpeggiator.grid[3][7]);
    EXPECT_EQ (q.getPresetName(), file.getFullPathName());
}

TEST_F (FilesTest, InitPresetBecomesTheDefaults)
{
    {
        // The inner scope ends the author before p is built. The file must be complete by then,
        // since p reads it in its constructor.
        TamborellAudioProcessor author;
        author.params[1]->setValueNotifyingHost (0.25f);
        ASSERT_EQ (author.savePresetFile (presetsRoot().getChildFile ("Factory/(Init).qmp")), "");
    }

    TamborellAudioProcessor p;
    EXPECT_FLOAT_EQ (p.params[1]->getValue(), 0.25f);
    // The preset replaces the default as well as the current value, so a host that resets the
    // parameter also lands on 0.25.
    EXPECT_FLOAT_EQ (p.params[1]->getDefaultValue(), 0.25f);
    EXPECT_EQ (p.getPresetName(), presetsRoot().getChildFile ("Factory/(Init).qmp").getFullPathName());
}

TEST_F (FilesTest, ADamagedInitPresetFallsBackToTheDefaults)
{
    presetsRoot().getChildFile ("Factory").createDirectory();
    presetsRoot().getChildFile ("Factory/(Init).qmp").replaceWithText ("garbage, not a preset");

    TamborellAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    // The plain name shows that the built-in defaults are in use; an init preset that loads gives
    // its full path instead.
    EXPECT_EQ (p.getPresetName(), "(Init)");

    // Every default reached the engine: unity master gain, no drive. The first bass-drum take
    // peaks at 0.39, 0.25 to 0.26 through the centre pan and a hit's random gain.
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    p.sequencerPower = false;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    p.processBlock (buffer, midi);
    // The bound lies just under the quietest expected peak. A master gain of 0.8 would give at
    // most 0.26 * 0.8 = 0.208 and fail.
    EXPECT_GT (buffer.getMagnitude (0, 4096), 0.21f);
}

TEST_F (FilesTest, HostilePresetFilesApplyNothing)
{
    TamborellAudioProcessor p;
    // Differs from the 0.9 carried by the files below, so even a partly applied one shows up in
    // the state.
    p.params[0]->setValueNotifyingHost (0.3f);
    const auto before = p.createStateXml()->toString();
    const auto folder = presetsRoot().getChildFile ("User");
    folder.createDirectory();

    const auto write = [&] (const char* name, const juce::String& text)
    {
        auto f = folder.getChildFile (name);
        f.replaceWithText (text);
        return f;
    };

    juce::MemoryBlock binary (5000);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random (7).fillBitsRandomly (binary.getData(), binary.getSize());
    const auto binaryFile = folder.getChildFile ("binary.qmp");
    binaryFile.replaceWithData (binary.getData(), binary.getSize());

    const auto bigFile = folder.getChildFile ("big.qmp");
    {
        // The document starts out plausible, then never closes its last attribute: 3 * 1,048,576
        // zero bytes follow. The block ends the stream, which flushes it before the file is read.
        juce::FileOutputStream out (bigFile);
        out.writeText ("<Tamborell_SETTINGS BassDrumVolume=\"0.9\" x=\"", false, false, nullptr);
        juce::MemoryBlock zeros (1 << 20, true);
        for (int i = 0; i < 3; ++i)
            out.write (zeros.getData(), zeros.getSize());
    }

    const auto fifo = folder.getChildFile ("fifo.qmp");
    // Opening a pipe for reading waits for a writer, and there is none. A loader that doesn't look
    // at the kind of file first would hang here.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = folder.getChildFile ("zero.qmp");
    // Reading this link to its end never finishes, as the device behind it has no end.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (link, true));
    folder.getChildFile ("folder.qmp").createDirectory();

    // Well-formed, with distinct names and only some tens of kilobytes long: what must get it
    // refused is the number of attributes.
    juce::String manyAttributes ("<Tamborell_SETTINGS BassDrumVolume=\"0.9\"");
    for (int i = 0; i < 5000; ++i)
        manyAttributes << " a" << i << "=\"1\"";
    manyAttributes << "/>";

    // The elements are never closed, and each one takes a recursive parser a level deeper into the
    // stack.
    juce::String deep ("<Tamborell_SETTINGS BassDrumVolume=\"0.9\">");
    for (int i = 0; i < 20000; ++i)
        deep << "<a>";

    // Unlike a settings file, a preset must have the right root tag: "other.qmp" is refused for
    // its tag even though the product's name begins in the text after it. The missing file is
    // never created.
    const juce::File hostile[] = {
        write ("many.qmp", manyAttributes),
        write ("deep.qmp", deep),
        write ("truncated.qmp", "<?xml version=\"1.0\"?><Tamborell_SETTINGS BassDrumVolume=\"0.9\" Bass"),
        write ("other.qmp", "<OtherProduct_SETTINGS BassDrumVolume=\"0.9\"/> Tambor"),
        write ("duplicate.qmp", "<Tamborell_SETTINGS BassDrumVolume=\"0.9\" Drive=\"0.5\" Drive=\"0.7\"/>"),
        write ("doctype.qmp", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"/dev/zero\">]><Tamborell_SETTINGS BassDrumVolume=\"&e;\"/>"),
        write ("empty.qmp", ""),
        binaryFile, bigFile, fifo, link, folder.getChildFile ("folder.qmp"), folder.getChildFile ("missing.qmp"),
    };

    for (const auto& file : hostile)
    {
        // The same processor takes each file in turn without a reset, so the state must still
        // equal the one recorded at the start.
        p.loadPresetFile (file);
        EXPECT_EQ (p.createStateXml()->toString(), before) << file.getFileName();
        // The name follows the file that was asked for, even when nothing in it was applied.
        EXPECT_EQ (p.getPresetName(), file.getFullPathName());
    }

    // A preset saved by a text editor in UTF-16, or in UTF-8 with a byte-order mark, reads too.
    const auto utf16 = folder.getChildFile ("utf16.qmp");
    // The two flags ask JUCE for UTF-16 and for a byte-order mark in front.
    utf16.replaceWithText ("<Tamborell_SETTINGS BassDrumVolume=\"0.5\"/>", true, true);
    p.loadPresetFile (utf16);
    EXPECT_FLOAT_EQ (p.params[0]->getValue(), 0.5f);

    const auto utf8Bom = folder.getChildFile ("bom.qmp");
    const char bomText[] = "\xef\xbb\xbf<Tamborell_SETTINGS BassDrumVolume=\"0.25\"/>";
    // The array ends in a terminating zero that is not part of the document, hence the minus one.
    utf8Bom.replaceWithData (bomText, sizeof (bomText) - 1);
    p.loadPresetFile (utf8Bom);
    EXPECT_FLOAT_EQ (p.params[0]->getValue(), 0.25f);

    // Values that are not finite floats take the defaults; unknowns are harmless.
    p.loadPresetFile (write ("numbers.qmp", "<Tamborell_SETTINGS BassDrumVolume=\"1e999\" BassDrumPan=\"nan\" Drive=\"0.5\" Mystery=\"1\"/>"));
    // The volume was 0.25 from the file before, so 1.0 is the default and not a leftover. Drive
    // still takes its 0.5: one bad value doesn't discard its neighbours.
    EXPECT_EQ (p.params[0]->getValue(), 1.0f);
    EXPECT_EQ (p.params[1]->getValue(), 0.5f);
    EXPECT_EQ (p.params[TamborellAudioProcessor::driveIndex]->getValue(), 0.5f);
}

TEST_F (FilesTest, AFailedWriteLeavesTheOldFileAndSaysSo)
{
    TamborellAudioProcessor p;
    const auto folder = presetsRoot().getChildFile ("User");
    const auto file = folder.getChildFile ("Keep.qmp");
    ASSERT_EQ (p.savePresetFile (file), "");
    auto original = read (file);

    // A read-only folder: the rename can't happen, the old file stays.
    p.params[0]->setValueNotifyingHost (0.1f);
    // Replacing a file by rename needs write permission on its folder, not on the file. Mode 0500
    // lets the owner list and enter the folder but change nothing in it.
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0500), 0);
    const auto message = p.savePresetFile (file);
    // Given back before the checks, because the fixture couldn't empty the folder otherwise.
    chmod (folder.getFullPathName().toRawUTF8(), 0700);

    if (getuid() != 0) // root writes anywhere
    {
        EXPECT_NE (message, "");
        EXPECT_EQ (read (file), original);
    }

    // Read again because the save above goes through when the test runs as root, and the file then
    // holds the new volume.
    original = read (file);

    // A folder where the file should be, and a file where a folder should be.
    folder.getChildFile ("Dir.qmp").createDirectory();
    EXPECT_NE (p.savePresetFile (folder.getChildFile ("Dir.qmp")), "");
    EXPECT_NE (p.savePresetFile (file.getChildFile ("below-a-file.qmp")), "");
    EXPECT_NE (p.savePatternFile (file.getChildFile ("below-a-file.ptr")), "");
    EXPECT_EQ (read (file), original);

    // Nothing half-written is left beside the target.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".vortel-*").size(), 0);
}

TEST_F (FilesTest, PatternRoundTripTouchesOnlyThePattern)
{
    TamborellAudioProcessor p;
    // The last step of a row, well beyond the 12 in use: steps past the pattern's length are saved
    // and loaded too.
    p.arpeggiator.grid[2][31] = true;
    p.arpeggiator.setNumSteps (12);
    p.tripletMode = true;
    p.rateIndex = 5;
    const auto file = presetsRoot().getChildFile ("Patterns/Mine.ptr");
    ASSERT_EQ (p.savePatternFile (file), "");

    const auto element = juce::parseXML (file);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "Tamborell_PATTERN");
    // 6 rows * 32 steps = 192 grid values, plus the step count, the rate and the triplet switch.
    EXPECT_EQ (element->getNumAttributes(), 195);
    // The second attribute is already another row's step 0, so the file lists the rows of one step
    // before moving to the next step. The grid fills places 0 to 191, which puts the step count at
    // 192.
    EXPECT_EQ (element->getAttributeName (1), "CongaLowStep0");
    EXPECT_EQ (element->getAttributeName (192), "SequencerSteps");

    TamborellAudioProcessor q;
    // These three are not part of a pattern. They are set in q alone, so a load that touched them
    // would show.
    q.arpeggiator.randomRows[1] = true;
    q.sequencerPower = false;
    q.params[0]->setValueNotifyingHost (0.4f);
    q.loadPatternFile (file.getFullPathName());

    for (size_t row = 0; row < 6; ++row)
        for (size_t step = 0; step < 32; ++step)
            EXPECT_EQ (q.arpeggiator.grid[row][step].load(), p.arpeggiator.grid[row][step].load());
    EXPECT_EQ (q.arpeggiator.getNumSteps(), 12);
    // The processor keeps its own step count beside the arpeggiator's, and a load has to update
    // both.
    EXPECT_EQ (q.stepCount, 12);
    EXPECT_TRUE (q.tripletMode);
    EXPECT_EQ (q.rateIndex, 5);
    EXPECT_TRUE (q.arpeggiator.randomRows[1]);
    EXPECT_FALSE (q.sequencerPower);
    EXPECT_FLOAT_EQ (q.params[0]->getValue(), 0.4f);

    // Missing values take their defaults, hostile ones are limited.
    file.replaceWithText ("<Whatever SequencerSteps=\"0\" CurrentRate=\"-3\"/>");
    q.loadPatternFile (file.getFullPathName());
    EXPECT_EQ (q.arpeggiator.getNumSteps(), 1);
    EXPECT_EQ (q.rateIndex, 0);
    // The load before left 1 step and rate 0, so 32 and 2 can only be defaults set by this one.
    file.replaceWithText ("<Whatever/>");
    q.loadPatternFile (file.getFullPathName());
    EXPECT_EQ (q.arpeggiator.getNumSteps(), 32);
    EXPECT_EQ (q.rateIndex, 2);
}

TEST_F (FilesTest, MidiLearnMapAssignsMovesAndPersists)
{
    TamborellAudioProcessor p;
    auto& map = p.midiLearn;

    // The map is one to one: a controller moves one parameter, and a parameter follows one
    // controller. Assigning either again releases its earlier partner.
    map.assign (0, 74);
    map.assign (4, 74); // takes CC 74 from parameter 0
    EXPECT_EQ (map.getControllerFor (0), -1);
    EXPECT_EQ (map.getControllerFor (4), 74);
    map.assign (1, 10);
    map.assign (1, 11);
    EXPECT_EQ (map.getParameterFor (10), -1);
    map.assign (1, 200); // out of range removes it
    EXPECT_EQ (map.getControllerFor (1), -1);
    ASSERT_TRUE (map.saveIfChanged());

    const auto file = settingsFolder().getChildFile ("Tamborell.qmm");
    auto element = juce::parseXML (file);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "Tamborell_MidiLearn");
    // Only parameter 4 still has a controller; parameters without one are left out of the file.
    // The key is the parameter's ID, the value the controller number.
    EXPECT_EQ (element->getNumAttributes(), 1);
    EXPECT_EQ (element->getIntAttribute ("4"), 74);

    // A learn request is completed by the next controller, which moves the parameter at once;
    // the channel-mode messages a host sends when it stops (all notes off) are not learned.
    map.learnRequest = 26;
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // All notes off is itself a controller message, number 123, and it comes first in the block.
    // If it counted, parameter 26 would be tied to 123 instead of 7.
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), 3);
    p.processBlock (buffer, midi);
    // -1 means that no parameter is waiting, so a later controller isn't learned by accident.
    EXPECT_EQ (map.learnRequest, -1);
    EXPECT_EQ (map.getControllerFor (26), 7);
    EXPECT_EQ (p.params[26]->getValue(), 1.0f);

    // The file follows from the message thread; a name-keyed file is read and rewritten by ID.
    ASSERT_TRUE (map.saveIfChanged());
    file.replaceWithText ("<Old_MidiLearn BassDrumVolume=\"7\" Drive=\"x\"/>");
    TamborellAudioProcessor q;
    EXPECT_EQ (q.midiLearn.getControllerFor (0), 7);
    // "x" is not a controller number, so this entry assigns nothing while the one beside it still
    // loads.
    EXPECT_EQ (q.midiLearn.getControllerFor (24), -1);
    // No save is called on q: constructing it has already rewritten the file.
    element = juce::parseXML (file);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getIntAttribute ("0", -1), 7);
}

TEST_F (FilesTest, TwoInstancesLearningKeepEachOthersControllers)
{
    // Both exist before either saves, so b has never seen controller 20. Its save must merge with
    // the file instead of replacing it.
    TamborellAudioProcessor a, b;
    a.midiLearn.assign (0, 20);
    ASSERT_TRUE (a.midiLearn.saveIfChanged());
    b.midiLearn.assign (5, 21);
    ASSERT_TRUE (b.midiLearn.saveIfChanged());

    TamborellAudioProcessor c;
    EXPECT_EQ (c.midiLearn.getControllerFor (0), 20);
    EXPECT_EQ (c.midiLearn.getControllerFor (5), 21);
}

TEST_F (FilesTest, ClipboardCarriesTheStateAndPastingChangesEverything)
{
    TamborellAudioProcessor p;
    p.params[TamborellAudioProcessor::bypassIndex]->setValueNotifyingHost (1.0f);
    p.params[3]->setValueNotifyingHost (1.0f);
    p.copyStateToClipboard();

    if (! juce::SystemClipboard::getTextFromClipboard().contains ("Tamborell_SETTINGS"))
        GTEST_SKIP() << "no clipboard without a display";

    TamborellAudioProcessor q;
    // Unlike a preset load, pasting goes past parameter locks and also sets the bypass.
    q.setParameterLockText ("Bass Drum Mute");
    q.pasteStateFromClipboard();
    EXPECT_TRUE (q.isBypassed());
    EXPECT_EQ (q.params[3]->getValue(), 1.0f);
}

TEST_F (FilesTest, PatternNamesAreRefusedUnlessPlainFileNames)
{
    // The expected paths below are joined as text because JUCE's getChildFile takes a name
    // starting with "~" as a path of its own. For the same reason "~evil" must resolve inside the
    // Patterns folder. Dots are fine within a name, as in "x..y".
    TamborellAudioProcessor p;

    // Taken as typed: spaces are part of a name, and a name of one space is a name.
    for (const auto* plain : { "Son Clave", " ", "  Groove 1 ", "Caf\u00e9 #2 (fast) & slow", "a.b", "x..y", "~", "~evil" })
        EXPECT_EQ (p.patternFileForName (juce::CharPointer_UTF8 (plain)),
                   juce::File (presetsRoot().getChildFile ("Patterns").getFullPathName() + "/" + juce::String (juce::CharPointer_UTF8 (plain)) + ".ptr")) << plain;

    // Covers path steps, separators of both kinds, a leading dot, drive colons, wildcards, quotes
    // and control characters.
    for (const auto* hostile : { "", "../../../etc/passwd", "../evil", "a/b", ".", "..", ".hidden", "back\\slash",
                                 "c:drive", "star*", "what?", "say \"hi\"", "<tag>", "pipe|d", "tab\there", "new\nline",
                                 "del\x7f", "/etc/passwd" })
    {
        const auto file = p.patternFileForName (hostile);
        EXPECT_EQ (file, juce::File()) << hostile;
        // The empty file that stands for a refusal must be turned down by the save as well, so a
        // caller that doesn't check it writes nothing.
        EXPECT_NE (p.savePatternFile (file), "") << hostile;
        EXPECT_TRUE (tamborell::patternNameProblem (hostile).isNotEmpty()) << hostile;
    }

    // The plain names were only resolved, never saved, so not one pattern file may exist.
    EXPECT_EQ (root().findChildFiles (juce::File::findFiles, true, "*.ptr").size(), 0);
    EXPECT_FALSE (juce::File ("~/evil.ptr").exists());
    // Searches the whole home folder, so the test needs a home without pattern files of its own.
    EXPECT_EQ (juce::File ("~").findChildFiles (juce::File::findFiles, true, "*.ptr").size(), 0);
}
