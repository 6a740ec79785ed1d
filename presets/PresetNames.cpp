/*
 * Cleans typed names and turns them into files, answering a refused name with false or an empty
 * File instead of an error. Paths are built through childNamed, so presetFileIn also comes back
 * empty when a cleaned name can't be used.
 */
#include "PresetNames.h"
#include "PresetLayout.h"

namespace vortel
{
    namespace
    {
        bool isControlCharacter (const juce::juce_wchar c)
        {
            return c < 0x20 || (c >= 0x7f && c <= 0x9f);
        }
    }

    bool isUnusableName (const juce::String& name)
    {
        if (name.isEmpty() || name.containsOnly (". ") || name.startsWith (temporaryNamePrefix))
            return true;

        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
            if (isControlCharacter (*p))
                return true;

        return false;
    }

    juce::String cleanPresetName (const juce::String& typed)
    {
        // The second trim takes spaces that removed characters leave at an end: "Kick ?" becomes
        // "Kick ", then "Kick".
        auto name = juce::File::createLegalFileName (typed.trim()).trim();

        // Only one extension is dropped, and ".qmp" alone leaves an empty name, which callers must
        // check for.
        if (name.endsWithIgnoreCase (presetFileExtension))
            name = name.dropLastCharacters ((int) std::strlen (presetFileExtension)).trim();

        return name;
    }

    juce::File presetFileIn (const juce::File& folder, const juce::String& cleanedName)
    {
        return childNamed (folder, cleanedName + presetFileExtension);
    }

    bool isUsableFolderName (const juce::String& cleanedName, const juce::StringArray& excludedFolderNames)
    {
        return ! isUnusableName (cleanedName)
            && ! cleanedName.equalsIgnoreCase (allPresetsName)
            && ! cleanedName.equalsIgnoreCase (favoritesName)
            && ! cleanedName.equalsIgnoreCase (patternsFolderName)
            && ! excludedFolderNames.contains (cleanedName, true);
    }

    juce::File childNamed (const juce::File& folder, const juce::String& name)
    {
        if (folder == juce::File() || isUnusableName (name) || name.containsChar ('/'))
            return {};

        const auto child = folder.getChildFile (name);

        // getChildFile can resolve a name to another place, such as one beginning with "~" on
        // POSIX, so the result is compared with the request.
        if (child.getParentDirectory() != folder || child.getFileName() != name)
            return {};

        return child;
    }
}
