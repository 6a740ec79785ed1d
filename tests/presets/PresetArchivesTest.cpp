// Exporting banks and favourites to zip archives and importing archives as banks: the round
// trip, the questions before anything is replaced, and archives built to do harm.
#include "PresetTree.h"
#include "presets/PresetArchives.h"
#include "engine/SafeFile.h"
#include "tests/RecordingMessageBoxes.h"
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tamborell::test;

namespace
{
    // The library's location in these tests. Each folder directly below it is a bank, such as User
    // or Live.
    juce::File root() { return presetTreeRoot().getChildFile ("Presets"); }
    // Beside the presets but under the same tree root, so an archive written here is part of a
    // snapshot of that tree.
    juce::File incoming() { return presetTreeRoot().getChildFile ("incoming"); }
    // Where prepareExport() puts an archive before it is installed at its chosen place.
    juce::File tempFolder() { return juce::File ("~/Documents/Quillmere/Temp"); }
    // The desktop trash keeps the files here and a .trashinfo for each in the "info" folder beside
    // it.
    juce::File trashFiles() { return juce::File ("~/.local/share/Trash/files"); }

    // The root element's name is what an import accepts; another name is refused, as the "not a
    // preset" case shows. The lines end in \r\n, which replaceWithText writes by default, so the
    // text on disk equals this string.
    juce::String presetText (const juce::String& name)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tamborell_SETTINGS Name=\"" + name + "\" BassDrumVolume=\"0.25\"/>\r\n";
    }

    // One entry of an archive written byte by byte, so that it can lie and carry what a
    // well-behaved archiver never writes.
    struct RawEntry
    {
        juce::String name;
        juce::MemoryBlock data;           // as stored
        bool deflated = false;
        // Goes into the uncompressed-size field of both headers, so a test can claim more or less
        // than the data holds. The compressed size stays the true one.
        juce::int64 declaredSize = -1;    // -1: the data's own size
        juce::uint32 attributes = 0;      // unix mode in the upper half
        // With 0 an entry reuses the first entry's local header and data. Many large entries then
        // cost no more than a directory record each.
        juce::int64 dataOffset = -1;      // -1: its own local header; else share an earlier entry's
        short flags = 0;                  // 1: encrypted
    };

    // Compresses without the zlib or gzip wrapper, which is the raw form that ZIP stores.
    juce::MemoryBlock deflate (const void* data, size_t size)
    {
        juce::MemoryOutputStream out;
        {
            // The inner block ends the compressor, whose destructor writes what is still buffered;
            // reading the output before that would give a cut stream.
            juce::GZIPCompressorOutputStream zip (out, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
            zip.write (data, size);
        }
        return out.getMemoryBlock();
    }

    // Builds an archive in memory: local headers with their data, then the central directory, then
    // the end record. The directory is collected beside the data, because its place is known only
    // once the last entry is written. The stream writes little-endian numbers, as the format
    // requires.
    juce::MemoryBlock rawZip (const std::vector<RawEntry>& entries, int declaredCount = -1)
    {
        juce::MemoryOutputStream out;
        juce::MemoryOutputStream central;
        std::vector<juce::int64> offsets;

        for (const auto& e : entries)
        {
            const auto name = e.name.toRawUTF8();
            // Counted in bytes of UTF-8 and not in characters, since the header describes the raw
            // name that follows.
            const auto nameLength = (short) strlen (name);
            const auto declared = (int) (e.declaredSize >= 0 ? e.declaredSize : (juce::int64) e.data.getSize());
            auto offset = e.dataOffset;

            // An entry that shares data gets no local part, just a record in the directory
            // pointing at the earlier header.
            if (offset < 0)
            {
                // Taken before the header is written, since the directory has to point at the
                // header and not at the data.
                offset = out.getPosition();
                out.writeInt (0x04034b50);
                out.writeShort (20);
                out.writeShort (e.flags);
                out.writeShort (e.deflated ? 8 : 0);
                out.writeInt (0);
                // The checksum stays 0 in both headers, and the imports expected to succeed below
                // accept entries written so.
                out.writeInt (0); // crc
                out.writeInt ((int) e.data.getSize());
                out.writeInt (declared);
                out.writeShort (nameLength);
                out.writeShort (0);
                out.write (name, (size_t) nameLength);
                out << e.data;
            }

            central.writeInt (0x02014b50);
            // The host part of this field says unix, which lets a reader take the upper half of
            // the attributes as a file mode with its type.
            central.writeShort (0x031e); // made on unix
            central.writeShort (20);
            central.writeShort (e.flags);
            central.writeShort (e.deflated ? 8 : 0);
            central.writeInt (0);
            central.writeInt (0);
            central.writeInt ((int) e.data.getSize());
            central.writeInt (declared);
            central.writeShort (nameLength);
            central.writeShort (0);
            central.writeShort (0);
            central.writeShort (0);
            central.writeShort (0);
            central.writeInt ((int) e.attributes);
            central.writeInt ((int) offset);
            central.write (name, (size_t) nameLength);
        }

        const auto centralStart = out.getPosition();
        out << central.getMemoryBlock();
        // The field has 16 bits, so 100000 would wrap to 34464. The test with that many entries
        // passes 0xffff instead.
        const auto count = (short) (declaredCount >= 0 ? declaredCount : (int) entries.size());
        out.writeInt (0x06054b50);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort (count);
        out.writeShort (count);
        out.writeInt ((int) central.getDataSize());
        out.writeInt ((int) centralStart);
        out.writeShort (0);
        return out.getMemoryBlock();
    }

    // An uncompressed entry that tells the truth about its size. Tests take one and then change
    // single fields to make the odd ones. The default text is a valid preset named "x".
    RawEntry storedPreset (const juce::String& name, const juce::String& text = presetText ("x"))
    {
        RawEntry e;
        e.name = name;
        // The byte count leaves out the terminating null, so the unpacked file equals the text
        // exactly.
        e.data.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return e;
    }

    // An archive in the 64-bit form: its end record and locator, and, when sizesInExtraFields is
    // set, every entry's sizes and offset only in its zip64 extra fields (the 32-bit fields full),
    // and, when endRecordOnly is set, the classic end record's count and offset full as well.
    juce::MemoryBlock zip64 (const std::vector<RawEntry>& entries, bool sizesInExtraFields, bool endRecordOnly)
    {
        // A 32-bit field with all bits set tells the reader to look for the value in the 64-bit
        // record.
        constexpr juce::uint32 full = 0xffffffff;
        juce::MemoryOutputStream out, central;

        for (const auto& e : entries)
        {
            const auto name = e.name.toRawUTF8();
            const auto nameLength = (short) strlen (name);
            const auto size = (juce::int64) e.data.getSize();
            const auto offset = out.getPosition();
            // Gives either the value or the full marker, so the same writing code makes both kinds
            // of header.
            const auto field = [&] (juce::int64 value) { return (int) (sizesInExtraFields ? full : (juce::uint32) value); };

            out.writeInt (0x04034b50);
            out.writeShort (45);
            out.writeShort (0);
            out.writeShort (0);
            out.writeInt (0);
            out.writeInt (0);
            out.writeInt (field (size));
            out.writeInt (field (size));
            out.writeShort (nameLength);
            // 20 bytes are a 2-byte tag, a 2-byte length and two 8-byte sizes. The directory's
            // field below also holds the offset and so takes 28.
            out.writeShort (sizesInExtraFields ? 20 : 0);
            out.write (name, (size_t) nameLength);

            if (sizesInExtraFields)
            {
                out.writeShort (1);
                out.writeShort (16);
                // Both sizes are the same because the data is stored uncompressed.
                out.writeInt64 (size);
                out.writeInt64 (size);
            }

            out << e.data;

            central.writeInt (0x02014b50);
            central.writeShort (0x032d);
            central.writeShort (45);
            central.writeShort (0);
            central.writeShort (0);
            central.writeInt (0);
            central.writeInt (0);
            central.writeInt (field (size));
            central.writeInt (field (size));
            central.writeShort (nameLength);
            central.writeShort (sizesInExtraFields ? 28 : 0);
            central.writeShort (0);
            central.writeShort (0);
            central.writeShort (0);
            central.writeInt (0);
            central.writeInt (field (offset));
            central.write (name, (size_t) nameLength);

            if (sizesInExtraFields)
            {
                central.writeShort (1);
                central.writeShort (24);
                // The order is fixed by the format: uncompressed size, compressed size, then the
                // offset of the local header.
                central.writeInt64 (size);
                central.writeInt64 (size);
                central.writeInt64 (offset);
            }
        }

        const auto centralStart = out.getPosition();
        out << central.getMemoryBlock();
        // Remembered for the locator, which tells a reader where the 64-bit end record begins.
        const auto endRecord = out.getPosition();
        const auto count = (juce::int64) entries.size();

        out.writeInt (0x06064b50);
        // The length of the rest of this record: two 2-byte fields, two 4-byte fields and four
        // 8-byte fields make 4 + 8 + 32 = 44.
        out.writeInt64 (44);
        out.writeShort (45);
        out.writeShort (45);
        out.writeInt (0);
        out.writeInt (0);
        out.writeInt64 (count);
        out.writeInt64 (count);
        out.writeInt64 ((juce::int64) central.getDataSize());
        out.writeInt64 (centralStart);

        out.writeInt (0x07064b50);
        out.writeInt (0);
        out.writeInt64 (endRecord);
        out.writeInt (1);

        // The classic end record still comes last, since a reader looks for it from the end of the
        // file.
        out.writeInt (0x06054b50);
        out.writeShort (0);
        out.writeShort (0);
        // When the marker stands here, a reader that knows just the classic fields finds no usable
        // count or offset.
        out.writeShort ((short) (endRecordOnly ? 0xffff : count));
        out.writeShort ((short) (endRecordOnly ? 0xffff : count));
        out.writeInt ((int) (endRecordOnly ? full : (juce::uint32) central.getDataSize()));
        out.writeInt ((int) (endRecordOnly ? full : (juce::uint32) centralStart));
        out.writeShort (0);
        return out.getMemoryBlock();
    }

    // Puts the bytes into the incoming folder, replacing an archive of the same name. Write the
    // archive before taking a snapshot of the tree, or the snapshot will differ by this file.
    juce::File writeArchive (const juce::String& fileName, const juce::MemoryBlock& bytes)
    {
        const auto file = incoming().getChildFile (fileName);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    // Lists the names in the order in which the archive's directory holds them, so a caller that
    // doesn't care about order has to sort.
    juce::StringArray entryNames (const juce::File& archive)
    {
        juce::ZipFile zip (archive);
        juce::StringArray names;

        for (int i = 0; i < zip.getNumEntries(); ++i)
            names.add (zip.getEntry (i)->filename);

        return names;
    }

    // What lies below a root: every file and folder with its mode, and each file's size and time.
    // A folder's own time is left out: the staging folder of an import comes and goes beside it.
    std::map<std::string, std::string> contentOf (const juce::File& folder)
    {
        auto content = snapshotOf (folder);

        for (auto& [path, stamp] : content)
            if (juce::File (path).isDirectory())
                stamp = stamp.substr (0, stamp.find (' '));

        return content;
    }

    // Looks at the folder's direct entries, not deeper. The pattern covers both the staging
    // folders (".vortel-User.importing") and the kept old banks (".vortel-User.backup").
    bool holdsTemporaryFolders (const juce::File& folder)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".vortel-*", juce::File::findFilesAndDirectories))
            if (entry.getFile().exists())
                return true;

        return false;
    }

    // Root writes into read-only folders: a folder's permissions are tried as an ordinary user.
    struct AsOrdinaryUser
    {
        // Just the effective user changes, so the real one is still root and the destructor can
        // change back. With glibc the change reaches all threads, the archives' worker included.
        // Keep the object in a small block, so that the cleanup after it runs as root again.
        AsOrdinaryUser()  { if (wasRoot) { EXPECT_EQ (seteuid (65534), 0); } }
        ~AsOrdinaryUser() { if (wasRoot) { EXPECT_EQ (seteuid (0), 0); } }

        // Set before the constructor's body runs, so it holds the state from before the change.
        // For an ordinary user both functions do nothing.
        const bool wasRoot = geteuid() == 0;
    };

    // Starts each test with three presets in two banks, User with two and Live with one, already
    // scanned. The helpers start work on the archives and pump messages until the callback
    // arrives, since results come back through the message loop.
    struct PresetArchivesTest : PresetTreeTest
    {
        PresetArchivesTest()
        {
            incoming().deleteRecursively();
            tempFolder().deleteRecursively();
            // The parent is deleted, so the trash's info folder goes together with its files.
            trashFiles().getParentDirectory().deleteRecursively();
            writePresetFile ("User/Kit.qmp");
            writePresetFile ("User/Drums/Kit2.qmp");
            writePresetFile ("Live/Drums/Kit.qmp");
            // A file that is no preset inside a bank, to show that an export leaves it out.
            root().getChildFile ("User/readme.txt").replaceWithText ("not a preset");
            library.setHandOverPause (0);
            library.setDefaultLocation (root().getFullPathName());
            // A fatal assertion can't be used in a constructor, so a failed scan is recorded and
            // the test still runs.
            EXPECT_TRUE (scanToEnd (library));
        }

        ~PresetArchivesTest() override
        {
            // The scanner stops before folders are deleted; the library itself is destroyed later,
            // with the members.
            library.stopScanner();
            incoming().deleteRecursively();
        }

        // The path is written into the preset as its name, so each file's content is different and
        // a mixed-up copy would show.
        void writePresetFile (const juce::String& relative)
        {
            const auto file = root().getChildFile (relative);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText (presetText (relative)));
        }

        /** Runs an import to its end; the answer to a question, if one comes, is given. The
            archive is read and unpacked on the archives' worker, so the messages are pumped until
            its result (or its question) is back. */
        std::optional<vortel::ImportOutcome> import (const juce::File& archive, int answer = -1)
        {
            std::optional<vortel::ImportOutcome> outcome;
            // Questions of earlier imports stay in the list, so a new one is recognised by the
            // list growing beyond this count.
            const auto asked = boxes.boxes.size();
            // Either the callback brings an outcome or a question is added; the wait below ends on
            // whichever comes first.
            archives.confirmImportArchive (archive, archives.getImportRoot(), [&] (const vortel::ImportOutcome& o) { outcome = o; });
            EXPECT_TRUE (pumpMessagesUntil ([&] { return outcome.has_value() || boxes.boxes.size() > asked; }, 60000.0));

            // With the default of -1 the question stays open and the result is empty.
            if (! outcome.has_value() && answer >= 0 && boxes.boxes.size() > asked)
            {
                boxes.answer (boxes.boxes.size() - 1, answer);

                // Cancel has no callback, so waiting for one would run into the time limit. The
                // empty result is how a test sees that nothing was done.
                if (answer == 1)
                {
                    EXPECT_TRUE (pumpMessagesUntil ([&] { return outcome.has_value(); }, 60000.0));
                }
            }

            EXPECT_FALSE (archives.isBusy());

            if (outcome.has_value() && outcome->result.wasOk())
            {
                // A finished import sets off another scan. It is waited for here, so that the test
                // can look up the new presets in the library.
                EXPECT_TRUE (pumpMessagesUntil ([&] { return library.isScanComplete(); }));
            }

            return outcome;
        }

        /** Writes the archive of a bank into the Temp folder and waits for the worker to end. */
        vortel::ExportOutcome prepare (const juce::String& bank)
        {
            std::optional<vortel::ExportOutcome> outcome;
            archives.prepareExport (bank, [&] (const vortel::ExportOutcome& o) { outcome = o; });
            EXPECT_TRUE (pumpMessagesUntil ([&] { return outcome.has_value(); }, 60000.0));
            if (outcome.has_value())
                return *outcome;

            // Reached when no callback came in time. The failed result lets a test stop on its own
            // assertion.
            vortel::ExportOutcome none;
            none.result = juce::Result::fail ("no answer");
            return none;
        }

        /** Ends an export at the chosen place; returns what it told, once the worker is done. */
        std::optional<vortel::ExportOutcome> finish (const vortel::ExportOutcome& prepared, const juce::File& chosen)
        {
            std::optional<vortel::ExportOutcome> outcome;
            archives.finishExport (prepared, chosen, [&] (const vortel::ExportOutcome& o) { outcome = o; });
            // The wait's result is not checked: on a timeout the returned optional is empty, and
            // the caller asserts on that.
            pumpMessagesUntil ([&] { return outcome.has_value(); }, 10000.0);
            return outcome;
        }

        // Members are destroyed in reverse order. The archives use the library and the owner, so
        // they are declared last and go first, while the recorder of the message boxes outlives
        // them all.
        RecordingMessageBoxes boxes;
        juce::Component owner;
        vortel::PresetLibrary library;
        vortel::PresetArchives archives { library, owner };
    };
}

