// The panel in which the user saves the current sound as a preset: a name, a bank, an optional
// category, a rating, tags and an author. It checks the entries, works out the target file and
// its folder, creates the folder and asks before replacing a preset; writing the preset is the
// owner's callback, whose failure the panel shows. A dimmed backdrop over the whole plug-in
// window with a rounded panel in its middle, faded in and out.
#pragma once

#include "PresetBrowserCloseButton.h"
#include "PresetBrowserMetadataEditor.h"
#include "PresetMetadata.h"
#include "engine/VortelSettings.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace vortel
{
    class PresetSaveWindow : public juce::Component,
                             public juce::ComboBox::Listener
    {
    public:
        /** What a confirmed save hands to the owner. */
        struct SaveDetails
        {
            juce::File file;   // the preset file to write
            juce::File folder; // the folder it goes into, which exists by then
            juce::String name, bank, category;
            PresetMetadataInfo metadata;
        };

        /** A box drawn as a white rounded field with a chevron; the look-and-feel draws its text. */
        class RoundedComboBox : public juce::ComboBox
        {
        public:
            RoundedComboBox();

            juce::Colour textColour { 0xff202020 }, arrowColour { 0xff74746f };

            void paint (juce::Graphics&) override;
            void paintOverChildren (juce::Graphics&) override;
        };

        /** Five dots for a rating of 0 to 5: a click sets it, a click on the current one clears it. */
        class RatingSelector : public juce::Component
        {
        public:
            int rating = 0;
            juce::Colour filledColour { 0xff202020 }, emptyColour { 0xff74746f };

            /** The rating a pointer at x stands for. */
            static int ratingAt (float x);
            void setRating (int newRating);

            void paint (juce::Graphics&) override;
            void mouseDown (const juce::MouseEvent&) override;
            void mouseDrag (const juce::MouseEvent&) override;
        };

        PresetSaveWindow();
        ~PresetSaveWindow() override;

        /** Opens the panel for the current preset: its name, bank, category and metadata filled
            in. onSave writes a confirmed save and answers ok, or a failure the panel shows. */
        void show (const juce::String& currentPresetPath, std::function<juce::Result (const SaveDetails&)> onSaveCallback);

        /** Fades the panel out while it is shown. */
        void close();

        /** Set by the owner before show. An empty root is the settings' presets folder, an empty
            factory folder the root's "Factory". */
        juce::String presetsRoot, factoryFolder;
        juce::StringArray excludedFolderNames;
        int panelWidth = 320, panelHeight = 320;

        //==============================================================================
        /** The bank and category a preset path lies in: below the presets root, the first folder
            is its bank and the second its category; below the factory folder the first is its
            category. Both empty for a path below neither. */
        std::pair<juce::String, juce::String> getBankAndCategory (const juce::String& path) const;

        void fillBankBox (const juce::String& currentBank);
        void fillCategoryBox (const juce::String& bank, const juce::String& currentCategory);
        juce::File getBankFolder (const juce::String& bank) const;

        /** The cleaned bank and category the boxes and fields name; empty category for none. */
        juce::String getBankName() const;
        juce::String getCategoryName() const;

        SaveDetails getSaveDetails() const;
        void updateSaveButton();

        /** Checks the entries and saves, asking first when the preset exists. */
        void savePreset();
        void commitSave (const SaveDetails& details);
        void showSaveError (const juce::String& text);

        void updatePanelBounds();
        juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }

        bool isNewBankSelected() const;
        bool isNewCategorySelected() const;

        //==============================================================================
        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void comboBoxChanged (juce::ComboBox*) override;

        //==============================================================================
        juce::Label titleLabel, statusLabel;
        juce::Label nameCaption, bankCaption, categoryCaption, ratingCaption, tagsCaption, authorCaption;
        juce::Label spacerLabel; // holds the caption column of the two optional rows; never shown
        PresetBrowserMetadataEditor nameEditor, newBankEditor, newCategoryEditor, tagsEditor, authorEditor;
        RoundedComboBox bankBox, categoryBox;
        RatingSelector ratingSelector;
        PresetBrowserCloseButton closeButton;
        juce::TextButton cancelButton { "Cancel" }, saveButton { "Save" };

        juce::String currentFile;
        PresetMetadataInfo currentMetadata;
        int newBankItemId = 0, newCategoryItemId = 0;

        juce::Colour panelColour { juce::Colour (0xfff5f5f2).withAlpha (0.98f) };
        juce::Colour panelOutlineColour { juce::Colour (0xff969696).withAlpha (0.45f) };
        juce::Colour separatorColour { 0xffc8ccc8 }, textColour { 0xff202020 }, titleColour { 0xff4a4a46 };
        juce::Colour captionColour { 0xff74746f }, highlightColour { 0xffd8ded8 };

    private:
        /** The refusal text for details that name no safe place, or empty when they do. */
        juce::String checkTarget (const SaveDetails& details) const;

        juce::ComponentAnimator animator;
        VortelSettings settings;
        std::function<juce::Result (const SaveDetails&)> onSave;
        juce::Rectangle<int> panelBounds;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSaveWindow)
    };
}
