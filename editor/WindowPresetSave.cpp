// The window's side of the save window: the top bar's Save opens it on the current preset, and
// a confirmed save writes the sound and its metadata and makes the file the current preset.
#include "TamborellPluginWindow.h"
#include "engine/SafeFile.h"
#include "engine/TamborellAudioProcessor.h"

void TamborellPluginWindow::buildPresetSaveWindow()
{
    addChildComponent (presetSaveWindow, -1);
    presetSaveWindow.setBounds (getLocalBounds());
}

void TamborellPluginWindow::showPresetSaveWindow()
{
    presetSaveWindow.presetsRoot = processor->settings.getPresetsFolder().getFullPathName();
    presetSaveWindow.factoryFolder = {};
    presetSaveWindow.excludedFolderNames = { "Patterns" };
    presetSaveWindow.panelWidth = 320;
    presetSaveWindow.panelHeight = 320;
    presetSaveWindow.resized();

    presetSaveWindow.show (processor->getPresetName(),
                           [this] (const vortel::PresetSaveWindow::SaveDetails& details) { return savePresetFromDialog (details); });
}

juce::Result TamborellPluginWindow::savePresetFromDialog (const vortel::PresetSaveWindow::SaveDetails& details)
{
    // The sound and its metadata are put together in a scratch file first and only then replace
    // the target in one rename: a failure on the way leaves the preset that was there untouched.
    const auto tempFolder = processor->settings.getTempFolder();

    if (tempFolder == juce::File())
        return juce::Result::fail ("Could not write the preset: there is no folder for its scratch file");

    const auto scratch = tempFolder.getChildFile (".vortel-save-" + juce::String::toHexString (juce::Random().nextInt64()) + ".qmp");
    struct ScratchRemover
    {
        const juce::File& file;
        ~ScratchRemover() { file.deleteFile(); }
    } remover { scratch };

    if (const auto error = processor->savePresetFile (scratch); error.isNotEmpty())
        return juce::Result::fail (error);

    if (const auto written = vortel::writePresetMetadata (scratch, details.metadata); written.failed())
        return written;

    const auto text = tamborell::readSmallTextFile (scratch);

    if (! text || ! tamborell::replaceFileAtomically (details.file, *text))
        return juce::Result::fail ("The preset could not be written to its folder. Check that the folder can be written "
                                   "and that a preset of that name is not read-only.");

    const auto path = details.file.getFullPathName();
    processor->setPresetName (path);
    presetsBox.setSelectedFile (path, false, true);
    presetBrowser.lists.selectedPresetPath = path;
    presetBrowser.lists.selectedPresetName = details.file.getFileNameWithoutExtension();
    return juce::Result::ok();
}
