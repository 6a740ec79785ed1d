// The rating, tags and author of a preset, kept inside the preset file as a child element of
// its root, which the state document itself neither reads nor writes.
#pragma once

#include <juce_core/juce_core.h>

namespace vortel
{
    struct PresetMetadataInfo
    {
        int rating = 0; // 0..5; 0 means not rated
        juce::String tags;
        juce::String author;
    };

    /** The metadata of a preset file: rating 0 and empty texts for a file that is missing, not
        readable, not XML, or without metadata. */
    PresetMetadataInfo readPresetMetadata (const juce::File& file);

    /** Writes the metadata into the preset file, keeping everything else in it. The file is
        replaced whole or left untouched. Fails with "Preset is not valid XML" when the file
        doesn't read, and with "Could not write preset metadata" when it can't be replaced. */
    juce::Result writePresetMetadata (const juce::File& file, const PresetMetadataInfo& metadata);

    /** The first child of the root whose tag is "QuillmerePresetMetadata", "PresetMetadata" or
        "Metadata", ignoring case; null when there is none. */
    juce::XmlElement* findPresetMetadataElement (const juce::XmlElement& root);

    /** The attribute of that exact name, else the first whose name matches ignoring case, else
        an empty text. */
    juce::String getAttributeIgnoringCase (const juce::XmlElement& element, const juce::String& name);

    /** A stored rating as a number of stars: the leading decimal integer of the text (white
        space, a sign, digits; saturating beyond 32 bits), clamped to 0..5; 0 without digits. */
    int parseRating (const juce::String& text);
}