// Exports a bank, takes it away and imports the archive again. The texts read at the start are
// compared at the end.
TEST_F (PresetArchivesTest, ABankExportedAndImportedAgainComesBackByteForByte)
{
    const auto kit = root().getChildFile ("User/Kit.qmp").loadFileAsString();
    const auto kit2 = root().getChildFile ("User/Drums/Kit2.qmp").loadFileAsString();

    const auto prepared = prepare ("User");
    ASSERT_TRUE (prepared.result.wasOk()) << prepared.result.getErrorMessage();
    EXPECT_EQ (prepared.prepared.getParentDirectory(), tempFolder());
    EXPECT_EQ (prepared.prepared.getFileName(), "Tamborell User Presets.zip");
    // The names start with the bank's folder, which is where the import finds the bank's name. The
    // readme is not among them.
    EXPECT_EQ (entryNames (prepared.prepared), juce::StringArray ({ "User/Drums/Kit2.qmp", "User/Kit.qmp" }));
    EXPECT_TRUE (prepared.statusText.isEmpty()); // nothing is exported until the archive is in place

    const auto destination = presetTreeRoot().getChildFile ("out");
    // A folder is chosen here, so the archive goes into it under its prepared name.
    destination.createDirectory();
    const auto exported = finish (prepared, destination);

    ASSERT_TRUE (exported.has_value());
    EXPECT_TRUE (exported->result.wasOk());
    EXPECT_EQ (exported->statusText, "Exported 2 presets");
    // The prepared archive is removed once the export is in place, though not necessarily by the
    // time the callback runs, hence the wait.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! prepared.prepared.exists(); }, 5000.0));
    EXPECT_FALSE (holdsTemporaryFolders (destination));

    // The bank goes away, and the archive brings it back as it was.
    ASSERT_TRUE (root().getChildFile ("User").moveFileTo (presetTreeRoot().getChildFile ("User moved")));
    // Scanned again, so the library knows that the bank is gone before it comes back.
    EXPECT_TRUE (scanToEnd (library));

    const auto outcome = import (destination.getChildFile ("Tamborell User Presets.zip"));
    ASSERT_TRUE (outcome.has_value());
    ASSERT_TRUE (outcome->result.wasOk()) << outcome->result.getErrorMessage();
    // No bank of that name existed any more, so there was nothing to ask.
    EXPECT_TRUE (boxes.boxes.empty());
    EXPECT_EQ (outcome->bank, "User");
    EXPECT_EQ (outcome->statusText, "Imported 2 presets");
    EXPECT_EQ (root().getChildFile ("User/Kit.qmp").loadFileAsString(), kit);
    EXPECT_EQ (root().getChildFile ("User/Drums/Kit2.qmp").loadFileAsString(), kit2);
    EXPECT_FALSE (root().getChildFile ("User/readme.txt").exists());
    EXPECT_FALSE (holdsTemporaryFolders (root()));
    EXPECT_NE (findPreset (library, "Kit2"), nullptr);
}

