/*
 * Changes preset files and folders on disk and brings everything that refers to them into line.
 * Each operation first checks its target and whether it may be edited, then makes one change on
 * disk, and only when that worked updates the favourites, the library and the listener. Folder
 * targets are resolved from names by resolveFolderTarget and resolved again by isResolvedTarget
 * before use. Moves and renames share renameIntoPlace; deletions go through the trash.
 */
#include "PresetFileOperations.h"
#include "PresetNames.h"
#include "PresetTreeWalk.h"
#include "platform/FreedesktopTrash.h"
#include "platform/RenameWithoutReplacing.h"

namespace vortel
{
    using tamborell::platform::RenameOutcome;

    namespace
    {
        // No folder on the way from the location's root down to the folder is a link, so that
        // what is moved into it stays in the tree the user sees.
        bool liesPlainlyIn (const juce::File& folder, const juce::File& root)
        {
            // The walk goes upwards and stops at the root, which may itself be a link. With root
            // /p and folder /p/Live/Pads it tests Pads and Live. Reaching the top of the file
            // system means that the folder isn't below the root at all. A folder not created yet
            // is no link and so passes.
            for (auto f = folder; f != root; f = f.getParentDirectory())
            {
                if (f == f.getParentDirectory() || f.isSymbolicLink())
                    return false;
            }

            return true;
        }
    }

    PresetFileOperations::PresetFileOperations (PresetLibrary& libraryToChange)
        : library (libraryToChange)
    {
    }

    FolderTarget PresetFileOperations::resolveFolderTarget (const juce::String& bankName, const juce::String& categoryName) const
    {
        // Every early return leaves the folder empty but the cleaned names filled in, so callers
        // must test the folder to know whether the names resolved.
        FolderTarget target;
        target.bank = cleanFolderName (bankName);
        target.category = cleanFolderName (categoryName);

        const auto& excluded = library.getExcludedFolderNames();

        // An empty category is fine and stands for the bank's own folder; a category that was
        // typed must be usable.
        if (! isUsableFolderName (target.bank, excluded)
            || (target.category.isNotEmpty() && ! isUsableFolderName (target.category, excluded)))
            return target;

        const auto index = library.getLocationIndexForBank (target.bank);

        if (! juce::isPositiveAndBelow (index, library.getLocations().size()))
            return target;

        const auto& location = library.getLocations().getReference (index);
        const juce::File root (location.path);
        // A bank location is the bank's folder already, so no level is added: category Pads gives
        // /p/Live/Pads for a bank location at /p/Live, and for an ordinary location at /p with the
        // bank name Live.
        const auto base = location.isBank ? root : childNamed (root, target.bank);

        if (base == juce::File())
            return target;

        target.folder = target.category.isNotEmpty() ? childNamed (base, target.category) : base;
        return target;
    }

    bool PresetFileOperations::isResolvedTarget (const FolderTarget& target) const
    {
        // A target is acted on only where its names resolve to today, and never through a link.
        if (target.bank.isEmpty() || target.folder == juce::File())
            return false;

        // A target is plain data that a caller may have held while the locations changed, or
        // filled in by hand. Resolving its names afresh and comparing all three parts catches both
        // cases, and also names that cleaning would alter.
        const auto resolved = resolveFolderTarget (target.bank, target.category);

        if (resolved.folder != target.folder || resolved.bank != target.bank || resolved.category != target.category)
            return false;

        const auto index = library.findLocationIndex (target.folder);
        return index >= 0 && liesPlainlyIn (target.folder, juce::File (library.getLocations().getReference (index).path));
    }

    juce::Result PresetFileOperations::createFolder (const FolderTarget& target, bool failIfExists, bool rescanAfterCreate)
    {
        if (target.bank.isEmpty() || target.folder == juce::File() || isSpecialBank (target.bank))
            return juce::Result::fail (isSpecialBank (target.bank) && target.folder != juce::File()
                                           ? "Preset location cannot be edited" : "Preset location is not valid");

        if (! isResolvedTarget (target))
            return juce::Result::fail ("Preset location is not valid");

        if (target.folder.exists() || target.folder.isSymbolicLink())
            return failIfExists ? juce::Result::fail ("Preset location already exists") : juce::Result::ok();

        if (target.folder.createDirectory().failed() || ! target.folder.isDirectory())
            return juce::Result::fail ("Could not create preset location");

        if (rescanAfterCreate)
            library.rescanPresets();

        return juce::Result::ok();
    }

