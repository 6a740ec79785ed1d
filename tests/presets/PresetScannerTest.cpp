// The scanner lists what a musician saved and nothing else: whatever else a preset tree holds
// (devices, FIFOs, links, huge files, odd names) ends skipped or listed, never in a hang, a
// crash or a changed file; and however scans are restarted, the lists end as the disk is.
#include "PresetTree.h"
#include <fcntl.h>
#include <set>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <utime.h>

using namespace vortel;
using namespace tamborell::test;

namespace
{
    struct PresetScannerTest : public PresetTreeTest
    {
        PresetScannerTest()
        {
            library.setDefaultLocation (presetTreeRoot().getFullPathName());
            library.setExcludedFolderNames ({ "Patterns" }, false);
        }

        std::set<juce::String> listedNames() const
        {
            std::set<juce::String> names;

            for (const auto& entry : library.getPresets())
                names.insert (entry.bank + "/" + entry.category + "/" + entry.name);

            return names;
        }

        PresetLibrary library;
    };

    void makeLink (const juce::String& target, const juce::File& at)
    {
        at.getParentDirectory().createDirectory();
        ASSERT_EQ (symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
    }

    // A file under a name that is not UTF-8, made with the raw bytes.
    void makeFileWithRawName (const juce::File& folder, const char* rawName)
    {
        const auto path = folder.getFullPathName().toStdString() + "/" + rawName;
        const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE (fd, 0);
        ::close (fd);
    }

    void makeSocket (const juce::File& at)
    {
        const auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE (fd, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = at.getFullPathName().toStdString();
        ASSERT_LT (path.size(), sizeof (address.sun_path));
        std::strcpy (address.sun_path, path.c_str());
        ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        ::close (fd);
    }

    // Many presets in a few categories, as a large user library holds them.
    void makeLargeTree (const juce::File& root, int count)
    {
        for (int i = 0; i < count; ++i)
            writePreset (root.getChildFile ("User/Category " + juce::String (i % 20) + "/Preset " + juce::String (i) + ".qmp"),
                         "<PresetMetadata rating=\"" + juce::String (i % 6) + "\"/>");
    }
}

TEST_F (PresetScannerTest, ListsRegularPresetFilesOnlyAndChangesNothing)
{
    const auto root = presetTreeRoot();
    const auto user = root.getChildFile ("User");
    writePreset (user.getChildFile ("Good.qmp"), "<PresetMetadata rating=\"3\" tags=\"warm\" author=\"Ana\"/>");
    writePreset (user.getChildFile ("A.QMP"));
    writePreset (user.getChildFile ("a.qmp.bak"));
    writePreset (user.getChildFile ("back\\slash.qmp"));
    writePreset (user.getChildFile ("new\nline.qmp"));
    writePreset (user.getChildFile ("Odd.qmp"), "<PresetMetadata rating=\"99999999999999999999999\"/>");
    writePreset (root.getChildFile ("Direct.qmp"));
    writePreset (root.getChildFile ("Factory/Bass/Kick.qmp"));
    writePreset (root.getChildFile ("Patterns/p.qmp"));
    writePreset (root.getChildFile ("patterns/q.qmp"));
    writePreset (root.getChildFile (".vortel-x.importing/i.qmp"));
    writePreset (root.getChildFile (".Vortel-x/v.qmp"));
    writePreset (root.getChildFile ("User/Drums/Old/Deep.qmp"));

    // What must never be opened as a preset, or entered as a folder.
    ASSERT_EQ (mkfifo (user.getChildFile ("Fifo.qmp").getFullPathName().toRawUTF8(), 0644), 0);
    makeSocket (user.getChildFile ("Socket.qmp"));
    const bool haveDevice = mknod (user.getChildFile ("Device.qmp").getFullPathName().toRawUTF8(), S_IFCHR | 0644, makedev (1, 3)) == 0;
    makeLink (user.getChildFile ("Good.qmp").getFullPathName(), user.getChildFile ("Link.qmp"));
    makeLink ("nowhere.qmp", user.getChildFile ("Dangling.qmp"));
    makeLink ("..", user.getChildFile ("Up"));
    makeLink (root.getFullPathName(), root.getChildFile ("Factory/Root"));
    writePreset (juce::File ("~/outside/Linked/Out.qmp"));
    makeLink (juce::File ("~/outside/Linked").getFullPathName(), root.getChildFile ("Linked"));
    makeFileWithRawName (user, "Bad\xff\xfe.qmp");

    // A gigabyte that takes no disk; listed, but not read.
    writePreset (user.getChildFile ("Huge.qmp"), "<PresetMetadata rating=\"4\"/>");
    ASSERT_EQ (truncate (user.getChildFile ("Huge.qmp").getFullPathName().toRawUTF8(), 1024LL * 1024 * 1024), 0);

    // Folders nested far past any bank and category.
    auto deep = root.getChildFile ("Nest");
    for (int i = 0; i < 20; ++i)
        deep = deep.getChildFile ("d" + juce::String (i));
    writePreset (deep.getChildFile ("TooDeep.qmp"));
    writePreset (root.getChildFile ("Nest/d0/d1/Shallow.qmp"));

    const auto before = snapshotOf (root);
    ASSERT_TRUE (scanToEnd (library));

    std::set<juce::String> expected {
        "User/All Presets/Good", "User/All Presets/A", "User/All Presets/back\\slash", "User/All Presets/new\nline",
        "User/All Presets/Odd", "User/All Presets/Huge", "Factory/All Presets/Direct", "Factory/Bass/Kick",
        ".Vortel-x/All Presets/v", "User/Drums/Deep", "Nest/d0/Shallow",
    };

    auto names = listedNames();

    // The file whose name is not UTF-8 is skipped or listed; if listed, it reads as an empty preset.
    for (const auto& entry : library.getPresets())
        if (entry.name.startsWith ("Bad"))
        {
            EXPECT_EQ (entry.rating, 0);
            names.erase (entry.bank + "/" + entry.category + "/" + entry.name);
        }

    EXPECT_EQ (names, expected);
    EXPECT_EQ (findPreset (library, "Good")->rating, 3);
    EXPECT_EQ (findPreset (library, "Good")->tags, "warm");
    EXPECT_EQ (findPreset (library, "Odd")->rating, 5);
    EXPECT_EQ (findPreset (library, "Huge")->rating, 0);
    EXPECT_EQ (findPreset (library, "Direct")->favoriteKey, root.getChildFile ("Direct.qmp").getFullPathName());

    // One category entry for Drums, though Old lies inside it.
    int drums = 0;
    for (const auto& folder : library.getFolders())
        drums += folder.bank == "User" && folder.category == "Drums" ? 1 : 0;
    EXPECT_EQ (drums, 1);

    EXPECT_EQ (snapshotOf (root), before);
    EXPECT_EQ (library.getStatusText(), juce::String ((int) library.getPresets().size()) + " presets");
    juce::ignoreUnused (haveDevice);
}

TEST_F (PresetScannerTest, AnUnchangedTreeIsCheckedNotReadAgain)
{
    const auto preset = presetTreeRoot().getChildFile ("User/Pad.qmp");
    writePreset (preset, "<PresetMetadata rating=\"3\"/>");
    writePreset (presetTreeRoot().getChildFile ("User/Other.qmp"));
    ASSERT_TRUE (scanToEnd (library));
    ASSERT_EQ (findPreset (library, "Pad")->rating, 3);

    // The same size and time, so only reading the file would show the new rating.
    const auto then = preset.getLastModificationTime();
    writePreset (preset, "<PresetMetadata rating=\"4\"/>");
    ASSERT_TRUE (preset.setLastModificationTime (then));

    int emptied = 0;
    library.onListsChanged = [&] { emptied += library.getPresets().isEmpty() ? 1 : 0; };
    library.rescanPresets();
    EXPECT_EQ (library.getStatusText(), "Checking presets...");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return library.isScanComplete(); }));
    EXPECT_EQ (emptied, 0);
    EXPECT_EQ (findPreset (library, "Pad")->rating, 3);
    EXPECT_EQ (library.getStatusText(), "2 presets");

    // Touched from outside: read again.
    ASSERT_TRUE (preset.setLastModificationTime (then + juce::RelativeTime::seconds (5)));
    ASSERT_TRUE (scanToEnd (library));
    EXPECT_EQ (findPreset (library, "Pad")->rating, 4);

    // The library's own edit updates its stamp, so the next scan is again only a check.
    ASSERT_TRUE (library.setPresetMetadata (preset, { 1, "soft", {} }).wasOk());
    EXPECT_EQ (findPreset (library, "Pad")->rating, 1);

    const ScanStamp written { "preset:User/Pad.qmp", preset.getLastModificationTime().toMilliseconds(), preset.getSize() };
    EXPECT_TRUE (library.getLastScanStamps().contains (written));

    const auto emptiedBefore = emptied;
    library.rescanPresets();
    EXPECT_EQ (library.getStatusText(), "Checking presets...");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return library.isScanComplete(); }));
    EXPECT_EQ (emptied, emptiedBefore);
    EXPECT_EQ (findPreset (library, "Pad")->tags, "soft");
    EXPECT_TRUE (library.getLastScanStamps().contains (written));
}

