/*
 * Tries the kernel's own no-replace rename first, and falls back by kind of item only where that
 * is not supported. moveToTrash uses the outcome to tell a taken name, worth another number, from
 * a failure that ends the attempt.
 */
#include "RenameWithoutReplacing.h"
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamborell::platform
{
    RenameOutcome renameWithoutReplacing (const juce::File& from, const juce::File& to)
    {
        const auto sourcePath = from.getFullPathName();
        const auto targetPath = to.getFullPathName();

        if (sourcePath.isEmpty() || targetPath.isEmpty())
            return RenameOutcome::failed;

        const auto* const source = sourcePath.toRawUTF8();
        const auto* const target = targetPath.toRawUTF8();

        if (renameat2 (AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
            return RenameOutcome::renamed;

        if (errno == EEXIST)
            return RenameOutcome::targetExists;

        // These two mean the flag or the call is unknown here; any other error is a real refusal
        // that the fallback must not retry.
        if (errno != EINVAL && errno != ENOSYS)
            return RenameOutcome::failed;

        struct stat info {};

        if (lstat (source, &info) != 0)
            return RenameOutcome::failed;

        // Folders cannot be hard-linked, so they take the path below.
        if (! S_ISDIR (info.st_mode))
        {
            // A hard link fails when the name is taken; the old name goes only once the new one holds the file.
            if (link (source, target) != 0)
                return errno == EEXIST ? RenameOutcome::targetExists : RenameOutcome::failed;

            if (unlink (source) != 0)
            {
                // Takes the new name back, so the file does not stay under both.
                unlink (target);
                return RenameOutcome::failed;
            }

            return RenameOutcome::renamed;
        }

        // A plain rename would replace an empty folder, hence the look first; lstat also sees a
        // dangling link.
        if (lstat (target, &info) == 0)
            return RenameOutcome::targetExists;

        return std::rename (source, target) == 0 ? RenameOutcome::renamed : RenameOutcome::failed;
    }
}
