/*
 * Packs a bank's presets into a zip archive and turns such an archive back into a bank folder.
 * Both directions gather what they need from the library on the message thread, do the slow file
 * work in a one-thread pool, and return to the message thread to report or to ask before
 * overwriting. The busy flag allows one job at a time, and a shared stop flag ends a running job
 * early. New files are first written under a temporary name beside their destination and renamed
 * into place when complete, so a failure halfway leaves the old archive or bank standing.
 */
#include "PresetArchives.h"
#include "MessageBoxes.h"
#include "PresetNames.h"
#include "PresetTreeWalk.h"
#include "engine/SafeFile.h"
#include "platform/FreedesktopTrash.h"
#include "platform/RenameWithoutReplacing.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vortel
{
    namespace
    {
        // The bank name used when cleaning the archive's own name leaves nothing.
        const char* const importedPresetsName = "Imported Presets";

        bool exists (const juce::File& file)
        {
            // lstat looks at the name itself, so a link whose target is gone still counts as
            // taken. A check that followed links would report that name as free.
            struct stat info {};
            return lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
        }

        // A file the user marked read-only, or that this process may not write: root may write
        // any file, so the mode is read too.
        bool isReadOnlyFile (const juce::File& file)
        {
            struct stat info {};
            const auto* const path = file.getFullPathName().toRawUTF8();

            // A missing file is not read-only, so a new destination passes. The access check uses
            // the effective user, the one the later writes run as.
            return stat (path, &info) == 0 && S_ISREG (info.st_mode)
                   && ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || faccessat (AT_FDCWD, path, W_OK, AT_EACCESS) != 0);
        }

        // A new file with these bytes, never one already at the name nor through a link there.
        bool writeNewFile (const juce::File& file, const juce::MemoryBlock& bytes)
        {
            const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

            if (fd < 0)
                return false;

            size_t written = 0;

            while (written < bytes.getSize())
            {
                const auto n = ::write (fd, static_cast<const char*> (bytes.getData()) + written, bytes.getSize() - written);

                // A signal may interrupt the write before any byte is taken; that is no failure,
                // so the same bytes are tried again.
                if (n < 0 && errno == EINTR)
                    continue;

                if (n <= 0)
                    break;

                // A write may take fewer bytes than offered, so the loop goes on from where it
                // stopped.
                written += (size_t) n;
            }

            // The close comes first in the condition so that the descriptor is released even after
            // a short write. A partial file stays on disk; the import removes it together with the
            // whole staging folder.
            return ::close (fd) == 0 && written == bytes.getSize();
        }

        // Everything written below the folder reaches the disk: one sync of its file system
        // costs far less than one per preset of a large bank.
        bool syncFileSystemOf (const juce::File& folder)
        {
            const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

            if (fd < 0)
                return false;

            // syncfs covers the whole file system that holds the folder, so any open descriptor on
            // it will do, and the folder's own is the simplest to get.
            const bool synced = ::syncfs (fd) == 0;
            ::close (fd);
            return synced;
        }

        // A bank's folders are moved only onto a free name, so nothing that appeared there meanwhile is lost.
        bool renamed (const juce::File& from, const juce::File& to)
        {
            return tamborell::platform::renameWithoutReplacing (from, to) == tamborell::platform::RenameOutcome::renamed;
        }

        // The parts of an entry's name ('\' counts as a separator, as some archivers write it),
        // or none for a name that is absolute, has a drive letter, climbs with "." or "..", or
        // nests deeper than the scanner looks. The name rules are applied to the parts later: a
        // bank the archive names refuses it whole, a bad category or preset name only its entry.
        juce::StringArray entryNameParts (const juce::String& rawName)
        {
            const auto name = rawName.replaceCharacter ('\\', '/');

            // Both "/Kit/A.qmp" and "C:\Kit\A.qmp" are turned away here, the second because its
            // second character is a colon after a letter.
            if (name.startsWithChar ('/') || (name.length() >= 2 && name[1] == ':' && juce::CharacterFunctions::isLetter (name[0])))
                return {};

            auto parts = juce::StringArray::fromTokens (name, "/", {});
            // Doubled separators leave empty parts: "Kit//A.qmp" becomes the two parts "Kit" and
            // "A.qmp".
            parts.removeEmptyStrings (false);

            // The extra one is the file name, which is a part but not a folder level.
            if (parts.size() > maxPresetFolderDepth + 1)
                return {};

            for (const auto& part : parts)
                if (part == "." || part == "..")
                    return {};

            return parts;
        }

        // Only plain files: an entry whose stored type is a link, folder, device, FIFO or socket
        // is never a preset. Archivers that store no type leave the field 0.
        bool isPlainFileEntry (const juce::ZipFile::ZipEntry& entry)
        {
            // The upper 16 bits hold the Unix mode, and its top four bits the file type. A regular
            // file with mode 0100644 is 0x81A4, which gives 8 here; a folder gives 4 and a link
            // 0xA.
            const auto type = (entry.externalFileAttributes >> 28) & 0xf;
            return ! entry.isSymbolicLink && (type == 0 || type == 0x8);
        }

        // The entry's name parts when it may be a preset: a plain file, not a folder entry (read on
        // the raw name), a safe name ending in ".qmp".
        juce::StringArray presetEntryParts (const juce::ZipFile::ZipEntry& entry)
        {
            // The trailing separator has to be checked before the name is split, because splitting
            // drops empty parts: the folder entry "Old.qmp/" would otherwise look like a preset
            // named "Old.qmp".
            if (! isPlainFileEntry (entry) || entry.filename.endsWithChar ('/') || entry.filename.endsWithChar ('\\'))
                return {};

            auto parts = entryNameParts (entry.filename);

            if (parts.isEmpty() || ! parts[parts.size() - 1].endsWithIgnoreCase (".qmp"))
                return {};

            return parts;
        }

        juce::StringArray stripTopFolder (juce::StringArray parts, const juce::String& topFolder)
        {
            // The size check keeps the file name itself from being removed. With "Kit" as top
            // folder, "Kit/Lead/A.qmp" becomes "Lead/A.qmp", while a lone "Kit" stays as it is.
            if (parts.size() > 1 && topFolder.isNotEmpty() && parts[0] == topFolder)
                parts.remove (0);

            return parts;
        }

        // Below its bank, an entry's folders and its preset's name pass the rules of a typed
        // category and preset name, so that nothing is installed that the browser would hide.
        bool followsNameRules (const juce::StringArray& relativeParts, const juce::StringArray& excludedFolderNames)
        {
            // The last part is the file name and is judged by the preset name rule below, without
            // its extension. The list must hold at least one part, which the callers' earlier
            // check for an empty list ensures.
            for (int i = 0; i < relativeParts.size() - 1; ++i)
                if (! isUsableFolderName (relativeParts[i], excludedFolderNames))
                    return false;

            const auto& fileName = relativeParts[relativeParts.size() - 1];
            return ! isUnusableName (fileName.dropLastCharacters ((int) std::strlen (presetFileExtension)));
        }

        // Whether the entry's file can be made in the staging folder: no name longer than the file
        // system takes, and no file standing where one of its folders must go.
        bool fitsInStaging (const juce::File& staging, const juce::StringArray& relativeParts, const juce::File& destination)
        {
            // The limit counts bytes, not characters: 200 letters of two bytes each take 400 bytes
            // and are too long for a limit of 255.
            for (const auto& part : relativeParts)
                if (part.getNumBytesAsUTF8() > NAME_MAX)
                    return false;

            // PATH_MAX includes the terminating zero, so a path of exactly that many bytes is
            // already too long.
            if (destination.getFullPathName().getNumBytesAsUTF8() >= PATH_MAX)
                return false;

            auto folder = staging;

            for (int i = 0; i < relativeParts.size() - 1; ++i)
            {
                folder = folder.getChildFile (relativeParts[i]);
                struct stat info {};

                // An archive may hold both "A.qmp" and "A.qmp/B.qmp". Once the first is written as
                // a file, the second can't have its folder, and is skipped instead of failing the
                // whole import. A folder that doesn't exist yet is fine, as it is made later.
                if (lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISDIR (info.st_mode))
                    return false;
            }

            return true;
        }

        // The import's one refusal by the bank's name alone: the factory bank, whose init preset
        // gives the instrument its defaults, is never replaced.
        juce::Result checkBankCanBeReplaced (const juce::String& bank)
        {
            if (bank.equalsIgnoreCase (factoryBankName))
                return juce::Result::fail ("Factory presets cannot be overwritten");

            return juce::Result::ok();
        }

        // An archive held in memory, so that what is checked is what is unpacked.
        struct LoadedArchive
        {
            // The zip reads from this block without copying it, so data must be filled before zip
            // is created and must outlive it. Members are destroyed in reverse order, which is why
            // data is declared first.
            juce::MemoryBlock data;
            std::unique_ptr<juce::ZipFile> zip;
        };

        enum class LoadError { none, missing, tooLarge, unreadable, tooManyEntries };

        LoadError loadArchive (const juce::File& archive, LoadedArchive& loaded)
        {
            struct stat info {};

            // stat follows links, so a link to an archive is accepted, while a folder or a device
            // is reported as missing.
            if (stat (archive.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
                return LoadError::missing;

            // Checked before reading so that the user gets the message about size. The read below
            // carries the same limit, in case the file grows in between.
            if (info.st_size > maxArchiveFileSize)
                return LoadError::tooLarge;

            auto bytes = tamborell::readRegularFile (archive, maxArchiveFileSize);

            if (! bytes)
                return LoadError::unreadable;

            loaded.data = std::move (*bytes);

            // The stream is told not to copy the block, and the zip is told to delete the stream.
            loaded.zip = std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (loaded.data, false), true);

            // JUCE reports data it can't read as a zip by having no entries, so a damaged archive
            // and an empty one end in the same error.
            if (loaded.zip->getNumEntries() == 0)
                return LoadError::unreadable;

            if (loaded.zip->getNumEntries() > maxArchiveEntries)
                return LoadError::tooManyEntries;

            return LoadError::none;
        }

        juce::Result loadFailure (LoadError error)
        {
            switch (error)
            {
                case LoadError::missing:        return juce::Result::fail ("Preset archive does not exist");
                case LoadError::tooLarge:       return juce::Result::fail ("Preset archive is too large");
                case LoadError::tooManyEntries: return juce::Result::fail ("Preset archive holds too many files");
                case LoadError::unreadable:
                case LoadError::none:           break;
            }

            // Reached for unreadable archives. The case for none is there only to complete the
            // switch, as callers ask for a message after an error.
            return juce::Result::fail ("Preset archive is empty or invalid");
        }

        // What an archive's entries say about the bank it makes: its top-level folders, and whether
        // a preset lies at the top. Read on the worker.
        struct ArchiveShape
        {
            juce::Result result = juce::Result::ok();
            juce::StringArray topFolders;
            bool presetAtTop = false;
        };

        // Gathers facts about the archive without touching the library, so it can run on the
        // worker; nameImportTarget later turns them into a bank name on the message thread.
        ArchiveShape readArchiveShape (const juce::File& archive)
        {
            ArchiveShape shape;
            LoadedArchive loaded;

            if (const auto error = loadArchive (archive, loaded); error != LoadError::none)
            {
                shape.result = loadFailure (error);
                return shape;
            }

            bool anyPreset = false;

            for (int i = 0; i < loaded.zip->getNumEntries(); ++i)
            {
                const auto parts = presetEntryParts (*loaded.zip->getEntry (i));

                if (parts.isEmpty())
                    continue;

                anyPreset = true;

                // A single part is a preset outside any folder. "Kit/A.qmp" and "Kit/Lead/B.qmp"
                // record "Kit" once; adding "C.qmp" sets presetAtTop, and the archive then no
                // longer counts as one wrapped bank.
                if (parts.size() == 1)
                    shape.presetAtTop = true;
                else
                    shape.topFolders.addIfNotAlreadyThere (parts[0]);
            }

            if (! anyPreset)
                shape.result = juce::Result::fail ("Preset archive is empty");

            return shape;
        }

        ExportOutcome failed (ExportOutcome outcome, const juce::Result& result)
        {
            // The outcome comes in by value, so the prepared path and the counts gathered so far
            // stay in the failed result.
            outcome.result = result;
            return outcome;
        }

        // The archive prepared in the Temp folder goes once the last step that may still need it
        // is gone, however the export ended (installed, failed, cancelled, a question closed).
        struct PreparedArchive
        {
            juce::File file, destination;

            ~PreparedArchive()
            {
                // When the user chose the prepared file itself as destination, it is the finished
                // export and must stay. After a cancel the destination is still empty, so the
                // paths differ and the file goes.
                if (! pathsEqual (file.getFullPathName(), destination.getFullPathName()))
                    file.deleteFile();
            }
        };

        // A preset's bytes as the zip writer reads them, which fail once a stop is asked for, so
        // that packing a large bank ends within one preset when the archives close.
        class StoppablePresetStream final : public juce::InputStream
        {
        public:
            // The inner stream reads the block without a copy, so data must be declared before in,
            // to be built first and destroyed last. The flag is a reference and must outlive the
            // stream.
            StoppablePresetStream (juce::MemoryBlock bytes, const std::atomic<bool>& stopFlag)
                : data (std::move (bytes)), in (data, false), stop (stopFlag) {}

            juce::int64 getTotalLength() override          { return in.getTotalLength(); }
            // A stopped stream claims not to be exhausted, so that the zip writer reads once more
            // and gets the -1 below. If it reported its end instead, a truncated preset would pass
            // as complete.
            bool isExhausted() override                    { return ! stop && in.isExhausted(); }
            int read (void* dest, int numBytes) override   { return stop ? -1 : in.read (dest, numBytes); }
            juce::int64 getPosition() override             { return in.getPosition(); }
            bool setPosition (juce::int64 position) override { return in.setPosition (position); }

        private:
            const juce::MemoryBlock data;
            juce::MemoryInputStream in;
            const std::atomic<bool>& stop;
        };

        // A name taken in the archive gets " 2", " 3"... before its extension.
        juce::String uniqueEntryName (const juce::String& name, juce::StringArray& taken)
        {
            auto candidate = name;
            const auto dot = name.lastIndexOfChar ('.');
            // The dot must come after the last slash to belong to the file name. "Kit 1.2/Lead"
            // has its dot in the folder, so the whole name is the stem and a number goes at the
            // end.
            const auto stem = dot > name.lastIndexOfChar ('/') ? name.substring (0, dot) : name;
            const auto extension = dot > name.lastIndexOfChar ('/') ? name.substring (dot) : juce::String();

            // Names are compared ignoring case, so that the entries don't collide on a file system
            // that ignores it. With "Kit/Lead.qmp" taken, "Kit/lead.qmp" becomes "Kit/lead 2.qmp".
            for (int number = 2; taken.contains (candidate, true); ++number)
                candidate = stem + " " + juce::String (number) + extension;

            taken.add (candidate);
            return candidate;
        }
    }

    PresetArchives::PresetArchives (PresetLibrary& libraryToUse, juce::Component& ownerComponent)
        : library (libraryToUse), owner (&ownerComponent)
    {
    }

    PresetArchives::~PresetArchives()
    {
        // A job stops between two entries and removes what it wrote; its result is then dropped.
        stopRequested = true;

        // Waits without a time limit, because a running job holds a pointer to stopRequested, a
        // member of this object. Leaving earlier would let the job read freed memory.
        if (worker != nullptr)
            worker->removeAllJobs (true, -1);

        worker.reset();
    }

    // What the worker hands to the message thread: either an error, or a complete staging folder
    // that the receiver has to move into place or delete.
    struct PresetArchives::StagedImport
    {
        juce::String error;   // empty when staging holds the unpacked presets
        juce::File staging;
        int numImported = 0;
        int numSkipped = 0;
    };

    void PresetArchives::setBusy (bool isBusy)
    {
        // The flag changes before the callback runs, so a listener that asks sees the new state.
        busy = isBusy;

        if (onBusyChanged != nullptr)
            onBusyChanged();
    }

    // Runs work on the worker, then finish on the message thread if this object still exists, or
    // else abandon, which may be empty. Callers check busy first; nothing here refuses a second
    // job. Work must not touch this object or the library, and shares its result with the other
    // two through a shared pointer.
    void PresetArchives::runJob (std::function<void()> work, std::function<void()> finish, std::function<void()> abandon)
    {
        // The thread is created with the first job, so an instance that never imports or exports
        // has none. One thread also keeps jobs in order.
        if (worker == nullptr)
            worker = std::make_unique<juce::ThreadPool> (1);

        setBusy (true);

        // The weak reference is made here, on the message thread, and read only there.
        worker->addJob ([weak = juce::WeakReference<PresetArchives> (this), work, finish, abandon]
        {
            work();

            juce::MessageManager::callAsync ([weak, finish, abandon]
            {
                if (auto* self = weak.get())
                {
                    // Cleared before finish runs, because finish may start the next job: reading
                    // an archive's shape leads straight to its unpacking, which would be refused
                    // while busy.
                    self->setBusy (false);
                    finish();
                }
                else if (abandon != nullptr)
                {
                    // Nobody is left to take over the result, so files the job left behind are
                    // removed here.
                    abandon();
                }
            });
        });
    }

    juce::File PresetArchives::makeTemporarySibling (const juce::File& file, const juce::String& suffix)
    {
        // Staying in the same folder keeps the later rename within one file system, where it is a
        // single step. If the name is taken, a free variant of it is used, so leftovers of an
        // earlier run are not overwritten.
        return file.getSiblingFile (temporaryNamePrefix + file.getFileName() + suffix).getNonexistentSibling (false);
    }

    //==============================================================================
    juce::StringArray PresetArchives::collectPresetsForExport (const juce::String& selectedBank) const
    {
        juce::StringArray paths;
        const bool favorites = selectedBank == favoritesName;

        // The favourites bank takes in two kinds of preset: those marked as favourite in any bank,
        // and those whose bank carries the favourites name. An ordinary bank goes by its name
        // alone.
        for (const auto& entry : library.getPresets())
            if (favorites ? (entry.isFavorite || entry.bank == favoritesName) : entry.bank == selectedBank)
                paths.add (entry.path);

        return paths;
    }

    // Gives a favourite its place below the favourites folder of the archive. Presets from
    // different banks meet there, and equal paths are told apart later by uniqueEntryName.
    juce::String PresetArchives::getFavoriteArchivePath (const juce::File& preset) const
    {
        const auto relative = library.getRelativePath (preset);
        const auto index = library.findLocationIndex (preset);

        if (relative.isEmpty())
            return preset.getFileName();

        // When the location is itself a bank, the relative path starts inside that bank and needs
        // no trimming.
        if (index >= 0 && library.getLocations().getReference (index).isBank)
            return relative;

        auto parts = library.getRelativePathParts (preset);

        // Below an ordinary root the first part is the bank's folder: "Kit/Lead/A.qmp" becomes
        // "Lead/A.qmp". A preset directly in the root has a single part, which is its file name
        // and stays.
        if (parts.size() > 1)
            parts.remove (0);

        return parts.joinIntoString ("/");
    }

    // Tries the most reliable source first: a location that is the bank, then a listed bank
    // folder, and last the folder of the bank's first preset. That last one may be a category
    // folder, so a preset outside it falls through to the relative path in
    // getArchivePathForPreset. Empty when the bank is unknown.
    juce::String PresetArchives::getBankFolderForExport (const juce::String& bank) const
    {
        for (const auto& location : library.getLocations())
            if (location.isBank && location.bankName == bank)
                return location.path;

        for (const auto& folder : library.getFolders())
            if (folder.bank == bank && ! folder.isCategory)
                return folder.path;

        for (const auto& entry : library.getPresets())
            if (entry.bank == bank)
                return juce::File (entry.path).getParentDirectory().getFullPathName();

        return {};
    }

    juce::String PresetArchives::getArchivePathForPreset (const juce::String& presetPath, const juce::String& selectedBank) const
    {
        const juce::File preset (presetPath);

        if (selectedBank == favoritesName)
            return juce::String (favoritesName) + "/" + getFavoriteArchivePath (preset);

        const auto bankFolder = getBankFolderForExport (selectedBank);

        if (bankFolder.isNotEmpty())
        {
            // The trailing separator keeps "/presets/Kit" from matching "/presets/Kit 2/A.qmp".
            const auto folderPrefix = juce::File::addTrailingSeparator (bankFolder);

            if (pathStartsWith (presetPath, folderPrefix))
            {
                const auto inside = presetPath.substring (folderPrefix.length());

                // With the bank folder "/presets/Kit", the preset "/presets/Kit/Lead/A.qmp" is
                // stored as "Kit/Lead/A.qmp". The bank's name on top is what an import later finds
                // as the single top folder.
                if (inside.isNotEmpty())
                    return selectedBank + "/" + inside;
            }
        }

        const auto relative = library.getRelativePath (preset);
        const auto index = library.findLocationIndex (preset);

        if (relative.isEmpty())
            return preset.getFileName();

        if (index >= 0)
        {
            // A location that is a bank doesn't have its own name in the relative path, so it is
            // put in front; other locations already give the bank as their first folder.
            const auto& location = library.getLocations().getReference (index);

            if (location.isBank && location.bankName.isNotEmpty())
                return location.bankName + "/" + relative;
        }

        return relative;
    }

    // Runs on the worker and uses only its arguments. The two lists run in parallel: entryNames[i]
    // is the archive name of presetPaths[i]. A preset that can't be read is counted as skipped,
    // and the export fails only when none is left.
    ExportOutcome PresetArchives::writePresetArchive (const juce::StringArray& presetPaths, const juce::StringArray& entryNames,
                                                      const juce::File& archive, const std::atomic<bool>& stop)
    {
        ExportOutcome outcome;
        outcome.prepared = archive;

        if (presetPaths.isEmpty())
            return failed (outcome, juce::Result::fail ("No presets to export"));

        // Beyond this the archive could not be imported again (and a zip without its 64-bit
        // extension can't count much further).
        if (presetPaths.size() > maxArchiveEntries)
            return failed (outcome, juce::Result::fail ("Too many presets to export"));

        juce::ZipFile::Builder builder;
        juce::StringArray takenNames;

        for (int i = 0; i < presetPaths.size(); ++i)
        {
            if (stop)
                return failed (outcome, juce::Result::fail ("Export stopped"));

            const juce::File preset (presetPaths[i]);
            const auto name = entryNames[i];
            // An empty entry name skips the file without reading it. The bytes are held in memory
            // until the archive is written, so a preset saved meanwhile can't change halfway
            // through packing.
            auto bytes = name.isEmpty() ? std::nullopt : tamborell::readRegularFile (preset, tamborell::maxReadableFileSize);

            if (! bytes)
            {
                ++outcome.numSkipped;
                continue;
            }

            // The builder takes ownership of the stream. The entry name is claimed only here,
            // after a successful read, so an unreadable preset doesn't use up a name and push a
            // number onto the next one.
            builder.addEntry (new StoppablePresetStream (std::move (*bytes), stop), 9, uniqueEntryName (name, takenNames),
                              preset.getLastModificationTime());
            ++outcome.numExported;
        }

        if (outcome.numExported == 0)
            return failed (outcome, juce::Result::fail ("No presets to export"));

        if (! archive.getParentDirectory().createDirectory())
            return failed (outcome, juce::Result::fail ("Could not create export folder"));

        const auto temp = makeTemporarySibling (archive, ".writing");

        {
            // The inner scope closes the file before it is renamed below.
            juce::FileOutputStream out (temp);

            if (! out.openedOk())
            {
                temp.deleteFile();
                return failed (outcome, juce::Result::fail ("Could not create preset archive"));
            }

            // Also fails when a stop is asked for, since the preset streams then return an error.
            if (! builder.writeToStream (out, nullptr))
            {
                out.flush();
                temp.deleteFile();
                return failed (outcome, juce::Result::fail ("Could not write preset archive"));
            }

            out.flush();

            // Buffered bytes may reach the disk only with the flush, so a full disk can show up
            // here though the writing above succeeded.
            if (out.getStatus().failed())
            {
                temp.deleteFile();
                return failed (outcome, juce::Result::fail ("Could not finish preset archive"));
            }
        }

        // The rename replaces a file at the destination in one step: another program sees either
        // the old archive or the complete new one. A stop that came after the last entry still
        // ends in removal.
        if (stop || std::rename (temp.getFullPathName().toRawUTF8(), archive.getFullPathName().toRawUTF8()) != 0)
        {
            temp.deleteFile();
            return failed (outcome, juce::Result::fail ("Could not replace existing archive"));
        }

        return outcome;
    }

    // Packs the bank into the temp folder, so that the user can choose a destination afterwards
    // and finishExport can copy it there. Refusals call onPrepared before this returns; a started
    // job calls it later, and not at all if this object is gone by then.
    void PresetArchives::prepareExport (const juce::String& selectedBank, std::function<void (const ExportOutcome&)> onPrepared)
    {
        const auto finish = [onPrepared] (const ExportOutcome& outcome)
        {
            if (onPrepared != nullptr)
                onPrepared (outcome);
        };

        const auto refuse = [&finish] (const juce::String& message)
        {
            ExportOutcome outcome;
            outcome.result = juce::Result::fail (message);
            finish (outcome);
        };

        if (busy)
            return refuse (archiveBusyMessage);

        if (selectedBank.isEmpty() || selectedBank == allPresetsName)
            return refuse ("Select a bank to export");

        const auto paths = collectPresetsForExport (selectedBank);

        if (paths.isEmpty())
            return refuse ("No presets to export");

        const auto tempFolder = settings.getTempFolder();

        if (tempFolder == juce::File() || ! tempFolder.isDirectory())
            return refuse ("Could not create export folder");

        // Spaces go from the product name only: a product "My Synth" and a bank "Kit A" give
        // "MySynth Kit A Presets". Characters a file name can't hold are dropped.
        const auto name = juce::File::createLegalFileName (settings.productName.removeCharacters (" ") + " " + selectedBank + " Presets").trim();
        auto archive = tempFolder.getChildFile (name + ".zip");

        // An archive prepared earlier may still be waiting for its copy or its question, so its
        // name is left alone and a free one taken.
        if (exists (archive))
            archive = archive.getNonexistentSibling (false);

        // The names come from the library, which only the message thread reads.
        juce::StringArray names;

        for (const auto& path : paths)
            names.add (getArchivePathForPreset (path, selectedBank));

        // The worker writes the outcome and the message thread reads it only after the work has
        // ended, so the shared object needs no lock.
        const auto outcome = std::make_shared<ExportOutcome>();

        // If this object goes away before the result arrives, no one can install the archive any
        // more, and the last function deletes it.
        runJob ([outcome, paths, names, archive, stop = &stopRequested] { *outcome = writePresetArchive (paths, names, archive, *stop); },
                [outcome, finish] { finish (*outcome); },
                [outcome] { outcome->prepared.deleteFile(); });
    }

    juce::File PresetArchives::getExportDestination (const juce::File& prepared, const juce::File& chosen)
    {
        // Choosing a folder means the archive goes into it under its prepared name.
        auto destination = chosen.isDirectory() ? chosen.getChildFile (prepared.getFileName()) : chosen;

        // A dot in the chosen name is part of it: "Kit 1.2" becomes "Kit 1.2.zip".
        if (! destination.getFileName().endsWithIgnoreCase (".zip"))
            destination = destination.getSiblingFile (destination.getFileName() + ".zip");

        return destination;
    }

    // Copies rather than moves, because the destination may lie on another file system, where a
    // rename fails. Source and destination being the same file counts as done.
    juce::Result PresetArchives::installArchiveFile (const juce::File& source, const juce::File& destination)
    {
        if (pathsEqual (source.getFullPathName(), destination.getFullPathName()))
            return juce::Result::ok();

        if (! source.existsAsFile())
            return juce::Result::fail ("Preset archive does not exist");

        if (! destination.getParentDirectory().createDirectory())
            return juce::Result::fail ("Could not create export folder");

        // The rename needs only the folder's permission: a file the user made read-only is kept.
        if (isReadOnlyFile (destination))
            return juce::Result::fail ("Could not replace existing archive");

        const auto temp = makeTemporarySibling (destination, ".writing");

        // The size is compared as well, so that a copy cut short is not installed as a whole
        // archive.
        if (! source.copyFileTo (temp) || temp.getSize() != source.getSize())
        {
            temp.deleteFile();
            return juce::Result::fail ("Could not write preset archive");
        }

        // A folder at the destination is refused outright; only a file may be replaced by the
        // rename.
        if (destination.isDirectory()
            || std::rename (temp.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
        {
            temp.deleteFile();
            return juce::Result::fail ("Could not replace existing archive");
        }

        return juce::Result::ok();
    }

    void PresetArchives::finishExport (const ExportOutcome& prepared, const juce::File& chosen,
                                       std::function<void (const ExportOutcome&)> onFinished)
    {
        // Created before the cancel check on purpose: when the user chose nothing, returning drops
        // the last reference and its destructor removes the prepared file. On that path onFinished
        // is not called.
        const auto archive = std::make_shared<PreparedArchive>();
        archive->file = prepared.prepared;

        if (chosen == juce::File())
            return;

        archive->destination = getExportDestination (prepared.prepared, chosen);

        // May run at once or long after, when the question is answered. Holding the shared archive
        // keeps the prepared file alive that long; if the question is dismissed, the lambda goes
        // and the file with it.
        auto install = [weak = juce::WeakReference<PresetArchives> (this), prepared, archive, onFinished]
        {
            auto* self = weak.get();
            auto outcome = std::make_shared<ExportOutcome> (prepared);

            if (self == nullptr)
                return;

            // Another job may have started while the question was open, so the flag is checked now
            // and not when the question was asked.
            if (self->busy)
            {
                outcome->result = juce::Result::fail (archiveBusyMessage);

                if (onFinished != nullptr)
                    onFinished (*outcome);

                return;
            }

            // Nothing is needed for the abandoned case: the functions hold the archive, and its
            // destructor removes the prepared file when they are destroyed.
            self->runJob ([outcome, archive] { outcome->result = installArchiveFile (archive->file, archive->destination); },
                          [outcome, archive, onFinished]
                          {
                              if (outcome->result.wasOk())
                                  outcome->statusText = "Exported " + juce::String (outcome->numExported) + " presets";

                              if (onFinished != nullptr)
                                  onFinished (*outcome);
                          },
                          {});
        };

        // No question when nothing would be lost: the destination is free, or it is the prepared
        // file itself.
        if (pathsEqual (archive->file.getFullPathName(), archive->destination.getFullPathName()) || ! exists (archive->destination))
        {
            install();
            return;
        }

        showOkCancelQuestion (owner.getComponent(), "Overwrite File",
                              "File \"" + shortenedForMessage (archive->destination.getFileName()) + "\" already exists. Replace it?",
                              std::move (install));
    }

    //==============================================================================
    juce::String PresetArchives::getImportRoot() const
    {
        // The first editable location that holds banks, in library order. A location that is
        // itself a bank can't take another one inside it. Empty when there is none, which
        // nameImportTarget reports as an error.
        for (const auto& location : library.getLocations())
            if (location.editable && ! location.isBank)
                return location.path;

        return {};
    }

    // Does in one blocking call what confirmImportArchive splits between the worker and the
    // message thread; the archive is read on the calling thread.
    juce::Result PresetArchives::analyseArchive (const juce::File& archive, const juce::String& importRoot, ImportTarget& target) const
    {
        target = {};
        const auto shape = readArchiveShape (archive);

        if (shape.result.failed())
            return shape.result;

        return nameImportTarget (archive, importRoot, shape.topFolders, shape.presetAtTop, target);
    }

    juce::Result PresetArchives::nameImportTarget (const juce::File& archive, const juce::String& importRoot,
                                                   const juce::StringArray& topFolders, bool presetAtTop, ImportTarget& target) const
    {
        // The raw folder name is kept, not the cleaned one, because unpacking compares it with the
        // entries' first part to strip it. If all presets lie in "Kit", the bank is "Kit"; with
        // "Kit" and "Pads", or a preset at the top, the archive's file name is used and the
        // folders become categories.
        target.topFolder = topFolders.size() == 1 && ! presetAtTop ? topFolders[0] : juce::String();

        const auto name = target.topFolder.isNotEmpty() ? target.topFolder : archive.getFileNameWithoutExtension();
        const auto cleaned = cleanFolderName (name);
        target.bank = cleaned.isEmpty() ? juce::String (importedPresetsName) : cleaned;

        // These two names stand for lists the browser builds itself, so a real bank can't carry
        // them.
        if (target.bank.equalsIgnoreCase (allPresetsName) || target.bank.equalsIgnoreCase (favoritesName))
            return juce::Result::fail ("Bank \"" + target.bank + "\" already exists and cannot be overwritten");

        if (! isUsableFolderName (target.bank, library.getExcludedFolderNames()))
            return juce::Result::fail ("Preset archive names a bank that cannot be used");

        if (const auto refusal = checkBankCanBeReplaced (target.bank); refusal.failed())
            return refusal;

        if (importRoot.isEmpty())
            return juce::Result::fail ("No editable preset root");

        const auto folder = juce::File (importRoot).getChildFile (target.bank);

        // The bank's folder must lie directly in the root, whatever its name held.
        if (folder.getParentDirectory() != juce::File (importRoot))
            return juce::Result::fail ("Preset archive names a bank that cannot be used");

        target.folder = folder.getFullPathName();
        return juce::Result::ok();
    }

    // First step of an import: reads the archive on the worker, then names its bank and goes on to
    // askAndImport. Failures up to that point reach onFinished without a bank name.
    void PresetArchives::confirmImportArchive (const juce::File& archive, const juce::String& importRoot,
                                               std::function<void (const ImportOutcome&)> onFinished)
    {
        const auto finish = [onFinished] (const ImportOutcome& outcome)
        {
            if (onFinished != nullptr)
                onFinished (outcome);
        };

        if (busy)
        {
            ImportOutcome outcome;
            outcome.result = juce::Result::fail (archiveBusyMessage);
            finish (outcome);
            return;
        }

        const auto shape = std::make_shared<ArchiveShape>();

        // Capturing this in the second function is allowed because runJob calls it only while the
        // object still exists.
        runJob ([shape, archive] { *shape = readArchiveShape (archive); },
                [this, shape, archive, importRoot, finish]
                {
                    ImportTarget target;
                    auto result = shape->result;

                    if (result.wasOk())
                        result = nameImportTarget (archive, importRoot, shape->topFolders, shape->presetAtTop, target);

                    if (result.failed())
                    {
                        ImportOutcome outcome;
                        outcome.result = result;
                        finish (outcome);
                        return;
                    }

                    askAndImport (archive, target, finish);
                },
                {});
    }

    void PresetArchives::askAndImport (const juce::File& archive, const ImportTarget& target,
                                       std::function<void (const ImportOutcome&)> finish)
    {
        const juce::File folder (target.folder);
        const auto quotedBank = "\"" + shortenedForMessage (target.bank) + "\"";

        // Goes by the disk, not by the library's list, which may be older. Anything at that path
        // counts, even a plain file or a dangling link.
        if (! exists (folder))
        {
            // A bank of that name that lives elsewhere can't be replaced from here.
            bool listed = false;

            for (const auto& entry : library.getFolders())
                listed = listed || entry.bank == target.bank;

            for (const auto& entry : library.getPresets())
                listed = listed || entry.bank == target.bank;

            if (listed)
            {
                ImportOutcome outcome;
                outcome.result = juce::Result::fail ("Bank " + quotedBank + " already exists and cannot be overwritten");
                finish (outcome);
                return;
            }

            // Passing false means that a bank which appears during unpacking is not replaced
            // without asking; moveStagedBankIntoPlace checks for it again.
            installPresetArchive (archive, target, false, finish);
            return;
        }

        showOkCancelQuestion (owner.getComponent(), "Overwrite Bank",
                              "Bank " + quotedBank + " already exists. Replace it with the imported bank?",
                              [weak = juce::WeakReference<PresetArchives> (this), archive, target, finish]
                              {
                                  // Cancel leaves everything as it was and does not call finish.
                                  if (auto* self = weak.get())
                                      self->installPresetArchive (archive, target, true, finish);
                              });
    }

    void PresetArchives::installPresetArchive (const juce::File& archive, const ImportTarget& target, bool replaceExisting,
                                               std::function<void (const ImportOutcome&)> onFinished)
    {
        const auto finish = [onFinished] (const ImportOutcome& outcome)
        {
            if (onFinished != nullptr)
                onFinished (outcome);
        };

        const auto refuse = [&finish, &target] (const juce::String& message)
        {
            ImportOutcome outcome;
            outcome.bank = target.bank;
            outcome.result = juce::Result::fail (message);
            finish (outcome);
        };

        if (busy)
            return refuse (archiveBusyMessage);

        if (target.bank.isEmpty() || target.folder.isEmpty())
            return refuse ("Preset archive is empty");

        // Repeated here because this is the step that replaces a bank, and the target comes in as
        // an argument.
        if (const auto refusal = checkBankCanBeReplaced (target.bank); refusal.failed())
            return refuse (refusal.getErrorMessage());

        const auto staged = std::make_shared<StagedImport>();
        // The root tag a preset document must have: a product named "My Synth" gives
        // "MySynth_SETTINGS".
        const auto expectedTag = settings.productName.removeCharacters (" ") + "_SETTINGS";

        // The excluded names are copied now, on the message thread, so the worker does not read
        // the library.
        runJob ([staged, archive, target, expectedTag, excluded = library.getExcludedFolderNames(), stop = &stopRequested]
                {
                    *staged = unpackIntoStaging (archive, target, expectedTag, excluded, *stop);
                },
                [this, staged, target, replaceExisting, finish]
                {
                    finish (moveStagedBankIntoPlace (*staged, target, replaceExisting));
                },
                [staged]
                {
                    // Staging is set only after a successful unpack; a failed one has already
                    // removed its folder.
                    if (staged->staging != juce::File())
                        staged->staging.deleteRecursively();
                });
    }

    // Runs on the worker. Entries that are no presets are passed over silently, presets with
    // unusable names or places are counted as skipped, and damaged data or a disk error ends the
    // whole import and removes the staging folder. The archive is loaded afresh, and each entry is
    // checked again here, because the file may have changed since its bank was named.
    PresetArchives::StagedImport PresetArchives::unpackIntoStaging (const juce::File& archive, const ImportTarget& target,
                                                                    const juce::String& expectedTag,
                                                                    const juce::StringArray& excludedFolderNames,
                                                                    const std::atomic<bool>& stop)
    {
        StagedImport staged;

        LoadedArchive loaded;

        if (const auto error = loadArchive (archive, loaded); error != LoadError::none)
        {
            staged.error = loadFailure (error).getErrorMessage();
            return staged;
        }

        // Beside the bank's future folder, so that putting the bank in place is a mere rename.
        const auto staging = makeTemporarySibling (juce::File (target.folder), ".importing");

        if (! staging.createDirectory())
        {
            staged.error = "Could not create temporary preset bank";
            return staged;
        }

        // The counts are reset so that a failed import doesn't report presets which have just been
        // deleted.
        const auto failAndClean = [&staging, &staged] (const juce::String& message)
        {
            staging.deleteRecursively();
            staged.error = message;
            staged.numImported = 0;
            staged.numSkipped = 0;
            return staged;
        };

        juce::int64 unpackedBytes = 0;

        for (int i = 0; i < loaded.zip->getNumEntries(); ++i)
        {
            if (stop)
                return failAndClean ("Import stopped");

            const auto& entry = *loaded.zip->getEntry (i);
            const auto parts = presetEntryParts (entry);

            if (parts.isEmpty())
                continue;

            const auto relativeParts = stripTopFolder (parts, target.topFolder);

            if (! followsNameRules (relativeParts, excludedFolderNames))
            {
                ++staged.numSkipped;
                continue;
            }

            const auto relative = relativeParts.joinIntoString ("/");
            const auto destination = staging.getChildFile (relative);

            // When two entries lead to the same path the first one wins, and the later one is not
            // counted as skipped.
            if (relative.isEmpty() || ! destination.isAChildOf (staging) || exists (destination))
                continue;

            if (! fitsInStaging (staging, relativeParts, destination))
            {
                ++staged.numSkipped;
                continue;
            }

            // A preset is a small document; anything that claims more is not one, and is never
            // inflated. What is read stops at the claimed size, whatever the data would give.
            if (entry.uncompressedSize > tamborell::maxReadableFileSize)
                continue;

            // Checked with the claimed size before inflating, so the limit is not exceeded first
            // and noticed later. The total includes entries that turn out not to be presets.
            if (unpackedBytes + entry.uncompressedSize > maxArchiveUnpackedBytes)
                return failAndClean ("Preset archive is too large");

            std::unique_ptr<juce::InputStream> in (loaded.zip->createStreamForEntry (i));

            if (in == nullptr)
                return failAndClean ("Could not import preset");

            juce::MemoryBlock bytes;
            const auto wanted = (size_t) entry.uncompressedSize;
            // One byte more than claimed is asked for, to notice data that runs on: a claim of 100
            // bytes with 101 behind it gives 101 here, a truncated entry gives fewer, and both
            // fail the comparison below.
            const auto got = in->readIntoMemoryBlock (bytes, (ssize_t) wanted + 1);
            unpackedBytes += (juce::int64) got;

            if (got != wanted)
                return failAndClean ("Could not finish imported preset");

            // The ending ".qmp" proves nothing, so the content decides: it must parse as XML and
            // carry this product's root tag, in any case. Other documents are left out without
            // being counted.
            const auto document = tamborell::parseXmlSafely (static_cast<const char*> (bytes.getData()), bytes.getSize());

            if (document == nullptr || ! document->getTagName().equalsIgnoreCase (expectedTag))
                continue;

            // Made only for an entry that has passed the checks, so refused entries leave no empty
            // categories in the bank.
            if (! destination.getParentDirectory().createDirectory())
                return failAndClean ("Could not create preset folder");

            if (! writeNewFile (destination, bytes))
                return failAndClean ("Could not finish imported preset");

            destination.setLastModificationTime (entry.fileTime);
            ++staged.numImported;
        }

        if (staged.numImported == 0)
            return failAndClean ("Preset archive contains no importable presets");

        if (stop)
            return failAndClean ("Import stopped");

        // The presets must be on the disk before the old bank is moved away; otherwise a power
        // failure shortly after could leave the new bank with empty files.
        if (! syncFileSystemOf (staging))
            return failAndClean ("Could not finish imported preset");

        staged.staging = staging;
        return staged;
    }

    // Last step of an import, on the message thread. The old bank is renamed to a backup, the
    // staging folder to the bank's name, and only then does the backup go to the trash. Each
    // failure either leaves the old bank where it was or tries to put it back, and the staging
    // folder is deleted.
    ImportOutcome PresetArchives::moveStagedBankIntoPlace (const StagedImport& staged, const ImportTarget& target, bool replaceExisting)
    {
        ImportOutcome outcome;
        outcome.bank = target.bank;

        const auto fail = [&outcome] (const juce::String& message)
        {
            outcome.result = juce::Result::fail (message);
            outcome.numImported = 0;
            outcome.numSkipped = 0;
            return outcome;
        };

        if (staged.error.isNotEmpty())
            return fail (staged.error);

        const juce::File folder (target.folder);
        const auto& staging = staged.staging;

        // Looked at again now: the bank may have come or gone while the presets were unpacked.
        const bool bankExists = exists (folder);

        // The user was not asked about this bank, so it stays and the import gives way.
        if (bankExists && ! replaceExisting)
        {
            staging.deleteRecursively();
            return fail ("Preset bank already exists");
        }

        outcome.numImported = staged.numImported;
        outcome.numSkipped = staged.numSkipped;
        juce::StringArray droppedFavorites;
        juce::File backup;

        if (bankExists)
        {
            // Collected while the old bank is still in place, but removed only after the new one
            // is installed, so a failed import leaves the favourites untouched.
            droppedFavorites = library.getFavoriteKeysUnder (folder);
            backup = makeTemporarySibling (folder, ".backup");

            if (! renamed (folder, backup))
            {
                staging.deleteRecursively();
                return fail ("Could not prepare existing preset bank for replacement");
            }
        }

        if (! renamed (staging, folder))
        {
            // With no earlier bank there is nothing to restore, and the empty backup path is not
            // used. If the way back fails too, the message tells the user where the old bank lies.
            const bool restored = ! bankExists || renamed (backup, folder);
            staging.deleteRecursively();

            return fail (restored ? juce::String ("Could not install imported preset bank")
                                  : "Could not install imported preset bank or restore the previous bank at " + backup.getFullPathName());
        }

        if (bankExists)
        {
            // The import counts as successful from here on. If the trash can't take the backup,
            // that is reported only as a notice, and the old bank stays beside the new one under
            // its temporary name.
            outcome.replacedFolder = folder;

            // The old bank is never deleted for good: the user can restore it from the trash.
            // It is recorded as the bank it was, so that a restore brings back a bank the browser lists.
            if (const auto trashed = tamborell::platform::moveToTrash (backup, folder); trashed.failed())
                outcome.notice = "The previous bank could not be moved to the trash and was kept at " + backup.getFullPathName();

            if (! droppedFavorites.isEmpty())
                library.changeFavorites ({}, droppedFavorites);
        }

        // Skipped presets are mentioned only when there are some: "Imported 12 presets, skipped
        // 3", or just "Imported 12 presets".
        outcome.statusText = "Imported " + juce::String (outcome.numImported) + " presets"
                           + (outcome.numSkipped > 0 ? ", skipped " + juce::String (outcome.numSkipped) : juce::String());
        // The cache goes first so that the rescan reads the new files and doesn't reuse what it
        // knew of the old bank at the same paths.
        library.clearScanCache();
        library.rescanPresets();
        return outcome;
    }
}
