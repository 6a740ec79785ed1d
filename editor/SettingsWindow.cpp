/*
 * Edits a working copy of the notes and writes it, with three switches, to the product settings.
 * The first resized() creates the controls and later ones replace them, so the note values live in
 * fields that outlast the controls, while the switch states live in the toggles alone. Typing
 * flows from an editor through noteFieldFor into its field, and updateNoteEditors carries the
 * fields back into the editors. Until the first layout the control pointers are null, which the
 * methods that can be called earlier check.
 */
#include "SettingsWindow.h"
#include "NoteNames.h"
#include "ui_kit/VortelLookAndFeel.h"

namespace
{
    // Entry i captions notes[i], whose default and settings key come from
    // tamborell::instruments[i], so the order must follow that table. The layout reads one text
    // for each instrument.
    const char* const noteLabelTexts[] = { "Bass Drum:", "Conga Low:", "Conga High:", "Bongo:", "Claves:", "Maracas:" };
    const char* const noteKeySuffix = "Note";

    // "Arial" everywhere in the panel: the embedded Open Sans, so that no machine substitutes
    // a face of its own.
    juce::Font panelFont (float height, bool bold)
    {
        // The title is the one user of this font and is not among the controls given
        // panelLookAndFeel, so the font carries its typeface itself.
        const auto face = bold ? vortel::VortelLookAndFeel::getBoldTypeface() : vortel::VortelLookAndFeel::getRegularTypeface();
        return juce::Font (face).withHeight (height);
    }

    std::unique_ptr<juce::TextEditor> makeNoteEditor()
    {
        auto editor = std::make_unique<juce::TextEditor>();
        editor->setMultiLine (false);
        editor->setReadOnly (false);
        editor->setCaretVisible (true);
        editor->setPopupMenuEnabled (true);
        return editor;
    }

    std::unique_ptr<juce::Label> makeLabel (const juce::String& text, juce::Justification justification)
    {
        auto label = std::make_unique<juce::Label>();
        label->setText (text, juce::dontSendNotification);
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setJustificationType (justification);
        label->setEditable (false, false, false);
        return label;
    }

    std::unique_ptr<juce::ToggleButton> makeToggle (const juce::String& text, const juce::String& tooltip)
    {
        auto toggle = std::make_unique<juce::ToggleButton> (text);
        toggle->setTooltip (tooltip);
        return toggle;
    }
}

//==============================================================================
SettingsWindow::PanelLookAndFeel::PanelLookAndFeel()
{
    // These colours reach the components that are given this style. A colour set on a component
    // itself takes precedence, as the red of saveFailedLabel does over the label colour here.
    setColour (juce::GroupComponent::outlineColourId, juce::Colour (0xffc8c8c8));
    setColour (juce::GroupComponent::textColourId, juce::Colour (0xffc8c8c8));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, juce::Colour (0xffc8c8c8));
    setColour (juce::ToggleButton::textColourId, juce::Colour (0xffc8c8c8));
}

juce::Typeface::Ptr SettingsWindow::PanelLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Weight alone decides: the requested family name and height are ignored.
    return font.isBold() ? vortel::VortelLookAndFeel::getBoldTypeface() : vortel::VortelLookAndFeel::getRegularTypeface();
}

//==============================================================================
SettingsWindow::SettingsWindow()
{
    // Fills the fields alone, as no editor exists yet; the first layout shows them.
    setDefaults();
    setName ("Tamborell");
    setAlwaysOnTop (true);

    titleLabel.setText ("Settings", juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd2d3d4));
    titleLabel.setFont (panelFont (16.0f, true));
    titleLabel.setJustificationType (juce::Justification::centred);
    // A click on the title falls through to the window's own mouseDown and closes the overlay,
    // like a click beside the controls.
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);
}

SettingsWindow::~SettingsWindow()
{
    // The panel's style is a member destroyed before the controls that use it.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);

    // Constructed without a parent, the tooltip window is not among the children and has to be
    // detached separately.
    tooltipWindow.setLookAndFeel (nullptr);
}