// The favourites lose their bank's name in the archive, so User/Drums/Kit and Live/Drums/Kit would
// both become Favorites/Drums/Kit.qmp. One of them gets " 2" before its extension. User's Kit2 is
// a preset of its own and keeps its name.
TEST_F (PresetArchivesTest, FavouritesExportUnderFavoritesWithSharedNamesMadeUnique)
{
    ASSERT_TRUE (library.changeFavorites ({ "User/Drums/Kit2.qmp", "Live/Drums/Kit.qmp", "User/Kit.qmp" }, {}).wasOk());
    writePresetFile ("User/Drums/Kit.qmp");
    ASSERT_TRUE (library.changeFavorites ({ "User/Drums/Kit.qmp" }, {}).wasOk());
    EXPECT_TRUE (scanToEnd (library));

    const auto prepared = prepare (vortel::favoritesName);
    ASSERT_TRUE (prepared.result.wasOk()) << prepared.result.getErrorMessage();
    EXPECT_EQ (prepared.numExported, 4);

    auto names = entryNames (prepared.prepared);
    // Sorted by character code, where the space comes before the dot and the dot before the digit:
    // "Kit 2.qmp", "Kit.qmp", "Kit2.qmp".
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Favorites/Drums/Kit 2.qmp", "Favorites/Drums/Kit.qmp", "Favorites/Drums/Kit2.qmp", "Favorites/Kit.qmp" }));

    // Imported again it would stand in for the special bank, which no folder can replace.
    const auto outcome = import (prepared.prepared);
    ASSERT_TRUE (outcome.has_value());
    // Refused outright, without a question, since OK could not be carried out.
    EXPECT_EQ (outcome->result.getErrorMessage(), "Bank \"Favorites\" already exists and cannot be overwritten");
}

// Each refusal comes as a message in the outcome. An empty name and the list of all presets are no
// banks, and an unknown bank has no presets.
TEST_F (PresetArchivesTest, ExportRefusesWhatItCantExport)
{
    EXPECT_EQ (prepare ({}).result.getErrorMessage(), "Select a bank to export");
    EXPECT_EQ (prepare (vortel::allPresetsName).result.getErrorMessage(), "Select a bank to export");
    EXPECT_EQ (prepare ("Nowhere").result.getErrorMessage(), "No presets to export");

    // A preset that vanished since the scan is skipped and counted; none left is no archive.
    root().getChildFile ("Live").deleteRecursively();
    const auto outcome = prepare ("Live");
    EXPECT_EQ (outcome.result.getErrorMessage(), "No presets to export");
    EXPECT_EQ (outcome.numSkipped, 1);
    EXPECT_FALSE (holdsTemporaryFolders (tempFolder()));
}

// Cancel runs first and must leave the existing file alone; OK then replaces that same file.
TEST_F (PresetArchivesTest, ExportOntoAnExistingFileAsksAndCancelKeepsIt)
{
    const auto existing = presetTreeRoot().getChildFile ("out/Mine.zip");
    existing.getParentDirectory().createDirectory();
    existing.replaceWithText ("keep me");

    for (const int answer : { 0, 1 })
    {
        // Prepared anew for each answer, because the prepared archive is deleted after Cancel as
        // well as after OK.
        const auto prepared = prepare ("User");
        std::optional<vortel::ExportOutcome> exported;
        // Called directly and not through finish(), which would wait for a callback while the
        // question is still open.
        archives.finishExport (prepared, existing, [&] (const vortel::ExportOutcome& o) { exported = o; });

        // The questions add up over the two rounds: one box after the first, two after the second.
        ASSERT_EQ (boxes.boxes.size(), (size_t) answer + 1);
        EXPECT_EQ (boxes.boxes.back().title(), "Overwrite File");
        EXPECT_EQ (boxes.boxes.back().message(), "File \"Mine.zip\" already exists. Replace it?");
        EXPECT_TRUE (prepared.prepared.exists());
        boxes.answer (boxes.boxes.size() - 1, answer);
        // Cancel brings no callback. The short pump gives a wrong one the time to arrive.
        pumpMessagesUntil ([&] { return exported.has_value(); }, answer == 1 ? 10000.0 : 200.0);

        EXPECT_EQ (exported.has_value(), answer == 1);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! prepared.prepared.exists(); }, 5000.0)); // gone whatever the answer
        EXPECT_EQ (existing.loadFileAsString() == "keep me", answer == 0);
    }

    EXPECT_EQ (entryNames (existing).size(), 2);
}

