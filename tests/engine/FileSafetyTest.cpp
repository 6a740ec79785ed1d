// Saving never harms what it must not touch: a file the user made read-only, whatever a link at
// a file's name points to, and another instance's save in progress.
#include "engine/SafeFile.h"
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace
{
    // Real files below the home folder are saved, linked and aged, and then inspected on disk
    // after the processor has worked on them. The fixture empties the product's folder before and
    // after each test, and removes the folder for link targets afterwards. Since all tests share
    // these fixed paths, two of them must not run at the same time under one home.
    struct FileSafetyTest : public ::testing::Test
    {
        FileSafetyTest() { root().deleteRecursively(); }
        ~FileSafetyTest() override
        {
            // A test that stops at a failed ASSERT can leave a file at 0444, so the modes are
            // reset before the tree is deleted.
            chmodAll (root(), 0700);
            root().deleteRecursively();
            outside().deleteRecursively();
        }

        static juce::File root() { return juce::File ("~/Documents/Quillmere"); }
        static juce::File settingsFolder() { return root().getChildFile ("Settings"); }
        static juce::File presetsRoot() { return root().getChildFile ("Presets/Tamborell"); }
        static juce::File outside() { return juce::File ("~/outside"); }

        static void chmodAll (const juce::File& folder, mode_t mode)
        {
            // Only files are visited, at any depth; the folders keep their modes.
            for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
                chmod (f.getFullPathName().toRawUTF8(), mode);
        }
    };

    // lstat describes a link itself, not its target. The mask drops the file type bits, so a
    // regular file at 0444 gives exactly 0444. A missing file gives 0.
    mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        return lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    // Call this after the last write, which would set the time back to now. A failed ASSERT here
    // returns from this helper only; the calling test goes on.
    void setAge (const juce::File& f, int seconds)
    {
        const auto then = std::time (nullptr) - seconds;
        const struct utimbuf times { then, then };
        ASSERT_EQ (utime (f.getFullPathName().toRawUTF8(), &times), 0);
    }
}

TEST_F (FileSafetyTest, AReadOnlyFileIsNeverReplaced)
{
    // Each of the product's writers over a file the user made read-only.
    struct Case
    {
        const char* what;
        juce::File file;
        // True means saved. The preset and pattern writers return a text that is empty on success,
        // so their lambdas turn it into a bool.
        std::function<bool (TamborellAudioProcessor&)> save;
    };

    const auto preset = presetsRoot().getChildFile ("User/Mine.qmp");
    const auto pattern = presetsRoot().getChildFile ("Patterns/Mine.ptr");
    const auto settings = settingsFolder().getChildFile ("Tamborell.qms");

    const Case cases[] = {
        { "preset", preset, [&] (TamborellAudioProcessor& p) { return p.savePresetFile (preset).isEmpty(); } },
        { "pattern", pattern, [&] (TamborellAudioProcessor& p) { return p.savePatternFile (pattern).isEmpty(); } },
        { "settings", settings, [] (TamborellAudioProcessor& p) { return p.saveSettings(); } },
    };

    for (const auto& c : cases)
    {
        TamborellAudioProcessor p;
        ASSERT_TRUE (c.save (p)) << c.what;
        const auto original = c.file.loadFileAsString();
        ASSERT_EQ (chmod (c.file.getFullPathName().toRawUTF8(), 0444), 0);

        // The state has to differ from the first save. Otherwise an unwanted overwrite could write
        // the same text unnoticed, and the last comparison below would have no change to find.
        p.params[0]->setValueNotifyingHost (0.1f);
        p.arpeggiator.grid[0][1] = ! p.arpeggiator.grid[0][1];
        p.startNote = 50;

        EXPECT_FALSE (c.save (p)) << c.what;
        EXPECT_EQ (c.file.loadFileAsString(), original) << c.what;
        EXPECT_EQ (modeOf (c.file), (mode_t) 0444) << c.what;
        // A refused save must not leave its temporary file behind either.
        EXPECT_EQ (c.file.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".vortel-*.writing").size(), 0) << c.what;

        // Made writable again, it is saved as usual.
        ASSERT_EQ (chmod (c.file.getFullPathName().toRawUTF8(), 0644), 0);
        EXPECT_TRUE (c.save (p)) << c.what;
        EXPECT_NE (c.file.loadFileAsString(), original) << c.what;
    }
}

