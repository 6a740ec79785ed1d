/*
 * Works out from a path alone which location, bank and category a preset or folder belongs to.
 * findLocationIndex picks the location, getRelativePath strips its base, and the parts left over
 * name the bank and category. An ordinary location holds banks as its folders, while a bank
 * location is itself one bank, so its categories sit one level higher. Favourite keys and scan
 * stamps are built on the same relative paths, so a change to these rules alters the keys as well.
 */
#include "PresetLayout.h"

namespace vortel
{
    namespace
    {
        juce::String withTrailingSeparator (const juce::String& path)
        {
            return juce::File::addTrailingSeparator (path);
        }

        bool isBankLocation (const juce::Array<PresetLocation>& locations, int index)
        {
            return juce::isPositiveAndBelow (index, locations.size()) && locations.getReference (index).isBank;
        }
    }

    bool pathStartsWith (const juce::String& path, const juce::String& prefix)
    {
        // This compares text, not folders: "/p/AB" starts with "/p/A". A caller that asks whether
        // a path is inside a folder must pass the prefix with its trailing separator.
        return juce::File::areFileNamesCaseSensitive() ? path.startsWith (prefix) : path.startsWithIgnoreCase (prefix);
    }

    bool pathsEqual (const juce::String& a, const juce::String& b)
    {
        return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b);
    }

    int PresetLayout::findLocationIndex (const juce::File& file) const
    {
        const auto path = file.getFullPathName();
        int best = -1;
        int bestLength = -1;

        for (int i = 0; i < locations.size(); ++i)
        {
            const auto& base = locations.getReference (i).path;

            if (base.isEmpty())
                continue;

            const bool holds = pathsEqual (path, base) || pathStartsWith (path, withTrailingSeparator (base));

            // The longest base wins, so with locations /p and /p/Live the file /p/Live/x.qmp
            // belongs to the second, whatever their order. Of two locations with the same path,
            // the first is kept.
            if (holds && base.length() > bestLength)
            {
                best = i;
                bestLength = base.length();
            }
        }

        return best;
    }

    juce::String PresetLayout::getRelativePath (const juce::File& file) const
    {
        const auto index = findLocationIndex (file);
        // A file outside every location is measured against the presets root instead.
        const auto base = index >= 0 ? locations.getReference (index).path : presetsRoot;
        const auto path = file.getFullPathName();

        // Without a base every path would lie "below" the file system's root.
        if (base.isEmpty())
            return file.getFileName();

        const auto folderBase = withTrailingSeparator (base);

        if (pathStartsWith (path, folderBase))
            return path.substring (folderBase.length());

        // This is reached for a path outside the base and for the base folder itself, so the
        // result is a bare name, not an empty text.
        return file.getFileName();
    }

    juce::StringArray PresetLayout::getRelativePathParts (const juce::File& file) const
    {
        // Only '/' separates: on Linux a backslash is an ordinary character of a name.
        auto parts = juce::StringArray::fromTokens (getRelativePath (file), "/", {});
        parts.removeEmptyStrings (false);
        return parts;
    }

    juce::String PresetLayout::getFavoriteKey (const juce::File& file) const
    {
        const auto relative = getRelativePath (file);

        // A bare file name could stand for files in several places, so a preset directly in its
        // base, or outside it, is known by its full path.
        if (relative.isEmpty() || relative == file.getFileName())
            return file.getFullPathName();

        const auto index = findLocationIndex (file);

        // With several locations the same relative path may occur in more than one, so the
        // location's name goes in front: Live/x.qmp below /p/User becomes User/Live/x.qmp. With a
        // single location it stays Live/x.qmp, so a preset's key depends on how many locations
        // there are.
        if (locations.size() > 1 && index >= 0)
        {
            const auto& location = locations.getReference (index);
            const auto prefix = location.isBank && location.bankName.isNotEmpty()
                                    ? location.bankName
                                    : juce::File (location.path).getFileName();
            return prefix + "/" + relative;
        }

        return relative;
    }

    void PresetLayout::classifyPreset (PresetEntry& entry) const
    {
        const juce::File file (entry.path);
        const auto parts = getRelativePathParts (file);
        const auto index = findLocationIndex (file);
        const auto* location = index >= 0 ? &locations.getReference (index) : nullptr;

        entry.editable = location == nullptr || location->editable;
        entry.bank = location != nullptr && location->displayName.isNotEmpty() ? location->displayName : juce::String ("Factory");
        entry.category = allPresetsName;

        if (location != nullptr && location->isBank)
        {
            entry.bank = location->bankName;

            // The last part is the file's own name, so a category needs at least two parts:
            // Pads/x.qmp has one, x.qmp has none.
            if (parts.size() > 1)
                entry.category = parts[0];
        }
        else
        {
            // Live/Pads/x.qmp gives bank Live and category Pads; Live/x.qmp keeps the general
            // category, and x.qmp the location's display name as its bank. Folders deeper than the
            // category don't count.
            if (parts.size() > 1)
                entry.bank = parts[0];

            if (parts.size() > 2)
                entry.category = parts[1];
        }
    }

    juce::Array<FolderEntry> PresetLayout::buildFolderEntries (const juce::Array<juce::File>& folders) const
    {
        juce::Array<FolderEntry> entries;
        juce::StringArray added;

        for (const auto& folder : folders)
        {
            FolderEntry entry;
            entry.path = folder.getFullPathName();

            const auto parts = getRelativePathParts (folder);
            const auto index = findLocationIndex (folder);

            if (parts.isEmpty())
                continue;

            entry.relativePath = getRelativePath (folder);
            entry.editable = index < 0 || locations.getReference (index).editable;

            bool counts = false;

            if (isBankLocation (locations, index))
            {
                entry.bank = locations.getReference (index).bankName;
                entry.isCategory = true;
                entry.category = parts[0];
                counts = entry.bank.isNotEmpty() && entry.category.isNotEmpty();
            }
            else
            {
                // All parts are folders here, with no file name at the end, so each count is one
                // lower than in classifyPreset.
                entry.bank = parts[0];

                if (parts.size() > 1)
                {
                    entry.isCategory = true;
                    entry.category = parts[1];
                }

                counts = entry.bank.isNotEmpty();
            }

            // A deeper folder such as Live/Pads/Soft has the same identity as Live/Pads, and only
            // the first of them is added, with its path. Parents must therefore come before their
            // subfolders in the list. A bank alone is "Live/", which no category shares.
            const auto identity = entry.bank + "/" + (entry.isCategory ? entry.category : juce::String());

            if (counts && ! added.contains (identity, false))
            {
                added.add (identity);
                entries.add (entry);
            }
        }

        return entries;
    }

    juce::Array<ScanStamp> PresetLayout::buildScanStamps (const juce::Array<juce::File>& presetFiles, const juce::Array<juce::File>& folders) const
    {
        juce::Array<ScanStamp> stamps;
        stamps.ensureStorageAllocated (presetFiles.size() + folders.size());

        const auto add = [&] (const juce::File& file, const char* kind)
        {
            // The kind in front keeps presets and folders apart, and compareScanStampKeys sorts by
            // it.
            stamps.add ({ kind + getFavoriteKey (file), file.getLastModificationTime().toMilliseconds(), file.getSize() });
        };

        for (const auto& file : presetFiles)
            add (file, "preset:");

        for (const auto& folder : folders)
            add (folder, "folder:");

        return stamps;
    }

    juce::String PresetLayout::getLocationsSignature (const juce::StringArray& excludedFolderNames) const
    {
        juce::StringArray texts;

        for (const auto& location : locations)
            texts.add (location.path + "|" + location.bankName + "|" + location.displayName + "|"
                       + (location.isBank ? "bank" : "folders") + "|" + (location.editable ? "editable" : "readonly"));

        // Blanks, outer spaces and repeats are dropped, so that they don't change the signature;
        // the order of the names still does.
        auto excluded = excludedFolderNames;
        excluded.trim();
        excluded.removeEmptyStrings();
        excluded.removeDuplicates (false);

        if (! excluded.isEmpty())
            texts.add ("exclude=" + excluded.joinIntoString (","));

        return texts.joinIntoString (";");
    }

    int PresetLayout::getDefaultEditableLocation() const
    {
        // An ordinary location can take any bank as a folder, so it is preferred even to an
        // editable bank location listed earlier.
        for (int i = 0; i < locations.size(); ++i)
            if (locations.getReference (i).editable && ! locations.getReference (i).isBank)
                return i;

        for (int i = 0; i < locations.size(); ++i)
            if (locations.getReference (i).editable)
                return i;

        return -1;
    }

    bool comparePresetPaths (const juce::File& a, const juce::File& b)
    {
        // Natural order puts "Pad 2" before "Pad 10". Paths it ranks as equal are settled by a
        // plain comparison, so that different paths have a fixed order.
        const auto order = a.getFullPathName().compareNatural (b.getFullPathName());
        return order != 0 ? order < 0 : a.getFullPathName().compare (b.getFullPathName()) < 0;
    }

    bool compareFilesByName (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compareNatural (b.getFileName()) < 0;
    }

    bool compareScanStampKeys (const juce::String& a, const juce::String& b)
    {
        const bool aPreset = a.startsWith ("preset:");
        const bool bPreset = b.startsWith ("preset:");

        // Presets come before folders, though by the alphabet "folder:" would come first.
        if (aPreset != bPreset)
            return aPreset;

        return a.compareNatural (b) < 0;
    }

    juce::String cleanFolderName (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || trimmed == "All Categories")
            return {};

        // Removing illegal characters can bare a space at the end, hence the second trim: "Pads /"
        // becomes "Pads " and then "Pads". A name made only of such characters comes out empty.
        return juce::File::createLegalFileName (trimmed).trim();
    }

    bool isSpecialBank (const juce::String& bankName)
    {
        return bankName == allPresetsName || bankName == favoritesName;
    }
}