void SettingsWindow::setDefaults()
{
    // Changes the fields but not the editors, so a caller with visible controls must follow with
    // updateNoteEditors.
    for (size_t i = 0; i < notes.size(); ++i)
        notes[i] = tamborell::instruments[i].defaultNote;

    startNote = tamborell::defaultStartNote;
    stopNote = tamborell::defaultStopNote;
}

void SettingsWindow::lookAndFeelChanged()
{
    // Tooltips anywhere in the plug-in window draw in the window's own style.
    tooltipWindow.setLookAndFeel (&getLookAndFeel());
}

//==============================================================================
void SettingsWindow::resized()
{
    // In an 809 x 600 window this gives 240 and 166, so "Save", at 264 within the panel, starts at
    // x = 504. layoutPanel reads both values, so they must be set first.
    panelX = (getWidth() - panelWidth) / 2;
    panelY = (getHeight() - panelHeight) / 2;
    layoutPanel();
}

void SettingsWindow::layoutPanel()
{
    // Coordinates passed in are relative to the panel; the controls are children of the whole
    // window, hence the offset.
    const auto place = [this] (juce::Component& c, int x, int y, int w, int h)
    {
        c.setBounds (panelX + x, panelY + y, w, h);
    };

    place (titleLabel, 0, 5, panelWidth, 29);

    // Assigning a new control destroys the previous one, which removes itself from the window, so
    // no stale children pile up. Pointers to these controls therefore do not outlast the next
    // layout, and a resize from inside a control's callback would destroy the control that is
    // calling. Style, bounds and listeners have to be given afresh below.
    noteMappingGroup = std::make_unique<juce::GroupComponent> ("noteMapping", "Note Mapping");
    sequencerGroup = std::make_unique<juce::GroupComponent> ("sequencer", "Sequencer");

    for (size_t i = 0; i < noteLabels.size(); ++i)
    {
        noteLabels[i] = makeLabel (noteLabelTexts[i], juce::Justification::centredRight);
        noteEditors[i] = makeNoteEditor();
    }

    startLabel = makeLabel ("Start:", juce::Justification::centredLeft);
    startEditor = makeNoteEditor();
    stopLabel = makeLabel ("Stop:", juce::Justification::centredLeft);
    stopEditor = makeNoteEditor();

    startStopWithKeysToggle = makeToggle ("Start/Stop with Keys", "When disabled, the sequencer will start when the project is playing or recording");
    stopWithNoteOffToggle = makeToggle ("Stop with Note Off", "Stop the sequencer when the Start Note is released");
    resetToggle = makeToggle ("Reset at every start", "Reset the index every time the Sequencer starts");

    cancelButton = std::make_unique<juce::TextButton> ("Cancel");
    defaultButton = std::make_unique<juce::TextButton> ("Default");
    saveButton = std::make_unique<juce::TextButton> ("Save");

    // Where a failed save is reported, under the sequencer's group; clicks pass through it.
    saveFailedLabel = makeLabel ("The settings could not be saved.", juce::Justification::centred);
    saveFailedLabel->setFont (juce::Font (13.0f, juce::Font::plain));
    saveFailedLabel->setColour (juce::Label::textColourId, juce::Colour (0xffe74f47));
    saveFailedLabel->setInterceptsMouseClicks (false, false);

    // Groups first, so that the controls inside them lie above them.
    place (*noteMappingGroup, 8, 33, 136, 224);
    place (*sequencerGroup, 152, 33, 168, 172);

    // Rows are 32 apart and 24 high: the sixth, i = 5, spans y = 217 to 241, inside the group that
    // ends at 33 + 224 = 257.
    for (int i = 0; i < tamborell::numInstruments; ++i)
    {
        place (*noteLabels[(size_t) i], 16, 57 + 32 * i, 80, 24);
        place (*noteEditors[(size_t) i], 96, 57 + 32 * i, 32, 24);
    }

    place (*startLabel, 160, 57, 48, 24);
    place (*startEditor, 208, 57, 32, 24);
    place (*stopLabel, 160, 89, 48, 24);
    place (*stopEditor, 208, 89, 32, 24);
    place (*startStopWithKeysToggle, 160, 121, 150, 24);
    place (*stopWithNoteOffToggle, 160, 145, 150, 24);
    place (*resetToggle, 160, 169, 150, 24);
    place (*cancelButton, 151, 228, 52, 24);
    place (*defaultButton, 207, 228, 53, 24);
    place (*saveButton, 264, 228, 52, 24);
    // Fits the gap between the sequencer group's lower edge at 33 + 172 = 205 and the buttons at
    // 228.
    place (*saveFailedLabel, 152, 206, 168, 20);

    // The six instrument rows are written out by index, so a change of numInstruments has to be
    // carried over here; a control left out would get neither a parent nor the panel's style.
    juce::Component* children[] = {
        noteMappingGroup.get(), sequencerGroup.get(),
        noteLabels[0].get(), noteEditors[0].get(), noteLabels[1].get(), noteEditors[1].get(),
        noteLabels[2].get(), noteEditors[2].get(), noteLabels[3].get(), noteEditors[3].get(),
        noteLabels[4].get(), noteEditors[4].get(), noteLabels[5].get(), noteEditors[5].get(),
        startLabel.get(), startEditor.get(), stopLabel.get(), stopEditor.get(),
        startStopWithKeysToggle.get(), stopWithNoteOffToggle.get(), resetToggle.get(),
        cancelButton.get(), defaultButton.get(), saveButton.get(),
    };

    for (auto* child : children)
    {
        child->setLookAndFeel (&panelLookAndFeel);
        addAndMakeVisible (child);
    }

    // Added without being made visible: the line stays hidden until showSaveFailure asks for it,
    // and a new layout also clears an earlier report.
    saveFailedLabel->setLookAndFeel (&panelLookAndFeel);
    addChildComponent (*saveFailedLabel);

    // The casts give the list one element type; text buttons and toggles have no common type that
    // the compiler would deduce.
    for (auto* button : { static_cast<juce::Button*> (cancelButton.get()), static_cast<juce::Button*> (defaultButton.get()),
                          static_cast<juce::Button*> (saveButton.get()), static_cast<juce::Button*> (resetToggle.get()),
                          static_cast<juce::Button*> (startStopWithKeysToggle.get()), static_cast<juce::Button*> (stopWithNoteOffToggle.get()) })
        button->addListener (this);

    for (auto& editor : noteEditors)
        editor->addListener (this);

    startEditor->addListener (this);
    stopEditor->addListener (this);

    // The new editors are blank, so they are filled from the fields.
    updateNoteEditors();
}

