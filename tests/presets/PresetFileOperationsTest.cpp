// Changing the preset tree never costs the user a preset: a typed name lands exactly in the
// folder it was meant for or is refused with nothing touched, a dot is part of a name, a move or
// rename never replaces a file, deleting goes to the restorable trash, favourite marks follow
// their presets across instances, and a tree that can't be changed fails with its message.
#include "PresetTree.h"
#include "presets/PresetFavorites.h"
#include "presets/PresetFileOperations.h"
#include <cstdlib>
#include <sys/wait.h>
#include <utime.h>

using namespace vortel;
using namespace tamborell::test;

namespace
{
    juce::File root() { return presetTreeRoot(); }
    juce::File favoritesFile() { return juce::File ("~/Documents/Quillmere/Settings/Tamborell.fav"); }
    // Each trashed item lies here under its own name, and the sibling "info" folder holds a
    // .trashinfo record for it. That layout is what the deletion tests look up.
    juce::File trashFiles() { return juce::File ("~/.local/share/Trash/files"); }

    // Two libraries share one tree and one favourites file, as two running instances do. The
    // ready-made operations act on the first library; a test that needs the second instance wraps
    // "other" in operations of its own.
    struct PresetFileOperationsTest : public PresetTreeTest
    {
        PresetFileOperationsTest()
        {
            // Clears the whole trash, records included, so an item left by an earlier test can't
            // collide with a name looked up later or spoil a count of zero.
            trashFiles().getParentDirectory().deleteRecursively();
            // The rating and author are checked again after two renames, to show that the entry's
            // metadata travels with it.
            writePreset (root().getChildFile ("User/Kick.qmp"), "<PresetMetadata rating=\"3\" tags=\"deep\" author=\"Ana\"/>");
            writePreset (root().getChildFile ("User/Drums/Snare.qmp"));
            writePreset (root().getChildFile ("Factory/(Init).qmp"));
            root().getChildFile ("Patterns").createDirectory();

            for (auto* each : { &library, &other })
            {
                each->setDefaultLocation (root().getFullPathName());
                each->setExcludedFolderNames ({ "Patterns" }, false);
                each->setHandOverPause (0);
            }

            // EXPECT, because the fatal ASSERT macros can't be used in a constructor. Only
            // "library" is scanned here; "other" knows no presets until a test scans it.
            EXPECT_TRUE (scanToEnd (library));
        }

        // An empty relative path gives the root itself, which the read-only test relies on when it
        // locks the root along with its folders.
        juce::String path (const juce::String& relative) const { return root().getChildFile (relative).getFullPathName(); }

        PresetLibrary library, other;
        // Declared after "library", which it is built on: members are constructed in this order
        // and destroyed in reverse, so the library outlives its operations.
        PresetFileOperations operations { library };
    };

    // Sets a variable for the length of a scope and puts the old value back even when an ASSERT
    // leaves the test early. A variable that was unset comes back as an empty string, which the
    // XDG rules treat the same as unset.
    struct EnvironmentVariable
    {
        EnvironmentVariable (const char* nameToSet, const juce::String& value)
            : name (nameToSet), old (std::getenv (nameToSet))
        {
            setenv (name, value.toRawUTF8(), 1);
        }

        ~EnvironmentVariable() { setenv (name, old.toRawUTF8(), 1); }

        // Just the pointer is kept and it is used again in the destructor, so the name must
        // outlive this object; a string literal does.
        const char* name;
        // A copy, since the text getenv points to may be gone once setenv has replaced it.
        const juce::String old;
    };
}

