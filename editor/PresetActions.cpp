// What the top bar's preset controls do: step through the presets, load the one the box names,
// and move it to the trash after asking.
#include "TamborellPluginWindow.h"
#include "engine/TamborellAudioProcessor.h"
#include "platform/FreedesktopTrash.h"
#include "presets/MessageBoxes.h"

void TamborellPluginWindow::selectPreviousPreset()
{
    // The last id must be the last one on disk, not one just moved to the trash.
    presetsBox.finishPendingRebuild();
    auto id = presetsBox.getSelectedItemId() - 1;

    if (id < 1)
        id = presetsBox.getNextItemId() - 1;

    // An empty list has nothing to step to.
    if (id < 1)
        return;

    presetsBox.menuItemChosen (id);
}

void TamborellPluginWindow::selectNextPreset()
{
    presetsBox.finishPendingRebuild();

    if (presetsBox.getNextItemId() > 1)
        presetsBox.selectNext();
}

void TamborellPluginWindow::loadPresetFromBox()
{
    const auto path = presetsBox.getSelectedFile();

    // The box names no listed file (nothing selected, or the list was emptied meanwhile).
    if (path.isNotEmpty())
        loadPresetAndShow (juce::File (path));
}

void TamborellPluginWindow::loadPresetAndShow (const juce::File& file)
{
    // A file that doesn't read changes nothing; the controls show what the processor holds
    // either way.
    processor->loadPresetFile (file);

    for (auto* knob : knobs)
        knob->updateFromParameter();

    for (auto* button : parameterButtons)
        button->updateFromParameter();

    processor->arpeggiator.setNumSteps (processor->stepCount);
    processor->gridChanged = false;
    showProcessorGrid();
    updateTempoMenu();
}

void TamborellPluginWindow::confirmDeletePreset()
{
    const auto path = presetsBox.getSelectedFile();

    // "(Init)" or a preset that is no longer listed names no file: nothing to delete.
    if (path.isEmpty())
    {
        vortel::showAlertMessage (this, TRANS ("Delete Preset"), TRANS ("No preset file is selected, so there is nothing to delete."));
        return;
    }

    const juce::File preset (path);

    // The question names the file that OK moves, even if the box changes while it is open.
    vortel::showOkCancelQuestion (this, TRANS ("Delete Preset"),
                                  TRANS ("Are you sure you want to move this preset to the trash: ")
                                      + vortel::shortenedForMessage (preset.getFileNameWithoutExtension()) + "?",
                                  [safeThis = juce::Component::SafePointer<TamborellPluginWindow> (this), preset]
                                  {
                                      if (safeThis != nullptr)
                                          safeThis->deleteCurrentPreset (preset);
                                  });
}

void TamborellPluginWindow::deleteCurrentPreset (const juce::File& preset)
{
    // The processor keeps its values and its preset path: the sound does not change. A preset
    // already gone from its folder is what was asked for; the box only lists the folder anew.
    const auto moved = preset.exists() ? tamborell::platform::moveToTrash (preset) : juce::Result::ok();
    presetsBox.rebuildMenu (true);

    if (moved.failed())
        vortel::showAlertMessage (this, TRANS ("Delete Preset"),
                                  TRANS ("The preset could not be moved to the trash, and is still where it was.") + "\n"
                                      + moved.getErrorMessage());
}