void SettingsWindow::paint (juce::Graphics& g)
{
    // Half-transparent, so the window beneath stays visible around the opaque panel drawn next.
    g.fillAll (juce::Colour (0x805f5f5f));
    g.setColour (juce::Colour (0xff20201f));
    g.fillRoundedRectangle (getPanelBounds().toFloat(), 6.0f);
}

void SettingsWindow::mouseDown (const juce::MouseEvent&)
{
    // The dimmed area, or the panel beside its controls: closed without saving.
    setVisible (false);
}

//==============================================================================
void SettingsWindow::updateNoteEditors()
{
    // One pointer stands for all the controls, since layoutPanel creates them together.
    if (stopEditor == nullptr)
        return; // not laid out yet: the first layout shows the notes

    for (size_t i = 0; i < noteEditors.size(); ++i)
        noteEditors[i]->setText (tamborell::noteNames::nameOf (notes[i]), true);

    startEditor->setText (tamborell::noteNames::nameOf (startNote), true);
    stopEditor->setText (tamborell::noteNames::nameOf (stopNote), true);

    // While the sequencer stops on the start note's release, the stop note is not used.
    stopEditor->setEnabled (! stopWithNoteOffToggle->getToggleState());
}

// Matches by address and returns the field itself, so the caller can write through the pointer.
// Index i pairs noteEditors[i] with notes[i]; an editor that is none of the eight gives null.
int* SettingsWindow::noteFieldFor (const juce::TextEditor& editor)
{
    for (size_t i = 0; i < noteEditors.size(); ++i)
        if (noteEditors[i].get() == &editor)
            return &notes[i];

    if (startEditor.get() == &editor)
        return &startNote;

    if (stopEditor.get() == &editor)
        return &stopNote;

    return nullptr;
}

