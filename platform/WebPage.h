// Opens the maker's pages and the notifications' links in the user's web browser.
#pragma once

#include <juce_core/juce_core.h>

namespace tamborell::platform
{
    /** True for an address the product may hand to the web browser: "https://" followed by a
        host, without spaces or control characters. Anything else ("http:", "file:",
        "javascript:", a bare path) could open a local file or run a script. */
    bool isOpenableWebAddress (const juce::String& address);

    /** Opens the address in the default web browser; false, with nothing started, when the
        address is refused or the browser could not be started. */
    bool openWebPage (const juce::String& address);
}
