// What goes to the trash can be put back: it lands in "files/" whole, its ".trashinfo" names the
// exact original path, and whenever the move can't be made the item stays where it was.
#include "platform/FreedesktopTrash.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using tamborell::platform::moveToTrash;

namespace
{
    // One ".trashinfo" file paired with the item of the same name under "files/", as trashed()
    // reads them. The encoded path is kept beside the decoded one so that a test can check the raw
    // characters.
    struct TrashedEntry
    {
        juce::File file;    // the item inside the trash
        juce::String path;  // the decoded original path
        juce::String deletionDate;
        juce::String encodedPath;
        juce::String header;
    };

    // Decodes %XX by hand, so that the test does not share the product's idea of the encoding.
    juce::String percentDecoded (const juce::String& text)
    {
        // Bytes are gathered first and decoded as UTF-8 at the end, because one character may span
        // several escapes: "%C3%A9" gives the bytes 195 and 169, which only together make an "é".
        juce::MemoryBlock bytes;
        const auto* p = text.toRawUTF8();

        while (*p != 0)
        {
            // The checks run left to right, so a "%" at the very end meets the terminator in p[1]
            // and p[2] is never read. A "%" without two hex digits after it is copied as it
            // stands.
            if (*p == '%' && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) p[1]) >= 0
                && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) p[2]) >= 0)
            {
                const auto value = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) p[1]) * 16
                                   + juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) p[2]);
                // Takes the first byte of the int, which holds the value on a little-endian
                // machine.
                bytes.append (&value, 1);
                p += 3;
            }
            else
            {
                bytes.append (p++, 1);
            }
        }

        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    }

    mode_t modeOf (const juce::File& file)
    {
        struct stat info {};
        // lstat describes a link itself and not its target, so a dangling link still counts as
        // present. Zero means there is nothing at the path, since a real entry has file type bits
        // set.
        return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode : 0;
    }

    // Points XDG_DATA_HOME into a sandbox, so moveToTrash works on a trash of the test's own, and
    // reads the result back through trashed(). Items and trash share one file system, which lets a
    // move be a plain rename. The variable is process-wide and SetUp sets it anew, so a test may
    // change or unset it, but two of these tests can't run at once in one process.
    class FreedesktopTrashTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            sandbox = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("trash-test", "");
            ASSERT_TRUE (sandbox.createDirectory());
            items = sandbox.getChildFile ("items");
            ASSERT_TRUE (items.createDirectory());
            // Only named here, not created: the first successful move has to build the data folder
            // and the trash inside it.
            dataHome = sandbox.getChildFile ("data");
            setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
            trash = dataHome.getChildFile ("Trash");
        }

        void TearDown() override
        {
            sandbox.deleteRecursively();
        }

        juce::File makeFile (const juce::String& name, const juce::String& contents)
        {
            // The name may hold folders, as in "Bank/Drums/Snare.qmp"; the missing ones are
            // created below.
            const auto file = items.getChildFile (name);
            EXPECT_TRUE (file.getParentDirectory().createDirectory());

            // Written in place: a temporary name beside it would be too long for the longest names.
            EXPECT_TRUE (file.deleteFile());
            // A FileOutputStream appends to an existing file, so the deletion above is what keeps
            // old contents out when a test makes the same file twice.
            juce::FileOutputStream stream (file);
            EXPECT_TRUE (stream.openedOk()) << name;
            // Passing no line ending leaves line breaks in the contents as they are, which matters
            // where a file's contents are its own name with "\n" or "\r" in it.
            stream.writeText (contents, false, false, nullptr);
            return file;
        }

        // Everything the trash holds, keyed by the original path its information file names.
        std::map<juce::String, TrashedEntry> trashed() const
        {
            // Two information files naming the same path would collapse into one entry, so the
            // size counts distinct original paths. An item without an information file doesn't
            // appear at all.
            std::map<juce::String, TrashedEntry> entries;

            for (const auto& info : trash.getChildFile ("info").findChildFiles (juce::File::findFiles, false, "*.trashinfo"))
            {
                juce::StringArray lines;
                lines.addLines (info.loadFileAsString());

                TrashedEntry entry;
                entry.header = lines[0];
                // Only the last extension is dropped: "Kick.qmp.trashinfo" leads to
                // "files/Kick.qmp".
                entry.file = trash.getChildFile ("files").getChildFile (info.getFileNameWithoutExtension());

                for (const auto& line : lines)
                {
                    // Cuts at the first "=" only, so a later one in the value would be kept.
                    if (line.startsWith ("Path="))
                        entry.encodedPath = line.fromFirstOccurrenceOf ("=", false, false);
                    else if (line.startsWith ("DeletionDate="))
                        entry.deletionDate = line.fromFirstOccurrenceOf ("=", false, false);
                }

                entry.path = percentDecoded (entry.encodedPath);
                entries[entry.path] = entry;
            }

            return entries;
        }

        juce::File sandbox, items, dataHome, trash;
    };
}

