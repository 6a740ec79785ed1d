// Preset archives: a bank, or the favourites, exported as a zip that is prepared in the data
// root's Temp folder and then put where the user chose; and a zip imported as a bank, unpacked
// into a hidden staging folder beside it and moved into place only once every preset in it was
// written, the bank it replaces kept as a backup until then and moved to the trash after.
// An archive is data from outside: its names never leave the staging folder, its sizes and counts
// are capped, and only entries that read as presets are installed. The browser owns an instance,
// shows the failures and success texts, and opens the file choosers. Its methods are called on the
// message thread; the reading, packing, unpacking and writing run on the archives' own worker, one
// job at a time, and their results come back on the message thread, where the questions are asked
// and the new bank is swapped in.
#pragma once

#include "PresetLibrary.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <functional>
#include <memory>

namespace vortel
{
    /** The largest archive file that is read, and the most entries and unpacked bytes it may
        hold. A bank of a thousand presets is a few megabytes. */
    inline constexpr juce::int64 maxArchiveFileSize = 64 * 1024 * 1024;
    inline constexpr int maxArchiveEntries = 20000;
    inline constexpr juce::int64 maxArchiveUnpackedBytes = 256 * 1024 * 1024;

    /** Where an import goes: the bank's name, its folder, and the archive's single top folder
        that is stripped from the entries' names (empty when there is none). */
    struct ImportTarget
    {
        juce::String bank;
        juce::String folder;
        juce::String topFolder;
    };

    /** How an import ended. On success, replacedFolder is the bank folder whose old content was
        replaced (the browser clears a selection inside it), and notice, when not empty, is to be
        shown: the old bank could not go to the trash and stays where it says. */
    struct ImportOutcome
    {
        juce::Result result = juce::Result::ok();
        juce::String bank;
        int numImported = 0;
        int numSkipped = 0;   // preset entries left out: a name the name rules refuse, a name too long
                              // for the file system, or a file where the entry's folder must go
        juce::File replacedFolder;
        juce::String notice;
        juce::String statusText; // "Imported N presets", and ", skipped M" when entries were left out
    };

    /** What an export wrote. */
    struct ExportOutcome
    {
        juce::Result result = juce::Result::ok();
        juce::File prepared;  // the archive in the Temp folder
        int numExported = 0;
        int numSkipped = 0;   // presets that could not be read (missing, not a regular file, too large)
        juce::String statusText; // "Exported N presets", given only once the archive is in place
    };

    /** What is said when an import or export is asked for while another one runs. */
    inline constexpr const char* archiveBusyMessage = "An import or export is still running";

    class PresetArchives
    {
    public:
        /** The owner is the component the questions are asked over (the browser); the archives
            must not outlive the library. */
        PresetArchives (PresetLibrary& library, juce::Component& owner);
        ~PresetArchives();

        //==============================================================================
        /** The presets of the selection in the library's order: a bank's, or every favourite's
            for "Favorites". */
        juce::StringArray collectPresetsForExport (const juce::String& selectedBank) const;

        /** The name a preset gets inside an archive of the selection, with '/' separators; empty
            when it can't be placed. */
        juce::String getArchivePathForPreset (const juce::String& presetPath, const juce::String& selectedBank) const;

        /** Writes the presets into the archive under the given entry names, whole or not at all.
            Every preset is read as a regular file of sane size (a link gives the bytes it leads
            to); one that doesn't read is skipped and counted. Names that two presets share get a
            number. Any thread: touches nothing but the files; stops early (failing) once stop is set. */
        static ExportOutcome writePresetArchive (const juce::StringArray& presetPaths, const juce::StringArray& entryNames,
                                                 const juce::File& archive, const std::atomic<bool>& stop);

        /** Checks the selection, then writes its archive into the Temp folder on the worker, under
            the product's name, the bank's and " Presets.zip", or a free name beside it.
            onPrepared runs on the message thread: at once for a refusal, else when the archive
            is written or failed to be; never once the archives are gone (the archive is then
            deleted). */
        void prepareExport (const juce::String& selectedBank, std::function<void (const ExportOutcome&)> onPrepared);

        /** The file a chosen folder or file stands for: a folder gets the prepared archive's
            name, and a file that doesn't end in ".zip" gets it appended. */
        static juce::File getExportDestination (const juce::File& prepared, const juce::File& chosen);

