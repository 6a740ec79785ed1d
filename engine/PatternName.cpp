#include "PatternName.h"

namespace tamborell
{
    namespace
    {
        // Characters that separate paths or that other file systems refuse in a name.
        const char* const forbiddenCharacters = "/\\:*?\"<>|";
        constexpr int maxNameLength = 100;

        bool hasControlCharacter (const juce::String& name)
        {
            for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
                if (const auto c = *p; c < 0x20 || c == 0x7f)
                    return true;

            return false;
        }
    }

    juce::String patternNameProblem (const juce::String& name)
    {
        if (name.isEmpty())
            return TRANS ("Type a name for the pattern.");

        if (name.containsAnyOf (forbiddenCharacters) || hasControlCharacter (name))
            return TRANS ("A pattern name cannot hold any of the characters / \\ : * ? \" < > | or control characters.");

        // "." and ".." name folders; a leading dot hides the file, and the product's own
        // temporary files begin with one.
        if (name.startsWithChar ('.'))
            return TRANS ("A pattern name cannot begin with a dot.");

        if (name.length() > maxNameLength)
            return TRANS ("A pattern name can have at most 100 characters.");

        return {};
    }
}
