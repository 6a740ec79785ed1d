// The pattern's MIDI file for dragging out: its exact bytes for small patterns, its division for
// every rate, every note of larger patterns read back through JUCE's MIDI file reader, and the
// processor's write of it: the file in the Temp folder, whole or not at all.
#include "engine/PatternMidiFile.h"
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using tamborell::PatternSnapshot;

namespace
{
    // One note per row, row 0 first. The byte tables below spell these numbers out, so the two
    // must change together.
    constexpr std::array<int, 6> defaultNotes { 60, 62, 64, 65, 67, 69 };

    // Builds a snapshot with only the listed cells on, each given as row, then step. The indices
    // are not checked, so rows must stay within 0 to 5 and steps within 0 to 31.
    PatternSnapshot pattern (int steps, int rate, bool triplet, std::initializer_list<std::pair<int, int>> rowAndStepOn = {})
    {
        PatternSnapshot p;
        p.notes = defaultNotes;
        p.stepCount = steps;
        p.rateIndex = rate;
        p.triplet = triplet;

        for (const auto& [row, step] : rowAndStepOn)
            p.grid[(size_t) row][(size_t) step] = true;

        return p;
    }

    std::vector<juce::uint8> bytesOf (const PatternSnapshot& p)
    {
        const auto block = tamborell::patternMidiFileBytes (p);
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        return { data, data + block.getSize() };
    }

    /** Header and track chunk around the track's events, with the division given. */
    std::vector<juce::uint8> fileWith (int division, std::vector<juce::uint8> events)
    {
        // Format 1 with one track. MIDI files store numbers high byte first: a division of 1152
        // becomes 4, 128.
        std::vector<juce::uint8> file { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1,
                                        (juce::uint8) (division >> 8), (juce::uint8) (division & 0xff),
                                        'M', 'T', 'r', 'k' };
        // The chunk length counts the event bytes alone, end of track included, and is taken
        // before anything is appended.
        const auto n = events.size();
        file.insert (file.end(), { (juce::uint8) (n >> 24), (juce::uint8) (n >> 16), (juce::uint8) (n >> 8), (juce::uint8) n });
        file.insert (file.end(), events.begin(), events.end());
        return file;
    }

    // One note event at an absolute tick, not at a delta as in the file. Expected note-offs carry
    // velocity 0.
    struct Note
    {
        int tick;
        bool on;
        int note, velocity;

        bool operator== (const Note& o) const { return tick == o.tick && on == o.on && note == o.note && velocity == o.velocity; }
    };

    // Lets googletest print readable notes when two lists differ; it is found because it shares
    // Note's namespace.
    std::ostream& operator<< (std::ostream& s, const Note& n)
    {
        return s << (n.on ? "on " : "off ") << n.note << " v" << n.velocity << " @" << n.tick;
    }

    /** What the file should hold, tick by tick: at the start of step s the note-offs of step
        s - 1, then the note-ons of step s, each in row order; rows without a MIDI note play nothing. */
    std::vector<Note> expectedNotes (const PatternSnapshot& p)
    {
        // Works out the limit separately from the writer, so counts such as 1000 or -5 test the
        // writer's own handling.
        const auto steps = juce::jlimit (0, 32, p.stepCount);
        const auto plays = [&] (size_t row, int step) { return p.grid[row][(size_t) step] && p.notes[row] >= 0 && p.notes[row] <= 127; };
        std::vector<Note> notes;

        // Runs one boundary past the last step, where only note-offs remain. Two steps give
        // boundaries at ticks 0, 96 and 192.
        for (int boundary = 0; boundary <= steps; ++boundary)
        {
            // Offs go first so that a note repeated on the next step is released before it starts
            // again; the other way round, its own off would cut it short. Testing boundary > 0
            // keeps step -1 from being read.
            for (size_t row = 0; boundary > 0 && row < 6; ++row)
                if (plays (row, boundary - 1))
                    notes.push_back ({ 96 * boundary, false, p.notes[row], 0 });

            for (size_t row = 0; boundary < steps && row < 6; ++row)
                if (plays (row, boundary))
                    notes.push_back ({ 96 * boundary, true, p.notes[row], 127 });
        }

        return notes;
    }

