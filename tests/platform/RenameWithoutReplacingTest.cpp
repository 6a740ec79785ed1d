// A move never replaces what is at its new name: not a file, not an empty folder (which a plain
// rename would replace), not a link; and a link is moved itself.
#include "platform/RenameWithoutReplacing.h"
#include <gtest/gtest.h>
#include <unistd.h>

using tamborell::platform::RenameOutcome;
using tamborell::platform::renameWithoutReplacing;

// Four moves onto taken names are refused first, with the folder checked afterwards, and then two
// moves to free names go through. The refused moves must leave every source in place, because the
// later steps move the same files.
TEST (RenameWithoutReplacing, MovesToAFreeNameAndNeverReplaces)
{
    const auto folder = juce::File ("~/rename-test");
    // An assertion that fails ends the test before its last line, so a folder left by such a run
    // is removed here.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());

    const auto kick = folder.getChildFile ("Kick.qmp");
    const auto snare = folder.getChildFile ("Snare.qmp");
    const auto bank = folder.getChildFile ("Bank");
    const auto emptyBank = folder.getChildFile ("Empty");
    const auto link = folder.getChildFile ("Link.qmp");
    ASSERT_TRUE (kick.replaceWithText ("kick"));
    ASSERT_TRUE (snare.replaceWithText ("snare"));
    ASSERT_TRUE (bank.getChildFile ("Inside.qmp").create());
    ASSERT_TRUE (emptyBank.createDirectory());
    // The target does not exist, so a check that follows links would call this name free.
    ASSERT_EQ (symlink ("nowhere", link.getFullPathName().toRawUTF8()), 0);

    struct Case { juce::File from, to; };

    // The four pairs are file onto file, full folder onto empty folder, file onto dangling link,
    // and dangling link onto file.
    for (const auto& c : { Case { kick, snare }, Case { bank, emptyBank }, Case { kick, link }, Case { link, kick } })
        EXPECT_EQ (renameWithoutReplacing (c.from, c.to), RenameOutcome::targetExists) << c.from.getFileName() << " -> " << c.to.getFileName();

    EXPECT_EQ (kick.loadFileAsString(), "kick");
    EXPECT_EQ (snare.loadFileAsString(), "snare");
    EXPECT_TRUE (bank.getChildFile ("Inside.qmp").existsAsFile());
    EXPECT_TRUE (emptyBank.isDirectory());

    EXPECT_EQ (renameWithoutReplacing (kick, folder.getChildFile ("Boom.qmp")), RenameOutcome::renamed);
    EXPECT_EQ (folder.getChildFile ("Boom.qmp").loadFileAsString(), "kick");
    EXPECT_FALSE (kick.exists());

    EXPECT_EQ (renameWithoutReplacing (link, folder.getChildFile ("Moved.qmp")), RenameOutcome::renamed);
    // The link's text is relative, so it resolves beside the link, to "nowhere" in the same
    // folder.
    EXPECT_EQ (folder.getChildFile ("Moved.qmp").getLinkedTarget(), folder.getChildFile ("nowhere"));

    EXPECT_EQ (renameWithoutReplacing (folder.getChildFile ("Missing.qmp"), folder.getChildFile ("Other.qmp")), RenameOutcome::failed);
    folder.deleteRecursively();
}