// Tries a folder that can't be written to, a read-only file and a prepared archive that does not
// exist. Each has its own message, and neither place may change.
TEST_F (PresetArchivesTest, AnExportIntoAReadOnlyPlaceFailsAndLeavesNothing)
{
    const auto prepared = prepare ("User");
    ASSERT_TRUE (prepared.result.wasOk());

    const auto locked = presetTreeRoot().getChildFile ("locked");
    locked.createDirectory();
    const auto readOnlyFile = presetTreeRoot().getChildFile ("out/Theirs.zip");
    readOnlyFile.getParentDirectory().createDirectory();
    readOnlyFile.replaceWithText ("theirs");
    chmod (readOnlyFile.getFullPathName().toRawUTF8(), 0444);
    chmod (locked.getFullPathName().toRawUTF8(), 0555);

    {
        // For root the folder's mode would not count, so this one call runs as an ordinary user.
        const AsOrdinaryUser ordinaryUser;
        EXPECT_EQ (vortel::PresetArchives::installArchiveFile (prepared.prepared, locked.getChildFile ("A.zip")).getErrorMessage(),
                   "Could not write preset archive");
    }

    // The file's folder is writable, so a rename could replace the file. What refuses it is the
    // file's own read-only mode.
    EXPECT_EQ (vortel::PresetArchives::installArchiveFile (prepared.prepared, readOnlyFile).getErrorMessage(),
               "Could not replace existing archive");
    EXPECT_EQ (vortel::PresetArchives::installArchiveFile (tempFolder().getChildFile ("gone.zip"), locked.getChildFile ("A.zip")).getErrorMessage(),
               "Preset archive does not exist");

    EXPECT_EQ (readOnlyFile.loadFileAsString(), "theirs");
    // A default-made iterator is the end of an iteration, so being equal to it means the folder is
    // empty.
    EXPECT_TRUE (juce::RangedDirectoryIterator (locked, false) == juce::RangedDirectoryIterator());
    EXPECT_FALSE (holdsTemporaryFolders (readOnlyFile.getParentDirectory()));
    // Made writable again, so that the folder can be cleaned up by an ordinary user too.
    chmod (locked.getFullPathName().toRawUTF8(), 0755);

    // The chosen name keeps its dots and gets ".zip" after them.
    EXPECT_EQ (vortel::PresetArchives::getExportDestination (prepared.prepared, locked.getChildFile ("Kit 1.2")).getFileName(), "Kit 1.2.zip");
    // The folder exists, so it is taken as the place and the archive keeps its prepared name.
    EXPECT_EQ (vortel::PresetArchives::getExportDestination (prepared.prepared, locked).getFileName(), "Tamborell User Presets.zip");
}

// analyseArchive() is called by itself here, so the target can be checked without installing
// anything.
TEST_F (PresetArchivesTest, TheBankIsNamedAfterTheArchivesOnlyTopFolderElseItsFileName)
{
    struct Case { const char* fileName; std::vector<const char*> entries; const char* bank; const char* topFolder; };

    // Two top folders, or one preset outside the folder, make the file name decide. A file name
    // that can't serve as a bank becomes "Imported Presets", and characters such as ':' and '?'
    // are dropped from it.
    const Case cases[] = {
        { "Anything.zip", { "User/Kit.qmp", "User/Drums/Kit2.qmp" }, "User", "User" },
        { "Mix.zip", { "A/x.qmp", "B/y.qmp" }, "Mix", "" },
        { "Loose.zip", { "A/x.qmp", "y.qmp" }, "Loose", "" },
        { "All Categories.zip", { "x.qmp" }, "Imported Presets", "" },
        { "Odd:Name?.zip", { "x.qmp", "notes.txt" }, "OddName", "" },
    };

    for (const auto& c : cases)
    {
        std::vector<RawEntry> entries;

        for (const auto* name : c.entries)
            entries.push_back (storedPreset (name));

        vortel::ImportTarget target;
        const auto result = archives.analyseArchive (writeArchive (c.fileName, rawZip (entries)), root().getFullPathName(), target);

        ASSERT_TRUE (result.wasOk()) << c.fileName << ": " << result.getErrorMessage();
        EXPECT_EQ (target.bank, c.bank) << c.fileName;
        EXPECT_EQ (target.topFolder, c.topFolder) << c.fileName;
        EXPECT_EQ (target.folder, root().getChildFile (c.bank).getFullPathName()) << c.fileName;
    }
}

// The same archive is offered twice, first with Cancel and then with OK. The old bank must be
// untouched after the first and in the trash after the second.
TEST_F (PresetArchivesTest, ReplacingABankAsksFirstAndCancelChangesNothing)
{
    ASSERT_TRUE (library.changeFavorites ({ "User/Kit.qmp", "Live/Drums/Kit.qmp" }, {}).wasOk());
    // The bank is named after the folder in the archive, so "New User.zip" still replaces User.
    const auto archive = writeArchive ("New User.zip", rawZip ({ storedPreset ("User/Fresh.qmp", presetText ("fresh")) }));
    const auto before = contentOf (presetTreeRoot());

    auto outcome = import (archive, 0);
    ASSERT_EQ (boxes.boxes.size(), (size_t) 1);
    EXPECT_EQ (boxes.boxes[0].title(), "Overwrite Bank");
    EXPECT_EQ (boxes.boxes[0].message(), "Bank \"User\" already exists. Replace it with the imported bank?");
    EXPECT_EQ (boxes.boxes[0].numButtons(), 2);
    // Cancel ends the import without a callback, so there is no outcome at all.
    EXPECT_FALSE (outcome.has_value());
    EXPECT_EQ (contentOf (presetTreeRoot()), before);

    outcome = import (archive, 1);
    ASSERT_TRUE (outcome.has_value());
    ASSERT_TRUE (outcome->result.wasOk()) << outcome->result.getErrorMessage();
    EXPECT_TRUE (outcome->notice.isEmpty());
    EXPECT_EQ (outcome->replacedFolder, root().getChildFile ("User"));
    EXPECT_TRUE (root().getChildFile ("User/Fresh.qmp").existsAsFile());
    // The bank is replaced as a whole and not merged, so its old presets are gone from the folder.
    EXPECT_FALSE (root().getChildFile ("User/Kit.qmp").exists());
    EXPECT_FALSE (holdsTemporaryFolders (root()));

    // The old bank can be restored from the trash, as "User" where it was; only its favourite
    // marks went with it.
    EXPECT_TRUE (trashFiles().getChildFile ("User/Drums/Kit2.qmp").existsAsFile());
    const auto info = trashFiles().getSiblingFile ("info").getChildFile ("User.trashinfo").loadFileAsString();
    EXPECT_TRUE (info.contains ("\nPath=" + root().getChildFile ("User").getFullPathName() + "\n")) << info;
    // The mark of User/Kit.qmp goes with the replaced bank, while the mark in the other bank
    // stays.
    EXPECT_EQ (library.getFavoriteKeys(), juce::StringArray ({ "Live/Drums/Kit.qmp" }));
}

