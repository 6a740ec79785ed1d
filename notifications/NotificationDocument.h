// The notification document the maker's server sends for a product, and what the plug-in makes
// of it: at most one record, the notice of a version newer than the running one.
#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace vortel
{
    /** One row of the notification list. A link that is empty or "#" opens nothing. */
    struct NotificationRecord
    {
        juce::String title, message, link, tag;
    };

    /** What an accepted document announces: the records and whether one is unread. */
    struct NotificationNotice
    {
        juce::Array<NotificationRecord> records;
        bool isNew = false;
    };

    /** True when a is a later version than b. Both are split at dots, the shorter padded with
        zeros, and each part is read as a decimal number the way atol reads it (leading digits
        after an optional sign; none gives 0). */
    bool isNewerVersion (const juce::String& a, const juce::String& b);

    /** True for one or more decimal numbers joined by single dots. */
    bool isPlainVersion (const juce::String& version);

    /** The notice of a document, or nothing when the document is not one the plug-in accepts:
        it mentions "error" in any letter case, is not well-formed XML that passes the checked
        parser, has another root tag, or its version is not made of digits and dots. */
    std::optional<NotificationNotice> parseNotificationDocument (const juce::String& text);

    /** The text as the cache keeps it: every line feed that no carriage return precedes becomes
        CR LF. */
    juce::String withCrLfLineEnds (const juce::String& text);
}
