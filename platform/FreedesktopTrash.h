// The user's restorable trash, laid out as the desktops of Linux share it: every trashed item sits
// in "files/" with a ".trashinfo" in "info/" that says where it came from and when it went.
// Deleting a preset or a bank goes through here, so that nothing the user deletes is lost for good.
#pragma once

#include <juce_core/juce_core.h>

namespace tamborell::platform
{
    /** The home trash: "Trash" in XDG_DATA_HOME when that names an absolute folder, else in
        "~/.local/share"; nothing when the user has no home folder. */
    juce::File homeTrashFolder();

    /** Moves a file or folder into the home trash in one rename, with its ".trashinfo" (the
        original path percent-encoded and the local deletion time) beside it, so the desktop's
        file manager can put it back. A link is trashed itself, never what it points to. The
        trash's folders are made (owner only) when missing; a name already taken there gets a
        number. An item on another file system than the trash, a missing item or a trash that
        can't be written fails with a message, and the item then stays where it was: nothing is
        ever deleted in place of a move. An item set aside under a work name (a replaced bank's
        backup) gives the place it came from as originalPlace: the trash then names and records
        it as that, so that a restore puts it back there under its own name. */
    juce::Result moveToTrash (const juce::File& item, const juce::File& originalPlace = {});
}
