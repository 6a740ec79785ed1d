// What the user changes through the preset browser: a preset's rating by clicking or dragging
// over its dots, its name, tags and author edited in place, new and deleted banks and categories,
// "Move To...", deleting and revealing a preset, and importing and exporting archives. The browser
// owns one; it puts its fields into the browser and answers the browser's buttons. Every edit is
// keyed by the preset's path and writes only into the file it began on, so that neither a scan
// rebuilding the lists nor an import putting another preset at that path can send it elsewhere. Message thread only; the archives do their heavy work on a worker
// of their own and answer here.
#pragma once

#include "PresetArchives.h"
#include "PresetBrowserMetadataEditor.h"
#include "PresetFileChooser.h"
#include "PresetFileIdentity.h"
#include "PresetFileOperations.h"
#include <functional>

namespace vortel
{
    class PresetBrowser;

    class PresetBrowserActions : private juce::TextEditor::Listener
    {
    public:
        enum NewFolderMode
        {
            noNewFolder = 0,
            newBank,
            newCategory
        };

        explicit PresetBrowserActions (PresetBrowser& browser);
        ~PresetBrowserActions() override;

        /** Gives the fields the browser's colour scheme. */
        void applyColours();

        /** A refusal or failure the user should see: in the status line and in a warning box. */
        void showMessage (const juce::String& text);

        //==============================================================================
        // The buttons of the browser.
        void addBank();
        void removeBank();
        void importPresets();
        void exportPresets();
        void addCategory();
        void removeCategory();
        void showMoveToMenu();
        void deleteSelectedPreset();
        void showSelectedInFolder();

        //==============================================================================
        /** A press on a row's rating dots at x (row coordinates) starts a rating edit. */
        void beginRatingEdit (int row, int x);
        void updateRating (int x, bool isClick);
        /** Writes the rating once, if it changed, into the preset the edit began on. */
        void finishRatingEdit();
        bool isRatingEditActive() const noexcept { return ratingDragPath.isNotEmpty(); }

        /** The rating a row shows: the one being set while its edit is on. */
        int getShownRating (const PresetEntry& entry) const;

        void beginCellEdit (int row, int column);
        void endCellEdit (bool commit);
        bool isCellEditActive() const noexcept { return editColumn >= 0; }

        void beginNewFolderEntry (int mode);
        void finishNewFolderEntry (bool commit);

        //==============================================================================
        FolderTarget getSelectedCategoryTarget() const;
        void confirmDeleteFolder (const FolderTarget& target, const juce::String& kind, const juce::String& name, bool force);
        juce::StringArray getCategoriesOfBank (const juce::String& bank) const;

        /** The "Move To..." menu over the editable banks and their categories; item 2000 + i
            moves the selected preset into moveTargets[i]. */
        juce::PopupMenu buildMoveToMenu();
        void moveToMenuChosen (int itemId, const juce::String& presetPath);

        void deletePresetConfirmed (const juce::String& presetPath);

        /** Replaces the file chooser; tests put one in that answers for the user. */
        void setFileChooser (std::unique_ptr<PresetFileChooser> chooser);

        /** Shows a file in the file manager; false when that could not be started. */
        std::function<bool (const juce::File&)> revealFile;

        /** Told after a preset or folder left its place (to is empty when it went to the trash),
            after the browser's selection followed it; the window follows its current preset. */
        std::function<void (const juce::File& from, const juce::File& to)> onItemMoved;

        PresetFileOperations fileOperations;
        PresetArchives archives;
        PresetBrowserMetadataEditor cellEditor, folderNameEditor;
        juce::Array<FolderTarget> moveTargets;

        int getEditColumn() const noexcept { return editColumn; }
        int getNewFolderMode() const noexcept { return newFolderMode; }

    private:
        class ClickOutsideFields;
        class RatingMouse;

        /** Every button but the dark-mode switch and close first commits a cell edit and drops
            a pending folder name. */
        void startAction();

        const PresetEntry* findPreset (const juce::String& path) const;

        /** The selected preset when it may be changed; otherwise nothing, after saying why. */
        const PresetEntry* selectedEditablePreset (const char* refusalIfFactory);
        void addMoveTarget (juce::PopupMenu& menu, const FolderTarget& target, const juce::String& text);
        void deleteFolderConfirmed (const FolderTarget& target, const juce::String& kind);
        void importChosen (const juce::File& archive, const juce::String& importRoot);

        /** True when the preset still is the file its edit began on; otherwise the edit is
            dropped, and when the user had changed something they are told. */
        bool isStillTheEditedFile (const juce::String& path, const PresetFileIdentity& identity, bool userChangedSomething);
        void itemMoved (const juce::File& from, const juce::File& to);

        void textEditorReturnKeyPressed (juce::TextEditor&) override;
        void textEditorEscapeKeyPressed (juce::TextEditor&) override;
        void textEditorFocusLost (juce::TextEditor&) override;

        PresetBrowser& browser;
        std::unique_ptr<PresetFileChooser> fileChooser;
        std::unique_ptr<ClickOutsideFields> clickOutsideFields;
        std::unique_ptr<RatingMouse> ratingMouse;

        juce::String ratingDragPath;
        PresetFileIdentity ratingDragFile;
        int ratingDragValue = 0;
        bool ratingChanged = false;

        juce::String editPath, editOriginalText;
        PresetFileIdentity editFile;
        int editColumn = -1;

        int newFolderMode = noNewFolder;

        /** What the status line says while the archives' worker runs. */
        juce::String workingText;

        JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBrowserActions)
        JUCE_DECLARE_NON_COPYABLE (PresetBrowserActions)
    };
}
