// The pattern menu of the sequencer section: saving the pattern under a name, loading a saved
// pattern file or a built-in rhythm, a random pattern, and copying one row onto another; and the
// grid-row writes that the menu and the row buttons share.
#include "TamborellPluginWindow.h"
#include "engine/PatternName.h"
#include "engine/TamborellAudioProcessor.h"
#include "presets/MessageBoxes.h"
#include <sys/stat.h>

namespace
{
    bool isRegularFile (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }
}

juce::File TamborellPluginWindow::patternsFolder() const
{
    // Without a data root there is no folder to list or save into.
    const auto presets = processor->settings.getPresetsFolder();
    return presets == juce::File() ? juce::File() : presets.getChildFile ("Patterns");
}

juce::Array<juce::File> TamborellPluginWindow::listPatternFiles (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*.ptr");

    // A FIFO or device named like a pattern is no pattern, and reading one could block.
    files.removeIf ([] (const juce::File& f) { return ! isRegularFile (f); });

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto nameA = a.getFileNameWithoutExtension(), nameB = b.getFileNameWithoutExtension();
        const auto order = nameA.compareNatural (nameB, false);
        return order != 0 ? order < 0 : nameA.compare (nameB) < 0;
    });

    if (files.size() > maxListedPatterns)
        files.removeRange (maxListedPatterns, files.size() - maxListedPatterns);

    return files;
}

void TamborellPluginWindow::buildPatternMenu()
{
    juce::PopupMenu copyFrom, pasteTo, loadPattern, builtIn;

    for (int row = 0; row < tamborell::numInstruments; ++row)
    {
        copyFrom.addItem (firstCopyFromItem + row, TRANS (tamborell::instruments[(size_t) row].displayName));
        pasteTo.addItem (firstPasteToItem + row, TRANS (tamborell::instruments[(size_t) row].displayName));
    }

    // A snapshot: item i + 1 names the file that was listed under it, whatever happens on disk
    // before the menu is opened.
    userPatternNames.clear();
    userPatternFiles = listPatternFiles (patternsFolder());

    for (const auto& file : userPatternFiles)
    {
        userPatternNames.add (file.getFileNameWithoutExtension());
        loadPattern.addItem (userPatternNames.size(), userPatternNames[userPatternNames.size() - 1]);
    }

    for (int k = 0; k < SequencerWindow::numBuiltInPatterns; ++k)
        builtIn.addItem (firstBuiltInPatternItem + k, SequencerWindow::builtInPatternNames[k]);

    sequencerMenu.clear();
    sequencerMenu.addItem (savePatternItem, TRANS ("Save Pattern"));
    sequencerMenu.addSubMenu (TRANS ("Load Pattern"), loadPattern); // shown disabled while empty
    sequencerMenu.addSeparator();
    sequencerMenu.addItem (randomPatternItem, TRANS ("Random Pattern"));
    sequencerMenu.addSubMenu (TRANS ("Built-in Patterns"), builtIn);
    sequencerMenu.addSeparator();
    sequencerMenu.addSubMenu (TRANS ("Copy From"), copyFrom);
    sequencerMenu.addSubMenu (TRANS ("Paste To"), pasteTo);
}

void TamborellPluginWindow::patternMenuItemChosen (int itemId)
{
    auto& p = *processor;

    if (itemId >= 1 && itemId <= userPatternNames.size())
    {
        // A file that went away or doesn't read changes nothing; the window shows the processor
        // as it is either way. The file is the one listed: rebuilt from its name, a name such as
        // "~groove" would be read as a home folder.
        p.loadPatternFile (userPatternFiles[itemId - 1].getFullPathName());
        announceGridChange();
        updateTempoMenu();
    }
    else if (itemId == savePatternItem)
    {
        patternNameWindow.setPatternName ({});
        patternNameWindow.setVisible (true);
        patternNameWindow.toFront (true);
        patternNameWindow.nameEditor.grabKeyboardFocus();
    }
    else if (itemId == randomPatternItem)
    {
        for (int row = 0; row < tamborell::numInstruments; ++row)
        {
            std::array<bool, tamborell::numSteps> steps {};

            for (auto& step : steps)
                step = random.nextBool();

            setGridRow (row, steps);
        }
    }
    else if (juce::isPositiveAndBelow (itemId - firstCopyFromItem, tamborell::numInstruments))
    {
        patternClipboard = getGridRow (itemId - firstCopyFromItem);
    }
    else if (juce::isPositiveAndBelow (itemId - firstPasteToItem, tamborell::numInstruments))
    {
        setGridRow (itemId - firstPasteToItem, patternClipboard);
    }
    else if (juce::isPositiveAndBelow (itemId - firstBuiltInPatternItem, SequencerWindow::numBuiltInPatterns))
    {
        // A built-in rhythm is a bar of 16 steps played twice; the tempo stays as it is. The
        // processor takes the grid at once rather than when the grid's message arrives, so that
        // a re-drawn random row announced meanwhile cannot put the old grid back on screen.
        sequencerWindow.loadBuiltInPattern (itemId - firstBuiltInPatternItem);
        copyGridToProcessor();
        p.setStepCount (SequencerWindow::numColumns);
        stepsWindow.setNumSteps (p.stepCount);
    }
}