TEST_F (PresetFileOperationsTest, NamesThatCouldLeaveTheirFolderAreRefusedAndTouchNothing)
{
    // What a typed name does as a folder name. As a bank, the first two both give no folder. As a
    // category they differ: one that cleans to nothing means the bank itself, one that is refused
    // makes the whole target invalid. A usable name would really create a folder.
    enum AsFolder { cleansToNothing, refused, usable };
    // A null renameError marks a name that is fine for a preset, such as "Patterns"; renaming to
    // it would succeed and change the tree, so that step is left out.
    struct Case { juce::String name; const char* renameError; AsFolder asFolder; };

    const Case cases[] {
        { "", "Preset name cannot be empty", cleansToNothing },
        { "   ", "Preset name cannot be empty", cleansToNothing },
        { "/", "Preset name cannot be empty", cleansToNothing },
        { ".qmp", "Preset name cannot be empty", usable },
        { ".", "Preset name is not valid", refused },
        { "..", "Preset name is not valid", refused },
        { "...", "Preset name is not valid", refused },
        { ". .", "Preset name is not valid", refused },
        { ".vortel-Kick.writing", "Preset name is not valid", refused },
        { "Line\nBreak", "Preset name is not valid", refused },
        { "Tab\tName", "Preset name is not valid", refused },
        { juce::String ("Bell") + juce::String::charToString (0x7f), "Preset name is not valid", refused },
        { juce::String ("C1") + juce::String::charToString (0x85), "Preset name is not valid", refused },
        // What stands for no folder, or for the patterns, names no bank or category.
        { "Patterns", nullptr, refused },
        { "patterns", nullptr, refused },
        { "Favorites", nullptr, refused },
        { "FAVORITES", nullptr, refused },
        { "All Presets", nullptr, refused },
        { "All Categories", nullptr, cleansToNothing },
    };

    const auto home = juce::File ("~");
    // Covers the whole home folder, not just the preset tree, so a name that climbs out with ".."
    // or a stray change to the settings or the trash shows up too.
    const auto before = snapshotOf (home);
    const auto kick = path ("User/Kick.qmp");

    for (const auto& c : cases)
    {
        if (c.renameError != nullptr)
        {
            EXPECT_EQ (operations.renamePreset (kick, c.name).getErrorMessage(), c.renameError) << c.name;
        }

        // ".qmp" is empty as a preset name, because the typed extension is taken off, but it is an
        // ordinary folder name. Creating it would break the snapshot comparison.
        if (c.asFolder == usable)
            continue;

        // An unusable bank name resolves to an empty File instead of an error, so each operation
        // has to refuse such a target itself.
        const auto bank = operations.resolveFolderTarget (c.name, {});
        EXPECT_EQ (bank.folder, juce::File()) << c.name;
        EXPECT_EQ (operations.createFolder (bank, true, true).getErrorMessage(), "Preset location is not valid") << c.name;
        EXPECT_EQ (operations.movePreset (kick, bank).getErrorMessage(), "Preset location is not valid") << c.name;
        EXPECT_EQ (operations.deleteFolder (bank).getErrorMessage(), "Preset location is not valid") << c.name;

        // A category that cleans to nothing is the bank itself.
        EXPECT_EQ (operations.createFolder (operations.resolveFolderTarget ("User", c.name), true, true).getErrorMessage(),
                   c.asFolder == cleansToNothing ? "Preset location already exists" : "Preset location is not valid") << c.name;
    }

    ASSERT_TRUE (pumpMessagesUntil ([&] { return library.isScanComplete(); }));
    EXPECT_EQ (snapshotOf (home), before);
}