// The import still counts as done when the trash fails: the new bank is in place, and the old one
// stays beside it under its backup name.
TEST_F (PresetArchivesTest, WhenTheTrashCantTakeTheOldBankItStaysAndTheNoticeSaysWhere)
{
    const auto blocker = presetTreeRoot().getChildFile ("not-a-folder");
    blocker.replaceWithText ("x");
    // A regular file stands where the data folder should be, so no trash folder can be made below
    // it.
    setenv ("XDG_DATA_HOME", blocker.getFullPathName().toRawUTF8(), 1);

    const auto outcome = import (writeArchive ("User.zip", rawZip ({ storedPreset ("Fresh.qmp") })), 1);
    // Set back before the first assertion, so a failure here does not carry the broken path into
    // later tests.
    setenv ("XDG_DATA_HOME", juce::File ("~/.local/share").getFullPathName().toRawUTF8(), 1);

    ASSERT_TRUE (outcome.has_value());
    ASSERT_TRUE (outcome->result.wasOk()) << outcome->result.getErrorMessage();
    const auto backup = root().getChildFile (".vortel-User.backup");
    EXPECT_EQ (outcome->notice, "The previous bank could not be moved to the trash and was kept at " + backup.getFullPathName());
    EXPECT_TRUE (backup.getChildFile ("Kit.qmp").existsAsFile());
    EXPECT_TRUE (backup.getChildFile ("Drums/Kit2.qmp").existsAsFile());
    EXPECT_TRUE (root().getChildFile ("User/Fresh.qmp").existsAsFile());
}

// Unpacking goes to a staging folder beside the banks, so an import that breaks off has not
// touched the bank it was to replace.
TEST_F (PresetArchivesTest, AFailureMidwayLeavesTheOldBankAsItWas)
{
    // A good preset, then one whose data is shorter than it claims.
    auto lying = storedPreset ("User/Short.qmp");
    // The entry claims 100 bytes more than are stored. This ends the whole import, although the
    // first preset was good.
    lying.declaredSize = (juce::int64) lying.data.getSize() + 100;
    const auto archive = writeArchive ("User.zip", rawZip ({ storedPreset ("User/Good.qmp"), lying }));
    const auto before = contentOf (presetTreeRoot());

    const auto outcome = import (archive, 1);
    ASSERT_TRUE (outcome.has_value());
    EXPECT_EQ (outcome->result.getErrorMessage(), "Could not finish imported preset");
    EXPECT_EQ (contentOf (presetTreeRoot()), before);

    // A root that can't hold the staging folder: nothing begins.
    const auto ordinaryArchive = writeArchive ("User.zip", rawZip ({ storedPreset ("User/Good.qmp") }));
    // Without write permission on the root no staging folder can be made, so the import stops
    // before it unpacks.
    chmod (root().getFullPathName().toRawUTF8(), 0555);
    std::optional<vortel::ImportOutcome> refused;
    {
        const AsOrdinaryUser ordinaryUser;
        refused = import (ordinaryArchive, 1);
    }
    // The mode is put back before the assertions, so that a failing one does not leave the root
    // locked.
    chmod (root().getFullPathName().toRawUTF8(), 0755);
    ASSERT_TRUE (refused.has_value());
    EXPECT_EQ (refused->result.getErrorMessage(), "Could not create temporary preset bank");
    EXPECT_TRUE (root().getChildFile ("User/Kit.qmp").existsAsFile());
}

// Lets the swap fail after the old bank has been asked about, and checks that bank, favourites and
// trash are as before.
TEST_F (PresetArchivesTest, ASwapThatFailsPutsTheOldBankBack)
{
    ASSERT_TRUE (library.changeFavorites ({ "User/Kit.qmp" }, {}).wasOk());
    const auto archive = writeArchive ("User.zip", rawZip ({ storedPreset ("User/Fresh.qmp") }));
    const auto before = contentOf (presetTreeRoot());
    // Outside the tree that the snapshots cover, so moving the staging folder here does not itself
    // count as a change.
    const auto taken = juce::File ("~/staging-taken");

    // The worker is done and the swap comes next: the unpacked bank goes from under it.
    archives.onBusyChanged = [&]
    {
        // The callback comes both when work begins and when it ends. Just the end matters, because
        // by then the unpacked bank is complete.
        if (archives.isBusy())
            return;

        for (const auto& entry : juce::RangedDirectoryIterator (root(), false, ".vortel-User.importing*", juce::File::findDirectories))
            EXPECT_TRUE (entry.getFile().moveFileTo (taken));
    };

    const auto outcome = import (archive, 1);
    // The function refers to this test's local variables, so it is taken off once the import is
    // over.
    archives.onBusyChanged = nullptr;

    ASSERT_TRUE (outcome.has_value());
    EXPECT_EQ (outcome->result.getErrorMessage(), "Could not install imported preset bank");
    EXPECT_TRUE (taken.getChildFile ("Fresh.qmp").existsAsFile());
    EXPECT_EQ (contentOf (presetTreeRoot()), before);
    EXPECT_FALSE (holdsTemporaryFolders (root()));
    EXPECT_EQ (library.getFavoriteKeys(), juce::StringArray ({ "User/Kit.qmp" }));
    // The old bank was put back, so it must not have reached the trash either.
    EXPECT_FALSE (trashFiles().exists());
    taken.deleteRecursively();
}

