/*
 * Keeps the in-memory lists of presets and folders in step with the disk and with the shared
 * favourites file. A rescan gives the scanner a job made of copies; its results collect in
 * handOver, and a queued message has mergeHandOver move them into the lists on the message thread.
 * scanGeneration ties each batch to its scan, while signatureValid says whether lastScanStamps
 * describe the lists, so that the next scan may compare instead of rebuild. Code that edits a
 * preset file must therefore update the entry and the stamp together. Changes to the roots or the
 * excluded names stop the scanner first and clear that cache.
 */
#include "PresetLibrary.h"
#include "PresetFavorites.h"
#include "PresetTreeWalk.h"
#include <juce_events/juce_events.h>
#include <map>

namespace vortel
{
    PresetLibrary::PresetLibrary()
    {
        // The scanner's results reach the message thread only while this library exists.
        scanner = std::make_unique<PresetScanner> (handOver, [this, weak = juce::WeakReference<PresetLibrary> (this)]
        {
            // The exchange lets one message stand for many hand-overs: until mergeHandOver clears
            // the flag, further results just add to the block.
            if (! handOver.mergeQueued.exchange (true))
                juce::MessageManager::callAsync ([weak]
                {
                    // The weak reference is null once the library is gone, so a message that
                    // outlives it does nothing.
                    if (auto* library = weak.get())
                        library->mergeHandOver();
                });
        });
    }

    PresetLibrary::~PresetLibrary()
    {
        // Stopped before any member is destroyed, because the scanner's callback uses handOver.
        scanner->stop();
    }

    void PresetLibrary::setDefaultLocation (const juce::String& root)
    {
        juce::Array<PresetLocation> defaults;

        // The root must be an absolute path, as juce::File requires; an empty one leaves no
        // location at all.
        if (root.isNotEmpty())
            defaults.add ({ juce::File (root).getFullPathName(), {}, "Factory", false, true });

        stopScanner();
        layout.presetsRoot = root;
        layout.locations = defaults;
        clearScanCache();
    }

    void PresetLibrary::setLocations (const juce::Array<PresetLocation>& newLocations)
    {
        // Nothing here starts a scan, so the lists keep their old content until the caller runs
        // rescanPresets. presetsRoot stays as it was.
        stopScanner();
        layout.locations = newLocations;
        clearScanCache();
    }

    void PresetLibrary::clearScanCache()
    {
        // The lists themselves are kept; it is the next rescanPresets that empties them, because
        // it finds signatureValid false.
        signatureValid = false;
        lastSignature.clear();
        lastScanStamps.clear();
    }

    void PresetLibrary::stopScanner()
    {
        scanner->stop();

        // What a stopped scan left behind must not be merged by a message already queued.
        handOver.reset (scanGeneration);

        // A stopped scan leaves scanComplete false, and the lists hold whatever was merged so far.
        // Listeners are not told here; callers that need a redraw call listsChanged themselves.
        if (scanning)
        {
            scanning = false;
            scanStarting = false;
        }
    }

    // A running scan is stopped even when rescanNow is false, and it is not resumed. The names
    // take effect at the next scan, and entries that consist of blanks are dropped.
    void PresetLibrary::setExcludedFolderNames (const juce::StringArray& names, bool rescanNow)
    {
        stopScanner();

        excludedFolderNames = names;
        excludedFolderNames.trim();
        excludedFolderNames.removeEmptyStrings();

        clearScanCache();

        if (rescanNow)
            rescanPresets();
    }

