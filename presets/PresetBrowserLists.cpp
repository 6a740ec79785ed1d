/*
 * Turns the library's flat preset array into the browser's rows: banks and categories with counts,
 * and a filtered, sorted list of presets held as indices into that array. The bank list is rebuilt
 * first because it settles the selected bank, which the category and preset lists filter by.
 * Selecting or sorting only alters state; the rows follow at the next rebuild, which is also
 * needed whenever the library's array changes. PresetColumns stands apart and does the arithmetic
 * of the column widths.
 */
#include "PresetBrowserLists.h"

namespace vortel
{
    namespace
    {
        // Natural order with case ignored: "Kick 2" comes before "Kick 10".
        int compareTexts (const juce::String& a, const juce::String& b)
        {
            return a.compareNatural (b, false);
        }

        int compareEntries (const PresetEntry& a, const PresetEntry& b, int column)
        {
            int result = 0;

            switch (column)
            {
                case PresetBrowserLists::ratingColumn: result = a.rating - b.rating; break;
                case PresetBrowserLists::tagsColumn:   result = compareTexts (a.tags, b.tags); break;
                case PresetBrowserLists::authorColumn: result = compareTexts (a.author, b.author); break;
                default:                               result = compareTexts (a.name, b.name); break;
            }

            return result != 0 ? result : compareTexts (a.name, b.name);
        }
    }

    void PresetBrowserLists::rebuild (const PresetLibrary& library)
    {
        rebuildBankList (library);
        rebuildCategoryList (library);
    }

    bool PresetBrowserLists::presetMatchesBank (const PresetEntry& entry) const
    {
        if (selectedBank == allPresetsName)
            return true;

        if (selectedBank == favoritesName)
            return entry.isFavorite;

        return entry.bank == selectedBank;
    }

    void PresetBrowserLists::rebuildBankList (const PresetLibrary& library)
    {
        // Rows keep the order in which names are first added: the two fixed ones, then locations,
        // folders and presets. A bank folder without presets thus still gets a row, with count 0.
        juce::StringArray names;
        const auto addName = [&names] (const juce::String& name)
        {
            if (name.isNotEmpty() && ! names.contains (name))
                names.add (name);
        };

        addName (allPresetsName);
        addName (favoritesName);

        for (const auto& location : library.getLocations())
            if (location.isBank)
                addName (location.bankName);

        for (const auto& folder : library.getFolders())
            addName (folder.bank);

        for (const auto& entry : library.getPresets())
            addName (entry.bank);

        bankRows.clearQuick();

        for (const auto& name : names)
        {
            int count = 0;

            for (const auto& entry : library.getPresets())
            {
                if (name == allPresetsName)
                    ++count;
                else if (name == favoritesName)
                    count += (entry.isFavorite || entry.bank == favoritesName) ? 1 : 0;
                else
                    count += entry.bank == name ? 1 : 0;
            }

            bankRows.add ({ name, count });
        }

        // A bank the user didn't pick, chosen while a scan was still filling the lists, is chosen
        // again: the empty lists at a scan's start would otherwise leave every opening on
        // "All Presets".
        // A bank the user chose that a running scan has not listed yet (one just created or
        // imported) stays chosen until the scan has ended.
        const bool awaitingScan = library.isScanning() && ! bankIsProvisional && selectedBank.isNotEmpty();

        if (awaitingScan)
            return;

        if (selectedBank.isEmpty() || ! names.contains (selectedBank) || bankIsProvisional)
        {
            selectedBank.clear();
            // While this is true, the next rebuild picks a bank afresh. At a scan's start the
            // empty list leads to the fallback below; the first rebuild after the scan that finds
            // presets comes through here once more, can take the current preset's bank, and clears
            // the flag.
            bankIsProvisional = library.isScanning() || library.getPresets().isEmpty();

            // The current preset's bank; "(Init)" and other texts that are no file have none.
            if (juce::File::isAbsolutePath (selectedPresetPath))
            {
                // Only the path is filled in and the library derives the bank from it, so the
                // preset need not be listed yet.
                PresetEntry current;
                current.path = selectedPresetPath;
                library.classifyPreset (current);
                selectedBank = current.bank;
            }
        }

        if (selectedBank.isEmpty() || ! names.contains (selectedBank))
            selectedBank = names.contains ("Factory") ? juce::String ("Factory") : juce::String (allPresetsName);
    }

