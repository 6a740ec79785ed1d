// Where the maker's products keep their files. Linux has no machine-wide folder that every user
// may write, so the data lives in the user's documents folder instead.
#pragma once

#include <juce_core/juce_core.h>

namespace tamborell::platform
{
    /** The folder under which the maker's data root lies: the user's documents folder
        ("~/Documents" under XDG), or nothing when it can't be found. */
    juce::File sharedDocumentsFolder();
}