    juce::Result PresetFileOperations::movePreset (const juce::String& presetPath, const FolderTarget& target)
    {
        const juce::File source (presetPath);

        if (presetPath.isEmpty() || ! source.existsAsFile())
            return juce::Result::fail ("Preset file does not exist");

        if (! isEditable (source))
            return juce::Result::fail ("Factory presets cannot be moved");

        // An existing folder is welcome here, and the rescan is left to the end of the move, so
        // that one scan covers both the new folder and the moved file.
        if (const auto created = createFolder (target, false, false); created.failed())
            return created;

        const auto destination = childNamed (target.folder, source.getFileName());

        // createFolder also succeeds when a plain file holds the folder's name, so whether it
        // really is a folder is tested here.
        if (destination == juce::File() || ! target.folder.isDirectory())
            return juce::Result::fail ("Could not move preset");

        // Moving a preset to where it already is counts as done. Without this test,
        // renameIntoPlace would find the preset itself at the destination and report a name clash.
        if (pathsEqual (destination.getFullPathName(), source.getFullPathName()))
            return juce::Result::ok();

        const auto oldKey = library.getFavoriteKey (source);

        if (const auto renamed = renameIntoPlace (source, destination, "Factory presets cannot be moved", "Could not move preset"); renamed.failed())
            return renamed;

        // The listener hears of the move before the rescan, so that it can carry its selection to
        // the new path before the lists change.
        itemMoved (source, destination);
        library.moveFavorite (oldKey, library.getFavoriteKey (destination));
        library.rescanPresets();
        return juce::Result::ok();
    }

    juce::Result PresetFileOperations::renamePreset (const juce::String& presetPath, const juce::String& newName)
    {
        const juce::File source (presetPath);

        if (! isEditable (source))
            return juce::Result::fail ("Factory presets cannot be renamed");

        const auto name = cleanPresetName (newName);

        if (name.isEmpty())
            return juce::Result::fail ("Preset name cannot be empty");

        if (isUnusableName (name))
            return juce::Result::fail ("Preset name is not valid");

        // The comparison heeds case, so changing only the case of a letter is still a rename. An
        // unchanged name succeeds before the disk is looked at.
        if (name == source.getFileNameWithoutExtension())
            return juce::Result::ok();

        if (! source.existsAsFile())
            return juce::Result::fail ("Preset file does not exist");

        // The new file keeps the old one's extension and its folder, whatever the name holds.
        const auto destination = childNamed (source.getParentDirectory(), name + source.getFileExtension());

        if (destination == juce::File())
            return juce::Result::fail ("Preset name is not valid");

        const auto oldKey = library.getFavoriteKey (source);

        if (const auto renamed = renameIntoPlace (source, destination, "Factory presets cannot be renamed", "Could not rename preset"); renamed.failed())
            return renamed;

        // The listener comes last here: by the time it reloads the preset, the library and the
        // favourites already know the new path.
        library.presetRenamed (source, destination);
        library.moveFavorite (oldKey, library.getFavoriteKey (destination));
        itemMoved (source, destination);
        return juce::Result::ok();
    }

    juce::Result PresetFileOperations::deleteFolder (const FolderTarget& target)
    {
        if (target.bank.isEmpty() || target.folder == juce::File() || ! isResolvedTarget (target))
            return juce::Result::fail ("Preset location is not valid");

        if (target.folder.isSymbolicLink() || ! target.folder.isDirectory())
            return juce::Result::fail ("Preset location does not exist");

        if (! library.isBankEditable (target.bank))
            return juce::Result::fail ("Preset location cannot be edited");

        // Deleting a folder takes everything below it along, so one that holds the init preset at
        // any depth is refused, even in an editable bank.
        if (const auto init = getInitPreset(); init.existsAsFile() && init.isAChildOf (target.folder))
            return juce::Result::fail ("Factory presets cannot be deleted");

        // Every preset inside loses its mark, whether or not this library has seen the mark yet.
        juce::Array<juce::File> files, subFolders;
        collectPresetFiles (target.folder, {}, files, subFolders, [] { return false; });

        juce::StringArray keys;

        // The keys are gathered while the folder still stands, as nothing could be listed after
        // the move. They are dropped only once the trash has taken the folder, so a failed
        // deletion leaves the marks alone.
        for (const auto& file : files)
            keys.add (library.getFavoriteKey (file));

        if (tamborell::platform::moveToTrash (target.folder).failed())
            return juce::Result::fail ("Could not delete preset location");

        itemMoved (target.folder, {});
        library.changeFavorites ({}, keys);
        library.rescanPresets();
        return juce::Result::ok();
    }