    void PresetLibrary::rescanPresets()
    {
        // Comes first so that an edit committed by the callback still finds its entry in the
        // lists, and its new stamp is part of the copy the job receives below.
        if (onScanStarting)
            onScanStarting();

        stopScanner();

        // The marks are reapplied at once because the present lists may stay on screen for the
        // whole scan.
        favoriteKeys = readFavoriteKeys (getFavoritesFile());
        applyFavoriteMarks();

        // Must come before the signature is taken: the fallback changes the locations and clears
        // the cache, which forces a rebuild. An empty array passed to setLocations ends up here
        // too.
        if (layout.locations.isEmpty())
            setDefaultLocation (settings.getPresetsFolder().getFullPathName());

        const auto signature = getLocationsSignature();
        const bool locationsUnchanged = signatureValid && lastSignature == signature;

        // An unchanged library stays on screen while the scanner compares it with the disk.
        if (! locationsUnchanged)
        {
            presets.clear();
            folders.clear();
        }

        scanning = true;
        scanComplete = false;
        scanStarting = true;
        scanChecking = locationsUnchanged;
        scanSignature = signature;

        // Every scan has a generation of its own; 0 never recurs.
        scanGeneration = scanGeneration == -1 ? 1 : scanGeneration + 1;
        // The block takes the new generation before the scanner starts, so that mergeHandOver
        // accepts this scan's results.
        handOver.reset (scanGeneration);

        ScanJob job;
        job.layout = layout;
        job.excludedNames = excludedFolderNames;
        job.favoriteKeys = favoriteKeys;
        job.previousStamps = lastScanStamps;
        job.locationsUnchanged = locationsUnchanged;
        job.generation = scanGeneration;
        job.pauseMs = handOverPauseMs;

        // The flags are already set, so a listener that asks for the status text gets the starting
        // message, not a count.
        listsChanged();
        scanner->start (std::move (job));
    }

    void PresetLibrary::mergeHandOver()
    {
        // Cleared before the block is emptied. If it were cleared afterwards, a result arriving in
        // between would find the flag still set, queue no message and could stay unmerged.
        handOver.mergeQueued = false;

        juce::Array<PresetEntry> takenPresets;
        juce::Array<FolderEntry> takenFolders;
        juce::Array<ScanStamp> takenStamps;
        bool foldersReady, scanUnchanged, scanFinished;
        int generation;

        {
            // Swapping with empty arrays keeps the lock short, and the exchanges make sure each
            // flag is acted on once.
            const juce::ScopedLock sl (handOver.lock);
            takenPresets.swapWith (handOver.presets);
            takenFolders.swapWith (handOver.folders);
            foldersReady = std::exchange (handOver.foldersReady, false);

            // The stamps stay in the block, and matter only to the merge that rebuilds the lists.
            if (foldersReady)
                takenStamps = handOver.stamps;

            scanUnchanged = std::exchange (handOver.scanUnchanged, false);
            scanFinished = std::exchange (handOver.scanFinished, false);
            generation = handOver.generation;
        }

        if (generation != scanGeneration)
            return; // a cancelled scan's results

        // An empty block is what a message finds when stopScanner reset it after the message was
        // queued. Returning here avoids a needless redraw and keeps the starting text.
        if (! foldersReady && ! scanFinished && takenPresets.isEmpty() && takenFolders.isEmpty())
            return;

        // foldersReady marks the point where the new lists replace the old. The clearing has to
        // precede the adding below, since the same batch may already carry presets.
        if (foldersReady)
        {
            presets.clear();
            folders.clear();
            lastSignature = scanSignature;
            lastScanStamps = takenStamps;

            // Until this scan ends, the lists are not what the stamps describe: a scan stopped
            // half-way must not let the next one take the half list for an unchanged library.
            signatureValid = false;
        }

        folders.addArray (takenFolders);
        presets.addArray (takenPresets);
        scanStarting = false;

        if (scanFinished)
        {
            scanning = false;
            scanComplete = true;

            // Only a finished rebuild sets signatureValid. An unchanged scan leaves the flag as it
            // stood, with the lists and stamps it belongs to.
            if (scanUnchanged)
                applyFavoriteMarks();
            else
                signatureValid = true;
        }

        listsChanged();
    }

    void PresetLibrary::applyFavoriteMarks()
    {
        // Keys are compared with case, and a mark whose key is gone is removed as well as new ones
        // set.
        for (auto& entry : presets)
            entry.isFavorite = favoriteKeys.contains (entry.favoriteKey);
    }

    void PresetLibrary::listsChanged()
    {
        if (onListsChanged)
            onListsChanged();
    }