    /** The file read back by JUCE's reader: its division and the notes of its one track, or
        nothing when it is not a one-track file ending in exactly one end of track. */
    std::optional<std::pair<int, std::vector<Note>>> readBack (const juce::MemoryBlock& bytes)
    {
        juce::MemoryInputStream in (bytes, false);
        juce::MidiFile file;

        // Passing false stops the reader from adding missing note-offs itself, which would hide a
        // note the writer never ended.
        if (! file.readFrom (in, false) || file.getNumTracks() != 1)
            return std::nullopt;

        std::vector<Note> notes;
        int endsOfTrack = 0;
        const auto& track = *file.getTrack (0);

        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto& m = track.getEventPointer (i)->message;

            // The flags make a note-on with velocity 0 count as a note-on, so a file that ended
            // its notes that way would not match the expected note-offs.
            if (m.isEndOfTrackMetaEvent())
                ++endsOfTrack;
            else if (m.isNoteOn (true) || m.isNoteOff (false))
                notes.push_back ({ juce::roundToInt (m.getTimeStamp()), m.isNoteOn (true), m.getNoteNumber(), m.getVelocity() });
            else
                return std::nullopt; // nothing else belongs in the file
        }

        // A track with no events leaves the count at 0, so the first test returns before the last
        // event is looked up.
        if (endsOfTrack != 1 || ! track.getEventPointer (track.getNumEvents() - 1)->message.isEndOfTrackMetaEvent())
            return std::nullopt;

        return std::make_pair ((int) file.getTimeFormat(), notes);
    }
}