TEST_F (FreedesktopTrashTest, FileAndFolderGoWholeWithRestoreInformationIntoAFreshTrash)
{
    const auto file = makeFile ("Kick.qmp", "kick");
    const auto folder = items.getChildFile ("Bank");
    makeFile ("Bank/Drums/Snare.qmp", "snare");

    // Both clock readings and the recorded date are whole seconds, so the comparisons below
    // include the end points: a move within the same second gives three equal values.
    const auto before = std::time (nullptr);
    ASSERT_TRUE (moveToTrash (file).wasOk());
    ASSERT_TRUE (moveToTrash (folder).wasOk());
    const auto after = std::time (nullptr);

    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (folder.exists());

    // The mask drops the file type and keeps the permission, set-id and sticky bits, so the
    // folders must be open to their owner and to nobody else.
    for (const auto& made : { trash, trash.getChildFile ("files"), trash.getChildFile ("info") })
        EXPECT_EQ (modeOf (made) & 07777, 0700u) << made.getFullPathName();

    const auto entries = trashed();
    ASSERT_EQ (entries.size(), 2u);

    const auto& trashedFile = entries.at (file.getFullPathName());
    EXPECT_EQ (trashedFile.header, "[Trash Info]");
    EXPECT_EQ (trashedFile.file.loadFileAsString(), "kick");

    const auto& trashedFolder = entries.at (folder.getFullPathName());
    EXPECT_EQ (trashedFolder.file.getChildFile ("Drums/Snare.qmp").loadFileAsString(), "snare");

    // The deletion date is local time, to the second, within the seconds the moves took.
    for (const auto& [path, entry] : entries)
    {
        struct tm local {};
        const auto* const end = strptime (entry.deletionDate.toRawUTF8(), "%Y-%m-%dT%H:%M:%S", &local);
        // strptime returns the first character it didn't use, so anything after the seconds fails
        // here.
        ASSERT_TRUE (end != nullptr && *end == 0) << entry.deletionDate;
        // strptime also accepts numbers without leading zeros, which the length rules out: four
        // digits for the year, five fields of two digits and five separators make 19.
        EXPECT_EQ (entry.deletionDate.length(), 19);
        // Lets mktime work out whether summer time applies. The zero from the initialiser would
        // claim standard time and shift a summer date by an hour.
        local.tm_isdst = -1;
        const auto when = std::mktime (&local);
        EXPECT_GE (when, before);
        EXPECT_LE (when, after);
    }
}

TEST_F (FreedesktopTrashTest, ANameTakenInTheTrashGetsAnotherAndNothingThereIsReplaced)
{
    // Same file name in different folders, so the two collide only once they are in the trash.
    const auto first = makeFile ("A/Kick.qmp", "first");
    const auto second = makeFile ("B/Kick.qmp", "second");

    // An item whose information file went missing still owns its name.
    const auto orphan = trash.getChildFile ("files/Snare.qmp");
    ASSERT_TRUE (orphan.getParentDirectory().createDirectory());
    ASSERT_TRUE (orphan.replaceWithText ("orphan"));
    const auto snare = makeFile ("Snare.qmp", "snare");

    for (const auto& item : { first, second, snare })
        ASSERT_TRUE (moveToTrash (item).wasOk()) << item.getFullPathName();

    const auto entries = trashed();
    // Three and not four, because the orphan has no information file and trashed() can't list it.
    // It is checked by its contents further down.
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries.at (first.getFullPathName()).file.loadFileAsString(), "first");
    EXPECT_EQ (entries.at (second.getFullPathName()).file.loadFileAsString(), "second");
    EXPECT_EQ (entries.at (snare.getFullPathName()).file.loadFileAsString(), "snare");
    EXPECT_NE (entries.at (first.getFullPathName()).file, entries.at (second.getFullPathName()).file);
    EXPECT_EQ (orphan.loadFileAsString(), "orphan");
}