void SettingsWindow::textEditorTextChanged (juce::TextEditor& editor)
{
    auto* field = noteFieldFor (editor);

    if (field == nullptr)
        return;

    // Typed text is replaced by its normalised form, and the note is looked up from that form, so
    // field and editor agree. The replacement is made without notification, as it would otherwise
    // call this method again.
    const auto text = tamborell::noteNames::normalise (editor.getText());

    if (text != editor.getText())
        editor.setText (text, false);

    *field = tamborell::noteNames::noteFor (text);
}

void SettingsWindow::buttonClicked (juce::Button* button)
{
    // The reset and key-start toggles also report here but match no branch: their states are read
    // when saving.
    if (button == cancelButton.get())
    {
        // Edited values stay in the fields; nothing here restores the earlier ones.
        setVisible (false);
    }
    else if (button == defaultButton.get())
    {
        // The toggles must be set before saveSettings, which reads their states. A toggle that
        // changes here re-enters buttonClicked, so switching off stopWithNoteOffToggle enables the
        // stop editor on the way. updateNoteEditors is still needed, because setDefaults changed
        // just the numbers.
        setDefaults();
        resetToggle->setToggleState (true, juce::sendNotification);
        stopWithNoteOffToggle->setToggleState (false, juce::sendNotification);
        startStopWithKeysToggle->setToggleState (false, juce::sendNotification);
        updateNoteEditors();

        // Written at once; the processor takes the defaults on the next "Save".
        showSaveFailure (! saveSettings());
    }
    else if (button == saveButton.get())
    {
        // A successful write also hides the report of an earlier failure. The message goes out
        // whether or not the write succeeded, so its receiver can take the working values even
        // when the file could not be written.
        showSaveFailure (! saveSettings());
        sendActionMessage ("SettingsUpdated");
    }
    else if (button == stopWithNoteOffToggle.get())
    {
        // The stop note's editor follows the switch at once, not only at the next opening.
        stopEditor->setEnabled (! stopWithNoteOffToggle->getToggleState());
    }
}

bool SettingsWindow::saveSettings()
{
    // Loading comes first, so that the values set below are laid over the file's present content.
    settings.loadProductSettings();

    // The key is the instrument's prefix plus the suffix: a prefix "Abc" would give "AbcNote".
    // Changing either part means that values stored under the old key are no longer found by the
    // new name.
    for (size_t i = 0; i < notes.size(); ++i)
        settings.setProductInt (juce::String (tamborell::instruments[i].keyPrefix) + noteKeySuffix, notes[i]);

    settings.setProductInt ("StartNote", startNote);
    settings.setProductInt ("StopNote", stopNote);

    // Before the first layout there are no toggles to read, so the three switch keys are left as
    // loaded. The toggles are created together, so testing one is enough.
    if (resetToggle != nullptr)
    {
        settings.setProductInt ("StartWithKey", startStopWithKeysToggle->getToggleState() ? 1 : 0);
        settings.setProductInt ("DetectNoteOff", stopWithNoteOffToggle->getToggleState() ? 1 : 0);
        settings.setProductInt ("ArpReset", resetToggle->getToggleState() ? 1 : 0);
    }

    return settings.saveProductSettings();
}

void SettingsWindow::showSaveFailure (bool failed)
{
    // Without a layout there is no line to show, and the result is dropped.
    if (saveFailedLabel != nullptr)
        saveFailedLabel->setVisible (failed);
}

bool SettingsWindow::isShowingSaveFailure() const
{
    // isVisible is the label's own flag, so this stays true while the overlay itself is hidden.
    return saveFailedLabel != nullptr && saveFailedLabel->isVisible();
}