// Runs a table of archives that must each be refused with their own message and leave the whole
// tree unchanged. A last archive mixes such entries with a good preset, which must still come in.
TEST_F (PresetArchivesTest, HostileArchivesInstallNothingOutsideTheirBank)
{
    // Lies outside the presets folder. Its full path also serves as the name in the "absolute
    // name" case.
    const auto escaped = presetTreeRoot().getChildFile ("escaped.qmp");

    // A link entry whose data would read as a preset: only its type keeps it out.
    const auto symlink = [] (const char* name)
    {
        auto e = storedPreset (name);
        // The link type sits in the mode's upper bits, and the mode in the upper half of the
        // attributes.
        e.attributes = 0120777u << 16;
        return e;
    };

    auto device = storedPreset ("Dev/null.qmp");
    device.attributes = 020644u << 16;

    std::vector<RawEntry> many;
    // The contents are no presets, but that must not matter: the number of entries is refused
    // first.
    for (int i = 0; i < 100000; ++i)
        many.push_back (storedPreset ("Many/" + juce::String (i) + ".qmp", "x"));

    // Ten gigabytes of zeros in all: 160 entries share one deflated stream of 64 MiB, which
    // takes 64 kB, and one more says it holds a preset of 400 bytes.
    juce::MemoryBlock zeros (64 * 1024 * 1024, true);
    // Each copied entry has offset 0, where the first entry's header lies, so 160 entries of 64
    // MiB (10 GiB in all) share one small stream.
    std::vector<RawEntry> bomb;
    auto shared = storedPreset ("Bomb/0.qmp");
    shared.data = deflate (zeros.getData(), zeros.getSize());
    shared.deflated = true;
    shared.declaredSize = (juce::int64) zeros.getSize();
    bomb.push_back (shared);

    for (int i = 1; i < 160; ++i)
    {
        auto e = shared;
        e.name = "Bomb/" + juce::String (i) + ".qmp";
        e.dataOffset = 0;
        bomb.push_back (e);
    }

    auto small = shared;
    small.name = "Bomb/small.qmp";
    // The same stream, which still inflates to 64 MiB: the claimed 400 bytes pass a check of the
    // stated size, so the limit has to hold while unpacking too.
    small.declaredSize = 400;
    small.dataOffset = 0;
    auto lyingBomb = bomb;
    lyingBomb.push_back (small);

    // What an encrypted preset looks like without its password.
    auto encrypted = storedPreset ("Secret/Kit.qmp");
    encrypted.flags = 1;
    // A fixed seed, so the bytes are the same in each run.
    juce::Random random (42);
    for (size_t i = 0; i < encrypted.data.getSize(); ++i)
        encrypted.data[i] = (char) random.nextInt (256);

    const auto good = rawZip ({ storedPreset ("Good/Kit.qmp") });
    const auto topLevel = rawZip ({ storedPreset ("Kit.qmp") });
    // Half the file lacks the end record, without which the directory can't be found.
    juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);

    struct Case { const char* description; juce::String fileName; juce::MemoryBlock bytes; juce::String message; };

    // The messages tell the stages apart. "Empty or invalid" means no entries could be read from
    // the file, and "empty" that no entry was fit to be a preset by name and type. "No importable
    // presets" means that there were such entries, but their size or content was refused. The name
    // messages are about the bank that the archive would become.
    const Case cases[] = {
        { "zip slip", "Slip.zip", rawZip ({ storedPreset ("../escaped.qmp"), storedPreset ("A/../../escaped.qmp") }), "Preset archive is empty" },
        { "absolute name", "Abs.zip", rawZip ({ storedPreset (escaped.getFullPathName()) }), "Preset archive is empty" },
        { "drive letter", "Drive.zip", rawZip ({ storedPreset ("C:/escaped.qmp"), storedPreset ("C:\\escaped.qmp") }), "Preset archive is empty" },
        { "symlink entries", "Link.zip", rawZip ({ symlink ("Links/a.qmp"), symlink ("Links/b.qmp") }), "Preset archive is empty" },
        { "device entry", "Dev.zip", rawZip ({ device }), "Preset archive is empty" },
        { "folder entry", "Dir.zip", rawZip ({ storedPreset ("Dir/Kit.qmp/", "") }), "Preset archive is empty" },
        { "100,000 entries", "Many.zip", rawZip (many, 0xffff), "Preset archive holds too many files" },
        { "10 GB bomb", "Bomb.zip", rawZip (bomb), "Preset archive contains no importable presets" },
        { "bomb past its size", "Bomb2.zip", rawZip (lyingBomb), "Preset archive contains no importable presets" },
        { "not a preset", "Text.zip", rawZip ({ storedPreset ("Text/Kit.qmp", "just text"), storedPreset ("Text/Doc.qmp", "<!DOCTYPE x><Tamborell_SETTINGS/>"),
                                                storedPreset ("Text/Other.qmp", "<Other_SETTINGS/>") }), "Preset archive contains no importable presets" },
        { "encrypted entry", "Secret.zip", rawZip ({ encrypted }), "Preset archive contains no importable presets" },
        { "not a zip", "Plain.zip", juce::MemoryBlock ("hello", 5), "Preset archive is empty or invalid" },
        { "truncated zip", "Cut.zip", truncated, "Preset archive is empty or invalid" },
        { "empty zip", "Empty.zip", rawZip ({}), "Preset archive is empty or invalid" },
        { "bank \"..\"", "...zip", topLevel, "Preset archive names a bank that cannot be used" },
        { "bank of dots and spaces", "Dots.zip", rawZip ({ storedPreset (". . ./Kit.qmp") }), "Preset archive names a bank that cannot be used" },
        { "bank \".vortel-x\"", "Hidden.zip", rawZip ({ storedPreset (".vortel-x/Kit.qmp") }), "Preset archive names a bank that cannot be used" },
        { "bank \"Patterns\"", "P.zip", rawZip ({ storedPreset ("patterns/Kit.qmp") }), "Preset archive names a bank that cannot be used" },
        { "bank with a control character", juce::String ("Bell") + juce::String::charToString (7) + ".zip", topLevel,
          "Preset archive names a bank that cannot be used" },
        { "bank \"All Presets\"", "X.zip", rawZip ({ storedPreset ("All Presets/Kit.qmp") }), "Bank \"All Presets\" already exists and cannot be overwritten" },
        { "bank with a C1 control character", "C1.zip", rawZip ({ storedPreset (juce::String ("Next") + juce::String::charToString (0x85) + "/Kit.qmp") }),
          "Preset archive names a bank that cannot be used" },
        { "bank \"Factory\"", "F.zip", rawZip ({ storedPreset ("Factory/(Init).qmp"), storedPreset ("Factory/Kit.qmp") }), "Factory presets cannot be overwritten" },
        { "bank \"factory\" from the file name", "factory.zip", topLevel, "Factory presets cannot be overwritten" },
    };

    // The factory bank and its init preset are in place, so that a replacement would show.
    writePresetFile ("Factory/(Init).qmp");
    // Scanned before the loop, so the library knows the factory bank when the cases try to replace
    // it.
    EXPECT_TRUE (scanToEnd (library));

    for (const auto& c : cases)
    {
        const auto archive = writeArchive (c.fileName, c.bytes);
        // Taken after the archive is written, since the incoming folder is part of the tree
        // compared.
        const auto before = contentOf (presetTreeRoot());

        // OK stands ready as the answer, so a refusal that merely relied on the question would
        // fail here.
        const auto outcome = import (archive, 1);
        ASSERT_TRUE (outcome.has_value()) << c.description;
        EXPECT_EQ (outcome->result.getErrorMessage(), c.message) << c.description;
        EXPECT_EQ (contentOf (presetTreeRoot()), before) << c.description;
        EXPECT_FALSE (escaped.exists()) << c.description;
        archive.deleteFile();
    }

    // Among the hostile entries, the preset in its own place still comes in, alone.
    const auto mixed = writeArchive ("Mixed.zip", rawZip ({ storedPreset ("../escaped.qmp"), symlink ("Links/a.qmp"),
                                                           storedPreset ("Kit.qmp"), storedPreset ("Kit.qmp", presetText ("second")),
                                                           storedPreset ("notes.txt") }));
    const auto outcome = import (mixed);
    ASSERT_TRUE (outcome.has_value());
    ASSERT_TRUE (outcome->result.wasOk()) << outcome->result.getErrorMessage();
    EXPECT_EQ (outcome->numImported, 1);
    // Two entries have the name Kit.qmp; the first one stays and the second does not overwrite it.
    EXPECT_EQ (root().getChildFile ("Mixed/Kit.qmp").loadFileAsString(), presetText ("x"));
    EXPECT_FALSE (escaped.exists());
}