TEST_F (PresetFileOperationsTest, ATargetIsActedOnOnlyWhereItsNamesResolveAndNeverThroughALink)
{
    const auto outside = juce::File ("~/outside");
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), path ("Linked").toRawUTF8()), 0);
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), path ("User/LinkedCategory").toRawUTF8()), 0);
    // Taken after the links are made, so they belong to the expected state.
    const auto before = snapshotOf (juce::File ("~"));
    const auto kick = path ("User/Kick.qmp");

    // A target whose folder was made up elsewhere, or names a place its bank doesn't resolve to.
    const FolderTarget forged[] {
        { "User", {}, outside },
        { "User", {}, root().getChildFile ("User/../..") },
        { "User", "Drums", root().getChildFile ("Other/Drums") },
        { "Linked", {}, root().getChildFile ("Linked") },
        { "User", "LinkedCategory", root().getChildFile ("User/LinkedCategory") },
    };

    // The first three targets pair names with a folder those names don't lead to. In the last two
    // the folder matches the names, but it is a symbolic link to a place outside the tree, so
    // comparing paths alone would let them through.
    for (const auto& target : forged)
    {
        EXPECT_EQ (operations.movePreset (kick, target).getErrorMessage(), "Preset location is not valid") << target.folder.getFullPathName();
        EXPECT_EQ (operations.deleteFolder (target).getErrorMessage(), "Preset location is not valid") << target.folder.getFullPathName();
        // With false as the second argument an existing folder is no error, so the refusal here
        // can't come from the check for existing folders.
        EXPECT_EQ (operations.createFolder (target, false, false).getErrorMessage(), "Preset location is not valid") << target.folder.getFullPathName();
    }

    EXPECT_EQ (snapshotOf (juce::File ("~")), before);
    // A move through either link would have left Kick.qmp in here.
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (PresetFileOperationsTest, ADotIsPartOfANameAndATypedExtensionIsNotDoubled)
{
    // Bait for treating the last dot as the start of an extension: "Kick 1.2" would then lose its
    // ".2" and land on this file, "Kick 1.qmp".
    writePreset (root().getChildFile ("User/Kick 1.qmp"));
    ASSERT_TRUE (scanToEnd (library));

    struct Case { const char* typed; const char* file; };

    const Case cases[] {
        { "Kick 1.2", "Kick 1.2.qmp" },
        { "  Hat.qmp ", "Hat.qmp" },
        { "Ride.QMP", "Ride.qmp" },
        { "Crash.qmp.qmp", "Crash.qmp.qmp" },
        { "Up/../Out", "Up..Out.qmp" },   // what file names can't hold is dropped, the rest stays here
        { "..Hidden", "..Hidden.qmp" },
    };

    // One preset goes through all the cases, each starting from the name the last one gave it:
    // Kick, Kick 1.2, Hat, Ride and so on. A failed rename therefore has to end the test, as the
    // next case would start from a missing file.
    auto current = path ("User/Kick.qmp");

    for (const auto& c : cases)
    {
        const auto result = operations.renamePreset (current, c.typed);
        ASSERT_TRUE (result.wasOk()) << c.typed << ": " << result.getErrorMessage();

        // For "Up/../Out" only the slashes go, which leaves "Up..Out" as a single name inside
        // User; nothing is followed upwards.
        const auto renamed = root().getChildFile ("User").getChildFile (c.file);
        EXPECT_TRUE (renamed.existsAsFile()) << c.typed;
        EXPECT_FALSE (juce::File (current).exists()) << c.typed;
        EXPECT_TRUE (root().getChildFile ("User/Kick 1.qmp").existsAsFile()) << c.typed;
        // The model's name loses one extension at most, so Crash.qmp.qmp has to be listed as
        // "Crash.qmp".
        ASSERT_NE (findPreset (library, renamed.getFileNameWithoutExtension()), nullptr) << c.typed;
        current = renamed.getFullPathName();
    }

    // A name that is taken is refused, however its dots fall; neither file changes.
    ASSERT_TRUE (operations.renamePreset (current, "Kick 1.2").wasOk());
    const auto snare = path ("User/Drums/Snare.qmp");
    // Snare lies in Drums and a rename stays in its folder, so the name has to be taken there; the
    // Kick 1.2 in User is no obstacle to it.
    writePreset (root().getChildFile ("User/Drums/Kick 1.2.qmp"));
    const auto before = snapshotOf (root());
    EXPECT_EQ (operations.renamePreset (snare, "Kick 1.2").getErrorMessage(), "A preset with this name already exists");
    EXPECT_EQ (operations.renamePreset (snare, "Kick 1.2.qmp").getErrorMessage(), "A preset with this name already exists");
    EXPECT_EQ (snapshotOf (root()), before);
}

