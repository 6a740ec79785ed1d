// Hands one folder or address to the desktop's opener ("xdg-open") as a program argument, never
// through a shell, so that no name or address, however odd, can run a command.
#pragma once

#include <juce_core/juce_core.h>

namespace tamborell::platform
{
    /** Starts "xdg-open" from PATH (absolute entries only) with the argument as its only
        argument and returns at once, true when the program started. It runs detached from the
        host: in a session of its own, with none of the host's open files beyond the standard
        three, and never left behind as a zombie. */
    bool startDesktopOpener (const juce::String& argument);
}
