// Moving a file or folder to a new name within one file system without ever replacing what is
// at that name already, even when something appears there between a check and the move.
#pragma once

#include <juce_core/juce_core.h>

namespace tamborell::platform
{
    enum class RenameOutcome
    {
        renamed,
        targetExists, // something (a file, a folder, a link) is at the new name; nothing moved
        failed        // nothing moved: no permission, another file system, a missing item...
    };

    /** One rename that fails rather than replace: renameat2 with RENAME_NOREPLACE, or on a file
        system without it a hard link and an unlink for a file, and for a folder a rename made
        only while the name is free. A link is moved itself, never what it points to. */
    RenameOutcome renameWithoutReplacing (const juce::File& from, const juce::File& to);
}
