// Which file a preset's path named when an edit of it began. While a rating drag or a cell edit
// is open, an import or another program may put a different preset at the same path; an edit
// writes only into the file it began on, which this tells apart.
#pragma once

#include <juce_core/juce_core.h>

namespace vortel
{
    struct PresetFileIdentity
    {
        /** The file at the path now (its device, inode, size and modification time); an empty
            identity, equal to no other, when nothing can be looked at there. */
        static PresetFileIdentity of (const juce::File& file);

        bool isSameFileAs (const PresetFileIdentity& other) const noexcept;

        bool valid = false;
        juce::uint64 device = 0, inode = 0;
        juce::int64 size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
    };
}
