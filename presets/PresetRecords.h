// The records the preset library keeps of what lies on disk: the roots it searches, each preset
// file with its bank, category and metadata, each bank and category folder, and the stamps that
// tell a later scan whether anything changed.
#pragma once

#include <juce_core/juce_core.h>

namespace vortel
{
    /** One root that is scanned. A bank location is one bank whose sub-folders are categories;
        any other location holds bank folders, which hold category folders. */
    struct PresetLocation
    {
        juce::String path;        // the root folder
        juce::String bankName;    // the bank a bank location stands for
        juce::String displayName; // the bank of presets lying directly in the root
        bool isBank = false;
        bool editable = true;
    };

    /** One preset file. */
    struct PresetEntry
    {
        juce::String path;
        juce::String name; // the file name without extension
        juce::String bank;
        juce::String category; // "All Presets" for a preset lying directly in its bank
        juce::String favoriteKey;
        int rating = 0; // 0..5
        juce::String tags;
        juce::String author;
        bool isFavorite = false;
        bool editable = true;
    };

    /** One bank or category folder. */
    struct FolderEntry
    {
        juce::String path;
        juce::String relativePath; // relative to its location, with '/' separators
        juce::String bank;
        juce::String category;
        bool isCategory = false;
        bool editable = true;
    };

    /** What a file or folder looked like when it was scanned: "preset:" or "folder:" and its
        favourite key, its modification time (ms since 1970) and its size. */
    struct ScanStamp
    {
        juce::String key;
        juce::int64 modificationTime = 0;
        juce::int64 size = 0;

        bool operator== (const ScanStamp& other) const
        {
            return key == other.key && modificationTime == other.modificationTime && size == other.size;
        }

        bool operator!= (const ScanStamp& other) const { return ! operator== (other); }
    };

    /** A bank or category folder named for an action on disk. */
    struct FolderTarget
    {
        juce::String bank;
        juce::String category;
        juce::File folder;
    };

    /** The special banks of the browser's list, which stand for no folder. */
    inline const char* const allPresetsName = "All Presets";
    inline const char* const favoritesName = "Favorites";

    /** The bank of the presets the product ships, with the init preset that gives its defaults. */
    inline const char* const factoryBankName = "Factory";
}