TEST_F (FileSafetyTest, NothingIsCreatedThroughALinkAtAFilesName)
{
    // The target folder has to exist: without it nothing could be created through the links, and
    // the check for an empty folder would pass whatever the code did.
    ASSERT_TRUE (outside().createDirectory());
    ASSERT_TRUE (settingsFolder().createDirectory());
    ASSERT_TRUE (presetsRoot().getChildFile ("User").createDirectory());

    // Dangling links at the names of files the product reads, creates or writes.
    struct Case
    {
        juce::File link;
        // True where the block below saves to this name, which must turn the link into a file of
        // its own.
        bool writtenBelow;
    };

    const Case cases[] = {
        { settingsFolder().getChildFile ("Tamborell.qms"), true },
        { settingsFolder().getChildFile ("Quillmere.qms"), false }, // read, and created when missing
        { settingsFolder().getChildFile ("Tamborell.qmm"), true },
        { presetsRoot().getChildFile ("User/Linked.qmp"), true },
    };

    for (const auto& c : cases)
        ASSERT_TRUE (outside().getChildFile (c.link.getFileName()).createSymbolicLink (c.link, false));

    {
        // The inner block destroys this processor before the disk is inspected, so anything
        // written on destruction is covered too.
        TamborellAudioProcessor p;
        p.startNote = 50;
        EXPECT_TRUE (p.saveSettings());
        p.midiLearn.assign (0, 20);
        EXPECT_TRUE (p.midiLearn.saveIfChanged());
        // This relies on the table's order: entry 3 is the preset link.
        EXPECT_EQ (p.savePresetFile (cases[3].link), "");
    }

    // The links' targets were never made; a file written replaces the link at its name.
    EXPECT_EQ (outside().findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 0);

    for (const auto& c : cases)
        EXPECT_EQ (c.link.isSymbolicLink(), ! c.writtenBelow) << c.link.getFileName();

    // A fresh processor reads both values back, which shows that the saves reached the files at
    // the links' names.
    TamborellAudioProcessor q;
    EXPECT_EQ (q.startNote, 50);
    EXPECT_EQ (q.midiLearn.getControllerFor (0), 20);
}

TEST_F (FileSafetyTest, StaleTemporaryFilesOfInterruptedSavesAreRemoved)
{
    const auto folder = presetsRoot().getChildFile ("User");
    ASSERT_TRUE (folder.createDirectory());

    struct Case
    {
        const char* name;
        int ageSeconds;
        bool kept;
    };

    // A file goes only if its name has hex digits between ".vortel-" and ".writing" and it is old
    // enough. The ages tried are 5 seconds, kept, and an hour or more, removed; the exact limit
    // between them is not pinned down.
    const Case cases[] = {
        { ".vortel-1f2e3d4c5b6a7988.writing", 3600, false }, // an interrupted save of ours
        { ".vortel-7a.writing", 24 * 3600, false },
        { ".vortel-1f2e3d4c5b6a7989.writing", 5, true },     // a save that may still be going on
        { ".vortel-Tamborell.qms.backup", 3600, true },      // a damaged file set aside
        { ".vortel-notHex.writing", 3600, true },
        { "Groove.writing", 3600, true },
        { "Groove.qmp", 3600, true },
    };

    for (const auto& c : cases)
    {
        const auto f = folder.getChildFile (c.name);
        ASSERT_TRUE (f.replaceWithText ("x"));
        setAge (f, c.ageSeconds);
    }

    // A folder named like a temporary file is no file of ours.
    ASSERT_TRUE (folder.getChildFile (".vortel-abcd.writing").createDirectory());
    // With hex digits in its name and an hour of age, only its being a folder can spare it.
    setAge (folder.getChildFile (".vortel-abcd.writing"), 3600);

    TamborellAudioProcessor p;
    // Saving another preset into the same folder is what sets off the removal.
    ASSERT_EQ (p.savePresetFile (folder.getChildFile ("New.qmp")), "");

    for (const auto& c : cases)
        EXPECT_EQ (folder.getChildFile (c.name).existsAsFile(), c.kept) << c.name;

    EXPECT_TRUE (folder.getChildFile (".vortel-abcd.writing").isDirectory());
}