        /** Puts the prepared archive at the destination through a temporary file beside it and a
            rename; a failure leaves neither a partial file nor a changed destination, and a
            destination the user made read-only is never replaced. */
        static juce::Result installArchiveFile (const juce::File& source, const juce::File& destination);

        /** The end of an export, once the user chose where it goes (nothing chosen: cancelled).
            A destination that exists is replaced only after an "Overwrite File" question says OK;
            the copy runs on the worker. onFinished runs once the archive is in place or failed
            to be, not on a cancel; the prepared archive is deleted in every case. */
        void finishExport (const ExportOutcome& prepared, const juce::File& chosen,
                           std::function<void (const ExportOutcome&)> onFinished);

        //==============================================================================
        /** The root imported banks go into: the first editable location that holds banks; empty
            when there is none ("No editable preset root"). */
        juce::String getImportRoot() const;

        /** Where the archive would go: its single top folder's name, else its file name, else
            "Imported Presets". Fails when the archive can't be read, holds too much, holds no
            preset entry, or names a bank that can't be used (a special bank, the patterns folder,
            dots, a control character, the product's own hidden names) or replaced (the factory
            bank, which holds the init preset). */
        juce::Result analyseArchive (const juce::File& archive, const juce::String& importRoot, ImportTarget& target) const;

        /** The Import button's work once a file was chosen: analyses the archive (its entries read
            on the worker), asks before replacing a bank ("Overwrite Bank"), and installs it.
            onFinished runs on the message thread with the outcome, but not when the question was
            cancelled, which leaves everything as it was, nor once the archives are gone. */
        void confirmImportArchive (const juce::File& archive, const juce::String& importRoot,
                                   std::function<void (const ImportOutcome&)> onFinished);

        /** Unpacks the archive's presets on the worker into a staging folder beside the bank's,
            then, on the message thread, moves it into place. An entry whose category folders or
            preset name the name rules refuse, whose name is too long for the file system, or
            whose folder would stand where an earlier entry's file is, is skipped and counted.
            A bank already there is replaced only when replaceExisting is set, and goes to the
            trash once the new one is in place.
            A failure at any step leaves the old bank, the favourites and the rest of the tree as
            they were, and no staging folder. onFinished as for confirmImportArchive. */
        void installPresetArchive (const juce::File& archive, const ImportTarget& target, bool replaceExisting,
                                   std::function<void (const ImportOutcome&)> onFinished);

        /** While a job of an import or export runs on the worker: a second one is refused. */
        bool isBusy() const noexcept { return busy; }

        /** Told on the message thread when a job starts and when its result has been handled, so
            that the buttons that start one can follow. */
        std::function<void()> onBusyChanged;

        /** A folder or file name beside the given one for work in progress (".vortel-" + name +
            suffix, a number added when taken), which the scanner never lists. */
        static juce::File makeTemporarySibling (const juce::File& file, const juce::String& suffix);

    private:
        struct StagedImport;

        /** Runs work on the worker; then finish on the message thread while these archives exist,
            else abandon there, which removes what the work left behind. */
        void runJob (std::function<void()> work, std::function<void()> finish, std::function<void()> abandon);
        void setBusy (bool);

        juce::Result nameImportTarget (const juce::File& archive, const juce::String& importRoot,
                                       const juce::StringArray& topFolders, bool presetAtTop, ImportTarget& target) const;
        void askAndImport (const juce::File& archive, const ImportTarget& target,
                           std::function<void (const ImportOutcome&)> onFinished);
        static StagedImport unpackIntoStaging (const juce::File& archive, const ImportTarget& target,
                                               const juce::String& expectedTag, const juce::StringArray& excludedFolderNames,
                                               const std::atomic<bool>& stop);
        ImportOutcome moveStagedBankIntoPlace (const StagedImport& staged, const ImportTarget& target, bool replaceExisting);
        juce::String getBankFolderForExport (const juce::String& bank) const;
        juce::String getFavoriteArchivePath (const juce::File& preset) const;

        PresetLibrary& library;
        juce::Component::SafePointer<juce::Component> owner;
        VortelSettings settings;
        bool busy = false;

        // Set when the archives go, so that a job stops between two entries; the worker is
        // made at the first job and joined before anything else here goes.
        std::atomic<bool> stopRequested { false };
        std::unique_ptr<juce::ThreadPool> worker;

        JUCE_DECLARE_WEAK_REFERENCEABLE (PresetArchives)
        JUCE_DECLARE_NON_COPYABLE (PresetArchives)
    };
}