TEST_F (PresetFileOperationsTest, MovesAndRenamesKeepTheModelTheMarksAndTheStampsInStep)
{
    // Scanned before the marks are set, so this instance's own idea of the favourites is out of
    // date when it renames Kick below.
    ASSERT_TRUE (scanToEnd (other));
    ASSERT_TRUE (library.setFavorite ("User/Drums/Snare.qmp", true).wasOk());
    ASSERT_TRUE (library.setFavorite ("User/Kick.qmp", true).wasOk());

    juce::Array<std::pair<juce::File, juce::File>> moves;
    // Hooked to the first instance's operations only. The rename of Kick to Boom by the other
    // instance is not recorded, which is why the count is 1 after the rename to Thump.
    operations.onItemMoved = [&] (const juce::File& from, const juce::File& to) { moves.add ({ from, to }); };

    // The other instance has not seen the marks, and still moves them with its presets.
    PresetFileOperations otherOperations (other);
    ASSERT_TRUE (otherOperations.renamePreset (path ("User/Kick.qmp"), "Boom").wasOk());
    // The key is replaced where it stood: Kick was marked second, so Boom is second.
    EXPECT_EQ (readFavoriteKeys (favoritesFile()), juce::StringArray ({ "User/Drums/Snare.qmp", "User/Boom.qmp" }));

    // A rename in place: the entry keeps its metadata, the stamps follow, no rescan is needed.
    ASSERT_TRUE (scanToEnd (library));
    // The scan just before is needed because the other instance did the last rename, and this
    // library still listed the preset as Kick.
    ASSERT_TRUE (operations.renamePreset (path ("User/Boom.qmp"), "Thump").wasOk());
    ASSERT_EQ (moves.size(), 1);
    EXPECT_EQ (moves[0].first.getFullPathName(), path ("User/Boom.qmp"));
    EXPECT_EQ (moves[0].second.getFullPathName(), path ("User/Thump.qmp"));
    EXPECT_FALSE (library.isScanning());

    const auto* thump = findPreset (library, "Thump");
    ASSERT_NE (thump, nullptr);
    EXPECT_EQ (thump->path, path ("User/Thump.qmp"));
    // The key is the path relative to the preset root, so it has to change along with the full
    // path or the mark would no longer match.
    EXPECT_EQ (thump->favoriteKey, "User/Thump.qmp");
    EXPECT_TRUE (thump->isFavorite);
    EXPECT_EQ (thump->rating, 3);
    EXPECT_EQ (thump->author, "Ana");
    EXPECT_EQ (findPreset (library, "Boom"), nullptr);

    // The next scan finds nothing changed: a rating changed behind its back in the same size and
    // time is not read again, as it would be by a rebuild.
    const juce::File thumpFile (thump->path);
    const auto time = thumpFile.getLastModificationTime();
    thumpFile.replaceWithText (thumpFile.loadFileAsString().replace ("rating=\"3\"", "rating=\"4\""));
    // Writing the file gave it a new time, so the old one goes back afterwards. "3" and "4" are
    // equally long, which leaves size and time as the scan knew them. Had the rename lost the
    // stamps, the file would be read as new and the rating would come back as 4.
    thumpFile.setLastModificationTime (time);
    ASSERT_TRUE (scanToEnd (library));
    EXPECT_EQ (findPreset (library, "Thump")->rating, 3);

    // A move to another category creates it; the mark follows in its place in the file.
    ASSERT_TRUE (operations.movePreset (path ("User/Drums/Snare.qmp"), operations.resolveFolderTarget ("Live", "Hits")).wasOk());
    EXPECT_TRUE (root().getChildFile ("Live/Hits/Snare.qmp").existsAsFile());
    EXPECT_EQ (readFavoriteKeys (favoritesFile()), juce::StringArray ({ "Live/Hits/Snare.qmp", "User/Thump.qmp" }));
    // A path equal to the moved item's old place is turned into its new one, which is how a holder
    // of a path, such as a selection, keeps up with onItemMoved.
    EXPECT_EQ (PresetFileOperations::followPath (path ("User/Drums/Snare.qmp"), moves.getLast().first, moves.getLast().second),
               path ("Live/Hits/Snare.qmp"));
    // Unlike the rename above, the moved entry is looked up only once the library has finished
    // scanning.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return library.isScanComplete(); }));
    ASSERT_NE (findPreset (library, "Snare"), nullptr);
    EXPECT_EQ (findPreset (library, "Snare")->bank, "Live");
    EXPECT_TRUE (findPreset (library, "Snare")->isFavorite);

    // A move to where it lies changes nothing; onto a name that is taken is refused.
    const auto movesBefore = moves.size();
    EXPECT_TRUE (operations.movePreset (path ("Live/Hits/Snare.qmp"), operations.resolveFolderTarget ("Live", "Hits")).wasOk());
    // No callback either: listeners hear only of items that really changed place.
    EXPECT_EQ (moves.size(), movesBefore);
    writePreset (root().getChildFile ("User/Snare.qmp"));
    const auto before = snapshotOf (root());
    EXPECT_EQ (operations.movePreset (path ("Live/Hits/Snare.qmp"), operations.resolveFolderTarget ("User", {})).getErrorMessage(),
               "A preset with this name already exists");
    EXPECT_EQ (snapshotOf (root()), before);
    EXPECT_EQ (operations.movePreset (path ("User/Missing.qmp"), operations.resolveFolderTarget ("User", {})).getErrorMessage(),
               "Preset file does not exist");

    // The other instance sees all of it at its next scan.
    ASSERT_TRUE (scanToEnd (other));
    EXPECT_TRUE (findPreset (other, "Thump")->isFavorite);
    EXPECT_TRUE (findPreset (other, "Snare") != nullptr);
}

