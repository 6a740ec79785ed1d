// Where the preset browser asks the user for an archive to import and a place to export to. The
// product uses JUCE's own file browser inside the plug-in window: the desktop's dialog would be
// another program, started with the host's working folder and environment. Tests answer in its
// place.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace vortel
{
    class PresetFileChooser
    {
    public:
        virtual ~PresetFileChooser() = default;

        /** Asks for one zip file to import; onChosen gets an empty file when the user cancelled. */
        virtual void chooseArchiveToImport (juce::Component& parent, std::function<void (const juce::File&)> onChosen) = 0;

        /** Asks where the prepared archive goes (a folder or a file); an empty file when cancelled. */
        virtual void chooseExportDestination (juce::Component& parent, const juce::File& prepared,
                                              std::function<void (const juce::File&)> onChosen) = 0;
    };

    /** JUCE's non-native file browser, shown inside the parent; a new question replaces an open one. */
    class InWindowFileChooser : public PresetFileChooser
    {
    public:
        void chooseArchiveToImport (juce::Component& parent, std::function<void (const juce::File&)> onChosen) override;
        void chooseExportDestination (juce::Component& parent, const juce::File& prepared,
                                      std::function<void (const juce::File&)> onChosen) override;

    private:
        void launch (std::unique_ptr<juce::FileChooser> chooser, int flags, std::function<void (const juce::File&)> onChosen);

        std::unique_ptr<juce::FileChooser> activeChooser;
    };
}
