// The preset selector box of the top bar: it shows the current preset's name, keeps the presets
// under the presets root in menu order (sub-folders first, natural order), steps through them
// with wrap-around and tells its listeners when another preset was picked. It can show the list
// as a popup menu with a sub-menu per folder. Message thread only.
#pragma once

#include "engine/VortelSettings.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace vortel
{
    class ComboboxSubmenu : public juce::Component,
                            public juce::ChangeBroadcaster,
                            private juce::Timer
    {
    public:
        ComboboxSubmenu();
        ~ComboboxSubmenu() override;

        /** Called by a click instead of opening the menu when set. */
        std::function<void()> onClick;

        /** Shows a folder in the file manager; the window sets it to the platform's shell-free
            reveal. The box never starts a program itself, so without it the item does nothing. */
        std::function<void (const juce::File&)> onRevealFolder;

        /** The id of the "Open presets folder" item while the presets fit below it. */
        static constexpr int defaultFolderItemId = 99999;

        /** How many folders deep below the presets root the box still looks for presets. */
        static constexpr int maxFolderDepth = 16;

        /** The label the box shows while no preset file is loaded. */
        static bool isInitName (const juce::String& text);

        void setMenuLookAndFeel (juce::LookAndFeel* newLookAndFeel);

        /** Folders of these names (case matters) never become sub-menus; rebuilds at once. */
        void setExcludedFolders (juce::StringArray names);

        /** Lists the presets root again, now or (deferred) a second after the last such request,
            with no selection in between. */
        void rebuildMenu (bool deferred);

        /** Lists the presets root at once when a deferred rebuild is still waiting, so that a
            step works on what is on disk. */
        void finishPendingRebuild();

        /** Shows a preset's name and selects it when it is listed, else selects nothing. Shows
            text as it is, and changes nothing else, when showTextAsIs is set. Sends no change
            message. */
        void setSelectedFile (const juce::String& path, bool showTextAsIs, bool rebuild);

        /** The full path of the shown preset, or "" when the label names no listed preset. */
        juce::String getSelectedFile() const;

        /** Steps to the following preset, wrapping to the first, and announces it. */
        void selectNext();

        /** Acts on a menu item; the Previous button passes the id before the selected one. */
        void menuItemChosen (int itemId);

        /** The menu order of two names: natural order of their file names, ignoring case. */
        static int compareFileNames (const juce::String& a, const juce::String& b);

        int getSelectedItemId() const noexcept      { return selectedItemId; }
        int getNextItemId() const noexcept          { return nextItemId; }
        int getFolderItemId() const noexcept        { return folderItemId; }
        const juce::StringArray& getPresetFiles() const noexcept { return presetFiles; }
        const juce::PopupMenu& getMenu() const noexcept { return menu; }
        juce::String getShownText() const           { return label.getText(); }

        void mouseDown (const juce::MouseEvent&) override;
        void lookAndFeelChanged() override;
        void resized() override;

    private:
        void timerCallback() override;
        void addFolder (juce::PopupMenu& parent, const juce::String& folderPath, int depth);
        void revealPresetsFolder();
        void showSelected();
        void tickSelectedItem();
        static void menuCallback (int result, ComboboxSubmenu* box);

        bool menuBuilt = false;
        juce::Label label;
        juce::PopupMenu menu;
        juce::StringArray presetFiles;
        juce::StringArray excludedFolderNames;
        int nextItemId = 1;
        int selectedItemId = -1;
        int folderItemId = defaultFolderItemId;
        static constexpr int deferredRebuildDelayMs = 1000;
        double deferredRebuildDue = 0.0;
        VortelSettings settings;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboboxSubmenu)
    };
}
