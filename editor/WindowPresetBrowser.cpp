// The window's side of the preset browser: it lies hidden over the whole window, opens on the
// current preset, and a preset chosen in it is loaded by the processor.
#include "TamborellPluginWindow.h"
#include "engine/TamborellAudioProcessor.h"
#include "presets/PresetBrowserActions.h"

void TamborellPluginWindow::buildPresetBrowser()
{
    presetBrowser.panelWidth = 850;
    presetBrowser.panelHeight = 500;

    // Pattern files live in the presets root too, but are no presets.
    presetBrowser.library.setExcludedFolderNames ({ "Patterns" }, false);

    // A current preset that the browser renamed or moved is followed to its new file; one sent
    // to the trash stays named, as the sound it made is still loaded.
    presetBrowser.getActions().onItemMoved = [this] (const juce::File& from, const juce::File& to)
    {
        if (to == juce::File())
            return;

        const auto current = processor->getPresetName();
        const auto followed = vortel::PresetFileOperations::followPath (current, from, to);

        if (followed.isNotEmpty() && followed != current)
            processor->setPresetName (followed);
    };

    addChildComponent (presetBrowser, -1);
    presetBrowser.setBounds (getLocalBounds());
}

void TamborellPluginWindow::showPresetBrowser()
{
    const auto current = processor->getPresetName();
    presetBrowser.lists.selectedPresetPath = current;
    presetBrowser.lists.selectedPresetName = juce::File::isAbsolutePath (current) ? juce::File (current).getFileNameWithoutExtension() : current;
    presetBrowser.show ([this] { loadPresetFromBrowser(); });
}

void TamborellPluginWindow::closePresetBrowser()
{
    presetBrowser.close();
}

void TamborellPluginWindow::loadPresetFromBrowser()
{
    const auto path = presetBrowser.lists.selectedPresetPath;

    if (! juce::File::isAbsolutePath (path))
        return;

    // The top bar's box names the preset the browser chose, so Prev, Next, Delete and Save act on it.
    presetsBox.setSelectedFile (path, false, true);
    loadPresetAndShow (juce::File (path));
}