    juce::String PresetLibrary::getStatusText() const
    {
        // The first merge that brings anything clears scanStarting; from then on the count shows,
        // such as "120 found..." and, at the end, "120 presets".
        if (scanning && scanStarting)
            return scanChecking ? "Checking presets..." : "Scanning presets...";

        return juce::String (presets.size()) + (scanning ? " found..." : " presets");
    }

    // Answers which location a bank's files belong to, or -1 if there is none to write to. A
    // read-only location that is itself the bank settles it; then an editable folder decides, then
    // an editable preset, and an unknown bank gets the default editable location.
    int PresetLibrary::getLocationIndexForBank (const juce::String& bankName) const
    {
        if (isSpecialBank (bankName))
            return -1;

        for (const auto& location : layout.locations)
            if (location.isBank && location.bankName == bankName && ! location.editable)
                return -1;

        for (const auto& folder : folders)
            if (folder.bank == bankName && folder.editable)
                return findLocationIndex (juce::File (folder.path));

        for (const auto& entry : presets)
            if (entry.bank == bankName && entry.editable)
                return findLocationIndex (juce::File (entry.path));

        return getDefaultEditableLocation();
    }

    // The first match decides, in the order location, folder, preset. A name found in none of them
    // counts as a bank yet to be created, so it is editable if some location is.
    bool PresetLibrary::isBankEditable (const juce::String& bankName) const
    {
        if (isSpecialBank (bankName))
            return false;

        for (const auto& location : layout.locations)
            if (location.isBank && location.bankName == bankName)
                return location.editable;

        for (const auto& folder : folders)
            if (folder.bank == bankName)
                return folder.editable;

        for (const auto& entry : presets)
            if (entry.bank == bankName)
                return entry.editable;

        return getDefaultEditableLocation() >= 0;
    }

    // Walks the disk rather than the presets list, so the result doesn't depend on how far a scan
    // has got. Only keys marked at present are returned.
    juce::StringArray PresetLibrary::getFavoriteKeysUnder (const juce::File& folder) const
    {
        juce::Array<juce::File> files, subFolders;
        collectPresetFiles (folder, {}, files, subFolders, [] { return false; });

        juce::StringArray keys;

        for (const auto& file : files)
        {
            const auto key = getFavoriteKey (file);

            if (favoriteKeys.contains (key))
                keys.addIfNotAlreadyThere (key);
        }

        return keys;
    }

    void PresetLibrary::updateScanStamp (const juce::File& presetFile)
    {
        // Without a valid signature the next rescan starts from empty lists, so the stamps are
        // left alone.
        if (! signatureValid)
            return;

        const auto key = "preset:" + getFavoriteKey (presetFile);

        for (auto& stamp : lastScanStamps)
        {
            if (stamp.key == key)
            {
                stamp.modificationTime = presetFile.getLastModificationTime().toMilliseconds();
                stamp.size = presetFile.getSize();
                return;
            }
        }
    }

    void PresetLibrary::renameScanStamp (const juce::File& oldFile, const juce::File& newFile)
    {
        if (! signatureValid)
            return;

        const auto key = "preset:" + getFavoriteKey (oldFile);

        for (auto& stamp : lastScanStamps)
        {
            if (stamp.key == key)
            {
                // The time and size are read from newFile, so the rename on disk must already have
                // happened. The stamp keeps its old position; presetRenamed sorts it afterwards.
                stamp = { "preset:" + getFavoriteKey (newFile), newFile.getLastModificationTime().toMilliseconds(), newFile.getSize() };
                return;
            }
        }
    }

    juce::File PresetLibrary::getFavoritesFile() const
    {
        const auto folder = settings.getSettingsFolder();
        return folder == juce::File() ? juce::File() : folder.getChildFile (settings.productName + ".fav");
    }

    juce::Result PresetLibrary::setFavorite (const juce::String& favoriteKey, bool favorite)
    {
        return favorite ? changeFavorites ({ favoriteKey }, {}) : changeFavorites ({}, { favoriteKey });
    }

