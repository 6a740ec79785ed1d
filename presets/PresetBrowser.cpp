/*
 * Builds the overlay's child components, lays them out by hand and turns clicks, drags and keys
 * into changes of the library and of the list state. The list boxes hold no rows themselves: their
 * models read `lists`, so a new bank, category, search text or sort order goes into `lists` first
 * and then through refreshLists, which rebuilds the rows and restores the selection. The column
 * titles above PRESETS are no child component; paint draws them and the mouse handlers test
 * positions against the same PresetColumns the rows use. show computes panelBounds, and resized
 * divides that rectangle up, so a new panel size needs both, in that order.
 */
#include "PresetBrowser.h"
#include "PresetBrowserActions.h"
#include "ui_kit/VortelLookAndFeel.h"

namespace vortel
{
    namespace
    {
        constexpr int fadeMs = 35;
        // Must match the 24 pixels resized reserves above the preset list, or the clickable strip
        // and the gap it is drawn in drift apart.
        constexpr int columnHeaderHeight = 24;

        // Weight comes from the choice of typeface, not from a style flag, so bold text needs its
        // own typeface here.
        juce::Font browserFont (float height, bool bold)
        {
            return juce::Font (bold ? VortelLookAndFeel::getBoldTypeface() : VortelLookAndFeel::getRegularTypeface()).withHeight (height);
        }

        // Indexed by column number, the same index as columns.widths and lists.sortColumn, so the
        // order here must follow the column order.
        const char* const columnTitles[PresetColumns::numColumns] { "NAME", "RATING", "TAGS", "AUTHOR" };
    }

    //==============================================================================
    /** The BANKS and CATEGORIES lists: a name and its count per row. */
    class PresetBrowser::RowListModel : public juce::ListBoxModel
    {
    public:
        RowListModel (PresetBrowser& b, bool banks) : browser (b), isBankList (banks) {}

        int getNumRows() override { return rows().size(); }

        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
        {
            // A list box may ask for a row past the end, for instance between a rebuild of the
            // rows and its updateContent, and getReference needs a valid index.
            if (juce::isPositiveAndBelow (row, rows().size()))
                browser.paintListRow (g, rows().getReference (row), width, height, selected);
        }

        void listBoxItemClicked (int row, const juce::MouseEvent&) override
        {
            if (isBankList)
                browser.bankClicked (row);
            else
                browser.categoryClicked (row);
        }

    private:
        // Returns the live array, not a copy, so a rebuild of the lists shows up in the next call.
        const juce::Array<PresetBrowserLists::ListEntry>& rows() const
        {
            return isBankList ? browser.lists.bankRows : browser.lists.categoryRows;
        }

        PresetBrowser& browser;
        const bool isBankList;
    };

    /** The PRESETS list: star, name, rating, tags and author per row. */
    class PresetBrowser::PresetListModel : public juce::ListBoxModel
    {
    public:
        explicit PresetListModel (PresetBrowser& b) : browser (b) {}

        // A row here is a position in the filtered and sorted view, not an index into the library;
        // getPresetAtRow translates it.
        int getNumRows() override { return browser.lists.filteredIndices.size(); }

        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
        {
            browser.paintPresetRow (g, row, width, height, selected);
        }

        void listBoxItemClicked (int row, const juce::MouseEvent& e) override
        {
            // The event's x is relative to the row, which starts at the list's left edge, so it
            // can go to columns.columnAt without an offset.
            browser.presetClicked (row, e.x);
        }

        void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override
        {
            browser.presetDoubleClicked (row, e.x);
        }

    private:
        PresetBrowser& browser;
    };

    /** A press anywhere in the browser, on a child or not, means the user has moved on from an outcome. */
    class PresetBrowser::OutcomeRelease : public juce::MouseListener
    {
    public:
        explicit OutcomeRelease (PresetBrowser& b) : browser (b) {}

        // Kept apart from the browser's own mouseDown, because events from children arrive in the
        // child's coordinates, and that method would take them for positions in the browser and
        // might close it.
        void mouseDown (const juce::MouseEvent&) override { browser.releaseOutcome(); }

    private:
        PresetBrowser& browser;
    };