TEST_F (PresetFileOperationsTest, DeletingGoesToTheTrashAndDropsTheMarks)
{
    writePreset (root().getChildFile ("Live/Hits/Clap.qmp"));
    writePreset (root().getChildFile ("Live/Tom.qmp"));
    ASSERT_TRUE (scanToEnd (library));
    ASSERT_TRUE (scanToEnd (other));
    ASSERT_TRUE (library.setFavorite ("Live/Hits/Clap.qmp", true).wasOk());
    // Both marks are made through the first library after the other has scanned, so the deletions
    // below must drop marks that their own instance has never seen.
    ASSERT_TRUE (library.setFavorite ("User/Kick.qmp", true).wasOk());

    const auto tom = juce::File (path ("Live/Tom.qmp")).loadFileAsString();
    juce::String selected = path ("Live/Hits/Clap.qmp");
    PresetFileOperations otherOperations (other);
    // Plays the part of the browser's selection. Clap lies two levels below Live, so deleting that
    // bank tests that a path inside a moved folder is followed too; for a deleted item the result
    // is an empty path.
    otherOperations.onItemMoved = [&] (const juce::File& from, const juce::File& to) { selected = PresetFileOperations::followPath (selected, from, to); };

    ASSERT_TRUE (otherOperations.deletePreset (path ("Live/Tom.qmp")).wasOk());
    EXPECT_EQ (selected, path ("Live/Hits/Clap.qmp"));
    EXPECT_EQ (trashFiles().getChildFile ("Tom.qmp").loadFileAsString(), tom);
    // A desktop's trash needs this record to put the file back where it was.
    EXPECT_TRUE (trashFiles().getSiblingFile ("info/Tom.qmp.trashinfo").existsAsFile());

    // A bank goes whole, in one move, with the selection and every mark inside it.
    ASSERT_TRUE (otherOperations.deleteFolder (otherOperations.resolveFolderTarget ("Live", {})).wasOk());
    EXPECT_FALSE (root().getChildFile ("Live").exists());
    // The folder structure is intact under one trash item, so restoring Live brings back its
    // categories and presets together.
    EXPECT_TRUE (trashFiles().getChildFile ("Live/Hits/Clap.qmp").existsAsFile());
    EXPECT_EQ (selected, juce::String());
    EXPECT_EQ (readFavoriteKeys (favoritesFile()), juce::StringArray ({ "User/Kick.qmp" }));

    ASSERT_TRUE (otherOperations.deletePreset (path ("User/Kick.qmp")).wasOk());
    EXPECT_TRUE (readFavoriteKeys (favoritesFile()).isEmpty());
    EXPECT_EQ (otherOperations.deletePreset (path ("User/Kick.qmp")).getErrorMessage(), "Preset file does not exist");
    EXPECT_EQ (otherOperations.deleteFolder (otherOperations.resolveFolderTarget ("Gone", {})).getErrorMessage(), "Preset location does not exist");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return other.isScanComplete(); }));
    EXPECT_EQ (findPreset (other, "Kick"), nullptr);
}