    juce::Result PresetLibrary::changeFavorites (const juce::StringArray& keysToAdd, const juce::StringArray& keysToRemove)
    {
        const auto result = changeFavoriteKeys (getFavoritesFile(), keysToAdd, keysToRemove, favoriteKeys);
        // Done after a failure too, because favoriteKeys may have been read afresh from the file.
        applyFavoriteMarks();
        listsChanged();
        return result;
    }

    juce::Result PresetLibrary::moveFavorite (const juce::String& oldKey, const juce::String& newKey)
    {
        const auto result = editFavoriteKeys (getFavoritesFile(), [&] (juce::StringArray& keys)
        {
            const auto index = keys.indexOf (oldKey);

            if (index < 0)
                return;

            // With the keys A, B, C, moving B to D gives A, D, C, while moving B to C gives A, C,
            // so that no key appears twice. An empty new key drops the mark.
            if (newKey.isEmpty() || keys.contains (newKey))
                keys.remove (index);
            else
                keys.set (index, newKey);
        }, favoriteKeys);

        applyFavoriteMarks();
        listsChanged();
        return result;
    }

    void PresetLibrary::presetRenamed (const juce::File& oldFile, const juce::File& newFile)
    {
        for (auto& entry : presets)
        {
            if (pathsEqual (entry.path, oldFile.getFullPathName()))
            {
                entry.path = newFile.getFullPathName();
                entry.name = newFile.getFileNameWithoutExtension();
                entry.favoriteKey = getFavoriteKey (newFile);
                entry.isFavorite = favoriteKeys.contains (entry.favoriteKey);
            }
        }

        renameScanStamp (oldFile, newFile);

        const auto parent = newFile.getParentDirectory();

        // Renaming a file changes its folder's modification time, which would otherwise make the
        // folder look altered at the next scan.
        if (signatureValid && parent.isDirectory())
        {
            const auto key = "folder:" + getFavoriteKey (parent);

            for (auto& stamp : lastScanStamps)
            {
                if (stamp.key == key)
                {
                    stamp.modificationTime = parent.getLastModificationTime().toMilliseconds();
                    stamp.size = parent.getSize();
                    break;
                }
            }
        }

        // A scan lists presets in path order and compares its stamps with these one by one, so
        // the renamed preset's stamp moves to where its new path sorts.
        if (signatureValid)
        {
            std::map<juce::String, juce::File> fileOfKey;

            // Built after the entries took their new keys, so the renamed stamp is found under its
            // new key.
            for (const auto& entry : presets)
                fileOfKey.emplace ("preset:" + entry.favoriteKey, juce::File (entry.path));

            const auto firstFolder = std::find_if (lastScanStamps.begin(), lastScanStamps.end(), [] (const ScanStamp& stamp)
            {
                return ! stamp.key.startsWith ("preset:");
            });

            // If A in A, B, C becomes D, the stamps stand as D, B, C and are sorted to B, C, D.
            // Folder stamps follow the presets' and are not moved.
            std::stable_sort (lastScanStamps.begin(), firstFolder, [&] (const ScanStamp& a, const ScanStamp& b)
            {
                const auto fileA = fileOfKey.find (a.key), fileB = fileOfKey.find (b.key);
                return fileA != fileOfKey.end() && fileB != fileOfKey.end() && comparePresetPaths (fileA->second, fileB->second);
            });
        }

        listsChanged();
    }

    juce::Result PresetLibrary::setPresetMetadata (const juce::File& presetFile, const PresetMetadataInfo& metadata)
    {
        const auto result = writePresetMetadata (presetFile, metadata);

        if (result.failed())
            return result;

        // Read back so that the entry shows what the file holds: a rating of 9, for instance, is
        // stored as 5.
        const auto written = readPresetMetadata (presetFile);

        for (auto& entry : presets)
        {
            if (pathsEqual (entry.path, presetFile.getFullPathName()))
            {
                entry.rating = written.rating;
                entry.tags = written.tags;
                entry.author = written.author;
            }
        }

        // Must follow the write, which changed the file's time and perhaps its size.
        updateScanStamp (presetFile);
        listsChanged();
        return result;
    }
}