TEST (PatternMidiFileTest, SmallPatternsGiveExactlyTheseBytes)
{
    const std::vector<juce::uint8> endOfTrack { 0x00, 0xff, 0x2f, 0x00 };

    struct Case
    {
        const char* description;
        PatternSnapshot pattern;
        int division;
        std::vector<juce::uint8> events;
    };

    // The two cells on step 0 have notes outside 0 to 127. Only row 1 on step 1 is left, so its
    // first delta is a whole step, 0x60 = 96 ticks.
    auto skipped = pattern (32, 5, true, { { 0, 0 }, { 4, 0 }, { 1, 1 } });
    skipped.notes[0] = -1;
    skipped.notes[4] = 200;

    // A step is 96 ticks, 0x60. From the off at step 1 to the on at step 4 is 288 ticks, written
    // in seven-bit groups as 0x82 0x20 (2 * 128 + 32). An event with the same status as the one
    // before omits the status byte. The end of track follows the last note-off with delta 0, even
    // when silent steps come after it.
    const Case cases[] = {
        { "empty grid: only the end of track", pattern (32, 3, false), 192, endOfTrack },
        { "bass drum on 0, 4, 8, 12 at 1/16: alternating statuses, each written",
          pattern (16, 4, false, { { 0, 0 }, { 0, 4 }, { 0, 8 }, { 0, 12 } }), 384,
          { 0x00, 0x90, 60, 127, 0x60, 0x80, 60, 0,
            0x82, 0x20, 0x90, 60, 127, 0x60, 0x80, 60, 0,
            0x82, 0x20, 0x90, 60, 127, 0x60, 0x80, 60, 0,
            0x82, 0x20, 0x90, 60, 127, 0x60, 0x80, 60, 0,
            0x00, 0xff, 0x2f, 0x00 } },
        { "bass drum and claves together: running status for the second of each",
          pattern (32, 2, false, { { 0, 0 }, { 4, 0 } }), 96,
          { 0x00, 0x90, 60, 127, 0x00, 67, 127, 0x60, 0x80, 60, 0, 0x00, 67, 0, 0x00, 0xff, 0x2f, 0x00 } },
        { "notes -1 and 200 are left out; 1/32 triplets", skipped, 1152,
          { 0x60, 0x90, 62, 127, 0x60, 0x80, 62, 0, 0x00, 0xff, 0x2f, 0x00 } },
        { "one step of an all-on grid: later steps ignored; one bar triplet gives 96",
          [] { auto p = pattern (1, 0, true); for (auto& row : p.grid) row.fill (true); return p; }(), 96,
          { 0x00, 0x90, 60, 127, 0x00, 62, 127, 0x00, 64, 127, 0x00, 65, 127, 0x00, 67, 127, 0x00, 69, 127,
            0x60, 0x80, 60, 0, 0x00, 62, 0, 0x00, 64, 0, 0x00, 65, 0, 0x00, 67, 0, 0x00, 69, 0,
            0x00, 0xff, 0x2f, 0x00 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytesOf (c.pattern), fileWith (c.division, c.events)) << c.description;
}

TEST (PatternMidiFileTest, TheDivisionKeepsEachRatesNoteValue)
{
    struct Case { int rate; bool triplet; int division; };

    // With 96 ticks a step, the division is 96 times the steps in a quarter note: 1/16 has four,
    // giving 384, and triplets take half as many again, 576. The one-bar triplet does not follow
    // this (24 * 3 / 2 would be 36) and gives 96, as do rates outside 0 to 5, triplet or not.
    const Case cases[] = {
        { 0, false, 24 },  { 1, false, 48 },  { 2, false, 96 },  { 3, false, 192 }, { 4, false, 384 }, { 5, false, 768 },
        { 0, true, 96 },   { 1, true, 72 },   { 2, true, 144 },  { 3, true, 288 },  { 4, true, 576 },  { 5, true, 1152 },
        { -1, false, 96 }, { 6, true, 96 },   { 1000, false, 96 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (tamborell::midiTicksPerQuarterNote (c.rate, c.triplet), c.division) << c.rate << (c.triplet ? "T" : "");

        // The same number must also reach the file's header.
        const auto file = readBack (tamborell::patternMidiFileBytes (pattern (4, c.rate, c.triplet, { { 2, 1 } })));
        ASSERT_TRUE (file.has_value());
        EXPECT_EQ (file->first, c.division) << c.rate << (c.triplet ? "T" : "");
    }
}

TEST (PatternMidiFileTest, LargerPatternsReadBackNoteForNote)
{
    struct Case
    {
        const char* description;
        PatternSnapshot pattern;
    };

    auto allOn = pattern (32, 4, false);
    for (auto& row : allOn.grid)
        row.fill (true);

    // The grid stays on beyond step 16, so only the step count can silence the rest.
    auto allOnSixteen = allOn;
    allOnSixteen.stepCount = 16;

    // Counts from outside the grid's range are held to it.
    auto tooMany = allOn;
    tooMany.stepCount = 1000;
    auto none = allOn;
    none.stepCount = -5;

    // The random fill covers all 32 columns, so the last three must be ignored. The fixed seed
    // repeats the same grid on each run.
    auto scattered = pattern (29, 1, true);
    juce::Random random (7);
    for (auto& row : scattered.grid)
        for (auto& step : row)
            step = random.nextBool();
    // 0 and 127 are the outermost notes that play; -1 and 128 lie just outside and are left out.
    scattered.notes = { 0, 127, -1, 36, 128, 42 };

    const Case cases[] = {
        { "32 steps, all on", allOn },
        { "16 steps, all on", allOnSixteen },
        { "a count above 32", tooMany },
        { "a count below 1", none },
        { "29 random steps, edge notes", scattered },
    };

    for (const auto& c : cases)
    {
        const auto file = readBack (tamborell::patternMidiFileBytes (c.pattern));
        ASSERT_TRUE (file.has_value()) << c.description;
        EXPECT_EQ (file->first, tamborell::midiTicksPerQuarterNote (c.pattern.rateIndex, c.pattern.triplet)) << c.description;
        EXPECT_EQ (file->second, expectedNotes (c.pattern)) << c.description;
    }

    // Checks the model itself, since a mistake shared with the writer would pass above: an on and
    // an off for 6 rows of 32 steps.
    EXPECT_EQ (expectedNotes (tooMany).size(), 2u * 6 * 32);
    EXPECT_TRUE (expectedNotes (none).empty());
}

//==============================================================================
namespace
{
    // Works in the folder the processor really writes to and deletes it whole before and after
    // each test, so these tests cannot run at the same time as one another.
    struct PatternMidiWriteTest : public ::testing::Test
    {
        PatternMidiWriteTest() { root().deleteRecursively(); }
        ~PatternMidiWriteTest() override
        {
            // Write permission comes back first, because a read-only folder would keep its
            // contents from being deleted.
            root().setReadOnly (false, true);
            root().deleteRecursively();
        }

        static juce::File root() { return juce::File ("~/Documents/Quillmere"); }
        static juce::File temp() { return root().getChildFile ("Temp"); }
        static juce::File midiFile() { return temp().getChildFile ("Tamborell.mid"); }

        static juce::StringArray namesIn (const juce::File& folder)
        {
            juce::StringArray names;

            // The notifications' cache folder lives beside the file and is no file of the write's.
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
                if (entry.getFile().getFileName() != "News")
                    names.add (entry.getFile().getFileName());

            names.sort (false); // temporary files too: their names start with a dot
            return names;
        }
    };
}

TEST_F (PatternMidiWriteTest, ThePressWritesTheDefaultPatternAndSwitchesTheSequencerOff)
{
    TamborellAudioProcessor p;
    // Makes sure that the sequencer starts switched on, so that finding it off later is the
    // write's doing.
    ASSERT_TRUE (p.sequencerPower.load());

    EXPECT_EQ (p.writePatternMidiFile(), midiFile());
    EXPECT_FALSE (p.sequencerPower.load());
    EXPECT_EQ (namesIn (temp()), juce::StringArray ("Tamborell.mid"));

    juce::MemoryBlock written;
    ASSERT_TRUE (midiFile().loadFileAsData (written));
    const auto file = readBack (written);
    ASSERT_TRUE (file.has_value());

    // The default pattern at its default 1/8 rate: two halves of 16 steps, 136 events in all.
    const auto snapshot = p.capturePattern();
    EXPECT_EQ (file->first, 192);
    EXPECT_EQ (file->second, expectedNotes (snapshot));
    // The brackets hold each row's hits in one 16-step half, 34 together; two halves give 68
    // notes, and each has an on and an off.
    EXPECT_EQ (file->second.size(), 2u * 2 * (8 + 2 + 3 + 0 + 5 + 16));
    EXPECT_EQ ((file->second[0]), (Note { 0, true, 60, 127 }));

    // What the grid shows when pressed again, replacing the file; a row without a MIDI note is
    // left out.
    p.arpeggiator.grid[1][1] = true;
    // Row 5 loses its note, and two steps remain: rows 0, 2 and 4 sound on step 0 and row 1 on
    // step 1, where row 5 would otherwise sound too.
    p.setInstrumentNote (5, -1);
    p.setStepCount (2);
    p.setRate (4, true);
    ASSERT_EQ (p.writePatternMidiFile(), midiFile());
    juce::MemoryBlock rewritten;
    ASSERT_TRUE (midiFile().loadFileAsData (rewritten));
    EXPECT_EQ (readBack (rewritten).value().second,
               (std::vector<Note> { { 0, true, 60, 127 }, { 0, true, 64, 127 }, { 0, true, 67, 127 },
                                    { 96, false, 60, 0 }, { 96, false, 64, 0 }, { 96, false, 67, 0 },
                                    { 96, true, 62, 127 }, { 192, false, 62, 0 } }));
    // A single name shows that the second write replaced the first file and left no temporary file
    // beside it.
    EXPECT_EQ (namesIn (temp()), juce::StringArray ("Tamborell.mid"));
}

TEST_F (PatternMidiWriteTest, AWriteThatFailsLeavesNoFileOfItsOwn)
{
    TamborellAudioProcessor p;

    // A folder at the file's name, and a file where the Temp folder should be.
    ASSERT_TRUE (midiFile().createDirectory());
    // Failure is reported as an empty juce::File. The sequencer is switched off even so, and the
    // folder in the way is not removed.
    EXPECT_EQ (p.writePatternMidiFile(), juce::File());
    EXPECT_FALSE (p.sequencerPower.load());
    EXPECT_TRUE (midiFile().isDirectory());
    EXPECT_EQ (namesIn (temp()), juce::StringArray ("Tamborell.mid"));

    ASSERT_TRUE (temp().deleteRecursively());
    ASSERT_TRUE (temp().replaceWithText ("not a folder"));
    EXPECT_EQ (p.writePatternMidiFile(), juce::File());
    EXPECT_EQ (temp().loadFileAsString(), "not a folder");
}

TEST_F (PatternMidiWriteTest, AWriteCutShortRemovesWhatItWroteAndKeepsTheLastFile)
{
    TamborellAudioProcessor p;
    // A complete file has to exist first, so that there is something for the failed write to
    // preserve.
    ASSERT_EQ (p.writePatternMidiFile(), midiFile());
    juce::MemoryBlock before;
    ASSERT_TRUE (midiFile().loadFileAsData (before));

    // A full disk, as a file size limit of 16 bytes: the write stops in the middle of the file.
    for (auto& row : p.arpeggiator.grid)
        for (auto& step : row)
            step = true;

    // The size limit holds for a whole process and could not be raised again here, so it is set in
    // a child; the parent then inspects the folder without it.
    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // By default this signal ends the process at the limit. Ignored, it lets the write return
        // an error, so the processor's own clean-up runs.
        std::signal (SIGXFSZ, SIG_IGN);
        // The header chunk takes 14 bytes, so 16 cuts the file inside the track chunk's header.
        const rlimit limit { 16, 16 };
        const bool refused = setrlimit (RLIMIT_FSIZE, &limit) == 0 && p.writePatternMidiFile() == juce::File();
        // _exit skips destructors and googletest's own ending; otherwise the child could delete
        // the folder the parent is about to check.
        _exit (refused ? 0 : 1);
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

    juce::MemoryBlock after;
    ASSERT_TRUE (midiFile().loadFileAsData (after));
    // The grid is now full, so a write that had gone through would have changed these bytes.
    EXPECT_EQ (after, before);
    EXPECT_EQ (namesIn (temp()), juce::StringArray ("Tamborell.mid")) << "a temporary file was left";
}
