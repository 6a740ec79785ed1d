/*
 * Walks a folder tree by calling itself for each folder it accepts, adding to two lists shared by
 * all levels. What an entry is comes from lstat, so a link is judged as a link and left alone. A
 * stop request travels up through the levels as false, and the lists then hold only what was found
 * so far.
 */
#include "PresetTreeWalk.h"
#include <sys/stat.h>

namespace vortel
{
    namespace
    {
        enum class EntryKind
        {
            regularFile,
            folder,
            other // links, FIFOs, devices, sockets, and what can't be looked at
        };

        // The entry itself, not what a link leads to.
        EntryKind kindOf (const juce::File& file)
        {
            struct stat info {};

            // An entry that vanished since it was listed, or can't be read, counts as other and is
            // passed over.
            if (lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
                return EntryKind::other;

            if (S_ISREG (info.st_mode))
                return EntryKind::regularFile;

            return S_ISDIR (info.st_mode) ? EntryKind::folder : EntryKind::other;
        }

        bool isExcludedFolder (const juce::String& name, const juce::StringArray& excludedNames)
        {
            // The prefix must match in case; the names in the list need not.
            return name.startsWith (".vortel-") || excludedNames.contains (name, true);
        }
    }

    bool collectPresetFiles (const juce::File& folder,
                             const juce::StringArray& excludedNames,
                             juce::Array<juce::File>& presetFiles,
                             juce::Array<juce::File>& folders,
                             const std::function<bool()>& shouldStop,
                             int depth)
    {
        // Not recursive, since the iterator's own descent would pass by the exclusion and depth
        // checks below.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        {
            if (shouldStop())
                return false;

            const auto& file = entry.getFile();

            switch (kindOf (file))
            {
                case EntryKind::regularFile:
                    if (file.hasFileExtension ("qmp"))
                        presetFiles.add (file);
                    break;

                case EntryKind::folder:
                    // With a limit of 16, a folder met at depth 15 is still added and walked at
                    // depth 16; files there are collected, but folders there are not entered.
                    if (depth < maxPresetFolderDepth && ! isExcludedFolder (file.getFileName(), excludedNames))
                    {
                        folders.add (file);

                        if (! collectPresetFiles (file, excludedNames, presetFiles, folders, shouldStop, depth + 1))
                            return false;
                    }
                    break;

                case EntryKind::other:
                    break;
            }
        }

        // Asks once more, so a stop during the last entry is reported too.
        return ! shouldStop();
    }
}