    juce::Result PresetFileOperations::deletePreset (const juce::String& presetPath)
    {
        const juce::File file (presetPath);

        if (presetPath.isEmpty() || ! file.existsAsFile())
            return juce::Result::fail ("Preset file does not exist");

        if (! isEditable (file))
            return juce::Result::fail ("Factory presets cannot be deleted");

        // The mark is removed only after the file has gone to the trash; a failed deletion keeps
        // it.
        const auto key = library.getFavoriteKey (file);

        if (tamborell::platform::moveToTrash (file).failed())
            return juce::Result::fail ("Could not delete preset");

        itemMoved (file, {});
        library.changeFavorites ({}, { key });
        library.rescanPresets();
        return juce::Result::ok();
    }

    juce::String PresetFileOperations::followPath (const juce::String& path, const juce::File& from, const juce::File& to)
    {
        const auto fromPath = from.getFullPathName();

        // An empty origin must not get further: with a separator added it would become "/", and
        // every absolute path would seem to lie inside it.
        if (path.isEmpty() || fromPath.isEmpty())
            return path;

        if (pathsEqual (path, fromPath))
            return to == juce::File() ? juce::String() : to.getFullPathName();

        // The trailing separator keeps neighbours apart. When /p/A moves to /p/B, /p/A/x.qmp
        // becomes /p/B/x.qmp, while /p/AB/x.qmp is left as it was.
        const auto inside = juce::File::addTrailingSeparator (fromPath);

        if (! pathStartsWith (path, inside))
            return path;

        return to == juce::File() ? juce::String() : to.getFullPathName() + "/" + path.substring (inside.length());
    }

    juce::File PresetFileOperations::getInitPreset() const
    {
        const auto root = library.getPresetsRoot();
        return root.isEmpty() ? juce::File() : juce::File (root).getChildFile ("Factory/(Init).qmp");
    }

    bool PresetFileOperations::isProtected (const juce::File& presetFile) const
    {
        // The factory init preset gives the instrument its defaults: it is read, never changed.
        const auto init = getInitPreset();
        // With no presets root the init path is empty, and the first test keeps it from matching
        // an empty preset path.
        return init != juce::File() && pathsEqual (presetFile.getFullPathName(), init.getFullPathName());
    }

    bool PresetFileOperations::isEditable (const juce::File& presetFile) const
    {
        // Three answers in order of weight: the init preset is never editable, a preset the
        // library lists follows its entry, and any other file follows its location. A file in no
        // location counts as editable.
        if (isProtected (presetFile))
            return false;

        for (const auto& entry : library.getPresets())
            if (pathsEqual (entry.path, presetFile.getFullPathName()))
                return entry.editable;

        const auto index = library.findLocationIndex (presetFile);
        return index < 0 || library.getLocations().getReference (index).editable;
    }

    juce::Result PresetFileOperations::renameIntoPlace (const juce::File& source, const juce::File& destination,
                                                        const char* protectedText, const char* failedText) const
    {
        if (isProtected (destination))
            return juce::Result::fail (protectedText);

        // exists() follows links and misses one whose target is gone, hence the separate link
        // test. This check catches the usual clash; a file that appears after it is caught by the
        // rename itself, which reports targetExists.
        if (destination.exists() || destination.isSymbolicLink())
            return juce::Result::fail ("A preset with this name already exists");

        switch (tamborell::platform::renameWithoutReplacing (source, destination))
        {
            case RenameOutcome::renamed:      return juce::Result::ok();
            case RenameOutcome::targetExists: return juce::Result::fail ("A preset with this name already exists");
            case RenameOutcome::failed:       break;
        }

        return juce::Result::fail (failedText);
    }

    void PresetFileOperations::itemMoved (const juce::File& from, const juce::File& to)
    {
        // The listener is optional, and calling an empty std::function would throw.
        if (onItemMoved)
            onItemMoved (from, to);
    }
}
