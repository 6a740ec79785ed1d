// Opening a web page in the user's browser without a shell: JUCE's own Linux path hands the
// address to /bin/sh, where characters of an address could become a command.
#pragma once

#include <juce_core/juce_core.h>

namespace tamborell::platform
{
    /** Starts xdg-open with the address as its one argument. Only https addresses are opened;
        false for any other, and when xdg-open could not be started. */
    bool openWebPage (const juce::String& address);
}
