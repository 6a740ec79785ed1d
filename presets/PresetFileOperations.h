// The changes the preset browser makes to the preset tree on disk: banks and categories created
// and deleted, presets moved, renamed and deleted, each keeping the library, the favourites and
// the scan stamps consistent. Deleting moves to the user's restorable trash, never deletes for
// good; a move or rename never replaces a file; and every name the user types lands exactly in
// the folder it was meant for. Message thread only; the browser shows the failures.
#pragma once

#include "PresetLibrary.h"
#include <functional>

namespace vortel
{
    class PresetFileOperations
    {
    public:
        /** The library must outlive the operations. */
        explicit PresetFileOperations (PresetLibrary& library);

        /** Told after a preset or a folder left its place: to is where it went (a move or
            rename), or empty when it went to the trash; everything below a folder went with it.
            The browser follows its selection with followPath, and reloads a renamed selected
            preset from its new path. */
        std::function<void (const juce::File& from, const juce::File& to)> onItemMoved;

        /** The bank or category folder that typed or listed names stand for. The folder stays
            empty for a special bank, a bank no location takes, and any name that can't name a
            folder there (see isUsableFolderName). */
        FolderTarget resolveFolderTarget (const juce::String& bankName, const juce::String& categoryName) const;

        /** Creates the target's folder with its parents. An existing one fails when
            failIfExists, else succeeds untouched. */
        juce::Result createFolder (const FolderTarget& target, bool failIfExists, bool rescanAfterCreate);

        /** Moves a preset into a bank or category, creating its folder; the favourite mark
            follows, and the library is scanned again. */
        juce::Result movePreset (const juce::String& presetPath, const FolderTarget& target);

        /** Gives a preset a new name in its folder. The library's entry, the selection's owner
            (through onItemMoved), the favourite mark and the scan stamps follow at once, so that
            no rescan is needed. */
        juce::Result renamePreset (const juce::String& presetPath, const juce::String& newName);

        /** Moves a bank or category folder with everything in it to the trash, dropping the
            favourite marks of the presets inside; the library is scanned again. */
        juce::Result deleteFolder (const FolderTarget& target);

        /** Moves a preset to the trash, dropping its favourite mark; the library is scanned again. */
        juce::Result deletePreset (const juce::String& presetPath);

        /** Where a path stands after onItemMoved (from, to): unchanged when it was neither the
            item nor below it, the new place when it moved, empty when it went to the trash. */
        static juce::String followPath (const juce::String& path, const juce::File& from, const juce::File& to);

    private:
        juce::File getInitPreset() const;
        bool isProtected (const juce::File& presetFile) const;
        bool isEditable (const juce::File& presetFile) const;
        bool isResolvedTarget (const FolderTarget& target) const;
        // Renames a preset file onto a name no file holds, never replacing one; the texts are the
        // caller's for a protected target and for a failed rename.
        juce::Result renameIntoPlace (const juce::File& source, const juce::File& destination,
                                      const char* protectedText, const char* failedText) const;
        void itemMoved (const juce::File& from, const juce::File& to);

        PresetLibrary& library;
    };
}