TEST_F (FreedesktopTrashTest, AnItemSetAsideUnderAWorkNameIsRecordedAndNamedAsItsOriginal)
{
    // A replaced bank waits under a hidden name; restored, it must come back as the bank.
    const auto bank = items.getChildFile ("User");
    makeFile (".vortel-User.backup/Kit.qmp", "kit");
    const auto backup = items.getChildFile (".vortel-User.backup");
    makeFile ("User/Fresh.qmp", "fresh");

    // The first path is what gets moved, the second is what gets recorded and gives the item its
    // name in the trash.
    ASSERT_TRUE (moveToTrash (backup, bank).wasOk());

    EXPECT_FALSE (backup.exists());
    // The path being recorded is occupied by a live bank at this moment, and the move must leave
    // that one alone.
    EXPECT_EQ (bank.getChildFile ("Fresh.qmp").loadFileAsString(), "fresh");

    const auto entries = trashed();
    ASSERT_EQ (entries.size(), 1u);
    const auto& entry = entries.at (bank.getFullPathName());
    // The trash was empty, so the name "User" was free and no variation of it is acceptable.
    EXPECT_EQ (entry.file, trash.getChildFile ("files/User"));
    EXPECT_EQ (entry.file.getChildFile ("Kit.qmp").loadFileAsString(), "kit");
}

TEST_F (FreedesktopTrashTest, AnyNameIsEncodedAsPlainTextAndDecodesToTheOriginalPath)
{
    // The literal "%41" has to come back as "%41" and not as "A", so the percent sign itself needs
    // escaping, and a raw line break would split the "Path=" line. The long names fit the usual
    // limit of 255 bytes, but not with ".trashinfo" added: 250 + 10 = 260. In the last one nearly
    // all the length is extension, so shortening only the part before the dot can't be enough.
    const juce::String names[] = {
        "Kick with spaces.qmp",
        "100% Kick %41.qmp",
        "two\nlines.qmp",
        "carriage\rreturn=and;semicolon+plus.qmp",
        juce::CharPointer_UTF8 ("Caf\xc3\xa9 Tambor \xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0.qmp"),
        "Kick 1.2",
        ".hidden",
        juce::String::repeatedString ("k", 250),
        "k." + juce::String::repeatedString ("x", 250),
    };

    for (const auto& name : names)
    {
        // The file's contents are its own name, so reading it back proves that the entry leads to
        // the right item.
        const auto item = makeFile (name, name);
        ASSERT_TRUE (item.existsAsFile()) << name;
        const auto result = moveToTrash (item);
        ASSERT_TRUE (result.wasOk()) << name << ": " << result.getErrorMessage();
        EXPECT_FALSE (item.exists()) << name;

        const auto entries = trashed();
        // The trash fills up over the rounds, so this looks for the one path and not for a total.
        ASSERT_EQ (entries.count (item.getFullPathName()), 1u) << name;
        const auto& entry = entries.at (item.getFullPathName());
        EXPECT_EQ (entry.file.loadFileAsString(), name);

        // One line of printable ASCII, whatever the name holds.
        for (const auto character : entry.encodedPath)
            EXPECT_TRUE (character > ' ' && character < 0x7f) << name;
    }
}