TEST_F (PresetScannerTest, ARescanHalfWayEndsWithEveryPresetOnDiskOnce)
{
    makeLargeTree (presetTreeRoot(), 2000);
    ASSERT_TRUE (scanToEnd (library, 120000.0));
    ASSERT_EQ (library.getPresets().size(), 2000);

    // A change on disk makes the next scan rebuild the lists; half-way through, another starts.
    writePreset (presetTreeRoot().getChildFile ("User/New.qmp"));
    library.rescanPresets();

    bool rebuilding = false, restarted = false;
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        rebuilding = rebuilding || library.getPresets().size() < 1000;

        if (rebuilding && ! restarted && library.getPresets().size() >= 1000)
        {
            EXPECT_TRUE (library.isScanning());
            restarted = true;
            library.rescanPresets();
        }

        return restarted && library.isScanComplete();
    }, 120000.0));

    const auto onDisk = presetTreeRoot().findChildFiles (juce::File::findFiles, true, "*.qmp").size();
    EXPECT_EQ (onDisk, 2001);
    EXPECT_EQ (library.getPresets().size(), onDisk);

    std::set<juce::String> paths;
    for (const auto& entry : library.getPresets())
        paths.insert (entry.path);
    EXPECT_EQ ((int) paths.size(), onDisk);
}

