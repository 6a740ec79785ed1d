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

    // What the product's own writer names its temporary files; they are never presets.
    const char* const temporaryPrefix = ".vortel-";

    bool isPresetName (const juce::String& name)
    {
        if (name.startsWith (temporaryPrefix))
            return false;

        return juce::File::areFileNamesCaseSensitive() ? name.endsWith (presetExtension)
                                                       : name.endsWithIgnoreCase (presetExtension);
    }

    struct FolderEntries
    {
        juce::Array<juce::File> folders, presets;
    };

    // One folder's own sub-folders and preset files, by what they are and not where they lead:
    // links, FIFOs, devices and sockets are left out, so nothing listed can block a read, and a
    // link back up the tree can never be walked into. A name that is not UTF-8 is left out too,
    // because no juce::File could name it again.
    FolderEntries listFolder (const juce::File& folder)
    {
        FolderEntries result;
        const auto folderPath = folder.getFullPathName();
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

            // Joined by hand: getChildFile would take a name starting with '~' for a home folder.
            if (type == DT_DIR)
                result.folders.add (juce::File (folderPath + "/" + text));
            else if (type == DT_REG && isPresetName (text))
                result.presets.add (juce::File (folderPath + "/" + text));
        }

        closedir (dir);
        return result;
    }

    // Natural order first; names it holds equal (they differ in case only) by code point, so
    // that the order, and with it every id, is the same at every build.
    void sortForMenu (juce::Array<juce::File>& files)
    {
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            const auto natural = ComboboxSubmenu::compareFileNames (a.getFullPathName(), b.getFullPathName());
            return natural != 0 ? natural < 0 : a.getFileName().compare (b.getFileName()) < 0;
        });
    }

    // A preset's name as the box and the menu show it: the file name without its extension, on
    // one line.
    juce::String itemText (const juce::String& path)
    {
        auto text = path.fromLastOccurrenceOf ("/", false, false);

        if (text.containsChar ('.'))
            text = text.upToLastOccurrenceOf (".", false, false);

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
    return a.fromLastOccurrenceOf ("/", false, false)
            .compareNatural (b.fromLastOccurrenceOf ("/", false, false), false);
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
    {
        addFolderSubMenus (menu, root, 1);
        addPresetItems (menu, root);
    }

    // Above every preset id, so that choosing a preset never opens the folder instead.
    folderItemId = std::max (defaultFolderItemId, nextItemId);

    menu.addSeparator();
    menu.addItem (folderItemId, juce::translate ("Open presets folder"), true, false);
    menuBuilt = true;
}

void ComboboxSubmenu::addFolderSubMenus (juce::PopupMenu& parent, const juce::File& folder, int depth)
{
    if (depth > maxFolderDepth)
        return;

    auto folders = listFolder (folder).folders;
    sortForMenu (folders);

    for (const auto& sub : folders)
    {
        if (excludedFolderNames.contains (sub.getFileName()))
            continue;

        juce::PopupMenu subMenu;
        addFolderSubMenus (subMenu, sub, depth + 1);
        addPresetItems (subMenu, sub);
        parent.addSubMenu (sub.getFileName(), std::move (subMenu), true);
    }
}

void ComboboxSubmenu::addPresetItems (juce::PopupMenu& parent, const juce::File& folder)
{
    auto presets = listFolder (folder).presets;
    sortForMenu (presets);

    for (const auto& file : presets)
    {
        const auto id = nextItemId++;
        const auto path = file.getFullPathName();
        parent.addItem (id, itemText (path), true, id == selectedItemId);
        presetFiles.add (path);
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
        // Only a full path names a file; juce::File would read a leading '~' as a home folder.
        if (path.startsWithChar ('/') && juce::File (path).existsAsFile())
        {
            const auto fullPath = juce::File (path).getFullPathName();
            int index = -1;

            for (int i = 0; i < presetFiles.size() && index < 0; ++i)
                if (samePath (presetFiles[i], fullPath))
                    index = i;

            selectedItemId = index + 1;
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
