// One fetch of the notification document over HTTP, bounded so that a slow, huge or hostile
// server can neither hold the plug-in nor fill its memory, and cancellable from another thread
// so that removing an instance never waits on a server.
#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <optional>

namespace vortel
{
    struct DownloadLimits
    {
        int connectionTimeoutMs = 5000;
        int deadlineMs = 15000;      // for the whole fetch, redirects included
        int maxBytes = 64 * 1024;    // a longer reply is refused, not cut
        int maxRedirects = 5;
    };

    /** Whether the plug-in may send a request to an address: https to any host, plain http only
        to this machine's loopback. After an https hop, only https may follow. */
    bool isPermittedAddress (const juce::String& address, bool mustBeHttps);

    class NotificationDownload
    {
    public:
        NotificationDownload() = default;

        /** POSTs to the address and returns the body of a complete status-200 reply, or nothing
            (refused address, no connection, another status, a reply over the cap, past the
            deadline, cut off, or stopped). Redirects are followed here, each one checked. */
        std::optional<juce::MemoryBlock> fetch (const juce::String& address,
                                                const DownloadLimits& limits,
                                                const std::function<bool()>& shouldStop);

        /** Ends a fetch in progress, and every later one, from any thread. */
        void cancel();

    private:
        juce::CriticalSection lock;
        juce::WebInputStream* current = nullptr;
        bool cancelled = false;

        bool setCurrent (juce::WebInputStream*);
        bool wasCancelled();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationDownload)
    };
}