TEST_F (PresetFileOperationsTest, ATrashThatCantTakeAnItemFailsAndKeepsIt)
{
    const auto notAFolder = juce::File ("~/data-home-file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    // The data home is a regular file, so no trash folder can be made beneath it. This fails for
    // root as well, which read-only permissions would not.
    const EnvironmentVariable dataHome ("XDG_DATA_HOME", notAFolder.getFullPathName());
    ASSERT_TRUE (library.setFavorite ("User/Kick.qmp", true).wasOk());

    const auto before = snapshotOf (root());
    EXPECT_EQ (operations.deletePreset (path ("User/Kick.qmp")).getErrorMessage(), "Could not delete preset");
    EXPECT_EQ (operations.deleteFolder (operations.resolveFolderTarget ("User", "Drums")).getErrorMessage(), "Could not delete preset location");
    // User holds both Kick and Drums, so an attempt that gave up halfway would show as a missing
    // entry in the snapshot.
    EXPECT_EQ (operations.deleteFolder (operations.resolveFolderTarget ("User", {})).getErrorMessage(), "Could not delete preset location");
    EXPECT_EQ (snapshotOf (root()), before);
    // The mark may go only after the file has, otherwise a failed deletion would still cost the
    // user the favourite.
    EXPECT_EQ (readFavoriteKeys (favoritesFile()), juce::StringArray ({ "User/Kick.qmp" }));
}

TEST_F (PresetFileOperationsTest, TheFactoryInitPresetIsNeverRenamedMovedOrDeleted)
{
    const auto init = path ("Factory/(Init).qmp");
    const auto before = snapshotOf (juce::File ("~"));

    EXPECT_EQ (operations.renamePreset (init, "Start").getErrorMessage(), "Factory presets cannot be renamed");
    EXPECT_EQ (operations.movePreset (init, operations.resolveFolderTarget ("User", {})).getErrorMessage(), "Factory presets cannot be moved");
    EXPECT_EQ (operations.deletePreset (init).getErrorMessage(), "Factory presets cannot be deleted");
    // Deleting the bank would take (Init) with it, so the folder is refused with the preset's own
    // message.
    EXPECT_EQ (operations.deleteFolder (operations.resolveFolderTarget ("Factory", {})).getErrorMessage(), "Factory presets cannot be deleted");
    EXPECT_EQ (snapshotOf (juce::File ("~")), before);

    // Nor does another preset take its place.
    ASSERT_TRUE (juce::File (init).moveFileTo (root().getChildFile ("Init.bak")));
    // With (Init) out of the way its name is free, so the refusals below can't come from the check
    // for taken names: the place itself is guarded, against a rename within Factory and a move
    // from User alike.
    writePreset (root().getChildFile ("Factory/Other.qmp"));
    writePreset (root().getChildFile ("User/(Init).qmp"));
    EXPECT_EQ (operations.renamePreset (path ("Factory/Other.qmp"), "(Init)").getErrorMessage(), "Factory presets cannot be renamed");
    EXPECT_EQ (operations.movePreset (path ("User/(Init).qmp"), operations.resolveFolderTarget ("Factory", {})).getErrorMessage(),
               "Factory presets cannot be moved");
    EXPECT_FALSE (juce::File (init).exists());
}

TEST_F (PresetFileOperationsTest, FoldersAreCreatedOnceWhereTheirNamesSay)
{
    // Spaces around a typed name are dropped, so "  Live " and "Live" are the same bank.
    EXPECT_TRUE (operations.createFolder (operations.resolveFolderTarget ("  Live ", {}), true, true).wasOk());
    EXPECT_TRUE (root().getChildFile ("Live").isDirectory());
    // The second argument decides what an existing folder means: true reports it as an error,
    // false accepts it as it is.
    EXPECT_EQ (operations.createFolder (operations.resolveFolderTarget ("Live", {}), true, false).getErrorMessage(), "Preset location already exists");
    EXPECT_TRUE (operations.createFolder (operations.resolveFolderTarget ("Live", {}), false, false).wasOk());

    // A category of a bank not yet on disk brings its bank; what names can't hold is dropped.
    EXPECT_TRUE (operations.createFolder (operations.resolveFolderTarget ("Tour", "Set/1"), true, false).wasOk());
    // "Set/1" loses its slash and becomes the single category Set1, not a folder 1 inside Set.
    EXPECT_TRUE (root().getChildFile ("Tour/Set1").isDirectory());
    EXPECT_EQ (operations.resolveFolderTarget ("All Presets", {}).folder, juce::File());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return library.isScanComplete(); }));
}

