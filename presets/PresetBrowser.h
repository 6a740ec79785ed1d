// The preset browser: an overlay that dims the whole plug-in window and shows a rounded panel
// with a title bar (title, status, search box, dark-mode switch, close button) and three lists,
// BANKS, CATEGORIES and PRESETS, each with small icon buttons in its header. It owns the preset
// library it shows; choosing a preset calls back the window, which loads it.
#pragma once

#include "PresetBrowserCloseButton.h"
#include "PresetBrowserColours.h"
#include "PresetBrowserIconButton.h"
#include "PresetBrowserLists.h"
#include "PresetBrowserMetadataEditor.h"
#include "PresetLibrary.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace vortel
{
    class PresetBrowserActions;

    class PresetBrowser : public juce::Component,
                          public juce::TextEditor::Listener
    {
    public:
        PresetBrowser();
        ~PresetBrowser() override;

        /** Opens the panel over the parent and rescans the presets; the callback runs when the user
            chooses a preset, with selectedPresetPath holding the chosen file. */
        void show (std::function<void()> onPresetChosen);

        /** Fades the panel out. The library, the selection and a running scan stay as they are. */
        void close();

        /** Sets every colour of the scheme darkMode picks and restyles the children. */
        void applyColourScheme();

        /** Rebuilds the three lists from the library and shows them, with the status text. */
        void refreshLists();

        /** Shows a text in the status line of the title bar. */
        void showStatus (const juce::String& text);

        /** Shows what came of something the user asked for (an import, an export) and keeps it on
            the status line, whatever a rescan counts meanwhile, until the user clicks or types in
            the browser again. */
        void showOutcome (const juce::String& text);

        juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }
        bool isDarkMode() const noexcept { return darkMode; }
        const PresetBrowserColours& getColours() const noexcept { return colours; }

        /** What the buttons, the rating dots and the editable cells do. */
        PresetBrowserActions& getActions() noexcept { return *actions; }

        /** The ten icon buttons, in the order of the title bar and the three headers. */
        juce::Array<PresetBrowserIconButton*> getIconButtons();

        //==============================================================================
        void mouseMove (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void resized() override;

        void textEditorTextChanged (juce::TextEditor&) override;
        void textEditorEscapeKeyPressed (juce::TextEditor&) override;

        //==============================================================================
        // Preferred panel size (the window asks for 850 x 500) and the preset current when opened.
        int panelWidth = 760, panelHeight = 330;

        PresetLibrary library;
        PresetBrowserLists lists;
        PresetColumns columns;

        // The actions on banks, categories and preset files, set by their owner; a button whose
        // action is not set does nothing.
        std::function<void()> onAddBank, onRemoveBank, onImportPresets, onExportPresets,
                              onAddCategory, onRemoveCategory, onAssignCategory, onDeletePreset,
                              onShowInFolder;

        juce::Label titleLabel, statusLabel, banksHeader, categoriesHeader, presetsHeader;
        PresetBrowserCloseButton closeButton;
        PresetBrowserIconButton darkModeButton, addBankButton, removeBankButton, importButton, exportButton,
                                addCategoryButton, removeCategoryButton, assignCategoryButton,
                                deletePresetButton, showInFolderButton;
        PresetBrowserMetadataEditor searchEditor;
        juce::ListBox bankList, categoryList, presetList;

    private:
        class RowListModel;
        class PresetListModel;
        class OutcomeRelease;

        void toggleDarkMode();

        /** The user has moved on: the status line follows the library again. */
        void releaseOutcome();
        void styleHeaderLabel (juce::Label&, const juce::String& text);
        void addIconButton (PresetBrowserIconButton&, std::function<void()>& action);

        void bankClicked (int row);
        void categoryClicked (int row);
        void presetClicked (int row, int x);
        void presetDoubleClicked (int row, int x);

        void paintListRow (juce::Graphics&, const PresetBrowserLists::ListEntry&, int width, int height, bool selected) const;
        void paintPresetRow (juce::Graphics&, int row, int width, int height, bool selected) const;
        void paintColumnHeaders (juce::Graphics&) const;
        void drawFavouriteStar (juce::Graphics&, juce::Rectangle<float> area, bool filled) const;
        void drawRatingDots (juce::Graphics&, juce::Rectangle<float> area, int rating) const;

        /** The strip of column titles above the PRESETS list, and the column x lies in (-1: none). */
        bool isInColumnHeaderStrip (juce::Point<int>) const;
        int columnHeaderAt (int x) const;

        std::unique_ptr<RowListModel> bankModel, categoryModel;
        std::unique_ptr<PresetListModel> presetModel;

        VortelSettings settings;
        juce::ComponentAnimator animator;

        PresetBrowserColours colours = PresetBrowserColours::forScheme (false);
        bool darkMode = false;

        int panelX = 1, panelY = 1;
        juce::Rectangle<int> panelBounds;

        int resizeColumn = -1, resizeStartX = 0, resizeStartWidth = 0, resizeStartNextWidth = 0;

        std::function<void()> onPresetChosen;

        juce::String heldOutcome;
        std::unique_ptr<OutcomeRelease> outcomeRelease;

        std::unique_ptr<PresetBrowserActions> actions;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
    };
}
