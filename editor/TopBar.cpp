// The window's top strip: the skin background, the logo's menu area, the preset controls, the
// randomizer, the options button and the Bypass button.
#include "TamborellPluginWindow.h"
#include "TamborellTopBar.h"
#include "engine/TamborellAudioProcessor.h"
#include "platform/FolderReveal.h"

void TamborellPluginWindow::loadTopBarImages()
{
    // Drawn at half their pixel size, so that they stay sharp when the window is scaled up.
    // The files are named "top-NN-....png", NN being the image's index.
    for (int i = 0; i < TamborellTopBar::namedResourceListSize; ++i)
    {
        const auto* resource = TamborellTopBar::namedResourceList[i];
        const auto index = juce::String (TamborellTopBar::getNamedResourceOriginalFilename (resource))
                               .fromFirstOccurrenceOf ("top-", false, false)
                               .getIntValue();
        int size = 0;

        if (const auto* data = TamborellTopBar::getNamedResource (resource, size); data != nullptr && juce::isPositiveAndBelow (index, numTopBarImages))
            topBarImages[(size_t) index] = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }
}

void TamborellPluginWindow::buildTopBar()
{
    knobs.clear();
    parameterButtons.clear();

    addAndMakeVisible (background);
    background.setImage (processor->sharedData->getImage (SharedData::background));
    background.setBounds (getLocalBounds());
    background.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (logoButton);
    logoButton.setBounds (28, 25, 230, 46);
    logoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoButton.setTitle ("Logo");
    logoButton.onClick = [this] { showLogoMenu(); };

    for (auto* box : { &topBoxLeft, &topBoxRight })
    {
        addAndMakeVisible (*box);
        box->fillColour = juce::Colour (0xff232323);
        box->innerLineColour = juce::Colour (0xff0a0a0b);
        box->outerLineColour = juce::Colour (0xff333535).withAlpha (0.7f);
        box->setInterceptsMouseClicks (false, false);
        box->repaint();
    }

    topBoxLeft.setBounds (321, 21, 322, 29);
    topBoxRight.setBounds (804, 21, 92, 29);

    placeImageButton (prevPresetButton, 1, 0, 323, 22, "Prev Preset");
    prevPresetButton.onClick = [this] { selectPreviousPreset(); };
    placeImageButton (nextPresetButton, 3, 2, 323, 36, "Next Preset");
    nextPresetButton.onClick = [this] { selectNextPreset(); };

    // A click on the box opens the preset browser once there is one; until then its menu.
    addAndMakeVisible (presetsBox);
    presetsBox.setBounds (nextPresetButton.getRight(), 22, 202, 25);
    presetsBox.addChangeListener (this);
    presetsBox.onClick = [this] { showPresetBrowser(); };
    presetsBox.onRevealFolder = [] (const juce::File& folder) { tamborell::platform::revealFolder (folder); };
    presetsBox.setMenuLookAndFeel (processor->lookAndFeel.get());
    // Listed before it is shown the current preset, so that it finds and selects that preset.
    presetsBox.setExcludedFolders ({ "Patterns" });
    presetsBox.setSelectedFile (processor->getPresetName(), false, false);
    presetsBox.setName ("Preset Box");
    presetsBox.setTitle ("Preset Box");

    placeImageButton (savePresetButton, 5, 4, presetsBox.getRight() + 1, 22, "Save Preset");
    savePresetButton.onClick = [this] { showPresetSaveWindow(); };

    placeImageButton (deletePresetButton, 7, 6, presetsBox.getRight() + 33, 22, "Delete Preset");
    deletePresetButton.onClick = [this] { confirmDeletePreset(); };

    placeRandomizerButton();

    // The notifications button and its badge go at (809, 25) and (821, 22).
    placeImageButton (optionsButton, 13, 12, 839, 25, "Options");
    optionsButton.onClick = [this] { showOptionsMenu(); };

    parameterButtons.add (&bypassButton);
    addAndMakeVisible (bypassButton);
    bypassButton.setupParameterButton (processor->params[TamborellAudioProcessor::bypassIndex],
                                       topBarImages[14], topBarImages[15]);
    bypassButton.addListener (this);
    bypassButton.setLockable (false);
    bypassButton.locked = true;
    bypassButton.imageScale = 2;
    bypassButton.setSize (topBarImages[14].getWidth() / 2, topBarImages[14].getHeight() / 2);
    bypassButton.setTitle ("Bypass");
    buildLogoMenu();
}

void TamborellPluginWindow::placeImageButton (vortel::VortelButton& button, int normal, int pressed, int x, int y, const char* title)
{
    // Push buttons drawn at half their pictures' size, acting on the press like the others.
    addAndMakeVisible (button);
    button.setupImageButton (topBarImages[(size_t) normal], topBarImages[(size_t) pressed], x, y, nullptr);
    button.setClickingTogglesState (false);
    button.imageScale = 2;
    button.setSize (topBarImages[(size_t) normal].getWidth() / 2, topBarImages[(size_t) normal].getHeight() / 2);
    button.setTitle (title);
}
