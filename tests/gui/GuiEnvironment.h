// The GUI test process: a fresh HOME, JUCE's message manager, and an X error handler that
// reports errors instead of ending the process.
#pragma once

namespace tamborell::gui
{
    /** How many X errors have reached this process's handler so far. */
    int xErrorCount();
}
