/*
 * Lays a save form over its parent component and collects a preset's name, bank, category and
 * metadata into a SaveDetails. Opening it takes a callback, fills the fields from the current
 * preset and computes the panel; a change in either box then refills, shows or hides fields and
 * lays the panel out again. Saving gathers the details, checks the target, creates a missing
 * folder and asks before overwriting. Only then does the callback receive the details, and it
 * alone writes the preset. The window closes when the callback succeeds and stays open with a
 * message on any refusal or failure.
 */
#include "PresetSaveWindow.h"
#include "MessageBoxes.h"
#include "PresetLayout.h"
#include "PresetNames.h"
#include <sys/stat.h>

namespace vortel
{
    namespace
    {
        constexpr int fadeMs = 35;
        // One row and its gap make 28 pixels, a step that updatePanelBounds repeats as a plain
        // number in the panel height, so the two must change together.
        constexpr int rowHeight = 24, rowGap = 4, captionWidth = 76;
        const char* const userBank = "User";
        const char* const factoryBank = "Factory";
        const char* const errorTitle = "Problem saving preset";

        enum class EntryKind
        {
            missing,
            folder,
            other // a file, a link, or anything else that is no folder of its own
        };

        // The entry itself, not what a link at its name leads to.
        EntryKind kindOf (const juce::File& file)
        {
            struct stat info {};

            // Only ENOENT counts as a free name. Any other failure, such as a folder that may not
            // be searched, gives "other", so checkTarget refuses the location instead of taking it
            // for one that can be created.
            if (lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
                return errno == ENOENT ? EntryKind::missing : EntryKind::other;

            return S_ISDIR (info.st_mode) ? EntryKind::folder : EntryKind::other;
        }

        // The folders a box offers: real folders only (no links, no hidden or temporary ones),
        // none that is excluded or could not name a bank or category, in natural order.
        juce::StringArray listFolderNames (const juce::File& parent, const juce::StringArray& excluded,
                                           const juce::StringArray& alreadyListed)
        {
            juce::Array<juce::File> folders;

            for (const auto& entry : juce::RangedDirectoryIterator (parent, false, "*", juce::File::findDirectories, juce::File::FollowSymlinks::no))
            {
                const auto& folder = entry.getFile();
                const auto name = folder.getFileName();

                if (name.startsWithChar ('.') || kindOf (folder) != EntryKind::folder || ! isUsableFolderName (name, excluded))
                    continue;

                folders.add (folder);
            }

            std::sort (folders.begin(), folders.end(), compareFilesByName);

            juce::StringArray names;

            // Names are compared ignoring case. On a case-sensitive disk "Bass" and "bass" can
            // both exist; only the one that sorts first is offered.
            for (const auto& folder : folders)
                if (! alreadyListed.contains (folder.getFileName(), true) && ! names.contains (folder.getFileName(), true))
                    names.add (folder.getFileName());

            return names;
        }

        // Bank and category texts get the same cleaning as a preset name, but a typed ".qmp"
        // stays, since it is no extension on a folder.
        juce::String cleanedFieldText (const juce::String& text)
        {
            return juce::File::createLegalFileName (text.trim()).trim();
        }

        void styleLabel (juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour)
        {
            label.setText (text, juce::dontSendNotification);
            label.setFont (font);
            label.setColour (juce::Label::textColourId, colour);
            label.setJustificationType (juce::Justification::centredLeft);
            // Clicks on a label fall through to the window, whose mouseDown ignores them inside
            // the panel.
            label.setInterceptsMouseClicks (false, false);
        }
    }

    //==============================================================================
    PresetSaveWindow::RoundedComboBox::RoundedComboBox() : juce::ComboBox (juce::String())
    {
        // The stock background and outline are made transparent because paint and
        // paintOverChildren draw the box themselves; the text is still drawn by the combo box's
        // own child label.
        setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
        setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        setColour (juce::ComboBox::textColourId, textColour);
        setColour (juce::ComboBox::arrowColourId, arrowColour);
        setJustificationType (juce::Justification::centredLeft);
    }

