// What the preset browser's three lists show: the bank and category rows with their counts and
// the presets shown, in display order, derived from the library and the user's selection,
// search and sort. Kept apart from the panel, so that the rules hold without a window.
#pragma once

#include "PresetLibrary.h"

namespace vortel
{
    class PresetBrowserLists
    {
    public:
        struct ListEntry
        {
            juce::String name;
            int count = 0;
        };

        enum SortColumn
        {
            nameColumn = 0,
            ratingColumn,
            tagsColumn,
            authorColumn
        };

        /** Rebuilds every row from the library; the selection falls back where it no longer fits. */
        void rebuild (const PresetLibrary& library);

        /** A click on a bank row selects it and shows all of its categories. */
        void selectBank (const juce::String& name);

        /** A click on a category row selects it, or, on the selected one, shows all categories. */
        void clickCategory (const juce::String& name);

        /** A click on a column's title sorts by it, or turns the order round when it sorts already. */
        void sortBy (int column);

        bool presetMatchesBank (const PresetEntry& entry) const;

        /** The preset of the selected row, else the preset of the selected path, else null. */
        const PresetEntry* getSelectedPreset (const PresetLibrary& library) const;

        /** The preset shown in a row of the PRESETS list, or null for a row out of range. */
        const PresetEntry* getPresetAtRow (const PresetLibrary& library, int row) const;

        void selectPresetRow (const PresetEntry& entry, int row);

        juce::Array<ListEntry> bankRows, categoryRows;
        juce::Array<int> filteredIndices;

        juce::String selectedBank, selectedCategory, searchText;
        juce::String selectedPresetPath, selectedPresetName;
        int selectedRow = -1;

        int sortColumn = nameColumn;
        bool sortAscending = true;

    private:
        bool bankIsProvisional = false;

        void rebuildBankList (const PresetLibrary& library);
        void rebuildCategoryList (const PresetLibrary& library);
    };

    /** The PRESETS list's columns: a fixed star column, then name, rating, tags and author, each
        resizable down to a minimum width. */
    struct PresetColumns
    {
        static constexpr int starWidth = 30;
        static constexpr int numColumns = 4;
        static constexpr int minimumWidths[numColumns] { 140, 56, 80, 86 };

        int widths[numColumns] { 235, 76, 181, 142 };

        int sum() const noexcept;

        /** Where column i starts in a row, the star column included. */
        int start (int column) const noexcept;

        /** The column under a row's x: -1 the star, 0..3 a column, 4 right of the last. */
        int columnAt (int x) const noexcept;

        /** The column (0..2) whose right edge lies within 5 pixels of x in a row, or -1. */
        int separatorAt (int x) const noexcept;

        /** Moves the edge between columns i and i + 1, keeping each at least its minimum and the
            two together as wide as before. */
        void resize (int column, int startWidth, int startNextWidth, int distance) noexcept;

        /** Fits the columns into a list of the given width: the name column takes what is left
            over, and a list too narrow takes from name, tags, author and rating in turn. */
        void fit (int listWidth) noexcept;
    };
}
