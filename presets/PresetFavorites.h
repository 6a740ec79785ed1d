// The favourites file: the keys of the presets the user marked, shared by every instance of the
// product on the machine. An instance changes it by re-reading it, applying its one change and
// writing it back under a lock between processes, so that no instance undoes another's marks.
#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace vortel
{
    /** The keys in the favourites file, in order and without repeats; none for a file that is
        missing or doesn't read. Any root tag is accepted. */
    juce::StringArray readFavoriteKeys (const juce::File& file);

    /** Writes the keys as the whole favourites file. A file there that doesn't read is set
        aside first, under a name of its own beside it, never wiped. */
    juce::Result writeFavoriteKeys (const juce::File& file, const juce::StringArray& keys);

    /** Re-reads the file, adds and removes the given keys and writes it back, all under a lock
        that other instances take too. keys receives the file's keys as they now stand: with the
        change when it was written, without it when the write failed. */
    juce::Result changeFavoriteKeys (const juce::File& file,
                                     const juce::StringArray& keysToAdd,
                                     const juce::StringArray& keysToRemove,
                                     juce::StringArray& keys);

    /** The same with any change of the list: edit receives the file's keys and changes them. */
    juce::Result editFavoriteKeys (const juce::File& file,
                                   const std::function<void (juce::StringArray&)>& edit,
                                   juce::StringArray& keys);
}
