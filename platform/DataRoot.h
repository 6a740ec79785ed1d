// Where the maker's products keep their files. Linux has no machine-wide folder that every user
// may write, so the data lives in the user's documents folder instead.
#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <string>

namespace tamborell::platform
{
    /** The folder under which the maker's data root lies: the user's documents folder
        ("~/Documents" under XDG), or nothing when the user has no home folder. */
    juce::File sharedDocumentsFolder();

    /** The user's home folder: HOME when it names an absolute folder other than the file
        system's root, or else the home folder of the user's password entry under the same
        condition (looked up only then), or nothing. A host started with an empty HOME must
        not put the user's files at the top of the file system. */
    juce::File homeFolderFrom (const char* environmentHome, const std::function<std::string()>& passwordHome);

    /** The current user's home folder by the rule above, or nothing. */
    juce::File homeFolder();
}
