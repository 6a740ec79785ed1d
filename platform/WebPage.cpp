#include "WebPage.h"
#include "DesktopOpener.h"

namespace tamborell::platform
{
    bool isOpenableWebAddress (const juce::String& address)
    {
        const juce::String scheme ("https://");

        if (! address.startsWith (scheme))
            return false;

        const auto rest = address.substring (scheme.length());

        if (rest.isEmpty() || rest.startsWithChar ('/'))
            return false;

        for (const auto character : rest)
            if (character <= ' ' || character == 0x7f)
                return false;

        return true;
    }

    bool openWebPage (const juce::String& address)
    {
        return isOpenableWebAddress (address) && startDesktopOpener (address);
    }
}