    void PresetBrowserLists::rebuildCategoryList (const PresetLibrary& library)
    {
        const auto& presets = library.getPresets();
        juce::StringArray names;

        for (const auto& folder : library.getFolders())
        {
            if (! folder.isCategory || selectedBank == favoritesName)
                continue;

            if (selectedBank == allPresetsName || folder.bank == selectedBank)
                if (! names.contains (folder.category))
                    names.add (folder.category);
        }

        for (const auto& entry : presets)
            if (presetMatchesBank (entry) && entry.category != allPresetsName && ! names.contains (entry.category))
                names.add (entry.category);

        names.removeEmptyStrings();
        names.sortNatural();

        // A category missing in mid-scan stays selected, since the scan may still bring it.
        if (selectedCategory.isNotEmpty() && ! names.contains (selectedCategory) && ! library.isScanning())
            selectedCategory.clear();

        categoryRows.clearQuick();

        for (const auto& name : names)
        {
            int count = 0;

            for (const auto& entry : presets)
                count += (presetMatchesBank (entry) && entry.category == name) ? 1 : 0;

            categoryRows.add ({ name, count });
        }

        // A search looks through every bank and category; without one the selection filters.
        const auto search = searchText.trim();
        filteredIndices.clearQuick();

        for (int i = 0; i < presets.size(); ++i)
        {
            const auto& entry = presets.getReference (i);
            bool shown;

            if (search.isNotEmpty())
                shown = entry.name.containsIgnoreCase (search) || entry.bank.containsIgnoreCase (search)
                     || entry.category.containsIgnoreCase (search) || entry.tags.containsIgnoreCase (search)
                     || entry.author.containsIgnoreCase (search);
            else
                shown = presetMatchesBank (entry) && (selectedCategory.isEmpty() || selectedCategory == entry.category);

            if (shown)
                filteredIndices.add (i);
        }

        // Descending order reverses the name tie-break too: of two presets rated 5, "Beta" then
        // stands above "Alpha". Both tests must stay strict, as std::stable_sort requires.
        std::stable_sort (filteredIndices.begin(), filteredIndices.end(), [this, &presets] (int a, int b)
        {
            const auto result = compareEntries (presets.getReference (a), presets.getReference (b), sortColumn);
            return sortAscending ? result < 0 : result > 0;
        });

        // Filtering and sorting move rows, so the selection is found again by path. When the
        // preset is filtered out the row is -1, but its path stays selected.
        selectedRow = -1;

        for (int row = 0; row < filteredIndices.size(); ++row)
        {
            if (presets.getReference (filteredIndices[row]).path == selectedPresetPath)
            {
                selectedRow = row;
                break;
            }
        }
    }

    // Clearing bankIsProvisional marks this as the user's choice, which lets it survive rebuilds
    // during a scan. The category goes because it was picked within the previous bank.
    void PresetBrowserLists::selectBank (const juce::String& name)
    {
        selectedBank = name;
        bankIsProvisional = false;
        selectedCategory.clear();
    }

    void PresetBrowserLists::clickCategory (const juce::String& name)
    {
        selectedCategory = name == selectedCategory ? juce::String() : name;
    }

    void PresetBrowserLists::sortBy (int column)
    {
        if (column == sortColumn)
        {
            sortAscending = ! sortAscending;
        }
        else
        {
            sortColumn = column;
            sortAscending = true;
        }
    }

    // The pointer refers into the library's own array, so don't keep it across a change there. The
    // second range check covers indices left from a longer array.
    const PresetEntry* PresetBrowserLists::getPresetAtRow (const PresetLibrary& library, int row) const
    {
        if (! juce::isPositiveAndBelow (row, filteredIndices.size()))
            return nullptr;

        const auto index = filteredIndices[row];
        const auto& presets = library.getPresets();
        return juce::isPositiveAndBelow (index, presets.size()) ? &presets.getReference (index) : nullptr;
    }