TEST_F (PresetScannerTest, DestroyingTheLibraryDuringAScanReturnsAtOnce)
{
    makeLargeTree (presetTreeRoot(), 2000);

    int changes = 0;
    auto scanning = std::make_unique<PresetLibrary>();
    scanning->setDefaultLocation (presetTreeRoot().getFullPathName());
    scanning->onListsChanged = [&changes] { ++changes; };
    scanning->rescanPresets();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return scanning->getPresets().size() >= 50; }));
    ASSERT_FALSE (scanning->isScanComplete());

    // At 3 ms a preset the rest of the scan would take seconds; the scanner ends between two.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    scanning.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);

    // What the scanner had queued reaches no one.
    const auto changesBefore = changes;
    pumpMessagesFor (100);
    EXPECT_EQ (changes, changesBefore);
}

TEST_F (PresetScannerTest, AMissingOrReadOnlyRootEndsInAnEmptyListOrAClearResult)
{
    const auto missing = presetTreeRoot().getChildFile ("Nothing Here");
    library.setDefaultLocation (missing.getFullPathName());
    ASSERT_TRUE (scanToEnd (library));
    EXPECT_TRUE (library.getPresets().isEmpty());
    EXPECT_EQ (library.getStatusText(), "0 presets");
    EXPECT_FALSE (missing.exists());

    // A tree the user made read-only, files and folders.
    const auto preset = presetTreeRoot().getChildFile ("Locked/User/Mine.qmp");
    writePreset (preset, "<PresetMetadata rating=\"2\"/>");
    chmod (preset.getFullPathName().toRawUTF8(), 0444);
    chmod (preset.getParentDirectory().getFullPathName().toRawUTF8(), 0555);
    chmod (presetTreeRoot().getChildFile ("Locked").getFullPathName().toRawUTF8(), 0555);

    library.setDefaultLocation (presetTreeRoot().getChildFile ("Locked").getFullPathName());
    ASSERT_TRUE (scanToEnd (library));
    ASSERT_NE (findPreset (library, "Mine"), nullptr);
    EXPECT_EQ (findPreset (library, "Mine")->rating, 2);

    const auto before = snapshotOf (presetTreeRoot());
    const auto result = library.setPresetMetadata (preset, { 5, "x", "y" });
    EXPECT_EQ (result.getErrorMessage(), "Could not write preset metadata");
    EXPECT_EQ (findPreset (library, "Mine")->rating, 2);
    EXPECT_EQ (snapshotOf (presetTreeRoot()), before);

    // Marking it a favourite needs only the settings folder.
    EXPECT_TRUE (library.setFavorite (findPreset (library, "Mine")->favoriteKey, true).wasOk());
    EXPECT_TRUE (findPreset (library, "Mine")->isFavorite);

    chmod (presetTreeRoot().getChildFile ("Locked").getFullPathName().toRawUTF8(), 0755);
    chmod (preset.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
}