    //==============================================================================
    PresetBrowser::PresetBrowser()
        : darkModeButton ("Dark Mode", PresetBrowserIconButton::darkModeIcon, "Toggle preset browser dark mode"),
          addBankButton ("Add Bank", PresetBrowserIconButton::plusIcon, "Add bank"),
          removeBankButton ("Remove Bank", PresetBrowserIconButton::minusIcon, "Remove bank"),
          importButton ("Import", PresetBrowserIconButton::importIcon, "Import presets"),
          exportButton ("Export", PresetBrowserIconButton::exportIcon, "Export presets"),
          addCategoryButton ("Add Category", PresetBrowserIconButton::plusIcon, "Add category"),
          removeCategoryButton ("Remove Category", PresetBrowserIconButton::minusIcon, "Remove category"),
          assignCategoryButton ("Assign Category", PresetBrowserIconButton::assignIcon, "Assign category"),
          deletePresetButton ("Delete Preset", PresetBrowserIconButton::deleteIcon, "Delete preset"),
          showInFolderButton ("Show In Folder", PresetBrowserIconButton::folderIcon, "Show preset in folder"),
          bankModel (std::make_unique<RowListModel> (*this, true)),
          categoryModel (std::make_unique<RowListModel> (*this, false)),
          presetModel (std::make_unique<PresetListModel> (*this))
    {
        // The settings are loaded before the first value is read from them; with no stored choice
        // the browser starts in the light scheme.
        settings.loadCompanySettings();
        darkMode = settings.getCompanyBool ("QM-DarkMode", false);

        setAlwaysOnTop (true);
        // Lets the browser take the keyboard focus that toFront asks for in show, so that Escape
        // reaches keyPressed.
        setWantsKeyboardFocus (true);

        titleLabel.setText ("Preset Browser", juce::dontSendNotification);
        titleLabel.setJustificationType (juce::Justification::centredLeft);
        titleLabel.setFont (browserFont (16.0f, true));
        // A press on a label falls through to the browser, so the title bar and the headers behave
        // like bare panel.
        titleLabel.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (titleLabel);

        // The status line: scan progress and counts, and what went wrong when something did.
        statusLabel.setJustificationType (juce::Justification::centredRight);
        statusLabel.setFont (browserFont (12.0f, false));
        statusLabel.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (statusLabel);

        styleHeaderLabel (banksHeader, "BANKS");
        addIconButton (addBankButton, onAddBank);
        addIconButton (removeBankButton, onRemoveBank);
        addIconButton (importButton, onImportPresets);
        addIconButton (exportButton, onExportPresets);
        styleHeaderLabel (categoriesHeader, "CATEGORIES");
        addIconButton (addCategoryButton, onAddCategory);
        addIconButton (removeCategoryButton, onRemoveCategory);
        styleHeaderLabel (presetsHeader, "PRESETS");
        addIconButton (assignCategoryButton, onAssignCategory);
        addIconButton (deletePresetButton, onDeletePreset);

        const std::pair<juce::ListBox*, juce::ListBoxModel*> listModels[] {
            { &bankList, bankModel.get() }, { &categoryList, categoryModel.get() }, { &presetList, presetModel.get() }
        };

        for (auto [list, model] : listModels)
        {
            list->setModel (model);
            list->setMultipleSelectionEnabled (false);
            // The lists paint no background of their own, so the panel drawn in paint shows
            // between and behind the rows.
            list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
            list->setOutlineThickness (0);
            addAndMakeVisible (*list);
        }

        bankList.setRowHeight (30);
        categoryList.setRowHeight (28);
        presetList.setRowHeight (30);

        closeButton.setTooltip ("Close preset browser");
        closeButton.onClick = [this]
        {
            // The cell edit is ended before the fade begins, as on the two other ways out, Escape
            // and a press outside the panel.
            actions->endCellEdit (true);
            close();
        };
        addAndMakeVisible (closeButton);

        // The button flips its own state before onClick runs, and toggleDarkMode relies on reading
        // the new state.
        darkModeButton.setClickingTogglesState (true);
        darkModeButton.onClick = [this] { toggleDarkMode(); };
        addAndMakeVisible (darkModeButton);

        addIconButton (showInFolderButton, onShowInFolder);

        searchEditor.setFont (browserFont (12.0f, false));
        searchEditor.placeholderText = "Search";
        searchEditor.addListener (this);
        addAndMakeVisible (searchEditor);

        library.onListsChanged = [this] { refreshLists(); };

        outcomeRelease = std::make_unique<OutcomeRelease> (*this);
        // The true asks for events of nested children too; without it a press on a list or a
        // button would leave an old outcome standing.
        addMouseListener (outcomeRelease.get(), true);

        // Created before applyColourScheme so that the first styling reaches it, and before any
        // input, because the mouse and key handlers and the row painting use it without a null
        // check.
        actions = std::make_unique<PresetBrowserActions> (*this);

        applyColourScheme();
    }

