/*
 * Carries out the preset browser's commands: adding and deleting banks and categories, importing
 * and exporting archives, editing names, tags, authors and ratings, and moving, deleting or
 * revealing presets. The constructor plugs the handlers into the browser's callbacks; they read
 * the selection in browser.lists and change files through fileOperations, archives or the library.
 * Cell and rating edits share one pattern: the begin step records the preset's path and file
 * identity, and the end step clears the open state before it checks that identity and writes.
 * Questions, menus and file choosers answer later, so their callbacks hold a weak reference and
 * copied values instead of list entries.
 */
#include "PresetBrowserActions.h"
#include "MessageBoxes.h"
#include "PresetBrowser.h"
#include "platform/FolderReveal.h"
#include "ui_kit/VortelLookAndFeel.h"

namespace vortel
{
    namespace
    {
        // Move menu ids count up from here, so an id minus this value is an index into
        // moveTargets. JUCE answers 0 for a dismissed menu, which falls below the range and cannot
        // be mistaken for a choice.
        constexpr int firstMoveTargetId = 2000;

        juce::String quoted (const juce::String& name)
        {
            return "\"" + shortenedForMessage (name) + "\"";
        }

        // Both text fields share this styling. The background and outline colours go into the
        // field's own members, while the matching TextEditor colour ids turn transparent, so the
        // base class adds no box of its own.
        void styleField (PresetBrowserMetadataEditor& field, const PresetBrowserColours& colours)
        {
            field.setFont (juce::Font (VortelLookAndFeel::getRegularTypeface()).withHeight (12.0f));
            field.backgroundColour = colours.editorBackground;
            field.outlineColour = colours.editorOutline;
            field.focusedOutlineColour = colours.editorFocus;
            field.placeholderColour = colours.secondary.withAlpha (0.75f);
            field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
            field.setColour (juce::TextEditor::textColourId, colours.text);
            field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
            field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
            field.setColour (juce::TextEditor::highlightColourId, colours.accent);
            field.setColour (juce::CaretComponent::caretColourId, colours.text);
            // In JUCE a new text colour id applies to text inserted later. This call recolours
            // what is already in the field, which matters when applyColours() runs while a field
            // holds text.
            field.applyColourToAllText (colours.text);
        }

        // A TextEditor receives clicks through its inner child components, so comparing with the
        // field alone would take a click on its text for one outside. isParentOf covers children
        // at any depth; a null component counts as outside.
        bool isWithin (const juce::Component& field, const juce::Component* clicked)
        {
            return clicked != nullptr && (clicked == &field || field.isParentOf (clicked));
        }

        // The archive prepared for an export goes when its question goes unanswered: JUCE drops
        // a dialog's callback when the dialog closes with the browser or gives way to another.
        struct UnansweredExport
        {
            explicit UnansweredExport (const juce::File& file) : prepared (file) {}
            // The deletion hangs on the destructor because a dropped callback runs no code of its
            // own. Destroying its captures is the one event left to react to.
            ~UnansweredExport() { if (! answered) prepared.deleteFile(); }

            const juce::File prepared;
            // Set as soon as the chooser's callback runs. From then on the callback, or the
            // finishExport() call it makes, deals with the file, and the destructor leaves it
            // alone.
            bool answered = false;

            JUCE_DECLARE_NON_COPYABLE (UnansweredExport)
        };
    }

    //==============================================================================
    /** A click anywhere in the browser outside an open field commits that field. */
    class PresetBrowserActions::ClickOutsideFields : public juce::MouseListener
    {
    public:
        explicit ClickOutsideFields (PresetBrowserActions& a) : actions (a) {}

        void mouseDown (const juce::MouseEvent& e) override
        {
            // A click inside one field is outside the other, so the two fields are tested
            // separately and the second test runs whatever the first one did.
            if (actions.cellEditor.isVisible() && ! isWithin (actions.cellEditor, e.eventComponent))
                actions.endCellEdit (true);

            if (actions.folderNameEditor.isVisible() && ! isWithin (actions.folderNameEditor, e.eventComponent))
                actions.finishNewFolderEntry (true);
        }

    private:
        PresetBrowserActions& actions;
    };

    /** Presses, drags and releases over the PRESETS list's rating column. */
    class PresetBrowserActions::RatingMouse : public juce::MouseListener
    {
    public:
        RatingMouse (PresetBrowserActions& a, juce::ListBox& l) : actions (a), list (l) {}

        void mouseDown (const juce::MouseEvent& e) override
        {
            // The listener also hears the list's nested row components, so the event position may
            // be relative to a row. It is converted to list coordinates before the row lookup and
            // the column test.
            const auto p = e.getEventRelativeTo (&list).getPosition();
            const auto row = list.getRowContainingPosition (p.x, p.y);

            // A press below the last row yields -1 and starts nothing.
            if (row >= 0)
                actions.beginRatingEdit (row, p.x);
        }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            // A drag counts only if its press opened a rating edit. One that began in another
            // column or on a factory preset leaves the ratings alone.
            if (actions.isRatingEditActive())
                actions.updateRating (e.getEventRelativeTo (&list).getPosition().x, false);
        }

