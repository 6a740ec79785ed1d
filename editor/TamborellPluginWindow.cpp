#include "TamborellPluginWindow.h"
#include "TamborellProcessorEditor.h"
#include "engine/TamborellAudioProcessor.h"

TamborellPluginWindow::TamborellPluginWindow (TamborellAudioProcessor& p, TamborellProcessorEditor& e)
    : processor (&p),
      editor (&e)
{
    loadingOverlay.setAlwaysOnTop (true);
    random.setSeedRandomly();

    openGLContext.setRenderer (this);
    openGLContext.setMultisamplingEnabled (true);

    if (processor->accelerateGui)
        openGLContext.attachTo (*this);

    setSize (designWidth, designHeight);

    loadTopBarImages();
    buildTopBar();
    buildSequencerSection();
    buildNotifications();

    startTimer (refreshTimer, juce::jmax (10, processor->guiRefreshMs));

    // The pattern name overlay covers the window while it asks; the window saves what it confirms.
    addChildComponent (patternNameWindow, -1);
    patternNameWindow.setBounds (getLocalBounds());
    patternNameWindow.addActionListener (this);

    buildSubWindows();

    buildPresetBrowser();
    buildPresetSaveWindow();

    // The veil of a skin rebuild covers everything, and stays above the controls' bubbles.
    addChildComponent (loadingOverlay, -1);
    loadingOverlay.setBounds (getLocalBounds());

    setLookAndFeel (processor->lookAndFeel.get());
    sequencerMenu.setLookAndFeel (processor->lookAndFeel.get());
    tempoMenu.setLookAndFeel (processor->lookAndFeel.get());
    stateApplicationsSeen = processor->stateApplications;
    processor->addChangeListener (this);
}

TamborellPluginWindow::~TamborellPluginWindow()
{
    processor->removeChangeListener (this);
    patternNameWindow.removeActionListener (this);
    endGestures();

    // A learn request nobody can see or cancel any more would hand the next controller, from
    // wherever it comes, to the parameter.
    if (armedLearnParameter >= 0)
    {
        auto expected = armedLearnParameter;
        processor->midiLearn.learnRequest.compare_exchange_strong (expected, -1);
    }

    stopTimer (refreshTimer);
    stopTimer (lockRefreshTimer);
    setLookAndFeel (nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    openGLContext.detach();
}

void TamborellPluginWindow::mouseDown (const juce::MouseEvent&)
{
    // A click on the window's own background closes an open value entry.
    for (auto* knob : knobs)
        knob->dismissEditBubbleSoon();
}

//==============================================================================
void TamborellPluginWindow::timerCallback (int timerID)
{
    if (timerID == refreshTimer)
    {
        refreshFromProcessor();
    }
    else if (timerID == lockRefreshTimer)
    {
        applyStoredLocks();
        stopTimer (lockRefreshTimer);
    }
}

void TamborellPluginWindow::refreshFromProcessor()
{
    followPlayingStep();

    if (const int applied = processor->stateApplications; applied != stateApplicationsSeen)
    {
        stateApplicationsSeen = applied;
        releaseSolos();
    }

    powerButton.setToggleState (processor->sequencerPower, juce::dontSendNotification);
    playButton.setToggleState (processor->sequencerPlaying, juce::dontSendNotification);
    notificationsButton.setToggleState (notificationWindow.isVisible(), juce::dontSendNotification);

    // Host automation and preset changes reach the controls within one tick.
    for (auto* knob : knobs)
        knob->updateFromParameter();

    for (auto* button : parameterButtons)
        button->updateFromParameter();

    for (size_t row = 0; row < muteButtons.size(); ++row)
    {
        muteButtons[row].setToggleState (processor->mutes[row], juce::dontSendNotification);
        randomEveryCycleButtons[row].setToggleState (processor->arpeggiator.randomRows[row], juce::dontSendNotification);
    }

    followMidiLearn();
}

void TamborellPluginWindow::applyStoredLocks()
{
    // Locks only: a control that the list does not name keeps the state it has.
    const auto locks = processor->getParameterLocks();

    for (auto* knob : knobs)
        if (auto* parameter = knob->getParameter(); parameter != nullptr && locks.contains (parameter->getName (50)))
            knob->setLocked (true);

    for (auto* button : parameterButtons)
        if (auto* parameter = button->getParameter(); parameter != nullptr && locks.contains (parameter->getName (50)))
            button->setLocked (true);
}

//==============================================================================
void TamborellPluginWindow::refreshSkinImages()
{
    // Bubbles made since the veil was added are always on top too: the veil goes above them.
    loadingOverlay.setVisible (true);
    loadingOverlay.toFront (false);
    loadingOverlay.startTimer (350);

    // The store renders on its own thread and calls back on the message thread, and only while
    // this window still exists; a request made during a rebuild restarts it with the newest values.
    processor->sharedData->requestRebuild (processor->brightness, processor->contrast, this,
                                           [safeThis = juce::Component::SafePointer<TamborellPluginWindow> (this)]
                                           {
                                               if (safeThis != nullptr)
                                                   safeThis->skinImagesRebuilt();
                                           });
}

void TamborellPluginWindow::skinImagesRebuilt()
{
    JUCE_ASSERT_MESSAGE_THREAD

    buildTopBar();
    buildSequencerSection();
    buildNotifications();

    loadingOverlay.stopTimer();
    loadingOverlay.setVisible (false);
}
