#include "ComboboxSubmenu.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace vortel
{
namespace
{
    const char* const presetExtension = ".qmp";

    // What the product names its temporary files and the folders of banks being imported; they
    // never hold presets to step to.
    const char* const temporaryPrefix = ".vortel-";

    bool isPresetName (const juce::String& name)
    {
        if (name.startsWith (temporaryPrefix))
            return false;

        return juce::File::areFileNamesCaseSensitive() ? name.endsWith (presetExtension)
                                                       : name.endsWithIgnoreCase (presetExtension);
    }

    // A name found in a folder and its full path, joined by hand: getChildFile would take a
    // name starting with '~' for a home folder, and the joined path needs no tidying.
    struct Entry
    {
        juce::String name, path;
    };

    struct FolderEntries
    {
        std::vector<Entry> folders, presets;
    };

    // One folder's own sub-folders and preset files, by what they are and not where they lead:
    // links, FIFOs, devices and sockets are left out, so nothing listed can block a read, and a
    // link back up the tree can never be walked into. A name that is not UTF-8 is left out too,
    // because no juce::File could name it again.
    FolderEntries listFolder (const juce::String& folderPath)
    {
        FolderEntries result;
        auto* const dir = opendir (folderPath.toRawUTF8());

        if (dir == nullptr)
            return result;

        const auto dirFd = dirfd (dir);

        while (const auto* entry = readdir (dir))
        {
            const char* const name = entry->d_name;

            if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
                continue;

            if (! juce::CharPointer_UTF8::isValidString (name, (int) std::strlen (name)))
                continue;

            auto type = entry->d_type;

            if (type == DT_UNKNOWN)
            {
                struct stat info {};

                if (fstatat (dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;

                type = S_ISDIR (info.st_mode) ? DT_DIR : (S_ISREG (info.st_mode) ? DT_REG : DT_UNKNOWN);
            }

            const auto text = juce::String::fromUTF8 (name);

            if (type == DT_DIR && ! text.startsWith (temporaryPrefix))
                result.folders.push_back ({ text, folderPath + "/" + text });
            else if (type == DT_REG && isPresetName (text))
                result.presets.push_back ({ text, folderPath + "/" + text });
        }

        closedir (dir);
        return result;
    }

    // Natural order first; names it holds equal (they differ in case only) by code point, so
    // that the order, and with it every id, is the same at every build.
    void sortForMenu (std::vector<Entry>& entries)
    {
        std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
        {
            const auto natural = ComboboxSubmenu::compareFileNames (a.name, b.name);
            return natural != 0 ? natural < 0 : a.name.compare (b.name) < 0;
        });
    }

    // The text after the last separator: the file name of a path, the whole of a bare name.
    juce::String fileNameOf (const juce::String& path)
    {
        return path.substring (path.lastIndexOfChar ('/') + 1);
    }

    // A preset's name as the box and the menu show it: the file name without its extension, on
    // one line.
    juce::String itemText (const juce::String& path)
    {
        auto text = fileNameOf (path);
        const auto dot = text.lastIndexOfChar ('.');

        if (dot >= 0)
            text = text.substring (0, dot);

        const auto isControl = [] (juce::juce_wchar c) { return c < 0x20 || c == 0x7f; };

        bool hasControl = false;

        for (const auto c : text)
            hasControl = hasControl || isControl (c);

        if (! hasControl)
            return text;

        juce::String shown;

        for (const auto c : text)
            shown += isControl (c) ? juce::juce_wchar (' ') : c;

        return shown;
    }

    bool samePath (const juce::String& a, const juce::String& b)
    {
        return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b);
    }
}

ComboboxSubmenu::ComboboxSubmenu()
{
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (14.0f, juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (0xffd2d2d2));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    menu.setLookAndFeel (&getLookAndFeel());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ComboboxSubmenu::~ComboboxSubmenu()
{
    label.setLookAndFeel (nullptr);
}

bool ComboboxSubmenu::isInitName (const juce::String& text)
{
    return text == "(Init)" || text == "Init";
}

void ComboboxSubmenu::setMenuLookAndFeel (juce::LookAndFeel* newLookAndFeel)
{
    label.setLookAndFeel (newLookAndFeel);
    menu.setLookAndFeel (newLookAndFeel);
}

void ComboboxSubmenu::setExcludedFolders (juce::StringArray names)
{
    excludedFolderNames = std::move (names);
    rebuildMenu (false);
}

int ComboboxSubmenu::compareFileNames (const juce::String& a, const juce::String& b)
{
    return fileNameOf (a).compareNatural (fileNameOf (b), false);
}

void ComboboxSubmenu::rebuildMenu (bool deferred)
{
    if (deferred)
    {
        selectedItemId = -1;
        deferredRebuildDue = juce::Time::getMillisecondCounterHiRes() + deferredRebuildDelayMs;
        startTimer (deferredRebuildDelayMs);
        return;
    }

    menu.clear();
    presetFiles.clear();
    nextItemId = 1;

    const auto root = settings.getPresetsFolder();

    if (root != juce::File())
        addFolder (menu, root.getFullPathName(), 0);

    // Above every preset id, so that choosing a preset never opens the folder instead.
    folderItemId = std::max (defaultFolderItemId, nextItemId);

    menu.addSeparator();
    menu.addItem (folderItemId, juce::translate ("Open presets folder"), true, false);
    menuBuilt = true;
}

void ComboboxSubmenu::finishPendingRebuild()
{
    if (isTimerRunning())
    {
        stopTimer();
        rebuildMenu (false);
    }
}

void ComboboxSubmenu::addFolder (juce::PopupMenu& parent, const juce::String& folderPath, int depth)
{
    auto entries = listFolder (folderPath);
    sortForMenu (entries.folders);
    sortForMenu (entries.presets);

    // Sub-folders come first, each a sub-menu holding its own sub-folders before its presets.
    if (depth < maxFolderDepth)
    {
        for (const auto& sub : entries.folders)
        {
            if (excludedFolderNames.contains (sub.name))
                continue;

            juce::PopupMenu subMenu;
            addFolder (subMenu, sub.path, depth + 1);
            parent.addSubMenu (sub.name, std::move (subMenu), true);
        }
    }

    for (const auto& preset : entries.presets)
    {
        const auto id = nextItemId++;
        parent.addItem (id, itemText (preset.name), true, id == selectedItemId);
        presetFiles.add (preset.path);
    }
}

void ComboboxSubmenu::setSelectedFile (const juce::String& path, bool showTextAsIs, bool rebuild)
{
    if (rebuild)
        rebuildMenu (false);

    if (showTextAsIs)
    {
        label.setText (path, juce::dontSendNotification);
        return;
    }

    // No file is loaded: nothing listed is selected, so that Delete and Save find no file to act
    // on, and Next still starts at the first preset.
    if (isInitName (path))
    {
        label.setText (path, juce::dontSendNotification);
        selectedItemId = 0;
    }
    else
    {
        // A name that is not a listed, existing file selects nothing, so that the selection
        // never names a preset other than the one the label shows. Only a full path names a
        // file; juce::File would read a leading '~' as a home folder.
        selectedItemId = 0;

        if (path.startsWithChar ('/') && juce::File (path).existsAsFile())
        {
            const auto fullPath = juce::File (path).getFullPathName();

            for (int i = 0; i < presetFiles.size() && selectedItemId == 0; ++i)
                if (samePath (presetFiles[i], fullPath))
                    selectedItemId = i + 1;
        }

        label.setText (itemText (path), juce::dontSendNotification);
    }

    if (! menuBuilt)
        rebuildMenu (false);

    tickSelectedItem();
}

void ComboboxSubmenu::tickSelectedItem()
{
    // A step picks its preset from the list as it was, so the tick set while the list was built
    // again may belong to the preset before; only the shown preset's item is ticked.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();

        if (item.subMenu == nullptr && ! item.isSeparator)
            item.isTicked = item.itemID == selectedItemId && item.itemID != folderItemId;
    }
}

juce::String ComboboxSubmenu::getSelectedFile() const
{
    if (selectedItemId >= 1 && selectedItemId < nextItemId)
        return presetFiles[selectedItemId - 1];

    return {};
}

void ComboboxSubmenu::showSelected()
{
    setSelectedFile (getSelectedFile(), false, true);
    sendChangeMessage();
}

void ComboboxSubmenu::selectNext()
{
    finishPendingRebuild();
    auto id = selectedItemId + 1;

    if (id < 1 || id >= nextItemId)
        id = 1;

    selectedItemId = id;
    showSelected();
}

void ComboboxSubmenu::menuItemChosen (int itemId)
{
    if (itemId == folderItemId)
    {
        revealPresetsFolder();
        return;
    }

    selectedItemId = itemId;
    showSelected();
}

void ComboboxSubmenu::revealPresetsFolder()
{
    const auto root = settings.getPresetsFolder();

    if (onRevealFolder != nullptr && root != juce::File())
        onRevealFolder (root);
}

void ComboboxSubmenu::timerCallback()
{
    // A restarted JUCE timer may fire early by what had passed before the restart.
    const auto remaining = deferredRebuildDue - juce::Time::getMillisecondCounterHiRes();

    if (remaining > 0.0)
    {
        startTimer (juce::jmax (1, (int) std::ceil (remaining)));
        return;
    }

    stopTimer();
    rebuildMenu (false);
}

void ComboboxSubmenu::mouseDown (const juce::MouseEvent&)
{
    if (onClick != nullptr)
    {
        onClick();
        return;
    }

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this)
                                                  .withMinimumWidth (getWidth())
                                                  .withMaximumNumColumns (2)
                                                  .withStandardItemHeight (24),
                        juce::ModalCallbackFunction::forComponent (menuCallback, this));
}

void ComboboxSubmenu::menuCallback (int result, ComboboxSubmenu* box)
{
    if (result != 0 && box != nullptr)
        box->menuItemChosen (result);
}

void ComboboxSubmenu::lookAndFeelChanged()
{
    menu.setLookAndFeel (&getLookAndFeel());
}

void ComboboxSubmenu::resized()
{
    label.setBounds (getLocalBounds());
}
}