    PresetBrowser::~PresetBrowser()
    {
        // Goes first, while the browser it was built on is still whole.
        actions.reset();
        removeMouseListener (outcomeRelease.get());
        searchEditor.removeListener (this);
        // The callbacks are cleared before the scanner is stopped, so that stopping it can't lead
        // back into refreshLists on a browser that is being taken down.
        library.onListsChanged = nullptr;
        library.onScanStarting = nullptr;
        library.stopScanner();
        onPresetChosen = nullptr;

        // The models are declared after the list boxes and so are destroyed before them; detaching
        // them here keeps the boxes from holding pointers to freed models.
        for (auto* list : { &bankList, &categoryList, &presetList })
            list->setModel (nullptr);
    }

    void PresetBrowser::styleHeaderLabel (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setFont (browserFont (13.0f, true));
        label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    // The click handler keeps a reference to the function object passed in, so that object must
    // live as long as the button. Here both are members of the browser.
    void PresetBrowser::addIconButton (PresetBrowserIconButton& button, std::function<void()>& action)
    {
        // The action is looked up at each click, so that its owner may set it at any time.
        button.onClick = [&action]
        {
            if (action != nullptr)
                action();
        };

        addAndMakeVisible (button);
    }

    juce::Array<PresetBrowserIconButton*> PresetBrowser::getIconButtons()
    {
        // applyColourScheme restyles the buttons through this array, so a new icon button that is
        // missing here keeps its default colours.
        return { &darkModeButton, &addBankButton, &removeBankButton, &importButton, &exportButton,
                 &addCategoryButton, &removeCategoryButton, &assignCategoryButton, &deletePresetButton,
                 &showInFolderButton };
    }

    //==============================================================================
    void PresetBrowser::show (std::function<void()> callback)
    {
        // Replaces the callback of an earlier show; an empty one is allowed, since presetClicked
        // tests it before the call.
        onPresetChosen = std::move (callback);

        // The settings' preset folder is a fallback for a library without locations; locations
        // already set are left alone.
        if (library.getLocations().isEmpty())
            library.setDefaultLocation (settings.getPresetsFolder().getFullPathName());

        if (auto* parent = getParentComponent())
            setBounds (parent->getLocalBounds());

        const auto w = getWidth(), h = getHeight();
        // The panel keeps 8 pixels free on each side but doesn't go below 320 x 220. With
        // panelWidth 850, a 700 pixel wide parent gives 684 and a 1000 pixel one gives 850. The
        // inner jmax keeps the upper limit from falling below the lower one, which jlimit
        // requires.
        const auto width = juce::jlimit (320, juce::jmax (w - 16, 320), panelWidth);
        const auto height = juce::jlimit (220, juce::jmax (h - 16, 220), panelHeight);
        auto x = (w - width) / 2, y = (h - height) / 2;

        if (x < 8)
            x = 8;

        // Matters when the parent is narrower than the minimum. For w = 300 the width is 320, so
        // the right edge lies outside, and jmax pins x to 8 and lets the panel run over on the
        // right rather than on the left.
        if (x + width > w - 8)
            x = juce::jmax (w - width - 8, 8);

        if (y + height > h - 8)
            y = juce::jmax (h - height - 8, 8);

        panelX = x;
        panelY = y;
        panelBounds = { x, y, width, height };

        library.rescanPresets();
        // Called by hand because setBounds runs resized just when the size changes, and did so
        // before panelBounds had its new value.
        resized();
        toFront (true);
        animator.fadeIn (this, fadeMs);
    }

    void PresetBrowser::close()
    {
        // A browser already faded to nothing isn't faded a second time.
        if (getAlpha() > 0.0f)
            animator.fadeOut (this, fadeMs);
    }

    void PresetBrowser::toggleDarkMode()
    {
        // Takes the state from the button instead of inverting darkMode, so the two can't get out
        // of step.
        darkMode = darkModeButton.getToggleState();
        applyColourScheme();

        // The choice holds in this browser even when the maker-wide file can't be written.
        settings.writeCompanyInt ("QM-DarkMode", darkMode ? 1 : 0);
    }

    void PresetBrowser::applyColourScheme()
    {
        colours = PresetBrowserColours::forScheme (darkMode);

        titleLabel.setColour (juce::Label::textColourId, colours.title);

        for (auto* label : { &statusLabel, &banksHeader, &categoriesHeader, &presetsHeader })
            label->setColour (juce::Label::textColourId, colours.secondary);

        searchEditor.placeholderColour = colours.secondary.withAlpha (0.75f);
        searchEditor.backgroundColour = colours.editorBackground;
        searchEditor.outlineColour = colours.editorOutline;
        searchEditor.focusedOutlineColour = colours.editorFocus;
        // The standard background and outlines are made transparent; the scheme's values for them
        // go into the editor's own fields above.
        searchEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        searchEditor.setColour (juce::TextEditor::textColourId, colours.text);
        searchEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        searchEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        searchEditor.setColour (juce::TextEditor::highlightColourId, colours.accent);
        searchEditor.setColour (juce::TextEditor::highlightedTextColourId, colours.text);
        searchEditor.setColour (juce::CaretComponent::caretColourId, colours.text);
        // The text colour set above applies to text entered from now on, so text already in the
        // box has to be recoloured separately.
        searchEditor.applyColourToAllText (colours.text);
        searchEditor.repaint();

        closeButton.hoverColour = colours.accent;
        closeButton.normalColour = colours.secondary;
        closeButton.downColour = colours.text;
        closeButton.repaint();

        for (auto* button : getIconButtons())
        {
            button->hoverColour = colours.accent;
            button->normalColour = colours.secondary;
            button->downColour = colours.text;
            button->repaint();
        }

        // Without dontSendNotification a change of state would run onClick, and with it
        // toggleDarkMode, which would write the setting again and call back into this method.
        darkModeButton.setToggleState (darkMode, juce::dontSendNotification);

        if (actions != nullptr)
            actions->applyColours();

        repaint();

        for (auto* list : { &bankList, &categoryList, &presetList })
            list->repaint();
    }

    //==============================================================================
    void PresetBrowser::refreshLists()
    {
        // The order matters: the rows are rebuilt first, then updateContent tells each box its new
        // row count, and the selection comes last, since a box ignores a row beyond the count it
        // knows.
        lists.rebuild (library);

        for (auto* list : { &bankList, &categoryList, &presetList })
            list->updateContent();

        // Finds the selection by name, because a rebuild may move a bank or category to another
        // row. If the name is gone, nothing stays selected.
        const auto selectNamed = [] (juce::ListBox& list, const juce::Array<PresetBrowserLists::ListEntry>& rows, const juce::String& name)
        {
            for (int i = 0; i < rows.size(); ++i)
            {
                if (rows.getReference (i).name == name)
                {
                    // The false lets the box scroll until the row is visible; the true drops the
                    // earlier selection. The models don't react to selection changes, so this
                    // doesn't count as a click.
                    list.selectRow (i, false, true);
                    return;
                }
            }

            list.deselectAllRows();
        };

        selectNamed (bankList, lists.bankRows, lists.selectedBank);
        selectNamed (categoryList, lists.categoryRows, lists.selectedCategory);

        if (lists.selectedRow >= 0)
            presetList.selectRow (lists.selectedRow, false, true);
        else
            presetList.deselectAllRows();

        // A held outcome wins over the library's text, so a rescan that ends up here doesn't
        // overwrite it.
        statusLabel.setText (heldOutcome.isNotEmpty() ? heldOutcome : library.getStatusText(), juce::dontSendNotification);
        // The sort arrow is drawn by the browser and not by a list, so it needs this to follow a
        // new sort order.
        repaint();
    }

    void PresetBrowser::showStatus (const juce::String& text)
    {
        // Dropping the held outcome makes this text a passing one: the next refreshLists replaces
        // it with the library's status.
        heldOutcome.clear();
        statusLabel.setText (text, juce::dontSendNotification);
    }

    void PresetBrowser::showOutcome (const juce::String& text)
    {
        heldOutcome = text;
        statusLabel.setText (text, juce::dontSendNotification);
    }

    void PresetBrowser::releaseOutcome()
    {
        // Leaves the line alone when nothing is held; otherwise each press would wipe a text set
        // by showStatus, such as a failed favourite change.
        if (heldOutcome.isEmpty())
            return;

        heldOutcome.clear();
        statusLabel.setText (library.getStatusText(), juce::dontSendNotification);
    }

    void PresetBrowser::bankClicked (int row)
    {
        if (! juce::isPositiveAndBelow (row, lists.bankRows.size()))
            return;

        // The click changes just the state in lists; refreshLists then works out which categories
        // and presets that leaves and shows them.
        lists.selectBank (lists.bankRows.getReference (row).name);
        refreshLists();
    }

    void PresetBrowser::categoryClicked (int row)
    {
        if (! juce::isPositiveAndBelow (row, lists.categoryRows.size()))
            return;

        lists.clickCategory (lists.categoryRows.getReference (row).name);
        refreshLists();
    }

    void PresetBrowser::presetClicked (int row, int x)
    {
        // Null when the row has no preset, which ends the click here.
        const auto* entry = lists.getPresetAtRow (library, row);

        if (entry == nullptr)
            return;

        // Below 0 is the star area left of the first column, and numColumns is the space right of
        // the last one; values between are real columns.
        const auto column = columns.columnAt (x);

        if (column < 0)
        {
            // The star marks or unmarks a favourite; it neither selects nor loads the preset.
            const auto key = entry->favoriteKey;

            if (key.isEmpty())
                return;

            // The key was copied out of the entry beforehand, so the call doesn't depend on the
            // entry staying where it is while the library changes.
            const auto result = library.setFavorite (key, ! entry->isFavorite);

            if (result.failed())
                showStatus (result.getErrorMessage());

            return;
        }

        // Works on a copy, so that the selection doesn't hang on a pointer into the library's
        // data.
        const auto chosen = *entry;
        lists.selectPresetRow (chosen, row);
        presetList.selectRow (row, false, true);

        // The name, or the empty space right of the last column, chooses the preset.
        if ((column == PresetBrowserLists::nameColumn || column == PresetColumns::numColumns) && onPresetChosen != nullptr)
            onPresetChosen();
    }

    void PresetBrowser::presetDoubleClicked (int row, int x)
    {
        // The rating column is set by its dots; a double click there is two clicks.
        const auto column = columns.columnAt (x);

        // The first click of the pair has already gone through presetClicked, so a double click on
        // a name chooses the preset before the edit begins.
        if (column != PresetBrowserLists::ratingColumn)
            actions->beginCellEdit (row, column);
    }

    //==============================================================================
    void PresetBrowser::textEditorTextChanged (juce::TextEditor& editor)
    {
        // The search reacts to its own box alone, even if the browser is made a listener of
        // another editor.
        if (&editor != &searchEditor)
            return;

        // Typing in the search box is taken by the editor and needn't reach keyPressed, so the
        // outcome is released here as well.
        releaseOutcome();
        lists.searchText = editor.getText();
        refreshLists();
    }

    void PresetBrowser::textEditorEscapeKeyPressed (juce::TextEditor& editor)
    {
        // The true makes the editor report the change, so textEditorTextChanged empties the filter
        // and rebuilds the lists.
        if (&editor == &searchEditor)
            editor.setText ({}, true);
    }

    bool PresetBrowser::keyPressed (const juce::KeyPress& key)
    {
        // Any key that reaches the browser counts as moving on, including those it then leaves to
        // its parent by returning false.
        releaseOutcome();

        if (key == juce::KeyPress::escapeKey)
        {
            actions->endCellEdit (true);
            close();
            return true;
        }

        return false;
    }

    //==============================================================================
    bool PresetBrowser::isInColumnHeaderStrip (juce::Point<int> p) const
    {
        // The strip lies between the PRESETS header and the list. The right and bottom edges are
        // exclusive, so y = top + 24 already belongs to the list.
        const auto top = presetsHeader.getBottom();
        return p.x >= presetList.getX() && p.x < presetList.getRight() && p.y >= top && p.y < top + columnHeaderHeight;
    }

    int PresetBrowser::columnHeaderAt (int x) const
    {
        const auto column = columns.columnAt (x - presetList.getX());
        // Folds both special results of columnAt, the star area and the space after the last
        // column, into -1, so neither can be sorted by.
        return juce::isPositiveAndBelow (column, (int) PresetColumns::numColumns) ? column : -1;
    }

    void PresetBrowser::mouseMove (const juce::MouseEvent& e)
    {
        const auto p = e.getPosition();
        // Separators are measured from the list's left edge while the event is in browser
        // coordinates, hence the subtraction.
        const bool overSeparator = isInColumnHeaderStrip (p) && columns.separatorAt (p.x - presetList.getX()) >= 0;
        setMouseCursor (overSeparator ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    }

    void PresetBrowser::mouseDown (const juce::MouseEvent& e)
    {
        const auto p = e.getPosition();

        // A press on the dimmed area around the panel closes the browser.
        if (! panelBounds.contains (p))
        {
            actions->endCellEdit (true);
            close();
            return;
        }

        if (! isInColumnHeaderStrip (p))
            return;

        // Tested before the column itself, because a separator lies on the border of two titles
        // and a press there should start a resize, not a sort.
        const auto separator = columns.separatorAt (p.x - presetList.getX());

        if (separator >= 0)
        {
            resizeColumn = separator;
            resizeStartX = p.x;
            // Both neighbours are remembered as they were at the press, since mouseDrag computes
            // from these and not from the last drag step. The separator's index is that of the
            // column to its left, so separator + 1 must exist.
            resizeStartWidth = columns.widths[separator];
            resizeStartNextWidth = columns.widths[separator + 1];
            setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            return;
        }

        const auto column = columnHeaderAt (p.x);

        if (column >= 0)
        {
            lists.sortBy (column);
            refreshLists();
        }
    }

    void PresetBrowser::mouseDrag (const juce::MouseEvent& e)
    {
        if (resizeColumn < 0)
            return;

        // Passes the whole distance since the press: from x = 500 to 520 it is 20, and moving back
        // to 500 gives 0 again. Adding up single steps would let rounding and limits pile up.
        columns.resize (resizeColumn, resizeStartWidth, resizeStartNextWidth, e.getPosition().x - resizeStartX);
        // Runs columns.fit on the changed widths; the repaint then redraws the titles and the rows
        // beneath them.
        resized();
        repaint();
    }

    void PresetBrowser::mouseUp (const juce::MouseEvent&)
    {
        if (resizeColumn < 0)
            return;

        // Back to -1, which means no resize is under way; mouseDrag and mouseUp both test for it.
        resizeColumn = -1;
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }

    //==============================================================================
    void PresetBrowser::resized()
    {
        // Before the first show there is no panel rectangle yet, so the preferred size stands in
        // and the children still get usable bounds.
        if (panelBounds.getWidth() < 1 || panelBounds.getHeight() < 1)
            panelBounds = { panelX, panelY, panelWidth, panelHeight };

        const auto px = panelBounds.getX(), py = panelBounds.getY();
        const auto pw = panelBounds.getWidth(), ph = panelBounds.getHeight();

        titleLabel.setBounds (px + 14, py + 9, 240, 24);
        closeButton.setBounds (px + pw - 32, py + 10, 22, 22);
        darkModeButton.setBounds (closeButton.getX() - 28, py + 10, 22, 22);
        // The title bar is placed from the right edge inwards, and the status line takes what is
        // left. In an 850 pixel wide panel the search box starts at px + 652 and the title ends at
        // px + 254, so the status gets 652 - 10 - 254 = 388 pixels.
        searchEditor.setBounds (darkModeButton.getX() - 138, py + 11, 130, 20);

        const auto statusX = titleLabel.getRight();
        statusLabel.setBounds (statusX, py + 11, juce::jmax (searchEditor.getX() - 10 - statusX, 0), 20);

        const auto left = px + 14;
        // A margin of 14 on each side. From here on each part takes at most what is left, so no
        // width or height goes negative. For 850 x 500, iw is 822 and ih 472; less 44 for the
        // title bar and 24 for the headers, lh is 404.
        const auto iw = juce::jmax (pw - 28, 0), ih = juce::jmax (ph - 28, 0);
        const auto topGap = juce::jmin (ih, 44);
        const auto columnTop = py + topGap + 14;
        const auto hh = juce::jmin (ih - topGap, 24);
        const auto lh = ih - topGap - hh;
        // The same 24 pixels serve twice: below BANKS they hold the import and export buttons,
        // above PRESETS the column titles. That leaves a listBlock of 380 in the example, while
        // CATEGORIES uses the full 404.
        const auto br = juce::jmin (lh, 24);
        const auto listBlock = lh - br;

        const auto bw = juce::jmin (iw, 131);
        // The 46 leaves room for two buttons of 20 pixels, the 2 between them and 4 before them;
        // the PRESETS header leaves 68 for its three.
        banksHeader.setBounds (left, columnTop, juce::jmax (bw - 46, 0), hh);
        // With left = px + 14, this is left + bw - 20, so the button ends flush with the right
        // edge of the list.
        removeBankButton.setBounds (px + bw - 6, columnTop + 1, 20, 20);
        addBankButton.setBounds (removeBankButton.getX() - 22, columnTop + 1, 20, 20);
        bankList.setBounds (left, columnTop + hh, bw, listBlock - juce::jmin (listBlock, 4));
        importButton.setBounds (addBankButton.getX(), columnTop + hh + listBlock + 2, 20, 20);
        exportButton.setBounds (removeBankButton.getX(), columnTop + hh + listBlock + 2, 20, 20);

        const auto g1 = juce::jmin (iw - bw, 24);
        const auto cx = left + bw + g1, cw = juce::jmin (iw - bw - g1, 148);
        categoriesHeader.setBounds (cx, columnTop, juce::jmax (cw - 46, 0), hh);
        removeCategoryButton.setBounds (cx + cw - 20, columnTop + 1, 20, 20);
        addCategoryButton.setBounds (removeCategoryButton.getX() - 22, columnTop + 1, 20, 20);
        categoryList.setBounds (cx, columnTop + hh, cw, lh);

        const auto g2 = juce::jmin (iw - bw - g1 - cw, 24);
        // PRESETS gets the remainder: 822 - 131 - 24 - 148 - 24 = 495 for a panel 850 pixels wide.
        // A narrower panel takes from this list first.
        const auto qx = cx + cw + g2, qw = iw - bw - g1 - cw - g2;
        presetsHeader.setBounds (qx, columnTop, juce::jmax (qw - 68, 0), hh);
        deletePresetButton.setBounds (px + iw - 6, columnTop + 1, 20, 20);
        assignCategoryButton.setBounds (deletePresetButton.getX() - 22, columnTop + 1, 20, 20);
        showInFolderButton.setBounds (assignCategoryButton.getX() - 22, columnTop + 1, 20, 20);
        presetList.setBounds (qx, columnTop + hh + br, qw, listBlock);

        // Comes last because it needs the list's new width.
        columns.fit (presetList.getWidth());
    }

    //==============================================================================
    void PresetBrowser::paint (juce::Graphics& g)
    {
        // Covers the whole component, so everything outside the panel looks dimmed; the panel is
        // then painted over it.
        g.fillAll (colours.shade);

        const auto panel = panelBounds.toFloat();
        g.setColour (colours.panel);
        g.fillRoundedRectangle (panel, 9.0f);
        g.setColour (colours.border);
        g.drawRoundedRectangle (panel, 9.0f, 1.0f);

        const auto px = (float) panelBounds.getX(), py = (float) panelBounds.getY();
        const auto bottom = py + (float) panelBounds.getHeight() - 14.0f;
        g.setColour (colours.separator);
        g.drawHorizontalLine (juce::roundToInt (py + 42.0f), px, px + (float) panelBounds.getWidth());

        // Each line stands in the middle of the 24 pixel gap to the left of its list. The one
        // beside PRESETS starts lower, because that list begins below the column titles.
        for (const auto* list : { &categoryList, &presetList })
            g.drawVerticalLine (list->getX() - 12, (float) (list->getY() - 24), bottom);

        paintColumnHeaders (g);
    }

    void PresetBrowser::paintListRow (juce::Graphics& g, const PresetBrowserLists::ListEntry& row, int w, int h, bool selected) const
    {
        if (selected)
        {
            g.setColour (colours.accent);
            g.fillRoundedRectangle (1.0f, 2.0f, (float) w - 2.0f, (float) h - 4.0f, 5.0f);
        }

        g.setColour (selected ? colours.text : colours.rowText);
        g.setFont (browserFont (13.0f, selected));
        g.drawText (row.name, 9, 0, w - 44, h, juce::Justification::centredLeft, true);

        g.setColour (colours.secondary);
        g.setFont (browserFont (11.0f, false));
        // Right-aligned to end 10 pixels before the edge, so counts of different lengths line up
        // by their last digit.
        g.drawText (juce::String (row.count), w - 42, 0, 32, h, juce::Justification::centredRight, true);
    }

    void PresetBrowser::paintPresetRow (juce::Graphics& g, int row, int w, int h, bool selected) const
    {
        const auto* entry = lists.getPresetAtRow (library, row);

        if (entry == nullptr)
            return;

        // Odd rows get a stripe; a selected row gets the accent instead, whether odd or even.
        if (selected || (row % 2) == 1)
        {
            g.setColour (selected ? colours.accent : colours.stripe);
            g.fillRoundedRectangle (1.0f, 2.0f, (float) w - 2.0f, (float) h - 4.0f, 5.0f);
        }

        drawFavouriteStar (g, { 8.0f, 8.0f, 12.0f, 12.0f }, entry->isFavorite);

        g.setColour (colours.text);
        g.setFont (browserFont (13.0f, selected));
        g.drawText (entry->name, 36, 0, juce::jmax (columns.widths[0] - 12, 0), h, juce::Justification::centredLeft, true);

        // The rating is asked of actions and not read from the entry, so the dots show whatever
        // value it currently gives for this preset.
        drawRatingDots (g, { (float) (columns.widths[0] + 36), 0.0f, (float) juce::jmax (columns.widths[1] - 12, 0), (float) h },
                        actions->getShownRating (*entry));

        g.setFont (browserFont (12.0f, false));
        // Text is inset by 6 on both sides: in a column 100 pixels wide it is 88 wide and starts
        // at 6. jmax keeps the width from going negative in very narrow columns.
        g.drawText (entry->tags, columns.start (2) + 6, 0, juce::jmax (columns.widths[2] - 12, 0), h, juce::Justification::centredLeft, true);
        g.drawText (entry->author, columns.start (3) + 6, 0, juce::jmax (columns.widths[3] - 12, 0), h, juce::Justification::centredLeft, true);
    }

    void PresetBrowser::drawFavouriteStar (juce::Graphics& g, juce::Rectangle<float> area, bool filled) const
    {
        juce::Path star;
        const auto centre = area.getCentre();
        const auto outer = area.getWidth() * 0.5f;

        // Ten corners 36 degrees apart, alternating between the outer radius and 0.45 of it. A 12
        // pixel area gives radii of 6 and 2.7. The -90 puts the first corner at the top, since y
        // grows downwards.
        for (int k = 0; k < 10; ++k)
        {
            const auto angle = juce::degreesToRadians ((float) k * 36.0f - 90.0f);
            const auto radius = (k % 2) == 0 ? outer : outer * 0.45f;
            const juce::Point<float> point (centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle));

            if (k == 0)
                star.startNewSubPath (point);
            else
                star.lineTo (point);
        }

        // Joins the last corner to the first; without it the outlined star would miss one edge.
        star.closeSubPath();

        if (filled)
        {
            g.setColour (juce::Colour (0xffd49b28));
            g.fillPath (star);
        }
        else
        {
            g.setColour (colours.secondary);
            g.strokePath (star, juce::PathStrokeType (1.3f));
        }
    }

    void PresetBrowser::drawRatingDots (juce::Graphics& g, juce::Rectangle<float> area, int rating) const
    {
        // Out-of-range ratings are shown as 0 or 5. A rating of 3 fills dots 0 to 2 and outlines
        // dots 3 and 4.
        rating = juce::jlimit (0, 5, rating);
        // Five dots of 5 pixels, 10 apart, span 45, so the 1 pixel inset is used when the area is
        // wider than that.
        const auto x0 = area.getX() + (area.getWidth() > 45.0f ? 1.0f : 0.0f);
        // Centres the dots: a row 30 high gives 15 - 2.5 = 12.5, so a dot runs from 12.5 to 17.5.
        const auto y = area.getY() + (float) ((int) area.getHeight() / 2) - 2.5f;

        for (int k = 0; k < 5; ++k)
        {
            const juce::Rectangle<float> dot (x0 + 10.0f * (float) k, y, 5.0f, 5.0f);

            if (k < rating)
            {
                g.setColour (colours.text);
                g.fillEllipse (dot);
            }
            else
            {
                g.setColour (colours.secondary.withAlpha (0.45f));
                g.drawEllipse (dot, 1.0f);
            }
        }
    }

    void PresetBrowser::paintColumnHeaders (juce::Graphics& g) const
    {
        const auto lx = presetList.getX(), hy = presetsHeader.getBottom(), lw = presetList.getWidth();

        g.setColour (colours.header);
        g.fillRoundedRectangle ((float) lx, (float) hy + 1.0f, (float) juce::jmax (lw, 0), 22.0f, 4.0f);

        g.setFont (browserFont (10.0f, true));

        for (int i = 0; i < PresetColumns::numColumns; ++i)
        {
            const auto cx = lx + columns.start (i);
            const auto width = columns.widths[i];
            const bool sorted = i == lists.sortColumn;
            auto t = juce::jmax (width - 12, 0);

            // Shortens the title of the sorted column so that it doesn't run under the arrow.
            if (sorted)
                t -= juce::jmin (t, 14);

            g.setColour (colours.secondary);
            g.drawText (columnTitles[i], cx + 6, hy, t, columnHeaderHeight, juce::Justification::centredLeft, true);

            if (sorted)
            {
                // Places the arrow near the column's right edge. For a width of 100, s is 95 and m
                // is 14, so its centre is at cx + 95 - 14 + 4 + 3 = cx + 88. The title ends at cx
                // + 80 and the arrow begins at about cx + 85.
                const auto s = width - juce::jmin (width, 5);
                const auto m = juce::jmin (s, 14);
                const auto ax = (float) (cx + s - m + 4 + juce::jmax (m - 8, 0) / 2);
                const auto ay = (float) (hy + 12);
                // With y growing downwards, a positive dy puts the tip above the two ends, so the
                // arrow points up for ascending order and down for descending.
                const auto dy = lists.sortAscending ? 2.1f : -2.1f;

                juce::Path arrow;
                arrow.startNewSubPath (ax - 3.2f, ay + dy);
                arrow.lineTo (ax, ay - dy);
                arrow.lineTo (ax + 3.2f, ay + dy);
                g.setColour (colours.text.withAlpha (0.72f));
                g.strokePath (arrow, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }

            // The last column has no separator, because a resize needs a neighbour on the right.
            if (i < PresetColumns::numColumns - 1)
            {
                g.setColour (colours.separator);
                g.drawVerticalLine (cx + width, (float) hy + 4.0f, (float) hy + 20.0f);
            }
        }
    }
}
