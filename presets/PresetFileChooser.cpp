/*
 * Asks for files through JUCE's chooser without blocking. Both questions build a chooser and pass
 * it to launch, which returns at once; the answer arrives later through the callback.
 */
#include "PresetFileChooser.h"

namespace vortel
{
    void InWindowFileChooser::chooseArchiveToImport (juce::Component& parent, std::function<void (const juce::File&)> onChosen)
    {
        // The first false turns off the desktop's native dialog, and the parent keeps JUCE's
        // browser within its window.
        launch (std::make_unique<juce::FileChooser> ("Import Presets",
                                                     juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                     "*.zip", false, false, &parent),
                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                std::move (onChosen));
    }

    void InWindowFileChooser::chooseExportDestination (juce::Component& parent, const juce::File& prepared,
                                                       std::function<void (const juce::File&)> onChosen)
    {
        // The name box is read-only: the archive keeps its prepared name, the user picks the folder.
        launch (std::make_unique<juce::FileChooser> ("Export Presets", prepared, juce::String(), false, false, &parent),
                juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectDirectories
                    | juce::FileBrowserComponent::filenameBoxIsReadOnly,
                std::move (onChosen));
    }

    void InWindowFileChooser::launch (std::unique_ptr<juce::FileChooser> chooser, int flags,
                                      std::function<void (const juce::File&)> onChosen)
    {
        // The chooser must outlive this call, because destroying it closes its dialog. For the
        // same reason, assigning a new one here dismisses a question that is still open.
        activeChooser = std::move (chooser);
        activeChooser->launchAsync (flags, [callback = std::move (onChosen)] (const juce::FileChooser& fc)
        {
            // An empty callback is allowed; calling it unchecked would throw.
            if (callback != nullptr)
                callback (fc.getResult());
        });
    }
}