TEST_F (PresetFileOperationsTest, ATreeThatCantBeChangedFailsWithItsMessageAndStaysAsItWas)
{
    // Root writes into read-only folders, so an ordinary user who owns the tree tries the changes.
    constexpr uid_t nobody = 65534;
    // Made while the home folder is still writable and handed over with the rest, so the deletions
    // below fail because of the locked tree and not for want of a trash.
    ASSERT_TRUE (trashFiles().createDirectory());
    ASSERT_TRUE (trashFiles().getSiblingFile ("info").createDirectory());
    const bool asRoot = geteuid() == 0;

    if (asRoot)
    {
        // The iteration below yields what is inside the home folder but not the folder itself, so
        // that is handed over first.
        ASSERT_EQ (chown (juce::File ("~").getFullPathName().toRawUTF8(), nobody, nobody), 0);

        // Links are neither followed nor resolved: lchown changes the link itself, so nothing
        // outside the home folder gets a new owner.
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("~"), true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
            ASSERT_EQ (lchown (entry.getFile().getFullPathName().toRawUTF8(), nobody, nobody), 0);
    }

    // 0555 takes away writing but keeps listing and entering. Adding, renaming or removing an
    // entry needs write permission on its folder, so the changes fail while the snapshots can
    // still be read.
    for (const auto* folder : { "", "User", "User/Drums", "Factory" })
        ASSERT_EQ (chmod (path (folder).toRawUTF8(), 0555), 0);

    const auto before = snapshotOf (root());
    const auto favoritesBefore = favoritesFile().loadFileAsString();

    // Gives its verdict as a bool because it may run in a forked child: a failed EXPECT there
    // would be recorded in the child's memory and lost with it.
    const auto attempts = [&]
    {
        // All six attempts run, in this order, while the array is being filled; the messages are
        // compared afterwards, so one wrong message doesn't hide the others.
        const std::pair<juce::Result, const char*> results[] {
            { operations.createFolder (operations.resolveFolderTarget ("Live", {}), true, false), "Could not create preset location" },
            { operations.createFolder (operations.resolveFolderTarget ("User", "Hits"), true, false), "Could not create preset location" },
            { operations.renamePreset (path ("User/Kick.qmp"), "Boom"), "Could not rename preset" },
            { operations.movePreset (path ("User/Kick.qmp"), operations.resolveFolderTarget ("User", "Drums")), "Could not move preset" },
            { operations.deletePreset (path ("User/Kick.qmp")), "Could not delete preset" },
            { operations.deleteFolder (operations.resolveFolderTarget ("User", "Drums")), "Could not delete preset location" },
        };

        bool allFailedAsSaid = true;

        for (const auto& [result, text] : results)
        {
            if (result.getErrorMessage() != text)
            {
                // The child shares the parent's stderr, so this text is seen even though just an
                // exit status comes back.
                std::fprintf (stderr, "expected \"%s\", got \"%s\"\n", text, result.getErrorMessage().toRawUTF8());
                allFailedAsSaid = false;
            }
        }

        return allFailedAsSaid;
    };

    if (asRoot)
    {
        // Giving up root can't be undone, so a child does it, and the test itself keeps the rights
        // it needs to clean up.
        const auto child = fork();
        ASSERT_GE (child, 0);

        // The group goes first, since an ordinary user may no longer change it. _exit ends the
        // child without running the test program's exit handlers and destructors a second time.
        if (child == 0)
            _exit (setgid (nobody) == 0 && setuid (nobody) == 0 && attempts() ? 0 : 1);

        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        // Status 0 means that both identity changes worked and all six messages matched; a crash
        // in the child fails the first half.
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }
    else
    {
        EXPECT_TRUE (attempts());
    }

    EXPECT_EQ (snapshotOf (root()), before);
    EXPECT_EQ (favoritesFile().loadFileAsString(), favoritesBefore);
    // Nothing may be left behind in the trash by a deletion that reported failure, neither a copy
    // nor a half-moved folder.
    EXPECT_EQ (trashFiles().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // Writing is allowed again so that the tree can be changed and removed after this test. The
    // checks just above are EXPECTs, so a failed one still gets here.
    for (const auto* folder : { "", "User", "User/Drums", "Factory" })
        chmod (path (folder).toRawUTF8(), 0755);
}