// The name rules hold for each folder and file name inside the bank, not just for the bank itself.
// A bad name costs its own entry and not the import. Nine of the eleven entries break a rule.
TEST_F (PresetArchivesTest, EntriesWhoseFoldersOrNamesBreakTheNameRulesAreSkippedAndCounted)
{
    const auto c1 = juce::String::charToString (0x85);
    const auto archive = writeArchive ("Cats.zip", rawZip ({ storedPreset ("Cats/.vortel-x.importing/Kit.qmp"),
                                                            storedPreset ("Cats/   /Kit.qmp"),
                                                            storedPreset ("Cats/.../Kit.qmp"),
                                                            storedPreset ("Cats/Patterns/Kit.qmp"),
                                                            storedPreset ("Cats/Favorites/Kit.qmp"),
                                                            storedPreset ("Cats/Bell" + c1 + "/Kit.qmp"),
                                                            storedPreset ("Cats/Drums/.vortel-Kit.qmp"),
                                                            storedPreset ("Cats/Drums/ . .qmp"),
                                                            storedPreset ("Cats/Drums/Tom" + c1 + ".qmp"),
                                                            storedPreset ("Cats/Drums/Kit.qmp"),
                                                            storedPreset ("Cats/Kit 1.2.qmp") }));
    const auto outcome = import (archive);

    ASSERT_TRUE (outcome.has_value());
    ASSERT_TRUE (outcome->result.wasOk()) << outcome->result.getErrorMessage();
    EXPECT_EQ (outcome->numImported, 2);
    EXPECT_EQ (outcome->numSkipped, 9);
    EXPECT_EQ (outcome->statusText, "Imported 2 presets, skipped 9");

    juce::StringArray installed;

    // Lists folders as well, so a folder made for an entry that was then skipped would show.
    for (const auto& entry : juce::RangedDirectoryIterator (root().getChildFile ("Cats"), true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        installed.add (entry.getFile().getRelativePathFrom (root().getChildFile ("Cats")));

    installed.sort (false);
    EXPECT_EQ (installed, juce::StringArray ({ "Drums", "Drums/Kit.qmp", "Kit 1.2.qmp" }));
}

// These names keep the rules, but the file system can't hold them. Such an entry is skipped and
// counted like one with a bad name.
TEST_F (PresetArchivesTest, AnEntryThatCantBeMadeOnDiskIsSkippedAndCountedAndTheRestImports)
{
    // Longer than the 255 bytes that common Linux file systems allow for one name.
    const auto longName = juce::String::repeatedString ("x", 300);
    // Three entries fail: the long file name, the long folder name, and Tom.qmp, whose folder
    // would have to be where the preset Kit.qmp already is.
    const auto archive = writeArchive ("Odd.zip", rawZip ({ storedPreset ("Odd/" + longName + ".qmp"),
                                                           storedPreset ("Odd/" + longName + "/Kit.qmp"),
                                                           storedPreset ("Odd/Drums/Kit.qmp"),
                                                           storedPreset ("Odd/Drums/Kit.qmp/Tom.qmp"),
                                                           storedPreset ("Odd/Snare.qmp") }));
    const auto outcome = import (archive);

    ASSERT_TRUE (outcome.has_value());
    ASSERT_TRUE (outcome->result.wasOk()) << outcome->result.getErrorMessage();
    EXPECT_EQ (outcome->numImported, 2);
    EXPECT_EQ (outcome->numSkipped, 3);
    EXPECT_EQ (outcome->statusText, "Imported 2 presets, skipped 3");
    EXPECT_TRUE (root().getChildFile ("Odd/Drums/Kit.qmp").existsAsFile());
    EXPECT_TRUE (root().getChildFile ("Odd/Snare.qmp").existsAsFile());
    EXPECT_FALSE (holdsTemporaryFolders (root()));
}

// The two limits are separate. The first is on the archive file itself, the second on the sum of
// what is unpacked.
TEST_F (PresetArchivesTest, AnArchivePastEitherSizeCapIsRefusedAndChangesNothing)
{
    // An archive file larger than any bank: not read at all.
    const auto huge = incoming().getChildFile ("Huge.zip");
    ASSERT_TRUE (incoming().createDirectory());
    ASSERT_TRUE (huge.create().wasOk());
    // One byte past the limit. The file is sparse, so it takes hardly any disk space.
    ASSERT_EQ (truncate (huge.getFullPathName().toRawUTF8(), vortel::maxArchiveFileSize + 1), 0);

    // A small archive whose entries each inflate to a whole mebibyte of zeros, 300 in all: the
    // import stops once the unpacked total would pass its cap.
    juce::MemoryBlock zeros ((size_t) tamborell::maxReadableFileSize, true);
    auto shared = storedPreset ("Heavy/0.qmp");
    shared.data = deflate (zeros.getData(), zeros.getSize());
    shared.deflated = true;
    shared.declaredSize = (juce::int64) zeros.getSize();
    std::vector<RawEntry> heavy { shared };

    for (int i = 1; i < 300; ++i)
    {
        auto e = shared;
        e.name = "Heavy/" + juce::String (i) + ".qmp";
        e.dataOffset = 0;
        heavy.push_back (e);
    }

    // Checks the test itself: if either limit changes, the entries must still add up to more than
    // the total.
    ASSERT_GT ((juce::int64) heavy.size() * tamborell::maxReadableFileSize, vortel::maxArchiveUnpackedBytes);

    for (const auto& archive : { huge, writeArchive ("Heavy.zip", rawZip (heavy)) })
    {
        const auto before = contentOf (presetTreeRoot());
        const auto outcome = import (archive, 1);
        ASSERT_TRUE (outcome.has_value()) << archive.getFileName();
        EXPECT_EQ (outcome->result.getErrorMessage(), "Preset archive is too large") << archive.getFileName();
        EXPECT_EQ (contentOf (presetTreeRoot()), before) << archive.getFileName();
    }
}

// A pipe without a writer would block whoever opens it for reading. The import must look at the
// type first, and it reports the pipe as if there were no file.
TEST_F (PresetArchivesTest, AnArchiveThatIsNoRegularFileIsNotRead)
{
    const auto fifo = incoming().getChildFile ("Pipe.zip");
    incoming().createDirectory();
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);

    const auto outcome = import (fifo);
    ASSERT_TRUE (outcome.has_value());
    EXPECT_EQ (outcome->result.getErrorMessage(), "Preset archive does not exist");
}

// The state seen when the question was asked may be out of date when OK comes, so archive and bank
// are examined again after the answer.
TEST_F (PresetArchivesTest, WhatChangedBetweenTheQuestionAndItsOkIsLookedAtAgain)
{
    const auto archive = writeArchive ("User.zip", rawZip ({ storedPreset ("User/Fresh.qmp") }));

    // The archive went meanwhile: nothing changes.
    std::optional<vortel::ImportOutcome> outcome;
    // Not through import(), which answers at once; here something has to change while the question
    // is open.
    archives.confirmImportArchive (archive, archives.getImportRoot(), [&] (const vortel::ImportOutcome& o) { outcome = o; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return boxes.boxes.size() == 1; }, 10000.0));
    const auto moved = incoming().getChildFile ("moved.zip");
    ASSERT_TRUE (archive.moveFileTo (moved));
    // Taken after the move, so the moved archive itself is not counted as a change.
    const auto before = contentOf (presetTreeRoot());
    boxes.answer (0, 1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return outcome.has_value(); }, 10000.0));

    ASSERT_TRUE (outcome.has_value());
    EXPECT_EQ (outcome->result.getErrorMessage(), "Preset archive does not exist");
    EXPECT_EQ (contentOf (presetTreeRoot()), before);

    // The bank went meanwhile: the archive becomes the bank, and nothing is trashed.
    ASSERT_TRUE (moved.moveFileTo (archive));
    // Emptied, or the next wait would end at once with the outcome of the first part.
    outcome.reset();
    archives.confirmImportArchive (archive, archives.getImportRoot(), [&] (const vortel::ImportOutcome& o) { outcome = o; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return boxes.boxes.size() == 2; }, 10000.0));
    ASSERT_TRUE (root().getChildFile ("User").deleteRecursively());
    boxes.answer (1, 1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return outcome.has_value(); }, 10000.0));

    ASSERT_TRUE (outcome.has_value());
    ASSERT_TRUE (outcome->result.wasOk()) << outcome->result.getErrorMessage();
    // An empty file means that no bank was replaced, although the question had asked about one.
    EXPECT_EQ (outcome->replacedFolder, juce::File());
    EXPECT_TRUE (root().getChildFile ("User/Fresh.qmp").existsAsFile());
    EXPECT_FALSE (trashFiles().exists());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return library.isScanComplete(); }));
}

// Destroying the archives object while it works must stop the worker, remove its files and drop
// its callback.
TEST_F (PresetArchivesTest, ArchivesClosedWhileTheirWorkerRunsLeaveNothingBehindAndSayNothing)
{
    std::vector<RawEntry> entries;

    for (int i = 0; i < 2000; ++i)
        entries.push_back (storedPreset ("Big/Preset " + juce::String (i) + ".qmp"));

    const auto archive = writeArchive ("Big.zip", rawZip (entries));
    const auto before = contentOf (presetTreeRoot());
    // Declared outside both blocks, so a callback that came too late would still write to a living
    // variable and be noticed.
    bool told = false;

    // Whether the worker is stopped midway or has just finished, what it wrote goes.
    {
        // An object of its own, so that the end of the block destroys it while the fixture's
        // stays.
        vortel::PresetArchives closing { library, owner };
        const vortel::ImportTarget target { "Big", root().getChildFile ("Big").getFullPathName(), "Big" };
        // Started directly with a ready target, which leaves out the reading and the question
        // before it.
        closing.installPresetArchive (archive, target, false, [&] (const vortel::ImportOutcome&) { told = true; });
        // The worker gets time to write something. No messages are pumped meanwhile, so even a
        // finished import can't report before the object goes.
        juce::Thread::sleep (50);
    }

    {
        vortel::PresetArchives closing { library, owner };
        closing.prepareExport ("User", [&] (const vortel::ExportOutcome&) { told = true; });
    }

    // A callback still waiting in the message queue would be delivered now.
    pumpMessagesFor (300.0);
    EXPECT_FALSE (told);
    EXPECT_EQ (contentOf (presetTreeRoot()), before);
    EXPECT_FALSE (holdsTemporaryFolders (root()));
    EXPECT_TRUE (juce::RangedDirectoryIterator (tempFolder(), false, "*", juce::File::findFilesAndDirectories) == juce::RangedDirectoryIterator());
}

