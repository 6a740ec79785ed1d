// The window's top strip: the skin background, the randomizer and the Bypass button.
#include "TamborellPluginWindow.h"
#include "TamborellTopBar.h"
#include "engine/TamborellAudioProcessor.h"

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

    placeRandomizerButton();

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
}