TEST_F (FreedesktopTrashTest, ALinkIsTrashedItselfAndWhatItPointsToStays)
{
    const auto target = makeFile ("Target.qmp", "target");
    const auto targetFolder = items.getChildFile ("Target Bank");
    makeFile ("Target Bank/Inside.qmp", "inside");

    // The targets are absolute paths, so a link means the same thing after it has moved into the
    // trash.
    const std::pair<juce::String, juce::String> links[] = {
        { "File link.qmp", target.getFullPathName() },
        { "Folder link", targetFolder.getFullPathName() },
        { "Dangling link.qmp", items.getChildFile ("gone").getFullPathName() },
    };

    for (const auto& [name, pointsTo] : links)
    {
        const auto link = items.getChildFile (name);
        ASSERT_EQ (symlink (pointsTo.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        ASSERT_TRUE (moveToTrash (link).wasOk()) << name;
        // Asks about the link itself. A check that follows links would report the dangling one as
        // absent even before the move.
        EXPECT_EQ (modeOf (link), 0u) << name;

        const auto entry = trashed().at (link.getFullPathName());
        EXPECT_TRUE (S_ISLNK (modeOf (entry.file))) << name;
        EXPECT_EQ (entry.file.getLinkedTarget().getFullPathName(), pointsTo) << name;
    }

    // Had a move followed its link, the target would be gone from here or emptied.
    EXPECT_EQ (target.loadFileAsString(), "target");
    EXPECT_EQ (targetFolder.getChildFile ("Inside.qmp").loadFileAsString(), "inside");
}

TEST_F (FreedesktopTrashTest, AMoveThatCantBeMadeFailsAndLeavesTheItemAndTheTrashAsTheyWere)
{
    EXPECT_TRUE (moveToTrash (items.getChildFile ("missing.qmp")).failed());
    EXPECT_TRUE (moveToTrash (juce::File()).failed());
    EXPECT_TRUE (trashed().empty());

    struct Case
    {
        const char* description;
        std::function<void()> spoilTrash;
    };

    // A failed ASSERT inside this lambda leaves only the lambda, not the test, and compiles only
    // because the lambda returns nothing.
    const auto makeFileAt = [] (const juce::File& file)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("not a folder"));
    };

    // Each case puts a plain file where the trash needs a folder. With the third, "info/" can
    // still be created and written to, so the failure may come only after an information file
    // exists.
    const Case cases[] = {
        { "the trash is a file", [&] { makeFileAt (trash); } },
        { "its info folder is a file", [&] { makeFileAt (trash.getChildFile ("info")); } },
        { "its files folder is a file", [&] { makeFileAt (trash.getChildFile ("files")); } },
    };

    for (const auto& c : cases)
    {
        // Removes the previous round's obstacle, so each case meets only its own.
        dataHome.deleteRecursively();
        c.spoilTrash();
        const auto item = makeFile ("Kick.qmp", "kick");

        const auto result = moveToTrash (item);
        EXPECT_TRUE (result.failed()) << c.description;
        EXPECT_TRUE (result.getErrorMessage().contains ("Kick.qmp")) << c.description;
        EXPECT_EQ (item.loadFileAsString(), "kick") << c.description;
        // A missing path or a plain file has no children, so this count says most in the third
        // case, where an information file could have been left behind.
        EXPECT_EQ (trash.getChildFile ("info").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.description;
    }
}

TEST_F (FreedesktopTrashTest, AReadOnlyTrashFailsAndTheItemStays)
{
    const auto item = makeFile ("Kick.qmp", "kick");
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");
    ASSERT_TRUE (files.createDirectory());
    ASSERT_TRUE (info.createDirectory());
    // Read and enter but not write, so no information file can be created while the folder can
    // still be listed.
    ASSERT_EQ (chmod (info.getFullPathName().toRawUTF8(), 0500), 0);

    // Returns one bool instead of using EXPECT, because it may run in a forked child, whose
    // recorded failures would never reach the parent's test result.
    const auto moveRefused = [&]
    {
        return moveToTrash (item).failed() && item.loadFileAsString() == "kick"
               && info.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0
               && files.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0;
    };

    if (geteuid() != 0)
    {
        EXPECT_TRUE (moveRefused());
        return;
    }

    // Root writes into read-only folders, so an ordinary user who owns all of this tries the move.
    constexpr uid_t nobody = 65534;

    // Everything has to belong to that user, or the move could fail for lack of rights elsewhere
    // and the read-only "info/" would prove nothing.
    for (const auto& owned : { sandbox, items, item, dataHome, trash, files, info })
        ASSERT_EQ (lchown (owned.getFullPathName().toRawUTF8(), nobody, nobody), 0) << owned.getFullPathName();

    const auto child = fork();
    ASSERT_GE (child, 0);

    // The group is changed first, since a process that has given up root may no longer change it.
    // _exit ends the child without running the test program's exit handlers a second time. The
    // exit code is 0 only if both changes worked and the move was refused.
    if (child == 0)
        _exit (setgid (nobody) == 0 && setuid (nobody) == 0 && moveRefused() ? 0 : 1);

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    // The exit code means something only after a normal exit, so a child killed by a signal fails
    // here too.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    EXPECT_EQ (item.loadFileAsString(), "kick");
}

TEST_F (FreedesktopTrashTest, AFailedRenameTakesBackItsInformationFile)
{
    // The folder that holds the trash can't be renamed into it.
    makeFile ("Kick.qmp", "kick");
    // Creates the trash and leaves one information file in it, the baseline for the counts below.
    ASSERT_TRUE (moveToTrash (items.getChildFile ("Kick.qmp")).wasOk());

    // The trash lies inside this folder, and a rename can't put a folder beneath itself.
    EXPECT_TRUE (moveToTrash (dataHome).failed());
    EXPECT_TRUE (dataHome.isDirectory());
    // Counts files of any name, so a leftover temporary file would show up as well as a
    // ".trashinfo". The one allowed is Kick's.
    EXPECT_EQ (trash.getChildFile ("info").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (trashed().size(), 1u);
}

TEST_F (FreedesktopTrashTest, AnItemOnAnotherFileSystemStaysWhereItIs)
{
    // Shared memory is a file system of its own on Linux; the trash goes there, the item stays home.
    const auto otherDataHome = juce::File ("/dev/shm").getNonexistentChildFile ("tamborell-trash-test", "");

    if (! otherDataHome.createDirectory())
        GTEST_SKIP() << "no second file system to test with";

    struct stat here {}, there {};
    stat (items.getFullPathName().toRawUTF8(), &here);
    stat (otherDataHome.getFullPathName().toRawUTF8(), &there);

    // The device number identifies the file system. If both match, a rename would simply work and
    // there would be nothing to test.
    if (here.st_dev == there.st_dev)
    {
        otherDataHome.deleteRecursively();
        GTEST_SKIP() << "shared memory is on the same file system here";
    }

    setenv ("XDG_DATA_HOME", otherDataHome.getFullPathName().toRawUTF8(), 1);
    const auto item = makeFile ("Kick.qmp", "kick");

    const auto result = moveToTrash (item);
    const auto otherInfo = otherDataHome.getChildFile ("Trash/info");
    // Counted before the folder is deleted. It lies outside the sandbox, so TearDown won't remove
    // it, and this test has to do so on each way out once it exists.
    const auto leftInTrash = otherInfo.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    otherDataHome.deleteRecursively();

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("another drive")) << result.getErrorMessage();
    EXPECT_EQ (item.loadFileAsString(), "kick");
    EXPECT_EQ (leftInTrash, 0);
}

TEST_F (FreedesktopTrashTest, TheHomeTrashFollowsAnAbsoluteDataHomeOnly)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case
    {
        // A null pointer stands for an unset variable, which is a different case from an empty
        // one.
        const char* dataHome;
        juce::File expected;
    };

    // Unset, empty and relative values all fall back to the folder under home; only the absolute
    // path is followed, with "Trash" added to it.
    const Case cases[] = {
        { nullptr, home.getChildFile (".local/share/Trash") },
        { "", home.getChildFile (".local/share/Trash") },
        { "relative/share", home.getChildFile (".local/share/Trash") },
        { "/elsewhere/share", juce::File ("/elsewhere/share/Trash") },
    };

    for (const auto& c : cases)
    {
        // setenv needs a real string, so the null case has to go through unsetenv.
        if (c.dataHome == nullptr)
            unsetenv ("XDG_DATA_HOME");
        else
            setenv ("XDG_DATA_HOME", c.dataHome, 1);

        EXPECT_EQ (tamborell::platform::homeTrashFolder(), c.expected) << (c.dataHome != nullptr ? c.dataHome : "(unset)");
    }
}