void TamborellPluginWindow::setGridRow (int row, const std::array<bool, tamborell::numSteps>& steps)
{
    jassert (juce::isPositiveAndBelow (row, tamborell::numInstruments));

    for (size_t step = 0; step < steps.size(); ++step)
        processor->arpeggiator.grid[(size_t) row][step] = steps[step];

    announceGridChange();
}

std::array<bool, tamborell::numSteps> TamborellPluginWindow::getGridRow (int row) const
{
    std::array<bool, tamborell::numSteps> steps {};

    for (size_t step = 0; step < steps.size(); ++step)
        steps[step] = processor->arpeggiator.grid[(size_t) row][step];

    return steps;
}

void TamborellPluginWindow::announceGridChange()
{
    // The step grid and the count bar follow the processor's grid when it says it changed.
    processor->gridChanged = true;
    processor->sendChangeMessage();
}

//==============================================================================
void TamborellPluginWindow::savePatternNamed (const juce::String& name)
{
    const auto file = processor->patternFileForName (name);

    if (file == juce::File())
    {
        // The name window gives way to the warning and comes back with the text, so that the
        // user can mend it: an overlay left over the window takes the warning's clicks.
        auto problem = tamborell::patternNameProblem (name);

        if (problem.isEmpty())
            problem = TRANS ("This name cannot be used for a pattern file.");

        patternNameWindow.setVisible (false);
        vortel::showAlertMessage (this, TRANS ("Save Pattern"),
                                  TRANS ("The pattern cannot be saved as \"") + vortel::shortenedForMessage (name) + "\".\n" + problem,
                                  [this] { patternNameWindow.setVisible (true); });
        return;
    }

    if (file.exists())
    {
        // The answer comes whenever the user gives it, and only while this window exists.
        vortel::showOkCancelQuestion (this, TRANS ("Overwrite"),
                                      TRANS ("Are you sure you want to overwrite ") + vortel::shortenedForMessage (name) + "?",
                                      [this, file] { overwritePatternConfirmed (file); });
    }
    else
    {
        const auto error = processor->savePatternFile (file);

        if (error.isNotEmpty())
            vortel::showAlertMessage (this, TRANS ("Save Pattern"), error);
    }

    buildPatternMenu();
    patternNameWindow.setVisible (false);
}

void TamborellPluginWindow::overwritePatternConfirmed (const juce::File& file)
{
    const auto error = processor->savePatternFile (file);

    if (error.isNotEmpty())
        vortel::showAlertMessage (this, TRANS ("Save Pattern"), error);

    buildPatternMenu();
}

//==============================================================================
void TamborellPluginWindow::buildSequencerMenus()
{
    // The labels lie under two invisible buttons that open the menus.
    const auto setUpLabel = [this] (juce::Label& label, int x, const juce::String& text)
    {
        addAndMakeVisible (label);
        label.setBounds (x, 377, 85, 14);
        label.setColour (juce::Label::textColourId, juce::Colour (0xFFB5BAC0));
        label.setJustificationType (juce::Justification::centred);
        label.setFont (juce::Font (14.0f, juce::Font::plain));
        label.setInterceptsMouseClicks (false, false);
        label.setText (text, juce::dontSendNotification);
    };

    setUpLabel (patternsLabel, 159, TRANS ("Patterns"));
    setUpLabel (tempoLabel, 259, TRANS ("Tempo: 1/32"));

    const auto setUpMenuButton = [this] (vortel::VortelButton& button, int x, const juce::String& tooltip)
    {
        addAndMakeVisible (button);
        button.addListener (this);
        button.setTriggeredOnMouseDown (true);
        button.setBounds (x, 375, 85, 20);
        button.setTooltip (tooltip);
        button.setTitle (tooltip);
    };

    setUpMenuButton (sequencerMenuButton, 160, TRANS ("Sequencer Menu"));
    buildPatternMenu();
    setUpMenuButton (tempoValuesButton, 259, TRANS ("Tempo Values"));
    updateTempoMenu();
}

void TamborellPluginWindow::showSequencerMenu (juce::Button& button)
{
    const bool isPatternMenu = &button == &sequencerMenuButton;
    auto& menu = isPatternMenu ? sequencerMenu : tempoMenu;

    menu.setLookAndFeel (processor->lookAndFeel.get());
    // The rows of the window's other menus, at least as wide as the label it opens from.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&button)
                            .withMinimumWidth (button.getWidth())
                            .withStandardItemHeight (24),
                        [safeThis = juce::Component::SafePointer<TamborellPluginWindow> (this), isPatternMenu] (int result)
                        {
                            // Dismissed, or the window closed while the menu was open.
                            if (safeThis == nullptr || result == 0)
                                return;

                            if (isPatternMenu)
                                safeThis->patternMenuItemChosen (result);
                            else
                                safeThis->tempoMenuItemChosen (result);
                        });
}
