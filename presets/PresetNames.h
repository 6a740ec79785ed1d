// The names a user gives presets, banks and categories. A name only ever names one file or
// folder beside its siblings: nothing that climbs out of its folder, hides among the product's
// own work files, stands for a special bank or the patterns folder, or holds a control character.
#pragma once

#include <juce_core/juce_core.h>

namespace vortel
{
    /** The extension of preset files, with its dot. */
    inline const char* const presetFileExtension = ".qmp";

    /** How the names of the product's own work files and folders begin (a preset being written,
        a bank being unpacked or replaced); no name the user gives may begin so. */
    inline const char* const temporaryNamePrefix = ".vortel-";

    /** The folder of the presets root that holds patterns, never a bank or a category. */
    inline const char* const patternsFolderName = "Patterns";

    /** True for a name that can't name a preset, bank or category: empty, ".", "..", only dots
        and spaces, beginning with ".vortel-" (the product's temporary files and folders), or
        holding a control character. */
    bool isUnusableName (const juce::String& name);

    /** A typed preset name as the file's name without its extension: trimmed, made a legal file
        name and trimmed again, a typed ".qmp" dropped. A dot is part of the name ("Kick 1.2"). */
    juce::String cleanPresetName (const juce::String& typed);

    /** The preset file of a cleaned name in a folder; "Kick 1.2" gives "Kick 1.2.qmp". */
    juce::File presetFileIn (const juce::File& folder, const juce::String& cleanedName);

    /** True for a cleaned bank or category name that may name a folder: usable, not a special
        bank, and none of the excluded folder names nor the patterns folder's (ignoring case). */
    bool isUsableFolderName (const juce::String& cleanedName, const juce::StringArray& excludedFolderNames);

    /** The child of a folder with exactly that name, or nothing when the child would lie
        anywhere but directly in the folder. */
    juce::File childNamed (const juce::File& folder, const juce::String& name);
}
