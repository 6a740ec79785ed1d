/*
 * Centres the name panel in the dimmed overlay and turns typing, Return and the two buttons into
 * either a hidden overlay or a confirmed name. The text lives in nameEditor until confirmName
 * copies it to patternName and sends the action message, whose receiver can read it with
 * getPatternName. Text changes lead to updateSaveButton, which keeps "Save" disabled while the
 * field is empty.
 */
#include "SetPatternNameWindow.h"

SetPatternNameWindow::SetPatternNameWindow()
{
    captionLabel.setText (TRANS ("Set a name for this preset:"), juce::dontSendNotification);
    nameEditor.setMultiLine (false);
    // A new component is 0 x 0, so this size change runs resized() at once, which moves the panel
    // to 0, 0 and lays it out.
    setSize (panelWidth, panelHeight);
    layoutPanel();
    setAlwaysOnTop (true);
}

void SetPatternNameWindow::resized()
{
    // In an 800 x 600 window the panel lands at (800 - 230) / 2 = 285 and (600 - 108) / 2 = 246.
    panelX = (getWidth() - panelWidth) / 2;
    panelY = (getHeight() - panelHeight) / 2;
    layoutPanel();
}

void SetPatternNameWindow::layoutPanel()
{
    // Added first so that it lies behind the caption, field and buttons; in front of them it would
    // take their clicks. Layout runs again at every resize: JUCE leaves an existing child in its
    // place and registers a listener once.
    addAndMakeVisible (panelArea);
    panelArea.setBounds (panelX, panelY, panelWidth, panelHeight);

    addAndMakeVisible (captionLabel);
    captionLabel.setBounds (panelX + 12, panelY + 12, 172, 22);
    captionLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFD2D3D4));
    captionLabel.setFont (juce::Font ("Arial", 16.0f, juce::Font::bold));
    captionLabel.setText (TRANS ("Set a name for this preset:"), juce::dontSendNotification);

    addAndMakeVisible (nameEditor);
    nameEditor.setBounds (panelX + 15, panelY + 38, 200, 24);
    nameEditor.setFont (juce::Font ("Arial", 15.0f, juce::Font::plain));
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF46494C));
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xFFD9DDE4));
    nameEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFFA0A7AC));
    nameEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xFF55585A));
    nameEditor.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xFFA0A7AC));
    nameEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    nameEditor.addListener (this);

    const auto setUpButton = [this] (juce::TextButton& button, int x)
    {
        addAndMakeVisible (button);
        button.setBounds (panelX + x, panelY + 72, 82, 22);
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xB2FFFFFF));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFFFFFF));
        button.addListener (this);
    };

    setUpButton (cancelButton, 14);
    setUpButton (saveButton, 135);
    updateSaveButton();
}

void SetPatternNameWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x805F5F5F));
    g.setColour (juce::Colour (0xFF20201F));
    g.fillRoundedRectangle (getPanelBounds().toFloat(), 6.0f);
}

void SetPatternNameWindow::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
}

void SetPatternNameWindow::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
        setVisible (false);
    else if (button == &saveButton)
        confirmName();
}

void SetPatternNameWindow::textEditorTextChanged (juce::TextEditor&)
{
    updateSaveButton();
}

void SetPatternNameWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    confirmName();
}

void SetPatternNameWindow::updateSaveButton()
{
    saveButton.setEnabled (nameEditor.getText().isNotEmpty());
}

void SetPatternNameWindow::confirmName()
{
    // Return comes here without passing the "Save" button's enabled state, so the empty check is
    // needed here too. The copy is made before the check, so an empty field also clears the
    // previously confirmed name. Action messages are delivered later on the message thread, so
    // patternName must already be set when one is sent.
    patternName = nameEditor.getText();

    if (patternName.isNotEmpty())
        sendActionMessage ("SavePatternButtonClicked");
}

void SetPatternNameWindow::setPatternName (const juce::String& name)
{
    // The editor posts its change callback for later, so the button is updated directly to be
    // right at once.
    nameEditor.setText (name, true);
    updateSaveButton();
}
