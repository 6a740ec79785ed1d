/*
 * Turns the server's XML text into a notice by passing it through a chain of checks, each of which
 * can reject the whole document. The version must be plain digits and dots before it is compared
 * with the running one, and only a newer version adds a record. The line-end conversion is
 * separate and works on any text.
 */
#include "NotificationDocument.h"
#include "NotificationProtocol.h"
#include "engine/SafeFile.h"
#include <cstdlib>

namespace vortel
{
    namespace
    {
        long partValue (const juce::String& part)
        {
            return std::atol (part.toRawUTF8());
        }

        juce::StringArray versionParts (const juce::String& version)
        {
            juce::StringArray parts;

            if (version.isNotEmpty())
                parts.addTokens (version, ".", {});

            return parts;
        }
    }

    bool isNewerVersion (const juce::String& a, const juce::String& b)
    {
        auto partsA = versionParts (a);
        auto partsB = versionParts (b);

        // Padding makes "1.2" and "1.2.0" equal and keeps the loop below within both arrays.
        while (partsA.size() < partsB.size())
            partsA.add ("0");

        while (partsB.size() < partsA.size())
            partsB.add ("0");

        for (int i = 0; i < partsA.size(); ++i)
        {
            const auto x = partValue (partsA[i]), y = partValue (partsB[i]);

            // The first differing part decides, compared as a number: for "1.10" against "1.9" the
            // ones tie, then 10 > 9 gives true, where a text comparison would say otherwise.
            if (x != y)
                return x > y;
        }

        return false;
    }

    bool isPlainVersion (const juce::String& version)
    {
        const auto parts = versionParts (version);

        if (parts.isEmpty())
            return false;

        // An empty part comes from a leading, trailing or doubled dot, as in "1..2". Nine digits
        // at most keeps a part within a 32-bit long when partValue reads it.
        for (const auto& part : parts)
            if (part.isEmpty() || part.length() > 9 || ! part.containsOnly ("0123456789"))
                return false;

        return true;
    }

    std::optional<NotificationNotice> parseNotificationDocument (const juce::String& text)
    {
        // The server reports its own failures in the body, so any mention of an error voids it.
        if (text.containsIgnoreCase ("error"))
            return {};

        const auto root = tamborell::parseXmlSafely (text);

        if (root == nullptr || root->getTagName() != notification::rootTag)
            return {};

        const auto version = root->getStringAttribute (notification::versionAttribute);

        if (! isPlainVersion (version))
            return {};

        NotificationNotice notice;

        // A version that is equal or older still returns a notice, with no records and isNew
        // false, which callers can tell from the empty optional of a rejected document.
        if (isNewerVersion (version, notification::runningVersion))
        {
            const auto tag = root->getStringAttribute (notification::tagAttribute);

            notice.records.add ({ "New Version Available: v." + version,
                                  "Log in to your account to download the new version.",
                                  juce::String (notification::siteAddress) + notification::accountPath,
                                  tag });
            notice.isNew = tag.contains (notification::newMarker);
        }

        return notice;
    }

    juce::String withCrLfLineEnds (const juce::String& text)
    {
        juce::String result;
        result.preallocateBytes (text.getNumBytesAsUTF8() + 64);
        juce::juce_wchar previous = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            // previous holds the last character of the source, not of the result, so "a\n\n"
            // becomes "a\r\n\r\n" while an existing "\r\n" passes through unchanged.
            if (c == '\n' && previous != '\r')
                result << '\r';

            result << juce::String::charToString (c);
            previous = c;
        }

        return result;
    }
}
