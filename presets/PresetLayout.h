// How the preset tree is laid out: the roots that are searched and how a file's place below
// them gives its bank, category and favourite key. The scanner works on a copy of its own, so
// the library can change its roots only between scans.
#pragma once

#include "PresetRecords.h"

namespace vortel
{
    class PresetLayout
    {
    public:
        juce::String presetsRoot;
        juce::Array<PresetLocation> locations;

        /** The location holding the file (the one with the longest path), or -1. */
        int findLocationIndex (const juce::File& file) const;

        /** The file's path below its location (or the presets root), with '/' separators; only
            the file name for a file below neither. */
        juce::String getRelativePath (const juce::File& file) const;
        juce::StringArray getRelativePathParts (const juce::File& file) const;

        /** The identity of a preset or folder in the favourites file and in scan stamps: its
            relative path (prefixed by its location's name when there are several), or its full
            path when it lies outside every location or directly in one's root. */
        juce::String getFavoriteKey (const juce::File& file) const;

        /** Fills the entry's bank, category and editable flag from its path. */
        void classifyPreset (PresetEntry& entry) const;

        /** One entry per bank and category folder, in the given order, without repeats. */
        juce::Array<FolderEntry> buildFolderEntries (const juce::Array<juce::File>& folders) const;

        /** The presets' stamps, then the folders'. */
        juce::Array<ScanStamp> buildScanStamps (const juce::Array<juce::File>& presetFiles, const juce::Array<juce::File>& folders) const;

        /** The text that identifies what a scan covers: the locations and the excluded names. */
        juce::String getLocationsSignature (const juce::StringArray& excludedFolderNames) const;

        int getDefaultEditableLocation() const;
    };

    /** Whether a path begins with a prefix, or two paths are the same, under the file system's
        case rule (case-sensitive on Linux). */
    bool pathStartsWith (const juce::String& path, const juce::String& prefix);
    bool pathsEqual (const juce::String& a, const juce::String& b);

    /** The scanner's order: full paths in natural order, ignoring case (ties by exact text, so
        that the order, and so the stamps, are the same at every scan). */
    bool comparePresetPaths (const juce::File& a, const juce::File& b);

    /** File names (without folder) in natural order, ignoring case. */
    bool compareFilesByName (const juce::File& a, const juce::File& b);

    /** Presets' stamps before folders', each kind in natural order. */
    bool compareScanStampKeys (const juce::String& a, const juce::String& b);

    /** The trimmed text as a legal folder name; empty for "All Categories" or no text. */
    juce::String cleanFolderName (const juce::String& text);

    /** True for "All Presets" and "Favorites", the banks that stand for no folder. */
    bool isSpecialBank (const juce::String& bankName);
}