    void PresetSaveWindow::RoundedComboBox::paint (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        // The half-pixel inset puts the one-pixel outline, drawn later on the same rectangle,
        // squarely on whole pixels. The jmax calls keep the size from going negative before the
        // box has any bounds.
        g.fillRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f), juce::jmax (0.0f, (float) getHeight() - 1.0f), 5.0f);
    }

    void PresetSaveWindow::RoundedComboBox::paintOverChildren (juce::Graphics& g)
    {
        const auto w = (float) getWidth(), h = (float) getHeight();

        // The outline and arrow come after the children so that the text label can't cover them.
        // Passing true also counts focus held by a child, so the darker outline shows then too.
        g.setColour (hasKeyboardFocus (true) ? juce::Colour (0xff777d77) : juce::Colour (0xffa8aca8));
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 5.0f, 1.0f);

        juce::Path chevron;
        // The arrow is placed from the right edge and the middle: in a box 24 high it runs from y
        // 10 down to 14.5 and back up, ending 7 pixels short of the edge.
        chevron.startNewSubPath (w - 17.0f, h / 2.0f - 2.0f);
        chevron.lineTo (w - 12.0f, h / 2.0f + 2.5f);
        chevron.lineTo (w - 7.0f, h / 2.0f - 2.0f);
        g.setColour (arrowColour);
        g.strokePath (chevron, juce::PathStrokeType (1.4f));
    }

    //==============================================================================
    int PresetSaveWindow::RatingSelector::ratingAt (float x)
    {
        // The limits lie halfway between the centres of the dots that paint draws, at 5.5, 15.5,
        // 25.5 and so on: (5.5 + 15.5) / 2 = 10.5. So x = 12 gives 2, and anything left of the
        // first dot gives 0. Moving the dots means moving these limits.
        if (x < 3.0f)    return 0;
        if (x < 10.5f)   return 1;
        if (x < 20.5f)   return 2;
        if (x < 30.5f)   return 3;
        if (x < 40.5f)   return 4;
        return 5;
    }

    void PresetSaveWindow::RatingSelector::setRating (int newRating)
    {
        // Clamping here means a rating from any caller stays within the five dots, and an
        // unchanged value costs no repaint.
        newRating = juce::jlimit (0, 5, newRating);

        if (newRating != rating)
        {
            rating = newRating;
            repaint();
        }
    }

    void PresetSaveWindow::RatingSelector::paint (juce::Graphics& g)
    {
        const auto y = (float) getHeight() / 2.0f - 2.5f;

        for (int i = 0; i < 5; ++i)
        {
            const juce::Rectangle<float> dot (3.0f + 10.0f * (float) i, y, 5.0f, 5.0f);

            if (i < rating)
            {
                g.setColour (filledColour);
                g.fillEllipse (dot);
            }
            else
            {
                g.setColour (emptyColour.withAlpha (0.45f));
                g.drawEllipse (dot, 1.0f);
            }
        }
    }

    void PresetSaveWindow::RatingSelector::mouseDown (const juce::MouseEvent& e)
    {
        const auto value = ratingAt (e.position.x);

        // A click on the rating already set clears it.
        setRating (value == rating ? 0 : value);
    }

    void PresetSaveWindow::RatingSelector::mouseDrag (const juce::MouseEvent& e)
    {
        // A drag sets the value directly, without the clearing rule of mouseDown; with it, moving
        // within one dot would switch the rating on and off. Dragging left of the first dot gives
        // 0.
        setRating (ratingAt (e.position.x));
    }

    //==============================================================================
    PresetSaveWindow::PresetSaveWindow()
    {
        setAlwaysOnTop (true);
        setWantsKeyboardFocus (true);

        addAndMakeVisible (titleLabel);
        styleLabel (titleLabel, "Save Preset", juce::Font (16.0f, juce::Font::bold), titleColour);

        addAndMakeVisible (statusLabel);
        styleLabel (statusLabel, {}, juce::Font (12.0f), captionColour);

        addAndMakeVisible (closeButton);
        closeButton.setName ("Close preset browser");
        closeButton.hoverColour = juce::Colour (0xffd8ded8);
        closeButton.normalColour = juce::Colour (0xff74746f);
        closeButton.downColour = juce::Colour (0xff202020);
        closeButton.onClick = [this] { close(); };

        const std::pair<juce::Label*, const char*> captions[] = {
            { &nameCaption, "NAME" }, { &bankCaption, "BANK" }, { &categoryCaption, "CATEGORY" },
            { &ratingCaption, "RATING" }, { &tagsCaption, "TAGS" }, { &authorCaption, "AUTHOR" }
        };

        for (const auto& [label, text] : captions)
        {
            addAndMakeVisible (*label);
            styleLabel (*label, text, juce::Font (11.0f, juce::Font::bold), captionColour);
        }

        const std::pair<PresetBrowserMetadataEditor*, const char*> fields[] = {
            { &nameEditor, "Preset Name" }, { &newBankEditor, "New Bank" }, { &newCategoryEditor, "New Category" },
            { &tagsEditor, "Tags" }, { &authorEditor, "Author" }
        };

        for (const auto& [field, placeholder] : fields)
        {
            addChildComponent (*field);
            // The two "New" fields start hidden; comboBoxChanged shows each one while its "New..."
            // entry is selected.
            field->setVisible (field != &newBankEditor && field != &newCategoryEditor);
            field->placeholderText = placeholder;
            field->placeholderColour = captionColour.withAlpha (0.75f);
            field->setFont (juce::Font (12.0f));
            field->setSelectAllWhenFocused (true);
            field->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
            field->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
            field->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
            field->setColour (juce::TextEditor::textColourId, textColour);
            field->setColour (juce::TextEditor::highlightedTextColourId, textColour);
            field->setColour (juce::TextEditor::highlightColourId, highlightColour);
            // The focused text field handles Escape itself, so each one needs its own way to close
            // the window besides keyPressed.
            field->onEscapeKey = [this] { close(); };
        }

        // Return saves from a name field, and only while Save is enabled.
        for (auto* field : { &nameEditor, &newBankEditor, &newCategoryEditor })
        {
            field->onTextChange = [this] { updateSaveButton(); };
            field->onReturnKey = [this] { saveButton.triggerClick(); };
        }

        for (auto* box : { &bankBox, &categoryBox })
        {
            addAndMakeVisible (*box);
            box->addListener (this);
        }

        // The visible captions are separate labels, so the boxes are given titles of their own for
        // accessibility clients.
        bankBox.setTitle ("Bank");
        categoryBox.setTitle ("Category");

        addAndMakeVisible (ratingSelector);

        addAndMakeVisible (cancelButton);
        cancelButton.onClick = [this] { close(); };

        addAndMakeVisible (saveButton);
        saveButton.onClick = [this] { savePreset(); };
    }

    PresetSaveWindow::~PresetSaveWindow()
    {
        bankBox.removeListener (this);
        categoryBox.removeListener (this);
    }

    //==============================================================================
    void PresetSaveWindow::show (const juce::String& currentPresetPath, std::function<juce::Result (const SaveDetails&)> onSaveCallback)
    {
        onSave = std::move (onSaveCallback);

        // "(Init)" and other texts that name no file are no preset to start from.
        const auto current = juce::File::isAbsolutePath (currentPresetPath) ? juce::File (currentPresetPath) : juce::File();
        // For a text that is no absolute path this is empty. getBankAndCategory then finds neither
        // bank nor category, the metadata stays at its defaults, and the form opens on the User
        // bank.
        currentFile = current.getFullPathName();
        currentMetadata = current.existsAsFile() ? readPresetMetadata (current) : PresetMetadataInfo();

        // A root or factory folder that is already set is kept. Otherwise the root comes from the
        // settings and the factory folder becomes its "Factory" child, in that order, since the
        // second is built from the first.
        if (presetsRoot.isEmpty())
            presetsRoot = settings.getPresetsFolder().getFullPathName();

        if (factoryFolder.isEmpty() && presetsRoot.isNotEmpty())
            factoryFolder = juce::File (presetsRoot).getChildFile (factoryBank).getFullPathName();

        if (presetsRoot.isNotEmpty() && ! juce::File (presetsRoot).isDirectory())
            juce::File (presetsRoot).createDirectory();

        auto [bank, category] = getBankAndCategory (currentFile);

        if (bank.isEmpty())
            bank = userBank;

        newBankEditor.clear();
        newCategoryEditor.clear();
        tagsEditor.setText (currentMetadata.tags, false);
        authorEditor.setText (currentMetadata.author, false);

        fillBankBox (bank);
        // The category list is read from the bank's folder, so it takes the same bank that was
        // just given to the bank box.
        fillCategoryBox (bank, category);

        const auto name = current.getFileNameWithoutExtension();
        nameEditor.setText (name.isNotEmpty() ? name : juce::String ("Custom Preset"), false);

        ratingSelector.setRating (currentMetadata.rating);
        statusLabel.setText ({}, juce::dontSendNotification);

        // Save follows the entries just filled in, not those of the last opening.
        updateSaveButton();

        // Covering the whole parent lets the window dim everything behind the panel and receive
        // the clicks beside it.
        if (auto* parent = getParentComponent())
            setBounds (parent->getLocalBounds());

        // Setting bounds of an unchanged size doesn't call resized, as on a second opening, so the
        // layout is run by hand. The panel comes first because resized places the controls inside
        // it.
        updatePanelBounds();
        resized();
        setVisible (true);
        animator.fadeIn (this, fadeMs);
        // Keyboard focus can only go to a component that is showing, so this has to follow
        // setVisible.
        nameEditor.grabKeyboardFocus();
        nameEditor.selectAll();
    }

    // Ends every route out of the window: the close and Cancel buttons, Escape, a click beside the
    // panel and a finished save. A second call on a hidden window does nothing. Entries are not
    // kept; the next opening fills them anew.
    void PresetSaveWindow::close()
    {
        if (isVisible())
            animator.fadeOut (this, fadeMs);
    }

    //==============================================================================
    std::pair<juce::String, juce::String> PresetSaveWindow::getBankAndCategory (const juce::String& path) const
    {
        juce::String base;
        bool inFactory = false;

        // The appended slash keeps a sibling such as "/P2" from counting as inside "/P". With the
        // default factory folder, which lies in the root, this first branch also handles factory
        // presets and yields the bank "Factory" from the path.
        if (presetsRoot.isNotEmpty() && pathStartsWith (path, presetsRoot + "/"))
        {
            base = presetsRoot;
        }
        else if (factoryFolder.isNotEmpty() && pathStartsWith (path, factoryFolder + "/"))
        {
            base = factoryFolder;
            inFactory = true;
        }
        else
        {
            return {};
        }

        juce::StringArray parts;
        parts.addTokens (path.substring (base.length()), "/", {});
        parts.removeEmptyStrings();

        // A factory folder elsewhere is itself the bank, so its paths have one level less:
        // "/F/Kicks/A.qmp" gives Factory and "Kicks", while "/F/A.qmp" gives Factory and no
        // category.
        if (inFactory)
            return { factoryBank, parts.size() > 1 ? parts[0] : juce::String() };

        // The last part is the file. With the root "/P", "/P/User/Kicks/A.qmp" gives "User" and
        // "Kicks", "/P/User/A.qmp" gives "User" alone, and "/P/A.qmp" gives neither. Levels below
        // the category are ignored.
        return { parts.size() > 1 ? parts[0] : juce::String(), parts.size() > 2 ? parts[1] : juce::String() };
    }

    // Factory may lie outside the root, so it is answered first. Any other bank is a direct child
    // of the root, whether or not it exists yet; the result is empty without a root or for a name
    // that childNamed refuses.
    juce::File PresetSaveWindow::getBankFolder (const juce::String& bank) const
    {
        if (bank.equalsIgnoreCase (factoryBank) && factoryFolder.isNotEmpty())
            return juce::File (factoryFolder);

        if (presetsRoot.isEmpty())
            return {};

        return childNamed (juce::File (presetsRoot), bank);
    }

    void PresetSaveWindow::fillBankBox (const juce::String& currentBank)
    {
        const juce::StringArray fixedBanks { userBank, factoryBank };
        auto banks = fixedBanks;

        // The fixed banks are passed as already listed, so a "User" or "Factory" folder on disk
        // doesn't appear twice.
        if (presetsRoot.isNotEmpty())
            banks.addArray (listFolderNames (juce::File (presetsRoot), excludedFolderNames, fixedBanks));

        bankBox.clear (juce::dontSendNotification);
        newBankItemId = 1;
        bankBox.addItem ("New Bank...", newBankItemId);
        bankBox.addSeparator();

        // Ids are the index plus 2, as 1 belongs to "New Bank...": User is 2, Factory 3, the first
        // folder from disk 4. A current bank that isn't in the list falls back to 2, the User
        // bank.
        for (int i = 0; i < banks.size(); ++i)
            bankBox.addItem (banks[i], i + 2);

        const auto index = banks.indexOf (currentBank, true);
        bankBox.setSelectedId (index >= 0 ? index + 2 : 2, juce::dontSendNotification);
    }

    void PresetSaveWindow::fillCategoryBox (const juce::String& bank, const juce::String& currentCategory)
    {
        const auto bankFolder = getBankFolder (bank);
        const auto current = excludedFolderNames.contains (currentCategory, true) ? juce::String() : currentCategory;

        juce::StringArray categories;

        if (bankFolder != juce::File() && kindOf (bankFolder) == EntryKind::folder)
            categories = listFolderNames (bankFolder, excludedFolderNames, {});

        // A current category that the folder listing didn't return is still added at the end, so
        // the preset's own category can be selected.
        if (current.isNotEmpty() && ! categories.contains (current, true))
            categories.add (current);

        categoryBox.clear (juce::dontSendNotification);
        categoryBox.addItem ("No Category", 1);
        newCategoryItemId = 2;
        categoryBox.addItem ("New Category...", newCategoryItemId);

        if (! categories.isEmpty())
            categoryBox.addSeparator();

        // Ids 1 and 2 are taken by the two fixed entries, so the first category is 3. Without a
        // current category, id 1 is selected. None of this notifies, so filling the box never
        // re-enters comboBoxChanged.
        for (int i = 0; i < categories.size(); ++i)
            categoryBox.addItem (categories[i], i + 3);

        const auto index = current.isEmpty() ? -1 : categories.indexOf (current, true);
        categoryBox.setSelectedId (index >= 0 ? index + 3 : 1, juce::dontSendNotification);
    }

    // A combo box with nothing selected reports id 0, which would match an item id still at 0; the
    // first test rules that out.
    bool PresetSaveWindow::isNewBankSelected() const
    {
        return newBankItemId != 0 && bankBox.getSelectedId() == newBankItemId;
    }

    bool PresetSaveWindow::isNewCategorySelected() const
    {
        return newCategoryItemId != 0 && categoryBox.getSelectedId() == newCategoryItemId;
    }

    juce::String PresetSaveWindow::getBankName() const
    {
        return cleanedFieldText (isNewBankSelected() ? newBankEditor.getText() : bankBox.getText());
    }

    juce::String PresetSaveWindow::getCategoryName() const
    {
        // Without this the entry's own text, "No Category", would be taken for the name of a
        // folder.
        if (categoryBox.getSelectedId() == 1)
            return {};

        return cleanedFieldText (isNewCategorySelected() ? newCategoryEditor.getText() : categoryBox.getText());
    }

    // Builds everything from the fields as they are now, without touching the disk. An unusable
    // bank or category leaves folder and file empty, which checkTarget turns into a message.
    PresetSaveWindow::SaveDetails PresetSaveWindow::getSaveDetails() const
    {
        SaveDetails details;
        details.name = cleanPresetName (nameEditor.getText());
        details.bank = getBankName();
        details.category = getCategoryName();

        // Each name must land directly in the folder above it; otherwise the folder stays empty.
        const auto bankFolder = details.bank.isEmpty() ? juce::File() : getBankFolder (details.bank);
        details.folder = details.category.isEmpty() || bankFolder == juce::File() ? bankFolder : childNamed (bankFolder, details.category);

        // The name keeps its dots: "Kick 1.2" is "Kick 1.2.qmp".
        if (details.folder != juce::File() && details.name.isNotEmpty())
            details.file = presetFileIn (details.folder, details.name);

        details.metadata.rating = ratingSelector.rating;
        details.metadata.tags = tagsEditor.getText().trim();
        details.metadata.author = authorEditor.getText().trim();
        return details;
    }

    void PresetSaveWindow::updateSaveButton()
    {
        const auto enabled = nameEditor.getText().trim().isNotEmpty()
                          && getBankName().isNotEmpty()
                          && (! isNewCategorySelected() || getCategoryName().isNotEmpty());

        saveButton.setEnabled (enabled);
    }

    //==============================================================================
    juce::String PresetSaveWindow::checkTarget (const SaveDetails& details) const
    {
        // The result is the message to show, or an empty text when the target may be used. User
        // and Factory are accepted by name, so the excluded folder names apply to other banks and
        // to every category.
        const auto isFactory = details.bank.equalsIgnoreCase (factoryBank);

        // A typed bank may name any folder of the root but a special bank or an excluded one.
        if (! isFactory && ! details.bank.equalsIgnoreCase (userBank) && ! isUsableFolderName (details.bank, excludedFolderNames))
            return "Preset location is not valid";

        if (details.category.isNotEmpty() && ! isUsableFolderName (details.category, excludedFolderNames))
            return "Preset location is not valid";

        // The file is empty both when the folder couldn't be formed and when the name was refused;
        // the folder tells which message fits.
        if (isUnusableName (details.name) || details.file == juce::File())
            return details.folder == juce::File() ? "Preset location is not valid" : "Preset name is not valid";

        // Nothing is created or written through a link at a folder's name.
        const auto bankFolder = getBankFolder (details.bank);

        // A missing folder passes, because savePreset creates it afterwards. Without a category
        // both items are the bank folder.
        for (const auto& folder : { bankFolder, details.folder })
            if (const auto kind = kindOf (folder); kind != EntryKind::missing && kind != EntryKind::folder)
                return "Preset location is not valid";

        // Only the init preset lying directly in the factory bank is protected here, whatever its
        // case; a file of that name in a factory category passes.
        if (isFactory && details.category.isEmpty() && details.file.getFileName().equalsIgnoreCase ("(Init).qmp"))
            return "Factory presets cannot be overwritten";

        return {};
    }

    void PresetSaveWindow::savePreset()
    {
        const auto details = getSaveDetails();

        if (details.name.isEmpty())
            return showSaveError ("Enter a preset name");

        if (details.bank.isEmpty())
            return showSaveError ("Choose a bank");

        // The target is checked before anything is created, so a refused location leaves no new
        // folder behind.
        if (const auto refusal = checkTarget (details); refusal.isNotEmpty())
            return showSaveError (refusal);

        // createDirectory also makes missing parents, so a new bank and a new category come into
        // being in one call.
        if (! details.folder.isDirectory() && details.folder.createDirectory().failed())
            return showSaveError ("Could not create preset folder");

        if (details.file.existsAsFile())
        {
            // OK saves what was asked about, even if the fields change while the box is open.
            showOkCancelQuestion (this, "Overwrite Preset",
                                  "A preset named \"" + shortenedForMessage (details.file.getFileName()) + "\" already exists. Overwrite it?",
                                  [this, details] { commitSave (details); });
            return;
        }

        commitSave (details);
    }

    // Reached straight from savePreset for a new file, or from the OK of the overwrite question. A
    // failed result keeps the window open with its entries, so the user can change them and try
    // again.
    void PresetSaveWindow::commitSave (const SaveDetails& details)
    {
        if (onSave == nullptr)
            return showSaveError ("Preset saving is not configured");

        const auto result = onSave (details);

        if (result.failed())
            return showSaveError (result.getErrorMessage());

        close();
    }

    void PresetSaveWindow::showSaveError (const juce::String& text)
    {
        // The text stays in the header after the alert is dismissed, until another error replaces
        // it or the window is next opened.
        statusLabel.setText (text, juce::dontSendNotification);
        showAlertMessage (this, errorTitle, text);
    }

    //==============================================================================
    void PresetSaveWindow::comboBoxChanged (juce::ComboBox* box)
    {
        if (box == &bankBox)
        {
            // Choosing a bank resets the category to "No Category". With "New Bank..." selected
            // and nothing typed the bank name is empty, and the User bank's categories are listed.
            // The refill must precede the visibility tests below, which read the new selection.
            const auto bank = getBankName();
            fillCategoryBox (bank.isNotEmpty() ? bank : juce::String (userBank), {});
        }

        newBankEditor.setVisible (isNewBankSelected());
        newCategoryEditor.setVisible (isNewCategorySelected());
        // The number of rows may have changed, and with it the panel's height. The window itself
        // keeps its size, so nothing else would trigger the layout.
        updatePanelBounds();
        resized();
        repaint();
        updateSaveButton();
    }

    void PresetSaveWindow::updatePanelBounds()
    {
        const auto w = getWidth(), h = getHeight();
        // The limits leave a width of 300 to 320 whatever the window's size; a narrower window
        // doesn't shrink the panel below 300.
        const auto width = juce::jmin (320, juce::jlimit (300, juce::jmax (w - 16, 300), panelWidth));

        const auto rows = 6 + (isNewBankSelected() ? 1 : 0) + (isNewCategorySelected() ? 1 : 0);
        // The 93 is what resized uses besides the rows: 14 + 35 above them, 8 + 26 for the
        // buttons, 14 below, less the 4 of the gap that the last row lacks. Six rows need 261,
        // seven 289, eight 317, subject to panelHeight and the limits of 260 and 320.
        auto height = juce::jmin (93 + 28 * rows, panelHeight);
        height = juce::jmin (320, juce::jlimit (260, juce::jmax (h - 16, 260), height));

        // The panel is centred but keeps 8 pixels from the left and top; in a window 600 wide a
        // panel of 320 starts at x = 140. When space is short it runs over the right and bottom
        // edges.
        panelBounds = { juce::jmax (8, (w - width) / 2), juce::jmax (8, (h - height) / 2), width, height };
    }

    void PresetSaveWindow::resized()
    {
        // The panel is computed here only while it has no size. Code that changes the rows has to
        // call updatePanelBounds first, as show and comboBoxChanged do.
        if (panelBounds.getWidth() < 1 || panelBounds.getHeight() < 1)
            updatePanelBounds();

        const auto p = panelBounds;
        titleLabel.setBounds (p.getX() + 14, p.getY() + 5, 160, 24);
        closeButton.setBounds (p.getRight() - 32, p.getY() + 6, 22, 22);
        statusLabel.setBounds (p.getX() + 140, p.getY() + 7, juce::jmax (0, p.getWidth() - 184), 20);

        auto content = p.reduced (14);
        content.removeFromTop (35);

        // The list holds only the rows in use, in order from top to bottom. The spacer takes up
        // the caption column beside a "New" field, so that field lines up with the box above it.
        juce::Array<std::pair<juce::Component*, juce::Component*>> rows;
        rows.add ({ &nameCaption, &nameEditor });
        rows.add ({ &bankCaption, &bankBox });

        if (isNewBankSelected())
            rows.add ({ &spacerLabel, &newBankEditor });

        rows.add ({ &categoryCaption, &categoryBox });

        if (isNewCategorySelected())
            rows.add ({ &spacerLabel, &newCategoryEditor });

        rows.add ({ &ratingCaption, &ratingSelector });
        rows.add ({ &tagsCaption, &tagsEditor });
        rows.add ({ &authorCaption, &authorEditor });

        for (int i = 0; i < rows.size(); ++i)
        {
            auto row = content.removeFromTop (rowHeight);
            // The caption is cut from the left first and the field gets what remains; jmin keeps
            // the cut within a row narrower than the caption column.
            rows[i].first->setBounds (row.removeFromLeft (juce::jmin (captionWidth, row.getWidth())));
            rows[i].second->setBounds (row);

            if (i < rows.size() - 1)
                content.removeFromTop (rowGap);
        }

        content.removeFromTop (8);
        auto buttons = content.removeFromTop (26);
        // Cutting from the right puts Save at the edge and Cancel 8 pixels to its left.
        saveButton.setBounds (buttons.removeFromRight (86));
        buttons.removeFromRight (8);
        cancelButton.setBounds (buttons.removeFromRight (86));
    }

    void PresetSaveWindow::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colours::black.withAlpha (0.28f));

        const auto p = panelBounds.toFloat();
        g.setColour (panelColour);
        g.fillRoundedRectangle (p, 9.0f);
        g.setColour (panelOutlineColour);
        g.drawRoundedRectangle (p, 9.0f, 1.0f);
        g.setColour (separatorColour);
        g.drawLine (p.getX(), p.getY() + 34.0f, p.getRight(), p.getY() + 34.0f);
    }

    // Clicks on the controls go to those children, so this sees only the bare panel, the labels
    // and the dimmed area around the panel; just the last one closes the window.
    void PresetSaveWindow::mouseDown (const juce::MouseEvent& e)
    {
        if (! panelBounds.contains (e.getPosition()))
            close();
    }

    bool PresetSaveWindow::keyPressed (const juce::KeyPress& key)
    {
        // Serves when the focus is not in a text field. Returning true ends the handling of the
        // key, while other keys, and Escape with a modifier, are passed on.
        if (key.getKeyCode() == juce::KeyPress::escapeKey
            && ! key.getModifiers().isAnyModifierKeyDown())
        {
            close();
            return true;
        }

        return false;
    }
}