    // Falls back to the path for a selected preset that the search or filter hides; null when the
    // library doesn't list it either.
    const PresetEntry* PresetBrowserLists::getSelectedPreset (const PresetLibrary& library) const
    {
        if (auto* entry = getPresetAtRow (library, selectedRow))
            return entry;

        if (selectedPresetPath.isNotEmpty())
            for (const auto& entry : library.getPresets())
                if (entry.path == selectedPresetPath)
                    return &entry;

        return nullptr;
    }

    // The row must be the one that shows this entry, because getSelectedPreset tries the row
    // before the path.
    void PresetBrowserLists::selectPresetRow (const PresetEntry& entry, int row)
    {
        selectedPresetPath = entry.path;
        selectedPresetName = entry.name;
        selectedRow = row;
    }

    //==============================================================================
    int PresetColumns::sum() const noexcept
    {
        return widths[0] + widths[1] + widths[2] + widths[3];
    }

    // The left edge of a column; passing numColumns gives the right edge of the last one. With
    // starWidth 20 and widths 100 and 50 first, start (2) is 170.
    int PresetColumns::start (int column) const noexcept
    {
        auto x = starWidth;

        for (int i = 0; i < juce::jmin (column, (int) numColumns); ++i)
            x += widths[i];

        return x;
    }

    // Left of the columns gives -1 and right of them numColumns, so check the range before using
    // the result as an index.
    int PresetColumns::columnAt (int x) const noexcept
    {
        if (x < starWidth)
            return -1;

        for (int i = 0; i < numColumns; ++i)
            if (x < start (i + 1))
                return i;

        return numColumns;
    }

    // Grabs within 4 pixels either side of a boundary. The last column's right edge is left out,
    // as it has no neighbour to trade width with.
    int PresetColumns::separatorAt (int x) const noexcept
    {
        for (int i = 0; i < numColumns - 1; ++i)
            if (std::abs (start (i + 1) - x) < 5)
                return i;

        return -1;
    }

    // Takes the widths from the drag's start and the whole distance since, so clamping never
    // accumulates. The pair's total stays fixed: from 100 and 100 with minimums 40 and 60, a
    // distance of 70 asks for 170, is held at 140, and leaves 60.
    void PresetColumns::resize (int column, int startWidth, int startNextWidth, int distance) noexcept
    {
        if (! juce::isPositiveAndBelow (column, numColumns - 1))
            return;

        const auto total = startWidth + startNextWidth;
        const auto upper = total - minimumWidths[column + 1];
        auto width = startWidth + distance;

        if (width < minimumWidths[column])
            width = minimumWidths[column];
        else if (width > upper)
            width = upper;

        widths[column] = width;
        widths[column + 1] = total - width;
    }

    void PresetColumns::fit (int listWidth) noexcept
    {
        const auto available = listWidth - starWidth;

        if (available <= 0)
            return;

        const auto minimumSum = minimumWidths[0] + minimumWidths[1] + minimumWidths[2] + minimumWidths[3];

        // Too narrow even for the minimums: the columns keep them and run past the list's edge.
        if (available < minimumSum)
        {
            for (int i = 0; i < numColumns; ++i)
                widths[i] = minimumWidths[i];

            return;
        }

        if (sum() < available)
        {
            widths[0] += available - sum();
            return;
        }

        static constexpr int takingOrder[] { 0, 2, 3, 1 };

        // Takes one pixel per column in turn: with 6 too many and room everywhere, columns 0 and 2
        // lose 2 each, 3 and 1 lose 1 each. As available is at least minimumSum here, a larger sum
        // means some column can still give.
        while (sum() > available)
        {
            bool took = false;

            for (auto i : takingOrder)
            {
                if (sum() <= available)
                    break;

                if (widths[i] > minimumWidths[i])
                {
                    --widths[i];
                    took = true;
                }
            }

            if (! took)
                break;
        }
    }
}
