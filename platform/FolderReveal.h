// Shows a folder in the user's file manager: the presets root from the preset box, a preset's
// folder from the browser.
#pragma once

#include <juce_core/juce_core.h>

namespace tamborell::platform
{
    /** Opens an existing folder in the file manager; false, with nothing started, when the
        path is not a folder or the file manager could not be started. */
    bool revealFolder (const juce::File& folder);

    /** Opens the folder that holds an existing file or folder (the file manager is not told
        which item to select, so the item's own folder is the nearest it can show). */
    bool revealInFolder (const juce::File& item);
}