        void mouseUp (const juce::MouseEvent&) override
        {
            // Called for each release over the list, with or without an edit. finishRatingEdit()
            // returns early when no path is recorded.
            actions.finishRatingEdit();
        }

    private:
        PresetBrowserActions& actions;
        juce::ListBox& list;
    };

    //==============================================================================
    PresetBrowserActions::PresetBrowserActions (PresetBrowser& b)
        : revealFile ([] (const juce::File& file) { return tamborell::platform::revealInFolder (file); }),
          fileOperations (b.library),
          archives (b.library, b),
          browser (b),
          fileChooser (std::make_unique<InWindowFileChooser>()),
          clickOutsideFields (std::make_unique<ClickOutsideFields> (*this)),
          ratingMouse (std::make_unique<RatingMouse> (*this, b.presetList))
    {
        applyColours();

        for (auto* field : { &cellEditor, &folderNameEditor })
        {
            // addChildComponent adds the field hidden, unlike addAndMakeVisible. The fields are
            // children of the browser and not of the list, so their bounds are set in browser
            // coordinates.
            field->addListener (this);
            browser.addChildComponent (*field);
        }

        // These callbacks capture a bare this, which is why the destructor has to clear each of
        // them before the object goes.
        browser.onAddBank = [this] { addBank(); };
        browser.onRemoveBank = [this] { removeBank(); };
        browser.onImportPresets = [this] { importPresets(); };
        browser.onExportPresets = [this] { exportPresets(); };
        browser.onAddCategory = [this] { addCategory(); };
        browser.onRemoveCategory = [this] { removeCategory(); };
        browser.onAssignCategory = [this] { showMoveToMenu(); };
        browser.onDeletePreset = [this] { deleteSelectedPreset(); };
        browser.onShowInFolder = [this] { showSelectedInFolder(); };

        // The true asks for events from nested children as well. Without it, clicks on rows,
        // headers and buttons would not reach the listener.
        browser.addMouseListener (clickOutsideFields.get(), true);
        browser.presetList.addMouseListener (ratingMouse.get(), true);

        // A rescan may rebuild the rows under an open field: what was typed is kept.
        browser.library.onScanStarting = [this] { endCellEdit (true); };

        fileOperations.onItemMoved = [this] (const juce::File& from, const juce::File& to) { itemMoved (from, to); };

        // While an archive is packed or unpacked, neither button can start another.
        archives.onBusyChanged = [this]
        {
            // Runs when work starts and again when it ends. workingText is read at that moment, so
            // a caller must set it before it starts the archive job.
            const auto busy = archives.isBusy();
            browser.importButton.setEnabled (! busy);
            browser.exportButton.setEnabled (! busy);
            browser.showStatus (busy ? workingText : browser.library.getStatusText());
        };
    }

    // Uses the browser and its library, so both must still be alive here. Callbacks and listeners
    // are detached first, because they hold plain pointers to this object or to members that are
    // destroyed right after this body.
    PresetBrowserActions::~PresetBrowserActions()
    {
        browser.library.onScanStarting = nullptr;
        fileOperations.onItemMoved = nullptr;
        archives.onBusyChanged = nullptr;
        browser.presetList.removeMouseListener (ratingMouse.get());
        browser.removeMouseListener (clickOutsideFields.get());

        for (auto* field : { &cellEditor, &folderNameEditor })
            field->removeListener (this);

        for (auto* callback : { &browser.onAddBank, &browser.onRemoveBank, &browser.onImportPresets,
                                &browser.onExportPresets, &browser.onAddCategory, &browser.onRemoveCategory,
                                &browser.onAssignCategory, &browser.onDeletePreset, &browser.onShowInFolder })
            *callback = nullptr;
    }

    // Can be called again when the browser's colours change; it restyles both fields, open or
    // hidden.
    void PresetBrowserActions::applyColours()
    {
        for (auto* field : { &cellEditor, &folderNameEditor })
            styleField (*field, browser.getColours());
    }


    // Takes ownership and destroys the previous chooser. Import and export call the chooser
    // without a null test, so it must be a real object.
    void PresetBrowserActions::setFileChooser (std::unique_ptr<PresetFileChooser> chooser)
    {
        fileChooser = std::move (chooser);
    }

    // The text goes to the status line as well as to the alert, so it can still be read there
    // after the alert is closed.
    void PresetBrowserActions::showMessage (const juce::String& text)
    {
        browser.showStatus (text);
        showAlertMessage (&browser, "Preset Browser", text);
    }

    // Runs first in the button commands, so that no field stays open over lists that are about to
    // change. A cell edit is saved, whereas a folder name still being typed is dropped. Since the
    // commit can rename a file or rebuild the lists, callers read the selection after this call,
    // not before.
    void PresetBrowserActions::startAction()
    {
        endCellEdit (true);
        finishNewFolderEntry (false);
    }

    // Looks a preset up by its full path and gives null for an empty path or one no longer listed.
    // The result points at a library entry, so the delete and move flows keep the path across
    // their dialog or menu and not the entry.
    const PresetEntry* PresetBrowserActions::findPreset (const juce::String& path) const
    {
        if (path.isEmpty())
            return nullptr;

        for (const auto& entry : browser.library.getPresets())
            if (entry.path == path)
                return &entry;

        return nullptr;
    }

    // Keeps everything held here by path in step with a file or folder that fileOperations has
    // moved. Without it, a rename would lose the selection, and an open edit would look for its
    // preset at the old place.
    void PresetBrowserActions::itemMoved (const juce::File& from, const juce::File& to)
    {
        auto& lists = browser.lists;
        const auto followed = PresetFileOperations::followPath (lists.selectedPresetPath, from, to);

        // The name is derived again only if the path changed, so moves elsewhere leave the
        // selection untouched. An empty path gets an empty name.
        if (followed != lists.selectedPresetPath)
        {
            lists.selectedPresetPath = followed;
            lists.selectedPresetName = followed.isEmpty() ? juce::String() : juce::File (followed).getFileNameWithoutExtension();
        }

        // Open edits follow too, so their final lookup and write use the new location.
        ratingDragPath = PresetFileOperations::followPath (ratingDragPath, from, to);
        editPath = PresetFileOperations::followPath (editPath, from, to);

        // Outside listeners are told last, when the selection and edit paths already name the new
        // location.
        if (onItemMoved != nullptr)
            onItemMoved (from, to);
    }

    //==============================================================================
    void PresetBrowserActions::addBank()
    {
        beginNewFolderEntry (newBank);
    }

    void PresetBrowserActions::addCategory()
    {
        beginNewFolderEntry (newCategory);
    }

    void PresetBrowserActions::removeBank()
    {
        startAction();
        const auto bank = browser.lists.selectedBank;

        // An empty category argument resolves to the bank's own folder. The last argument, false,
        // makes a bank with contents go through a second question.
        if (bank.isNotEmpty() && browser.library.isBankEditable (bank))
            confirmDeleteFolder (fileOperations.resolveFolderTarget (bank, {}), "Bank", bank, false);
        else
            showMessage ("Select an editable bank first");
    }

    void PresetBrowserActions::removeCategory()
    {
        startAction();
        const auto target = getSelectedCategoryTarget();

        // Both parts must be present: getSelectedCategoryTarget() returns an empty target when no
        // editable category can be determined from the selection.
        if (target.bank.isNotEmpty() && target.folder != juce::File())
            confirmDeleteFolder (target, "Category", browser.lists.selectedCategory, false);
        else
            showMessage ("Select an editable category first");
    }

    // Returns a preset only if it is selected and editable. In the other cases the user has
    // already been told why, so callers simply return on null. The refusal text differs for
    // deleting and moving.
    const PresetEntry* PresetBrowserActions::selectedEditablePreset (const char* refusalIfFactory)
    {
        const auto* preset = browser.lists.getSelectedPreset (browser.library);

        if (preset == nullptr)
            showMessage ("Select a preset first");
        else if (! preset->editable)
            showMessage (refusalIfFactory);

        return preset != nullptr && preset->editable ? preset : nullptr;
    }

    void PresetBrowserActions::deleteSelectedPreset()
    {
        startAction();
        const auto* preset = selectedEditablePreset ("Factory presets cannot be deleted");

        if (preset == nullptr)
            return;

        // The path is copied because the question is answered later, when a rescan may have
        // replaced the entry behind the pointer.
        const auto path = preset->path;
        showOkCancelQuestion (&browser, "Delete Preset",
                              "Delete preset " + quoted (juce::File (path).getFileNameWithoutExtension()) + "?",
                              [weak = juce::WeakReference<PresetBrowserActions> (this), path]
                              {
                                  if (auto* self = weak.get())
                                      self->deletePresetConfirmed (path);
                              });
    }

    void PresetBrowserActions::deletePresetConfirmed (const juce::String& presetPath)
    {
        const auto result = fileOperations.deletePreset (presetPath);
        // The lists are refreshed after a failure too, so they show what the library holds after
        // the attempt either way.
        browser.refreshLists();

        if (result.failed())
            showMessage (result.getErrorMessage());
    }

    void PresetBrowserActions::showSelectedInFolder()
    {
        startAction();
        const auto* preset = browser.lists.getSelectedPreset (browser.library);

        // Factory presets are accepted, since revealing a file changes nothing. A selected preset
        // whose file has vanished is treated like no selection.
        if (preset == nullptr || ! juce::File (preset->path).existsAsFile())
        {
            showMessage ("Select a preset first");
            return;
        }

        // revealFile is a replaceable function. When it is unset the command does nothing and
        // reports nothing; when it returns false the user is told.
        if (revealFile != nullptr && ! revealFile (juce::File (preset->path)))
            showMessage ("Could not open the preset's folder");
    }

    //==============================================================================
    void PresetBrowserActions::exportPresets()
    {
        // Export runs in three steps: prepareExport() builds an archive, the chooser asks where it
        // should go, and finishExport() completes the job with the answer. This object may be
        // destroyed between any two of them, so each callback checks its weak reference before
        // using it.
        startAction();

        if (archives.isBusy())
        {
            showMessage (archiveBusyMessage);
            return;
        }

        // Set before prepareExport(), because the busy callback shows this text when work begins.
        workingText = "Exporting presets...";

        archives.prepareExport (browser.lists.selectedBank,
            [weak = juce::WeakReference<PresetBrowserActions> (this)] (const ExportOutcome& prepared)
            {
                auto* self = weak.get();

                if (self == nullptr)
                {
                    // With the browser's actions gone, nobody is left to ask for a destination, so
                    // the prepared archive is removed here.
                    prepared.prepared.deleteFile();
                    return;
                }

                if (prepared.result.failed())
                {
                    self->showMessage (prepared.result.getErrorMessage());
                    return;
                }

                // The shared pointer lets the callback be copied although UnansweredExport cannot
                // be. The prepared archive is deleted when the last copy goes, and only if the
                // callback did not run.
                self->fileChooser->chooseExportDestination (self->browser, prepared.prepared,
                    [weak, prepared, pending = std::make_shared<UnansweredExport> (prepared.prepared)] (const juce::File& chosen)
                    {
                        // Comes before the test on the weak reference: any answer ends the guard's
                        // duty, and the branch below then deletes the file itself if needed.
                        pending->answered = true;
                        auto* s = weak.get();

                        if (s == nullptr)
                        {
                            prepared.prepared.deleteFile();
                            return;
                        }

                        s->archives.finishExport (prepared, chosen, [weak] (const ExportOutcome& outcome)
                        {
                            if (auto* a = weak.get())
                            {
                                if (outcome.result.failed())
                                    a->showMessage (outcome.result.getErrorMessage());
                                else
                                    a->browser.showOutcome (outcome.statusText);
                            }
                        });
                    });
            });
    }

    void PresetBrowserActions::importPresets()
    {
        startAction();

        if (archives.isBusy())
        {
            showMessage (archiveBusyMessage);
            return;
        }

        // The root is settled before the chooser opens and travels with the callback, so the
        // import goes to the place that was valid when the command started. With no editable root
        // there is no point in asking for an archive.
        const auto importRoot = archives.getImportRoot();

        if (importRoot.isEmpty())
        {
            showMessage ("No editable preset root");
            return;
        }

        fileChooser->chooseArchiveToImport (browser,
            [weak = juce::WeakReference<PresetBrowserActions> (this), importRoot] (const juce::File& chosen)
            {
                // A default File means that nothing was chosen; the import then ends without a
                // message.
                if (auto* self = weak.get(); self != nullptr && chosen != juce::File())
                    self->importChosen (chosen, importRoot);
            });
    }

    void PresetBrowserActions::importChosen (const juce::File& archive, const juce::String& importRoot)
    {
        workingText = "Importing presets...";
        archives.confirmImportArchive (archive, importRoot, [weak = juce::WeakReference<PresetBrowserActions> (this)] (const ImportOutcome& outcome)
        {
            auto* self = weak.get();

            if (self == nullptr)
                return;

            if (outcome.result.failed())
            {
                self->showMessage (outcome.result.getErrorMessage());
                return;
            }

            auto& lists = self->browser.lists;

            // A selection inside the bank that was replaced names a file that is gone.
            if (outcome.replacedFolder != juce::File() && juce::File (lists.selectedPresetPath).isAChildOf (outcome.replacedFolder))
            {
                lists.selectedPresetPath.clear();
                // The cached name is cleared with the path, as the two describe one selection.
                // isAChildOf matches at any depth: if the folder Pads was replaced, a selected
                // preset in Pads/Soft is dropped as well.
                lists.selectedPresetName.clear();
            }

            // The bank is selected before the refresh, so the rebuilt lists start from the
            // imported bank.
            lists.selectBank (outcome.bank);
            self->browser.refreshLists();

            // A notice needs the user's attention and opens an alert; a plain success goes to
            // showOutcome().
            if (outcome.notice.isNotEmpty())
                self->showMessage (outcome.notice);
            else
                self->browser.showOutcome (outcome.statusText);
        });
    }

    //==============================================================================
    void PresetBrowserActions::beginRatingEdit (int row, int x)
    {
        const auto* entry = browser.lists.getPresetAtRow (browser.library, row);

        // Presses outside the rating column end here silently. The factory message below is
        // therefore shown only for a press that really aimed at a rating.
        if (entry == nullptr || x <= 29 || browser.columns.columnAt (x) != PresetBrowserLists::ratingColumn)
            return;

        if (! entry->editable)
        {
            showMessage ("Factory presets cannot be edited");
            return;
        }

        endCellEdit (true);
        finishNewFolderEntry (true);

        // The commits above may have rebuilt the rows: the edit follows the preset, not the row.
        const auto path = entry->path;
        entry = findPreset (path);

        if (entry == nullptr)
            return;

        browser.lists.selectPresetRow (*entry, row);
        ratingDragPath = path;
        // The identity is taken at the press, so the release can tell whether another file has
        // taken this path in the meantime.
        ratingDragFile = PresetFileIdentity::of (juce::File (path));
        // Starts from the saved rating, which is what the click test in updateRating() compares
        // against. ratingChanged must be false first, or getShownRating() would treat the starting
        // value as an unsaved change.
        ratingDragValue = entry->rating;
        ratingChanged = false;
        updateRating (x, true);
    }

    // Turns a horizontal position into 0 to 5 dots and keeps the result as a pending value;
    // nothing is written until finishRatingEdit(). isClick is true for the initial press and false
    // while dragging, so dragging over the current value does not clear it.
    void PresetBrowserActions::updateRating (int x, bool isClick)
    {
        if (findPreset (ratingDragPath) == nullptr)
            return;

        const auto nameWidth = browser.columns.widths[PresetBrowserLists::nameColumn];
        const auto ratingWidth = browser.columns.widths[PresetBrowserLists::ratingColumn];
        // x0 is the left edge of the first dot. With a name column of 200 and a rating column of
        // 60, 60 - 12 is above 45, so x0 is 200 + 36 + 1 = 237.
        const auto x0 = (float) (nameWidth + 36 + (ratingWidth - 12 > 45 ? 1 : 0));

        // Five is the default because a position beyond the last dot's limit matches nothing in
        // the loop. With x0 at 237 the limits are 244.5, 254.5, 264.5, 274.5 and 284.5: x = 230
        // gives 0, x = 250 gives 2 and x = 300 gives 5.
        int rating = 5;

        if ((float) x < x0)
            rating = 0;
        else
            for (int k = 0; k < 5; ++k)
                if ((float) x < x0 + 10.0f * (float) k + 7.5f)
                {
                    rating = k + 1;
                    break;
                }

        // A click on the last lit dot clears the rating.
        if (isClick && rating == ratingDragValue)
            rating = 0;

        rating = juce::jlimit (0, 5, rating);

        // Movement within the same dot ends here, which saves repaints and keeps a press that
        // changes nothing from being written.
        if (rating == ratingDragValue)
            return;

        ratingDragValue = rating;
        ratingChanged = true;
        browser.presetList.repaint();
    }

    // Gives the pending value for the preset being rated and the stored rating for the others, so
    // a drag can be shown before it is saved.
    int PresetBrowserActions::getShownRating (const PresetEntry& entry) const
    {
        return ratingChanged && entry.path == ratingDragPath ? ratingDragValue : entry.rating;
    }

    void PresetBrowserActions::finishRatingEdit()
    {
        // The values are copied and the edit is closed before anything else happens, so each
        // return below leaves no rating edit open.
        const auto path = ratingDragPath;
        const auto changed = ratingChanged;
        const auto rating = ratingDragValue;
        ratingDragPath.clear();
        ratingChanged = false;

        // The last argument is true because an unchanged rating has already been ruled out by
        // then; a file that was swapped therefore means a lost edit that is worth a message.
        if (path.isEmpty() || ! changed || ! isStillTheEditedFile (path, ratingDragFile, true))
            return;

        const auto* entry = findPreset (path);

        if (entry == nullptr)
        {
            browser.showStatus ("The rated preset is no longer listed; its rating was not changed");
            browser.refreshLists();
            return;
        }

        // Metadata is written as a whole, so tags and author are taken from the current entry to
        // survive a change of rating.
        const PresetMetadataInfo metadata { rating, entry->tags, entry->author };

        // The library rebuilds the lists after a write; a failed one leaves the old rating shown.
        if (const auto result = browser.library.setPresetMetadata (juce::File (path), metadata); result.failed())
        {
            browser.refreshLists();
            browser.showStatus (result.getErrorMessage());
        }
    }

    //==============================================================================
    void PresetBrowserActions::beginCellEdit (int row, int column)
    {
        const auto* entry = browser.lists.getPresetAtRow (browser.library, row);

        if (entry == nullptr)
            return;

        // Only text columns open a field. Ratings are edited by the mouse in the list.
        if (column != PresetBrowserLists::nameColumn && column != PresetBrowserLists::tagsColumn
            && column != PresetBrowserLists::authorColumn)
            return;

        // The path is copied before the open edit is committed, because that commit can rebuild
        // the library's entries and leave the old pointer stale. The entry is then looked up
        // afresh.
        const auto path = entry->path;
        endCellEdit (true);
        entry = findPreset (path);

        if (entry == nullptr)
            return;

        if (! entry->editable)
        {
            showMessage ("Factory presets cannot be edited");
            return;
        }

        editPath = path;
        // Recorded when the field opens, so endCellEdit() can refuse to write to a file that was
        // replaced meanwhile.
        editFile = PresetFileIdentity::of (juce::File (path));
        editColumn = column;

        const auto& list = browser.presetList;
        const auto r = list.getRowPosition (row, true);
        const auto cx = browser.columns.start (column);
        const auto w = browser.columns.widths[column];
        // Row and column positions are relative to the list, so the list's own offset is added.
        // The field is inset by 3 at each side and 4 above and below: a cell 80 wide and 24 high
        // gets a field of 74 by 16. jmax keeps a very narrow column from giving a negative size.
        cellEditor.setBounds (list.getX() + cx + 3, list.getY() + r.getY() + 4,
                              juce::jmax (w - 6, 0), juce::jmax (r.getHeight() - 8, 0));

        const auto text = column == PresetBrowserLists::nameColumn ? entry->name
                        : column == PresetBrowserLists::tagsColumn ? entry->tags
                                                                   : entry->author;
        // Kept to find out at the end whether the user typed anything worth warning about.
        editOriginalText = text;
        cellEditor.placeholderText.clear();
        // The false stops setText() from sending a change message for text the user did not type.
        cellEditor.setText (text, false);
        cellEditor.setVisible (true);
        cellEditor.toFront (true);
        cellEditor.grabKeyboardFocus();
        cellEditor.selectAll();
    }

    // Closes the cell field and, if commit is true, saves its text. Return, a click elsewhere,
    // loss of focus, a starting scan and other commands may all call it for the same edit; the
    // first call takes effect and the rest find no open column.
    void PresetBrowserActions::endCellEdit (bool commit)
    {
        if (editColumn < 0)
            return;

        const auto text = cellEditor.getText();
        const auto column = editColumn;
        const auto path = editPath;
        // Must be reset before the field is hidden. Hiding a focused field makes it lose focus,
        // and textEditorFocusLost() asks for a commit, which would save text the user had just
        // cancelled with Escape. A scan started by the write below also calls back into here and
        // stops at the same test.
        editColumn = -1;
        editPath.clear();
        cellEditor.setVisible (false);

        // The text comparison does not decide whether to save; it only tells
        // isStillTheEditedFile() whether a mismatch loses something the user typed.
        if (! commit || ! isStillTheEditedFile (path, editFile, text != editOriginalText))
            return;

        const auto* entry = findPreset (path);

        if (entry == nullptr)
        {
            browser.showStatus ("The edited preset is no longer listed; nothing was changed");
            return;
        }

        if (! entry->editable)
        {
            showMessage ("Factory presets cannot be edited");
            return;
        }

        if (column == PresetBrowserLists::nameColumn)
        {
            // A name edit renames the file and is not a metadata write. It passes the text as
            // typed, while tags and author are trimmed below.
            const auto result = fileOperations.renamePreset (path, text);
            browser.refreshLists();

            if (result.failed())
                showMessage (result.getErrorMessage());

            return;
        }

        // Starts from the entry's current values and replaces one field, so the other two are
        // written back unchanged.
        auto metadata = PresetMetadataInfo { entry->rating, entry->tags, entry->author };

        if (column == PresetBrowserLists::tagsColumn)
            metadata.tags = text.trim();
        else
            metadata.author = text.trim();

        if (const auto result = browser.library.setPresetMetadata (juce::File (path), metadata); result.failed())
        {
            browser.refreshLists();
            browser.showStatus (result.getErrorMessage());
        }
    }

    bool PresetBrowserActions::isStillTheEditedFile (const juce::String& path, const PresetFileIdentity& identity,
                                                     bool userChangedSomething)
    {
        // Compares the file now at the path with the one recorded when the edit began. The path
        // alone would not do, as another preset could have been put in its place.
        if (PresetFileIdentity::of (juce::File (path)).isSameFileAs (identity))
            return true;

        // A mismatch means the lists may be out of date, so they are refreshed even when there is
        // no edit to report as lost.
        browser.refreshLists();

        if (userChangedSomething)
            showMessage ("Preset " + quoted (juce::File (path).getFileNameWithoutExtension())
                         + " changed on disk while it was being edited; the edit was not saved");

        return false;
    }

    //==============================================================================
    void PresetBrowserActions::beginNewFolderEntry (int mode)
    {
        // Drops any folder entry that is already open, so the mode and field set up below start
        // fresh.
        startAction();
        const auto& lists = browser.lists;

        // A category needs an editable bank to live in, whereas a new bank needs no selection.
        if (mode == newCategory && (lists.selectedBank.isEmpty() || ! browser.library.isBankEditable (lists.selectedBank)))
        {
            showMessage ("Select an editable bank first");
            return;
        }

        newFolderMode = mode;
        folderNameEditor.setText ({}, false);
        folderNameEditor.placeholderText = mode == newBank ? "New Bank" : "New Category";
        folderNameEditor.placeholderColour = browser.getColours().secondary.withAlpha (0.75f);

        const auto& header = mode == newBank ? browser.banksHeader : browser.categoriesHeader;
        const auto& add = mode == newBank ? browser.addBankButton : browser.addCategoryButton;
        // The field covers the section header and stops 4 short of the add button. With the header
        // at 10 and the button at 150 it starts at 10 and is 136 wide, ending at 146. If the
        // button is almost at the header's edge, jmax limits the width to 0.
        folderNameEditor.setBounds (juce::jmin (add.getX() - 4, header.getX()), header.getY() + 1,
                                    juce::jmax (add.getX() - header.getX() - 4, 0), juce::jmax (header.getHeight() - 2, 0));

        folderNameEditor.setVisible (true);
        folderNameEditor.toFront (true);
        folderNameEditor.grabKeyboardFocus();
        folderNameEditor.selectAll();
    }

    // Closes the folder name field and, on commit, creates the bank or category. An empty name
    // counts as a cancel and gives no message.
    void PresetBrowserActions::finishNewFolderEntry (bool commit)
    {
        if (newFolderMode == noNewFolder)
            return;

        const auto name = folderNameEditor.getText().trim();
        const auto mode = newFolderMode;
        // Reset before hiding the field, for the same reason as in endCellEdit(): the loss of
        // focus that follows requests a commit and must find no entry open.
        newFolderMode = noNewFolder;
        folderNameEditor.setVisible (false);

        if (! commit || name.isEmpty())
            return;

        auto& lists = browser.lists;

        if (mode == newBank)
        {
            const auto target = fileOperations.resolveFolderTarget (name, {});

            if (const auto result = fileOperations.createFolder (target, true, true); result.failed())
            {
                showMessage (result.getErrorMessage());
                return;
            }

            // Selects the name the resolved target carries, not the typed text, so the selection
            // agrees with the folder that was created.
            lists.selectBank (target.bank);
        }
        else
        {
            // The bank is read now and not when the field was opened. The selection may have
            // changed since, so the earlier check is repeated.
            if (lists.selectedBank.isEmpty() || ! browser.library.isBankEditable (lists.selectedBank))
            {
                showMessage ("Select an editable bank first");
                return;
            }

            const auto target = fileOperations.resolveFolderTarget (lists.selectedBank, name);

            if (const auto result = fileOperations.createFolder (target, true, true); result.failed())
            {
                showMessage (result.getErrorMessage());
                return;
            }

            lists.selectedCategory = target.category;
        }

        browser.refreshLists();
    }

    //==============================================================================
    FolderTarget PresetBrowserActions::getSelectedCategoryTarget() const
    {
        const auto& lists = browser.lists;

        // An empty target is this method's way of saying that nothing can be acted on;
        // removeCategory() turns it into a message.
        if (lists.selectedCategory.isEmpty())
            return {};

        if (lists.selectedBank.isNotEmpty() && browser.library.isBankEditable (lists.selectedBank))
            return fileOperations.resolveFolderTarget (lists.selectedBank, lists.selectedCategory);

        if (lists.selectedBank == allPresetsName)
        {
            const FolderEntry* match = nullptr;
            int matches = 0;

            // With all presets shown, a category name does not say which bank is meant. It is
            // accepted only if exactly one editable category folder has it: if two banks each hold
            // an editable Pads, matches is 2 and the empty target below is returned.
            for (const auto& folder : browser.library.getFolders())
            {
                if (folder.isCategory && folder.editable && folder.category == lists.selectedCategory)
                {
                    match = &folder;
                    ++matches;
                }
            }

            if (matches == 1)
                return fileOperations.resolveFolderTarget (match->bank, match->category);
        }

        return {};
    }

    void PresetBrowserActions::confirmDeleteFolder (const FolderTarget& target, const juce::String& kind,
                                                    const juce::String& name, bool force)
    {
        // These checks also run on the forced second pass, so a folder that disappeared while the
        // first question was open is noticed.
        if (target.bank.isEmpty() || target.folder == juce::File())
        {
            showMessage ("Preset location is not valid");
            return;
        }

        if (! target.folder.isDirectory())
        {
            showMessage ("Preset location does not exist");
            return;
        }

        // Counts direct children of either kind, hidden files included, so a folder holding just
        // one empty subfolder is not taken for empty.
        const auto numEntries = target.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
        const auto weak = juce::WeakReference<PresetBrowserActions> (this);

        // An empty folder takes one question. One with contents takes two: the warning below calls
        // this method again with force set, which leads here for the final confirmation. The count
        // is taken anew, so the wording fits the folder's state at that time.
        if (numEntries == 0 || force)
        {
            showOkCancelQuestion (&browser, "Delete " + kind,
                                  juce::String (numEntries == 0 ? "Delete empty " : "Delete ") + kind.toLowerCase()
                                      + " " + quoted (name) + "?",
                                  [weak, target, kind]
                                  {
                                      if (auto* self = weak.get())
                                          self->deleteFolderConfirmed (target, kind);
                                  });
            return;
        }

        showOkCancelQuestion (&browser, kind + " Not Empty",
                              "This " + kind.toLowerCase() + " contains presets or folders. Delete it and all contents?",
                              [weak, target, kind, name]
                              {
                                  if (auto* self = weak.get())
                                      self->confirmDeleteFolder (target, kind, name, true);
                              });
    }

    void PresetBrowserActions::deleteFolderConfirmed (const FolderTarget& target, const juce::String& kind)
    {
        if (const auto result = fileOperations.deleteFolder (target); result.failed())
        {
            // On failure the selection stays as it was, since the folder may still exist.
            showMessage (result.getErrorMessage());
            return;
        }

        // Deleting a bank takes its categories with it, so the category selection is cleared for
        // both kinds. The bank selection survives the deletion of a category.
        browser.lists.selectedCategory.clear();

        if (kind == "Bank")
            browser.lists.selectedBank.clear();

        browser.refreshLists();
    }

    //==============================================================================
    juce::StringArray PresetBrowserActions::getCategoriesOfBank (const juce::String& bank) const
    {
        juce::StringArray names;

        // Category folders come first, so that a category without presets can still be offered.
        // The second loop adds names that only the presets carry, and addIfNotAlreadyThere()
        // removes the duplicates.
        for (const auto& folder : browser.library.getFolders())
            if (folder.isCategory && folder.bank == bank && folder.category.isNotEmpty())
                names.addIfNotAlreadyThere (folder.category);

        for (const auto& entry : browser.library.getPresets())
            if (entry.bank == bank && entry.category != allPresetsName && entry.category.isNotEmpty())
                names.addIfNotAlreadyThere (entry.category);

        // Natural order sorts numbers by value, so Pad 2 comes before Pad 10.
        names.sortNatural();
        return names;
    }

    void PresetBrowserActions::addMoveTarget (juce::PopupMenu& menu, const FolderTarget& target, const juce::String& text)
    {
        // An unusable target adds neither a list entry nor a menu item, which keeps ids and
        // indexes in step.
        if (target.bank.isEmpty() || target.folder == juce::File())
            return;

        moveTargets.add (target);
        // The size is read after the add, hence the minus one: the first target gets 2000 and the
        // third 2002, which moveToMenuChosen() turns back into index 2.
        menu.addItem (firstMoveTargetId - 1 + moveTargets.size(), text, true, false);
    }

    juce::PopupMenu PresetBrowserActions::buildMoveToMenu()
    {
        // The menu reports a bare number later, so the targets behind the ids are kept in a
        // member. They have to stay as they are until the choice has been handled.
        moveTargets.clearQuick();
        juce::PopupMenu menu;
        menu.setLookAndFeel (&browser.getLookAndFeel());
        menu.addSectionHeader ("Move To...");

        for (const auto& row : browser.lists.bankRows)
        {
            if (! browser.library.isBankEditable (row.name))
                continue;

            const auto categories = getCategoriesOfBank (row.name);

            // A bank without categories is itself the item; one with categories becomes a submenu.
            // If the first bank has none and the second has Bass and Pads, the ids are 2000 for
            // the first bank, then 2001 for No Category, 2002 for Bass and 2003 for Pads.
            if (categories.isEmpty())
            {
                addMoveTarget (menu, fileOperations.resolveFolderTarget (row.name, {}), row.name);
                continue;
            }

            juce::PopupMenu sub;
            addMoveTarget (sub, fileOperations.resolveFolderTarget (row.name, {}), "No Category");
            sub.addSeparator();

            for (const auto& category : categories)
                addMoveTarget (sub, fileOperations.resolveFolderTarget (row.name, category), category);

            menu.addSubMenu (row.name, sub);
        }

        return menu;
    }

    void PresetBrowserActions::showMoveToMenu()
    {
        startAction();
        const auto* preset = selectedEditablePreset ("Factory presets cannot be moved");

        if (preset == nullptr)
            return;

        // Copied because the menu is asynchronous and the library may rebuild its entries while it
        // is open.
        const auto path = preset->path;
        auto menu = buildMoveToMenu();

        // Checked after the build, because resolving the targets decides whether any can be
        // offered.
        if (moveTargets.isEmpty())
        {
            showMessage ("No editable preset locations");
            return;
        }

        // The menu drops from the button that opened it, as the other menus open at their control.
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&browser.assignCategoryButton)
                                                      .withMinimumWidth (150)
                                                      .withStandardItemHeight (24),
                            [weak = juce::WeakReference<PresetBrowserActions> (this), path] (int result)
                            {
                                if (auto* self = weak.get())
                                    self->moveToMenuChosen (result, path);
                            });
    }

    void PresetBrowserActions::moveToMenuChosen (int itemId, const juce::String& presetPath)
    {
        const auto index = itemId - firstMoveTargetId;

        // Dismissing the menu gives 0 and thus an index of -2000, which is rejected here along
        // with ids past the end.
        if (! juce::isPositiveAndBelow (index, moveTargets.size()))
            return;

        if (const auto result = fileOperations.movePreset (presetPath, moveTargets.getReference (index)); result.failed())
            showMessage (result.getErrorMessage());
    }

    //==============================================================================
    void PresetBrowserActions::textEditorReturnKeyPressed (juce::TextEditor& editor)
    {
        // One listener serves both fields, so the editor's address tells which edit to finish.
        if (&editor == &cellEditor)
            endCellEdit (true);
        else if (&editor == &folderNameEditor)
            finishNewFolderEntry (true);
    }

    void PresetBrowserActions::textEditorEscapeKeyPressed (juce::TextEditor& editor)
    {
        if (&editor == &cellEditor)
            endCellEdit (false);
        else if (&editor == &folderNameEditor)
            finishNewFolderEntry (false);
    }

    void PresetBrowserActions::textEditorFocusLost (juce::TextEditor& editor)
    {
        // Leaving a field keeps what was typed, just as Return does. If the field was closed by
        // other means, its state is already reset and this call has no effect.
        textEditorReturnKeyPressed (editor);
    }
}
