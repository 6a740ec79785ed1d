// The walk of a preset tree: what is a preset, what is a folder worth entering, and what is
// left alone (links, devices, FIFOs, sockets, the temporary folders of moves and imports).
#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace vortel
{
    /** How many folders deep below a location the walk goes: banks and categories need two;
        anything far deeper is a mistake or a loop through a mount, not a library. */
    inline constexpr int maxPresetFolderDepth = 16;

    /** Appends the regular "*.qmp" files below the folder to presetFiles and the folders walked
        to folders, in the order found. Links are never followed; folders named like one of
        excludedNames (ignoring case) or beginning with ".vortel-" are not entered. Returns false,
        at once, when shouldStop says so. */
    bool collectPresetFiles (const juce::File& folder,
                             const juce::StringArray& excludedNames,
                             juce::Array<juce::File>& presetFiles,
                             juce::Array<juce::File>& folders,
                             const std::function<bool()>& shouldStop,
                             int depth = 0);
}
