/*
 * Keeps a list of preset keys in a small XML file and changes it as one locked step.
 * editFavoriteKeys reads the list, lets a function alter a copy and writes the copy back only when
 * it differs; changeFavoriteKeys just supplies such a function. The caller's list is set on
 * success and on failure alike.
 */
#include "PresetFavorites.h"
#include "engine/SafeFile.h"

namespace vortel
{
    namespace
    {
        const char* const rootTag = "QuillmerePresetFavorites";

        juce::Result writeFailure (const juce::File& file)
        {
            return juce::Result::fail ("Could not save the favourites to " + file.getFullPathName());
        }
    }

    juce::StringArray readFavoriteKeys (const juce::File& file)
    {
        juce::StringArray keys;

        // A missing and an unreadable file both give an empty list here, so writeFavoriteKeys has
        // to look again for itself before it replaces anything.
        if (const auto root = tamborell::readXmlFile (file))
        {
            for (auto* child : root->getChildIterator())
            {
                if (! child->getTagName().equalsIgnoreCase ("Preset"))
                    continue;

                const auto key = child->getStringAttribute ("path");

                if (key.isNotEmpty())
                    keys.addIfNotAlreadyThere (key);
            }
        }

        return keys;
    }

    juce::Result writeFavoriteKeys (const juce::File& file, const juce::StringArray& keys)
    {
        if (file.getFullPathName().isEmpty())
            return writeFailure (file);

        // Marks the user made in a file that no longer reads stay where a repair can find them.
        if (file.existsAsFile() && file.getSize() > 0 && tamborell::readXmlFile (file) == nullptr)
        {
            // An earlier backup is kept too: getNonexistentSibling adds a number when the name is
            // taken.
            const auto aside = file.getSiblingFile (".vortel-" + file.getFileName() + ".backup").getNonexistentSibling (false);

            // If the unreadable file can't be moved aside, nothing is written, since the write
            // would replace it.
            if (! file.moveFileTo (aside))
                return writeFailure (file);
        }

        juce::XmlElement root (rootTag);

        for (const auto& key : keys)
            root.createNewChildElement ("Preset")->setAttribute ("path", key);

        return tamborell::writeXmlFile (root, file) ? juce::Result::ok() : writeFailure (file);
    }

    juce::Result changeFavoriteKeys (const juce::File& file,
                                     const juce::StringArray& keysToAdd,
                                     const juce::StringArray& keysToRemove,
                                     juce::StringArray& keys)
    {
        // Removals run after additions, so a key given in both lists ends up absent.
        return editFavoriteKeys (file, [&] (juce::StringArray& changed)
        {
            for (const auto& key : keysToAdd)
                if (key.isNotEmpty())
                    changed.addIfNotAlreadyThere (key);

            for (const auto& key : keysToRemove)
                changed.removeString (key);
        }, keys);
    }

    juce::Result editFavoriteKeys (const juce::File& file,
                                   const std::function<void (juce::StringArray&)>& edit,
                                   juce::StringArray& keys)
    {
        // POSIX record locks belong to the process, so instances within one host are kept apart
        // by a lock of their own as well.
        static juce::CriticalSection withinProcess;
        const juce::ScopedLock sl (withinProcess);

        juce::InterProcessLock betweenProcesses ("QuillmereFavourites-" + file.getFileName());
        const juce::InterProcessLock::ScopedLockType lock (betweenProcesses);

        // Read only once both locks have been asked for, so that a change another instance has
        // just written is the starting point.
        const auto onDisk = readFavoriteKeys (file);
        auto changed = onDisk;
        edit (changed);

        // An edit that changes nothing, such as adding a key already there, succeeds without a
        // write, even when the lock between processes could not be had.
        if (changed == onDisk)
        {
            keys = onDisk;
            return juce::Result::ok();
        }

        auto result = lock.isLocked() ? writeFavoriteKeys (file, changed) : writeFailure (file);
        keys = result.wasOk() ? changed : onDisk;
        return result;
    }
}
