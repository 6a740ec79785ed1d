/*
 * Reads and writes the rating, tags and author kept inside a preset's XML. Reading tolerates
 * several element names, any letter case and attributes on the root, and always yields a rating
 * from 0 to 5. Writing changes only the metadata element of the parsed document and saves the
 * whole document again, so the rest of the preset's content is carried along.
 */
#include "PresetMetadata.h"
#include "engine/SafeFile.h"
#include <limits>

namespace vortel
{
    namespace
    {
        constexpr int maxRating = 5;

        // Names of the metadata element that earlier versions and other editors wrote.
        const char* const metadataTags[] = { "QuillmerePresetMetadata", "PresetMetadata", "Metadata" };
    }

    // Reads the leading whole number and ignores what follows: "4 stars" gives 4, "3.9" gives 3
    // and "12" gives 5. Text without a leading number, or with a minus sign, gives 0.
    int parseRating (const juce::String& text)
    {
        auto c = text.getCharPointer();

        while (juce::CharacterFunctions::isWhitespace (*c))
            ++c;

        bool negative = false;

        if (*c == '-' || *c == '+')
            negative = (c.getAndAdvance() == '-');

        juce::int64 value = 0;
        bool anyDigit = false;

        for (; juce::CharacterFunctions::isDigit (*c); ++c)
        {
            anyDigit = true;
            // Capping at each digit keeps a long row of digits from overflowing: value never
            // exceeds 2147483648, and ten times that plus 9 fits easily in 64 bits.
            value = juce::jmin (value * 10 + (*c - '0'), (juce::int64) std::numeric_limits<int>::max() + 1);
        }

        if (! anyDigit || negative)
            return 0;

        return (int) juce::jlimit ((juce::int64) 0, (juce::int64) maxRating, value);
    }

    juce::String getAttributeIgnoringCase (const juce::XmlElement& element, const juce::String& name)
    {
        // The exact spelling goes first because writing sets the lower-case names: a file that had
        // "Rating" may then hold both, and the newly written one must win. A missing attribute and
        // an empty one both come back as empty text.
        if (element.hasAttribute (name))
            return element.getStringAttribute (name);

        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (element.getAttributeName (i).equalsIgnoreCase (name))
                return element.getAttributeValue (i);

        return {};
    }

    // Looks at direct children only and returns the first match in document order, whichever name
    // it has. The element still belongs to root, so the pointer is good only while root lives.
    juce::XmlElement* findPresetMetadataElement (const juce::XmlElement& root)
    {
        for (auto* child : root.getChildIterator())
        {
            if (child->isTextElement())
                continue;

            for (const auto* tag : metadataTags)
                if (child->getTagName().equalsIgnoreCase (tag))
                    return child;
        }

        return nullptr;
    }

    PresetMetadataInfo readPresetMetadata (const juce::File& file)
    {
        PresetMetadataInfo info;
        const auto root = tamborell::readXmlFile (file);

        if (root == nullptr)
            return info;

        // Older presets carry the metadata as attributes of the root; an element wins.
        if (const auto* element = findPresetMetadataElement (*root))
        {
            // The two sources are not mixed: if the element lacks a rating the result is 0, even
            // when the root has a presetRating.
            info.rating = parseRating (getAttributeIgnoringCase (*element, "rating"));
            info.tags = getAttributeIgnoringCase (*element, "tags");
            info.author = getAttributeIgnoringCase (*element, "author");
        }
        else
        {
            info.rating = parseRating (getAttributeIgnoringCase (*root, "presetRating"));
            info.tags = getAttributeIgnoringCase (*root, "presetTags");
            info.author = getAttributeIgnoringCase (*root, "presetAuthor");
        }

        return info;
    }

    juce::Result writePresetMetadata (const juce::File& file, const PresetMetadataInfo& metadata)
    {
        const auto root = tamborell::readXmlFile (file);

        if (root == nullptr)
            return juce::Result::fail ("Preset is not valid XML");

        auto* element = findPresetMetadataElement (*root);

        // Old attributes on the root stay in the file, but the new element outranks them when the
        // preset is read.
        if (element == nullptr)
            element = root->createNewChildElement ("PresetMetadata");

        element->setAttribute ("rating", juce::jlimit (0, maxRating, metadata.rating));
        element->setAttribute ("tags", metadata.tags);
        element->setAttribute ("author", metadata.author);

        if (! tamborell::writeXmlFile (*root, file))
            return juce::Result::fail ("Could not write preset metadata");

        return juce::Result::ok();
    }
}
