/*
 * Takes a snapshot of a file's stat data and compares two such snapshots, to tell whether a path
 * still leads to the same, unchanged file.
 */
#include "PresetFileIdentity.h"
#include <sys/stat.h>

namespace vortel
{
    PresetFileIdentity PresetFileIdentity::of (const juce::File& file)
    {
        struct stat info {};

        // stat follows links, so a link to a preset yields the preset's own identity.
        if (file == juce::File() || stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            return {};

        PresetFileIdentity identity;
        identity.valid = true;
        identity.device = (juce::uint64) info.st_dev;
        identity.inode = (juce::uint64) info.st_ino;
        identity.size = (juce::int64) info.st_size;
        identity.modifiedSeconds = (juce::int64) info.st_mtim.tv_sec;
        identity.modifiedNanoseconds = (juce::int64) info.st_mtim.tv_nsec;
        return identity;
    }

    bool PresetFileIdentity::isSameFileAs (const PresetFileIdentity& other) const noexcept
    {
        // Without the valid tests, two empty identities would match, all their fields being zero.
        return valid && other.valid && device == other.device && inode == other.inode && size == other.size
               && modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
    }
}
