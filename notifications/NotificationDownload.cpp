#include "NotificationDownload.h"

namespace vortel
{
    namespace
    {
        struct Address
        {
            juce::String scheme, authority, host;
        };

        std::optional<Address> splitAddress (const juce::String& address)
        {
            const auto schemeEnd = address.indexOf ("://");

            if (schemeEnd <= 0)
                return {};

            Address parts;
            parts.scheme = address.substring (0, schemeEnd).toLowerCase();
            const auto rest = address.substring (schemeEnd + 3);
            parts.authority = rest.upToFirstOccurrenceOf ("/", false, false)
                                  .upToFirstOccurrenceOf ("?", false, false)
                                  .upToFirstOccurrenceOf ("#", false, false);

            // A user name before "@" would make the host hard to tell; the plug-in never needs one.
            if (parts.authority.isEmpty() || parts.authority.containsAnyOf ("@\\ \t\r\n"))
                return {};

            if (parts.authority.startsWithChar ('['))
                parts.host = parts.authority.upToFirstOccurrenceOf ("]", true, false);
            else
                parts.host = parts.authority.upToFirstOccurrenceOf (":", false, false);

            parts.host = parts.host.toLowerCase();
            return parts.host.isEmpty() ? std::nullopt : std::optional<Address> (parts);
        }

        bool isLoopbackHost (const juce::String& host)
        {
            if (host == "localhost" || host == "[::1]")
                return true;

            juce::StringArray octets;
            octets.addTokens (host, ".", {});

            if (octets.size() != 4 || octets[0] != "127")
                return false;

            for (const auto& octet : octets)
                if (octet.isEmpty() || ! octet.containsOnly ("0123456789") || octet.getIntValue() > 255)
                    return false;

            return true;
        }

        bool isRedirect (int status)
        {
            return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        }

        // A redirect's target, made absolute against the address that sent it.
        juce::String resolveLocation (const juce::String& from, const juce::String& location)
        {
            if (location.startsWith ("//"))
                return from.upToFirstOccurrenceOf ("://", false, false) + ":" + location;

            if (location.startsWithChar ('/'))
            {
                const auto schemeEnd = from.indexOf ("://") + 3;
                const auto pathStart = from.indexOfChar (schemeEnd, '/');
                return (pathStart < 0 ? from : from.substring (0, pathStart)) + location;
            }

            return location;
        }

        struct StopListener : public juce::WebInputStream::Listener
        {
            explicit StopListener (const std::function<bool()>& s) : shouldStop (s) {}

            bool postDataSendProgress (juce::WebInputStream&, int, int) override
            {
                return ! shouldStop();
            }

            const std::function<bool()>& shouldStop;
        };
    }

    bool isPermittedAddress (const juce::String& address, bool mustBeHttps)
    {
        const auto parts = splitAddress (address);

        if (! parts.has_value())
            return false;

        if (parts->scheme == "https")
            return true;

        return ! mustBeHttps && parts->scheme == "http" && isLoopbackHost (parts->host);
    }

    bool NotificationDownload::setCurrent (juce::WebInputStream* stream)
    {
        const juce::ScopedLock sl (lock);

        if (cancelled && stream != nullptr)
            return false;

        current = stream;
        return true;
    }

    bool NotificationDownload::wasCancelled()
    {
        const juce::ScopedLock sl (lock);
        return cancelled;
    }

    void NotificationDownload::cancel()
    {
        const juce::ScopedLock sl (lock);
        cancelled = true;

        if (current != nullptr)
            current->cancel();
    }

    std::optional<juce::MemoryBlock> NotificationDownload::fetch (const juce::String& startAddress,
                                                                  const DownloadLimits& limits,
                                                                  const std::function<bool()>& shouldStop)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + limits.deadlineMs;
        const auto pastDeadline = [deadline] { return juce::Time::getMillisecondCounterHiRes() > deadline; };
        auto address = startAddress;
        auto mustBeHttps = false;
        StopListener listener (shouldStop);

        for (int hop = 0; hop <= limits.maxRedirects; ++hop)
        {
            if (! isPermittedAddress (address, mustBeHttps) || shouldStop() || pastDeadline())
                return {};

            // Redirects are not left to the HTTP library, so that each target passes the check above.
            juce::WebInputStream stream (juce::URL (address), true);
            stream.withConnectionTimeout (limits.connectionTimeoutMs).withNumRedirectsToFollow (0);

            if (! setCurrent (&stream))
                return {};

            const struct Forget { NotificationDownload& d; ~Forget() { d.setCurrent (nullptr); } } forget { *this };

            if (! stream.connect (&listener) || shouldStop())
                return {};

            const auto status = stream.getStatusCode();

            if (isRedirect (status))
            {
                const auto location = stream.getResponseHeaders()["Location"].trim();

                if (location.isEmpty())
                    return {};

                mustBeHttps = mustBeHttps || address.startsWithIgnoreCase ("https:");
                address = resolveLocation (address, location);
                continue;
            }

            const auto announced = stream.getTotalLength();

            if (status != 200 || announced > limits.maxBytes)
                return {};

            juce::MemoryBlock body;
            char chunk[256];

            // Small reads, so that the stop and the deadline are looked at often even when the
            // server sends a trickle.
            while (! stream.isExhausted())
            {
                if (shouldStop() || pastDeadline())
                    return {};

                const auto numRead = stream.read (chunk, (int) sizeof (chunk));

                if (numRead <= 0)
                    break;

                if (body.getSize() + (size_t) numRead > (size_t) limits.maxBytes)
                    return {};

                body.append (chunk, (size_t) numRead);
            }

            if (shouldStop() || wasCancelled() || (announced >= 0 && (juce::int64) body.getSize() != announced))
                return {};

            return body;
        }

        return {};
    }
}