// The import reads the classic 32-bit fields. The 64-bit records do no harm beside valid ones, but
// are not used in their place.
TEST_F (PresetArchivesTest, Zip64ArchivesImportWhereTheClassicFieldsHoldAndAreRefusedClearlyWhereTheyDont)
{
    const std::vector<RawEntry> entries { storedPreset ("Wide/Kit.qmp", presetText ("kit")), storedPreset ("Wide/Drums/Tom.qmp", presetText ("tom")) };

    struct Case { const char* description; bool sizesInExtraFields, endRecordOnly; const char* message; };

    // In the first case the classic end record still leads to the entries, but their sizes are
    // unusable. In the other two the count and offset are full, so the entries are not found at
    // all.
    const Case refused[] = {
        { "sizes only in the zip64 extra fields", true, false, "Preset archive contains no importable presets" },
        { "count and offset only in the zip64 end record", true, true, "Preset archive is empty or invalid" },
        { "classic entries behind a zip64 end record only", false, true, "Preset archive is empty or invalid" },
    };

    for (const auto& c : refused)
    {
        const auto archive = writeArchive ("Wide.zip", zip64 (entries, c.sizesInExtraFields, c.endRecordOnly));
        const auto before = contentOf (presetTreeRoot());

        const auto outcome = import (archive, 1);
        ASSERT_TRUE (outcome.has_value()) << c.description;
        EXPECT_EQ (outcome->result.getErrorMessage(), c.message) << c.description;
        EXPECT_EQ (contentOf (presetTreeRoot()), before) << c.description;
        EXPECT_FALSE (holdsTemporaryFolders (root())) << c.description;
    }

    // The 64-bit end records beside classic ones that still hold: the presets come in as they were.
    const auto outcome = import (writeArchive ("Wide.zip", zip64 (entries, false, false)));
    ASSERT_TRUE (outcome.has_value());
    ASSERT_TRUE (outcome->result.wasOk()) << outcome->result.getErrorMessage();
    EXPECT_EQ (outcome->numImported, 2);
    EXPECT_EQ (root().getChildFile ("Wide/Kit.qmp").loadFileAsString(), presetText ("kit"));
    EXPECT_EQ (root().getChildFile ("Wide/Drums/Tom.qmp").loadFileAsString(), presetText ("tom"));
}

namespace
{
    // A tmpfs of 256 KiB mounted over a folder for the life of the object, when this process may
    // mount one; the folder is made empty first.
    struct SmallTmpfs
    {
        // The mount usually needs root. Without it the object is still valid, and the caller reads
        // "mounted" and skips with the reason.
        explicit SmallTmpfs (const juce::File& where) : folder (where)
        {
            folder.deleteRecursively();
            folder.createDirectory();
            mounted = ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=256k") == 0;
            // errno is read right after the mount, before another call can change it.
            reason = mounted ? juce::String() : "a tmpfs cannot be mounted here: " + juce::String (strerror (errno));
        }

        ~SmallTmpfs()
        {
            // A lazy unmount, which succeeds even while something still has a file open there.
            if (mounted)
                ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
        }

        const juce::File folder;
        bool mounted = false;
        juce::String reason;
    };

    // A preset of about 8 kB that compresses little: random digits in an attribute.
    juce::String widePresetText (int seed)
    {
        // The number alone fixes the text, so runs repeat, while presets with different numbers
        // differ.
        juce::Random random (seed);
        juce::String noise;

        // Ten different digits need more than three bits each, so even compressed text keeps about
        // 40 percent of its size.
        for (int i = 0; i < 8000; ++i)
            noise << juce::String::charToString ((juce::juce_wchar) ('0' + random.nextInt (10)));

        return "<Tamborell_SETTINGS Name=\"" + juce::String (seed) + "\" Noise=\"" + noise + "\"/>";
    }
}

// Lets the disk run full at three places: while a bank is unpacked, while an archive is prepared,
// and while a finished archive is put in place. Each must end with a message and leave no partial
// file.
TEST_F (PresetArchivesTest, AFullSmallFileSystemEndsImportAndExportWithAMessageAndLeavesTheTreeAsItWas)
{
    const SmallTmpfs presets (presetTreeRoot().getChildFile ("Small"));

    if (! presets.mounted)
        GTEST_SKIP() << presets.reason;

    // A bank on the small file system, and archives that can't fit beside it.
    const auto user = presets.folder.getChildFile ("User");
    ASSERT_TRUE (user.createDirectory());
    ASSERT_TRUE (user.getChildFile ("Kit.qmp").replaceWithText (presetText ("kit")));
    // Imports go to the library's location, so this moves them onto the small file system.
    library.setDefaultLocation (presets.folder.getFullPathName());
    ASSERT_TRUE (scanToEnd (library));

    std::vector<RawEntry> big, bigUser;

    // Sixty presets of about 8 kB make some 480 kB, which can't fit into 256 KiB. One archive
    // makes a bank and the other would replace User.
    for (int i = 0; i < 60; ++i)
    {
        big.push_back (storedPreset ("Big/" + juce::String (i) + ".qmp", widePresetText (i)));
        bigUser.push_back (storedPreset ("User/" + juce::String (i) + ".qmp", widePresetText (i)));
    }

    const auto before = contentOf (presets.folder);

    for (const auto& [name, entries] : { std::pair { "Big.zip", big }, std::pair { "User.zip", bigUser } })
    {
        const auto outcome = import (writeArchive (name, rawZip (entries)), 1);
        ASSERT_TRUE (outcome.has_value()) << name;
        EXPECT_EQ (outcome->result.getErrorMessage(), "Could not finish imported preset") << name;
        EXPECT_EQ (contentOf (presets.folder), before) << name;
        EXPECT_FALSE (holdsTemporaryFolders (presets.folder)) << name;
    }

    EXPECT_EQ (boxes.boxes.size(), (size_t) 1); // the question before replacing User, answered OK

    // An export whose archive can't be written into a full Temp folder, and one that can't be
    // put on the full file system: a message each, and no part of an archive left anywhere.
    const auto wide = root().getChildFile ("Wide");
    ASSERT_TRUE (wide.createDirectory());

    // About 960 kB of digits, which come to roughly 400 kB compressed, still more than the small
    // file system holds.
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE (wide.getChildFile (juce::String (i) + ".qmp").replaceWithText (widePresetText (i)));

    library.setDefaultLocation (root().getFullPathName());
    ASSERT_TRUE (scanToEnd (library));

    {
        tempFolder().createDirectory();
        // Lives until the end of this block. After that the Temp folder is on the ordinary disk
        // again, and the next export can be prepared.
        const SmallTmpfs temp (tempFolder());
        ASSERT_TRUE (temp.mounted);
        const auto refused = prepare ("Wide");
        EXPECT_EQ (refused.result.getErrorMessage(), "Could not finish preset archive");
        EXPECT_TRUE (juce::RangedDirectoryIterator (tempFolder(), false, "*", juce::File::findFilesAndDirectories) == juce::RangedDirectoryIterator());
    }

    const auto prepared = prepare ("Wide");
    ASSERT_TRUE (prepared.result.wasOk()) << prepared.result.getErrorMessage();
    // Taken anew, right before the export that is to fail, so that the comparison covers this step
    // alone.
    const auto presetsBefore = contentOf (presets.folder);
    const auto exported = finish (prepared, presets.folder);
    ASSERT_TRUE (exported.has_value());
    EXPECT_EQ (exported->result.getErrorMessage(), "Could not write preset archive");
    EXPECT_EQ (contentOf (presets.folder), presetsBefore);
    EXPECT_FALSE (holdsTemporaryFolders (presets.folder));
    // The prepared archive is also removed when putting it in place has failed.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! prepared.prepared.exists(); }, 5000.0));
}
