#include "WebPage.h"

namespace tamborell::platform
{
    bool openWebPage (const juce::String& address)
    {
        if (! address.startsWith ("https://") || address.containsAnyOf ("\r\n\t "))
            return false;

        auto process = std::make_shared<juce::ChildProcess>();

        if (! process->start (juce::StringArray { "xdg-open", address }, 0))
            return false;

        // xdg-open ends as soon as it has handed the page on; reap it so that no zombie stays.
        juce::Thread::launch ([process] { process->waitForProcessToFinish (60000); });
        return true;
    }
}
