// The preset selector box over real preset trees in the test's temporary HOME: menu order, ids,
// stepping, the deferred rebuild, the init label, the folder item, and trees that hold what no
// preset folder should.
#include "presets/ComboboxSubmenu.h"
#include "../MessagePump.h"
#include <gtest/gtest.h>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    using vortel::ComboboxSubmenu;
    using tamborell::test::deliverPendingMessages;
    using tamborell::test::pumpMessagesUntil;

    // Counts the change messages of a broadcaster while it lives. JUCE delivers them
    // asynchronously and merges those still pending, so the count moves only once messages are
    // pumped, and several changes can add up to one. Declare it after the box it watches, so that
    // it is destroyed first and its destructor still finds the broadcaster.
    struct ChangeCounter : juce::ChangeListener
    {
        explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
        ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

        juce::ChangeBroadcaster& broadcaster;
        int count = 0;
    };

    // The menu as lines: a sub-menu as "name/" followed by its items indented, a preset as
    // "id name", a separator as "---".
    void describe (const juce::PopupMenu& menu, juce::StringArray& lines, const juce::String& indent = {})
    {
        // The iterator stays on one level and the recursion below goes down, so a folder's items
        // come right after the folder's own line. A ticked item gets " *" at its end, as in "4 C
        // *".
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                lines.add (indent + "---");
            else if (item.subMenu != nullptr)
            {
                lines.add (indent + item.text + "/");
                describe (*item.subMenu, lines, indent + "  ");
            }
            else
                lines.add (indent + juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : ""));
        }
    }

    // Describes the box's whole menu, starting without indent; it reads the menu as last built and
    // does not list the disk.
    juce::StringArray describe (const ComboboxSubmenu& box)
    {
        juce::StringArray lines;
        describe (box.getMenu(), lines);
        return lines;
    }

    // What the window's Previous button does.
    void selectPrevious (ComboboxSubmenu& box)
    {
        // Ids start at 1 and getNextItemId() is one past the last, so with three presets id 1
        // gives 0, which wraps to 4 - 1 = 3. With nothing selected (-1 or 0) it also lands on the
        // last preset. In an empty list the chosen id is 1 - 1 = 0, which no preset has.
        const auto id = box.getSelectedItemId() - 1;
        box.menuItemChosen (id < 1 ? box.getNextItemId() - 1 : id);
    }

    // A file made through the system's own calls, for names juce::File can't make.
    void makeRawFile (const juce::File& folder, const std::string& name)
    {
        // An existing file of that name is opened and kept as it is, since neither O_EXCL nor
        // O_TRUNC is given.
        const auto fd = ::open ((folder.getFullPathName().toStdString() + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
        // A fatal assertion leaves just this helper, so the calling test goes on after the failure
        // is recorded.
        ASSERT_GE (fd, 0) << name;
        ::close (fd);
    }

    // Gives each test an empty presets folder on the real disk and removes it afterwards. Tests
    // place files through preset() or makeRawFile() and then let a box list them. What a test
    // writes beside the root it must delete itself.
    class SelectorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            root = VortelSettings().getPresetsFolder();
            ASSERT_TRUE (root.isDirectory());
            // Emptied and made again, so that nothing left in the folder takes an id in the menu.
            root.deleteRecursively();
            root.createDirectory();
        }

        void TearDown() override
        {
            // Links are removed, never followed, so a link to the parent leaves the parent alone.
            removeTree (root.getFullPathName().toStdString());
        }

        // Deletes a path and what is below it, children before their folder, because rmdir takes
        // only empty folders. A path that does not exist is left at once, and failures to delete
        // are not reported.
        static void removeTree (const std::string& path)
        {
            struct stat info {};

            // lstat looks at the link itself. With stat, a link to the parent folder would count
            // as a folder and the recursion would climb out of the root.
            if (lstat (path.c_str(), &info) != 0)
                return;

            if (S_ISDIR (info.st_mode))
            {
                if (auto* dir = opendir (path.c_str()))
                {
                    // "." and ".." are passed over, since following them would recurse into the
                    // same folder for ever or delete its parent.
                    while (auto* entry = readdir (dir))
                        if (std::string (entry->d_name) != "." && std::string (entry->d_name) != "..")
                            removeTree (path + "/" + entry->d_name);

                    closedir (dir);
                }

                ::rmdir (path.c_str());
            }
            else
            {
                ::unlink (path.c_str());
            }
        }

        // Writes a preset at a path below the root, making the folders on the way, and returns it
        // so that a test can compare full paths. The boxes here go by name and place, so one short
        // content serves them all.
        juce::File preset (const juce::String& relativePath) const
        {
            auto file = root.getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<PRESET/>");
            return file;
        }

        // Set anew by SetUp; the file helpers and the expected paths are built from it.
        juce::File root;
    };

    // Ids are given depth first in the order of the menu, and folders take none. "A/patterns/kept"
    // therefore gets 1 and the root's own presets come last, from 5 to 8. Numbers compare by
    // value, so "Kit 2" and "kit 3" precede "Kit 10", and a file that is no preset is left out.
    TEST_F (SelectorTest, MenuListsSubFoldersFirstInNaturalOrderIgnoringCase)
    {
        preset ("Kit 10.qmp");
        preset ("Kit 2.qmp");
        preset ("kit 3.qmp");
        preset ("Deep.Kit.qmp");
        preset ("b/B one.qmp");
        preset ("A/a one.qmp");
        preset ("A/Sub/deepest.qmp");
        preset ("A/Patterns/pattern.qmp");
        preset ("A/patterns/kept.qmp");
        root.getChildFile ("Empty").createDirectory();
        root.getChildFile ("notes.txt").replaceWithText ("not a preset");

        ComboboxSubmenu box;
        // The excluded name is matched with its case: "A/Patterns" disappears while "A/patterns"
        // stays.
        box.setExcludedFolders ({ "Patterns" });

        const juce::StringArray expected {
            "A/",
            "  patterns/",
            "    1 kept",
            "  Sub/",
            "    2 deepest",
            "  3 a one",
            "b/",
            "  4 B one",
            "Empty/",
            "5 Deep.Kit",
            "6 Kit 2",
            "7 kit 3",
            "8 Kit 10",
            "---",
            "99999 Open presets folder"
        };

        EXPECT_EQ (describe (box).joinIntoString ("\n"), expected.joinIntoString ("\n"));
        // Eight presets have the ids 1 to 8; the folder item's 99999 does not move this counter.
        EXPECT_EQ (box.getNextItemId(), 9);
        // The list is zero-based and ids start at 1, so the preset with id n is at index n - 1.
        EXPECT_EQ (box.getPresetFiles()[0], root.getChildFile ("A/patterns/kept.qmp").getFullPathName());
        EXPECT_EQ (box.getPresetFiles()[7], root.getChildFile ("Kit 10.qmp").getFullPathName());

        // An empty folder shows, greyed out.
        juce::PopupMenu::MenuItemIterator it (box.getMenu());

        // The iterator does not enter sub-menus, so it stops at the top-level item of that name.
        while (it.next() && it.getItem().text != "Empty") {}

        EXPECT_FALSE (it.getItem().isEnabled);
    }

    // From id 2 of three, Next goes to 3 and then wraps to 1; Previous wraps back to 3 and then
    // returns to 2.
    TEST_F (SelectorTest, NextAndPreviousWrapAroundAndAnnounceTheStep)
    {
        const auto first = preset ("A.qmp");
        const auto second = preset ("B.qmp");
        const auto third = preset ("C.qmp");

        ComboboxSubmenu box;
        // With true as the last argument the id is known as soon as the call returns. With false
        // on a new box it would still be 0, as SelectedFileLookups checks.
        box.setSelectedFile (second.getFullPathName(), false, true);
        ASSERT_EQ (box.getSelectedItemId(), 2);

        ChangeCounter changes (box);

        box.selectNext();
        EXPECT_EQ (box.getSelectedFile(), third.getFullPathName());
        EXPECT_EQ (box.getShownText(), "C");

        box.selectNext();
        EXPECT_EQ (box.getSelectedFile(), first.getFullPathName());
        EXPECT_EQ (box.getShownText(), "A");

        selectPrevious (box);
        EXPECT_EQ (box.getSelectedFile(), third.getFullPathName());

        selectPrevious (box);
        deliverPendingMessages();
        EXPECT_EQ (box.getSelectedFile(), second.getFullPathName());
        EXPECT_EQ (changes.count, 1); // asynchronous, so the four steps come as one message

        box.selectNext();
        deliverPendingMessages();
        EXPECT_EQ (changes.count, 2);
        selectPrevious (box);

        // A step goes to the next preset of the list as it was, then lists the disk again and
        // finds that preset's place in the new list.
        const auto between = preset ("B2.qmp");
        // B is selected in the old list A, B, C, so the step goes to C. The new list is A, B, B2,
        // C, which puts C at id 4 and the next free id at 5.
        box.selectNext();
        EXPECT_EQ (box.getSelectedFile(), third.getFullPathName());
        EXPECT_EQ (box.getNextItemId(), 5);
        EXPECT_TRUE (describe (box).contains ("4 C *"));

        // Previous counts down from C's new id, 4 to 3, and so reaches the preset that appeared in
        // between.
        selectPrevious (box);
        EXPECT_EQ (box.getSelectedFile(), between.getFullPathName());
    }

    // A deferred rebuild clears the selection at once but leaves the list alone until a second has
    // passed without another request.
    TEST_F (SelectorTest, DeferredRebuildWaitsASecondAfterTheLastRequestWithNothingSelected)
    {
        preset ("A.qmp");
        const auto b = preset ("B.qmp");

        ComboboxSubmenu box;
        box.setSelectedFile (b.getFullPathName(), false, true);
        ASSERT_EQ (box.getSelectedItemId(), 2);

        // One preset goes and one comes, so the old and the new list both hold two. The waits
        // below therefore look for B's path and not for the size.
        b.deleteFile();
        preset ("C.qmp");
        box.rebuildMenu (true);
        EXPECT_EQ (box.getSelectedItemId(), -1);
        EXPECT_EQ (box.getSelectedFile(), "");
        EXPECT_EQ (box.getPresetFiles().size(), 2); // the old list stays for the second

        tamborell::test::pumpMessagesFor (500);
        // Taken before the request, so the time measured is no shorter than the real wait.
        const auto secondRequest = juce::Time::getMillisecondCounterHiRes();
        box.rebuildMenu (true);
        // By now about 1200 ms have passed since the first request and 700 ms since the second. A
        // countdown that had not been restarted would already have replaced the list.
        tamborell::test::pumpMessagesFor (700);
        EXPECT_TRUE (box.getPresetFiles().contains (b.getFullPathName())) << "the second request restarts the countdown";

        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! box.getPresetFiles().contains (b.getFullPathName()); }, 5000));
        // The bound is 10 ms below the full second, to allow for the timer's rounding.
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - secondRequest, 990.0);
        EXPECT_EQ (box.getPresetFiles().size(), 2);

        // With nothing selected, Next starts at the first preset.
        box.selectNext();
        // From -1 a plain step would give 0; the first preset is 1.
        EXPECT_EQ (box.getSelectedItemId(), 1);
        EXPECT_EQ (box.getShownText(), "A");
    }

    // Both spellings of the label show as text with no file behind them. Next from there starts at
    // the first preset and Previous at the last.
    TEST_F (SelectorTest, InitLabelNamesNoListedPreset)
    {
        const auto first = preset ("First.qmp");
        preset ("Second.qmp");
        const auto last = preset ("Third.qmp");

        for (const auto* name : { "(Init)", "Init" })
        {
            SCOPED_TRACE (name);
            ComboboxSubmenu box;
            box.setSelectedFile (name, false, true);

            EXPECT_EQ (box.getShownText(), name);
            EXPECT_EQ (box.getSelectedFile(), "") << "Delete and Save must find no file behind the init label";

            box.selectNext();
            EXPECT_EQ (box.getSelectedFile(), first.getFullPathName());

            // A preset is selected at this point, so the label must also clear an earlier
            // selection.
            box.setSelectedFile (name, false, false);
            selectPrevious (box);
            EXPECT_EQ (box.getSelectedFile(), last.getFullPathName());
        }
    }

    // With no presets the next free id is 1. Steps still send a change message, but the selected
    // file stays empty, so a listener has to cope with an empty path.
    TEST_F (SelectorTest, MissingRootListsOnlyTheFolderItemAndStepsHandOverNothing)
    {
        // SetUp has made the folder, so it is removed here before the box first looks.
        removeTree (root.getFullPathName().toStdString());

        ComboboxSubmenu box;
        box.setSelectedFile ("(Init)", false, true);
        ChangeCounter changes (box);

        EXPECT_TRUE (root.isDirectory()) << "made again";
        EXPECT_EQ (describe (box).joinIntoString ("|"), "99999 Open presets folder"); // JUCE drops a leading separator
        EXPECT_EQ (box.getNextItemId(), 1);

        box.selectNext();
        EXPECT_EQ (box.getSelectedFile(), "");
        selectPrevious (box);
        EXPECT_EQ (box.getSelectedFile(), "");
        deliverPendingMessages();
        // The two steps were taken before the messages were pumped, so they arrive as one.
        EXPECT_EQ (changes.count, 1);
    }

    // Goes through the ways a path can fail to match a listed preset, comparing label and
    // selection each time, since the label may name a file that the selection does not hold.
    TEST_F (SelectorTest, SelectedFileLookups)
    {
        const auto listed = preset ("Bank/Listed.qmp");
        const auto other = preset ("Other.qmp");
        // Beside the root, where TearDown does not reach, so the test deletes it at its end.
        const auto outside = root.getParentDirectory().getChildFile ("Outside.qmp");
        outside.replaceWithText ("<PRESET/>");

        ComboboxSubmenu box;

        // The very first call looks the file up in a list not yet built, then builds it.
        box.setSelectedFile (listed.getFullPathName(), false, false);
        EXPECT_EQ (box.getShownText(), "Listed");
        // The lookup came before the list existed, so the file has no id yet, although the label
        // is right and both presets are listed by now.
        EXPECT_EQ (box.getSelectedItemId(), 0);
        EXPECT_EQ (box.getNextItemId(), 3);

        // Written with doubled separators, the same file is found once the list exists.
        box.setSelectedFile (root.getFullPathName() + "//Bank/Listed.qmp", false, false);
        EXPECT_EQ (box.getSelectedFile(), listed.getFullPathName());

        // A file that exists but is not under the root shows its name and selects nothing.
        box.setSelectedFile (outside.getFullPathName(), false, false);
        EXPECT_EQ (box.getShownText(), "Outside");
        EXPECT_EQ (box.getSelectedFile(), "");

        // Text as it is changes nothing else.
        box.setSelectedFile (other.getFullPathName(), false, false);
        // With true as the second argument the text is shown unchanged, slash and extension
        // included, and the selection stays on the preset chosen before.
        box.setSelectedFile ("Anything / at all.qmp", true, false);
        EXPECT_EQ (box.getShownText(), "Anything / at all.qmp");
        EXPECT_EQ (box.getSelectedFile(), other.getFullPathName());

        // A deleted file, or a path that is not absolute, shows its name and selects nothing,
        // so the selection never names another preset than the label.
        other.deleteFile();

        for (const auto& path : { other.getFullPathName(), juce::String ("~root/Other.qmp") })
        {
            // A listed preset is selected again first, so that a selection kept by mistake would
            // show up as Listed.
            box.setSelectedFile (listed.getFullPathName(), false, false);
            box.setSelectedFile (path, false, false);
            EXPECT_EQ (box.getShownText(), "Other");
            EXPECT_EQ (box.getSelectedFile(), "") << path;
        }

        // A step onto a preset deleted since the list was built hands over no other preset.
        const auto a = preset ("A.qmp");
        const auto b = preset ("B.qmp");
        box.setSelectedFile (a.getFullPathName(), false, true);
        b.deleteFile();
        // The list still holds B, so the step goes there and the label says so, but the selection
        // stays empty because the file is gone.
        box.selectNext();
        EXPECT_EQ (box.getShownText(), "B");
        EXPECT_EQ (box.getSelectedFile(), "");

        outside.deleteFile();
    }

    // Choosing the folder item calls the hook with the root. It neither moves the selection nor
    // sends a change message.
    TEST_F (SelectorTest, FolderItemRevealsThroughTheHookAndAnnouncesNothing)
    {
        preset ("A.qmp");

        ComboboxSubmenu box;
        box.setSelectedFile (root.getChildFile ("A.qmp").getFullPathName(), false, true);

        juce::Array<juce::File> revealed;
        ChangeCounter changes (box);

        // Without the hook the item does nothing (the box never starts a program itself).
        box.menuItemChosen (ComboboxSubmenu::defaultFolderItemId);
        // Set after the first choice, so the single entry expected below comes from the second
        // one.
        box.onRevealFolder = [&] (const juce::File& folder) { revealed.add (folder); };
        box.menuItemChosen (ComboboxSubmenu::defaultFolderItemId);

        // Pumped first, so that a count of 0 means no message was sent and not that one is still
        // waiting.
        deliverPendingMessages();
        EXPECT_EQ (changes.count, 0);
        ASSERT_EQ (revealed.size(), 1);
        EXPECT_EQ (revealed[0], root);
        EXPECT_EQ (box.getSelectedItemId(), 1);
    }

    // With onClick set, pressing the mouse on the box runs the handler once and leaves menu and
    // selection alone.
    TEST_F (SelectorTest, ClickCallsTheHandlerInsteadOfOpeningTheMenu)
    {
        preset ("A.qmp");

        ComboboxSubmenu box;
        box.setBounds (0, 0, 200, 24);
        box.setSelectedFile (root.getChildFile ("A.qmp").getFullPathName(), false, true);
        ChangeCounter changes (box);

        // A single click at the box's origin, handed straight to mouseDown, so no window is
        // needed.
        const auto click = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                             &box, &box, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
        int clicks = 0;
        box.onClick = [&] { ++clicks; };
        box.mouseDown (click);
        deliverPendingMessages();

        EXPECT_EQ (clicks, 1);
        // The call returns true when it had an open menu to close.
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu was opened";
        EXPECT_EQ (changes.count, 0);
        EXPECT_EQ (box.getSelectedItemId(), 1);
    }

    // Fills the root with names and kinds of entry that a listing can stumble over, then compares
    // the whole list. Odd names of regular files are kept. Links, pipes, sockets, ".vortel-"
    // entries, names that are not valid UTF-8 and the extension in capitals are left out.
    TEST_F (SelectorTest, HostileTreeListsOnlyRegularPresetFiles)
    {
        preset ("Good.qmp");
        const auto big = preset ("Big.qmp");
        // Listing goes by name and type, so the size must not matter; a sparse file takes almost
        // no disk space.
        ASSERT_EQ (::truncate (big.getFullPathName().toRawUTF8(), 1LL << 30), 0); // 1 GB, sparse
        preset ("back\\slash.qmp");
        const auto newline = preset ("new\nline.qmp");
        makeRawFile (root, "~home.qmp"); // juce::File would take the name for a home folder
        preset (".vortel-0123456789abcdef.qmp");
        ASSERT_TRUE (root.getChildFile (".vortel-Bank.importing").getChildFile ("Half.qmp").create()); // a bank being imported
        preset ("Upper.QMP");

        const auto rootPath = root.getFullPathName().toStdString();
        // Opening a pipe for reading waits for a writer, so a listing that opened it would hang
        // here.
        ASSERT_EQ (::mkfifo ((rootPath + "/x.qmp").c_str(), 0644), 0);
        makeRawFile (root, "bad\xff\xfe name.qmp");

        const auto socketPath = rootPath + "/socket.qmp";
        const auto sock = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // A socket's path has a small fixed limit. Under a long HOME the socket is left out, and
        // the expected list is the same either way.
        const auto canBind = socketPath.size() < sizeof (address.sun_path);

        if (canBind)
        {
            // One byte less than the field is copied into a zeroed struct, so the path stays
            // terminated.
            std::strncpy (address.sun_path, socketPath.c_str(), sizeof (address.sun_path) - 1);
            ASSERT_EQ (::bind (sock, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        }

        // Links: to the parent folder (a loop), to a folder of presets elsewhere, to a preset.
        const auto elsewhere = root.getParentDirectory().getChildFile ("Elsewhere");
        elsewhere.getChildFile ("Linked.qmp").create();
        // createSymbolicLink is called on the target and takes the link's place, so "Up" points at
        // the parent. Following it would come round to the root again.
        ASSERT_TRUE (root.getParentDirectory().createSymbolicLink (root.getChildFile ("Up"), true));
        ASSERT_TRUE (elsewhere.createSymbolicLink (root.getChildFile ("Away"), true));
        ASSERT_TRUE (root.getChildFile ("Good.qmp").createSymbolicLink (root.getChildFile ("Alias.qmp"), true));

        // A tree deeper than the box looks, with a preset at every level.
        auto folder = root;

        // Four levels more than the box descends. The presets on those last levels must be absent
        // from the list.
        for (int depth = 1; depth <= ComboboxSubmenu::maxFolderDepth + 4; ++depth)
        {
            folder = folder.getChildFile ("d" + juce::String (depth));
            folder.getChildFile ("at " + juce::String (depth) + ".qmp").create();
        }

        ComboboxSubmenu box;
        box.setSelectedFile ("(Init)", false, true);
        ::close (sock);

        juce::StringArray names;

        for (const auto& path : box.getPresetFiles())
            names.add (path.fromFirstOccurrenceOf (root.getFullPathName() + "/", false, false));

        juce::StringArray expected;

        // Sub-folders come before a folder's own presets, so the deepest listed preset is first.
        // For a depth of 3 the order would be d1/d2/d3/at 3, d1/d2/at 2, d1/at 1.
        for (int depth = ComboboxSubmenu::maxFolderDepth; depth >= 1; --depth)
        {
            juce::String path;

            for (int d = 1; d <= depth; ++d)
                path += "d" + juce::String (d) + "/";

            expected.add (path + "at " + juce::String (depth) + ".qmp");
        }

        expected.addArray ({ "~home.qmp", "back\\slash.qmp", "Big.qmp", "Good.qmp", "new\nline.qmp" });
        EXPECT_EQ (names.joinIntoString ("|"), expected.joinIntoString ("|"));

        // A name with a line break is stepped to, named on one line and handed over exactly.
        box.menuItemChosen (box.getPresetFiles().indexOf (newline.getFullPathName()) + 1);
        EXPECT_EQ (box.getSelectedFile(), newline.getFullPathName());
        EXPECT_EQ (box.getShownText(), "new line");

        // This folder lies beside the root, and TearDown removes just the root.
        elsewhere.deleteRecursively();
    }

    // Lists 2000 and then 10000 presets in banks of 100 and checks the ends and the bank borders
    // of the order, as well as the wrap in both directions.
    TEST_F (SelectorTest, LargeTreesAreListedWholeInOrder)
    {
        for (const int count : { 2000, 10000 })
        {
            SCOPED_TRACE (count);
            // Called by hand so that the second count starts from an empty root and not on top of
            // the first.
            TearDown();
            SetUp();

            const int perFolder = 100;

            for (int i = 0; i < count; ++i)
            {
                // For example i = 250 goes to "Bank 3" as "Preset 51".
                const auto folder = root.getChildFile ("Bank " + juce::String (i / perFolder + 1));

                if (i % perFolder == 0)
                    folder.createDirectory();

                makeRawFile (folder, ("Preset " + std::to_string (i % perFolder + 1) + ".qmp"));
            }

            ComboboxSubmenu box;
            box.setSelectedFile ("(Init)", false, true);
            ASSERT_EQ (box.getNextItemId(), count + 1);
            // Below 99999 presets the folder item keeps its default id.
            EXPECT_EQ (box.getFolderItemId(), ComboboxSubmenu::defaultFolderItemId);

            // Banks and presets in natural order: "Bank 2" before "Bank 10", "Preset 9" before "Preset 10".
            EXPECT_TRUE (box.getPresetFiles()[0].endsWith ("/Bank 1/Preset 1.qmp"));
            EXPECT_TRUE (box.getPresetFiles()[9].endsWith ("/Bank 1/Preset 10.qmp"));
            EXPECT_TRUE (box.getPresetFiles()[perFolder].endsWith ("/Bank 2/Preset 1.qmp"));
            EXPECT_TRUE (box.getPresetFiles()[count - 1].endsWith ("/Bank " + juce::String (count / perFolder) + "/Preset 100.qmp"));

            // Nothing is selected behind the init label, so Previous lands on the last id, and
            // Next then wraps to 1.
            selectPrevious (box);
            EXPECT_EQ (box.getSelectedItemId(), count);
            box.selectNext();
            EXPECT_EQ (box.getSelectedItemId(), 1);
        }
    }

    // With 100000 presets the ids run past the folder item's default of 99999. That id must then
    // belong to a preset, and the folder item has to move above the last one.
    TEST_F (SelectorTest, MoreThan99998PresetsKeepTheFolderItemAboveEveryPreset)
    {
        const int count = ComboboxSubmenu::defaultFolderItemId + 1;

        // One hundred folders of 1000 files; the std::min below caps the last folder at the count.
        for (int bank = 0; bank * 1000 < count; ++bank)
        {
            const auto folder = root.getChildFile ("Bank " + juce::String (bank + 1));
            folder.createDirectory();

            for (int i = bank * 1000; i < std::min (count, (bank + 1) * 1000); ++i)
                makeRawFile (folder, "P" + std::to_string (i) + ".qmp");
        }

        ComboboxSubmenu box;
        int revealed = 0;
        box.onRevealFolder = [&] (const juce::File&) { ++revealed; };
        box.setSelectedFile ("(Init)", false, true);

        ASSERT_EQ (box.getNextItemId(), count + 1);
        EXPECT_GT (box.getFolderItemId(), count);
        EXPECT_TRUE (describe (box).contains (juce::String (box.getFolderItemId()) + " Open presets folder"));

        // The preset with id 99999 is a preset like any other.
        box.menuItemChosen (ComboboxSubmenu::defaultFolderItemId);
        EXPECT_EQ (revealed, 0);
        EXPECT_EQ (box.getSelectedItemId(), ComboboxSubmenu::defaultFolderItemId);
        EXPECT_NE (box.getSelectedFile(), "");

        // Next from the last preset must wrap to 1 and not run on into the folder item, whose id
        // lies above.
        box.menuItemChosen (count);
        box.selectNext();
        EXPECT_EQ (box.getSelectedItemId(), 1);
        EXPECT_EQ (revealed, 0);

        box.menuItemChosen (box.getFolderItemId());
        EXPECT_EQ (revealed, 1);
    }
}
