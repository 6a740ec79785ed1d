// The preset library: the model the preset browser keeps of the preset files on disk (the
// roots searched, every preset with its bank, category, favourite mark and metadata, every bank
// and category folder, the favourite keys), filled by the background scanner. Everything here
// runs on the message thread; the scanner works on a copy and hands its results over.
#pragma once

#include "PresetLayout.h"
#include "PresetMetadata.h"
#include "PresetScanner.h"
#include "engine/VortelSettings.h"
#include <functional>

namespace vortel
{
    class PresetLibrary
    {
    public:
        PresetLibrary();
        ~PresetLibrary();

        /** Called after every change of the lists (the browser rebuilds its rows), and before a
            scan starts (the browser commits an open cell edit). */
        std::function<void()> onListsChanged;
        std::function<void()> onScanStarting;

        /** One location: the root itself, whose sub-folders are banks. An empty root gives an
            empty library. */
        void setDefaultLocation (const juce::String& root);
        void setLocations (const juce::Array<PresetLocation>& newLocations);

        /** Forgets what the lists were built from, so that the next scan rebuilds them. */
        void clearScanCache();

        /** Stops a running scan and starts a new one; the favourites are read again first. */
        void rescanPresets();

        /** Stops a running scan; whatever it left unmerged is dropped. */
        void stopScanner();

        /** Folders of these names are not scanned (the main window excludes "Patterns"). */
        void setExcludedFolderNames (const juce::StringArray& names, bool rescanNow);

        const juce::Array<PresetEntry>& getPresets() const noexcept { return presets; }
        const juce::Array<FolderEntry>& getFolders() const noexcept { return folders; }
        const juce::StringArray& getFavoriteKeys() const noexcept { return favoriteKeys; }
        const juce::Array<PresetLocation>& getLocations() const noexcept { return layout.locations; }
        const juce::String& getPresetsRoot() const noexcept { return layout.presetsRoot; }
        const juce::StringArray& getExcludedFolderNames() const noexcept { return excludedFolderNames; }
        const juce::Array<ScanStamp>& getLastScanStamps() const noexcept { return lastScanStamps; }
        bool isScanning() const noexcept { return scanning; }
        bool isScanComplete() const noexcept { return scanComplete; }
        bool isSignatureValid() const noexcept { return signatureValid; }

        /** "Scanning presets..." or "Checking presets..." as a scan starts, the count followed
            by " found..." while it runs and by " presets" when it has ended. */
        juce::String getStatusText() const;

        int findLocationIndex (const juce::File& file) const { return layout.findLocationIndex (file); }
        juce::String getRelativePath (const juce::File& file) const { return layout.getRelativePath (file); }
        juce::StringArray getRelativePathParts (const juce::File& file) const { return layout.getRelativePathParts (file); }
        juce::String getFavoriteKey (const juce::File& file) const { return layout.getFavoriteKey (file); }
        void classifyPreset (PresetEntry& entry) const { layout.classifyPreset (entry); }
        juce::String getLocationsSignature() const { return layout.getLocationsSignature (excludedFolderNames); }
        int getDefaultEditableLocation() const { return layout.getDefaultEditableLocation(); }

        int getLocationIndexForBank (const juce::String& bankName) const;
        bool isBankEditable (const juce::String& bankName) const;

        /** The favourite keys of the presets below the folder, for marks to drop when it goes. */
        juce::StringArray getFavoriteKeysUnder (const juce::File& folder) const;

        /** After the library itself rewrote or renamed a preset, so that its own edit doesn't
            make the next scan rebuild everything. */
        void updateScanStamp (const juce::File& presetFile);
        void renameScanStamp (const juce::File& oldFile, const juce::File& newFile);

        juce::File getFavoritesFile() const;

        /** Marks or unmarks presets as favourites in the file that all instances share, keeping
            the marks other instances made since it was last read. A failed write leaves the
            marks as the file holds them and says so. */
        juce::Result setFavorite (const juce::String& favoriteKey, bool favorite);
        juce::Result changeFavorites (const juce::StringArray& keysToAdd, const juce::StringArray& keysToRemove);

        /** A mark follows its preset to a new key, keeping its place in the file; nothing changes
            when the old key is not marked. */
        juce::Result moveFavorite (const juce::String& oldKey, const juce::String& newKey);

        /** After a preset file was renamed in its folder: its entry takes the new path, name and
            favourite key (rating, tags and author stay), and its own and its folder's stamps
            follow, so that the next scan finds nothing changed. */
        void presetRenamed (const juce::File& oldFile, const juce::File& newFile);

        /** Writes a preset's rating, tags and author into its file and into its entry. */
        juce::Result setPresetMetadata (const juce::File& presetFile, const PresetMetadataInfo& metadata);

        /** The pause after each preset handed over; 0 reads a library as fast as it can. */
        void setHandOverPause (int milliseconds) noexcept { handOverPauseMs = milliseconds; }

    private:
        void mergeHandOver();
        void applyFavoriteMarks();
        void listsChanged();

        VortelSettings settings;
        PresetLayout layout;
        juce::StringArray excludedFolderNames;

        juce::Array<PresetEntry> presets;
        juce::Array<FolderEntry> folders;
        juce::StringArray favoriteKeys;

        bool signatureValid = false;
        juce::String lastSignature, scanSignature;
        juce::Array<ScanStamp> lastScanStamps;

        int scanGeneration = 0;
        bool scanning = false, scanComplete = false, scanStarting = false, scanChecking = false;
        int handOverPauseMs = 3;

        ScanHandOver handOver;
        std::unique_ptr<PresetScanner> scanner;

        JUCE_DECLARE_WEAK_REFERENCEABLE (PresetLibrary)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibrary)
    };
}
