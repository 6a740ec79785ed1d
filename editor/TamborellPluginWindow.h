// The plug-in's whole user interface in fixed design coordinates (915 x 585): the skin
// background, the top bar, the instrument knobs, the sequencer's toggles and row buttons, and the
// loading veil of a skin rebuild. The editor scales it; it refreshes itself from the processor on
// a timer and answers its controls, turning knob and button moves into parameter changes with
// gestures, and context-menu choices into parameter locks and MIDI-learn requests.
#pragma once

#include "SequencerWindow.h"
#include "StepsWindow.h"
#include "presets/PresetBrowser.h"
#include "ui_kit/LoadingOverlay.h"
#include "ui_kit/VortelButton.h"
#include "ui_kit/VortelKnob.h"
#include "ui_kit/VortelTopBox.h"
#include "engine/Instrument.h"
#include <juce_opengl/juce_opengl.h>
#include <array>

class TamborellAudioProcessor;
class TamborellProcessorEditor;

class TamborellPluginWindow : public juce::Component,
                              public juce::Slider::Listener,
                              public juce::Button::Listener,
                              public juce::ChangeListener,
                              public juce::ActionListener,
                              public juce::MultiTimer,
                              public juce::OpenGLRenderer
{
public:
    static constexpr int designWidth = 915, designHeight = 585;
    static constexpr int numKnobs = 21;
    static constexpr int numTopBarImages = 16;

    enum TimerId
    {
        refreshTimer = 0,     // follows the processor every guiRefreshMs
        lockRefreshTimer = 1  // applies a lock list that a state restored just after opening
    };

    TamborellPluginWindow (TamborellAudioProcessor&, TamborellProcessorEditor&);
    ~TamborellPluginWindow() override;

    void mouseDown (const juce::MouseEvent&) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void actionListenerCallback (const juce::String& message) override;
    void timerCallback (int timerID) override;

    void newOpenGLContextCreated() override {}
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

    /** Re-renders the skin with the processor's brightness and contrast, showing the loading
        veil until the new images are in. */
    void refreshSkinImages();

    /** Hands the rebuilt skin to the controls and takes the veil down. Message thread. */
    void skinImagesRebuilt();

    /** Rebuilds the processor's list of locked parameters from the controls. */
    void storeParameterLocks();

    void loadTopBarImages();
    void buildTopBar();
    void buildSequencerSection();

    //==============================================================================
    // The step grid and the step-count bar.

    /** Places both, listens to them and shows the processor's grid and step count in them. */
    void buildStepGrid();

    /** Shows the processor's step grid and step count in both. */
    void showProcessorGrid();

    /** Moves the step cursor to the step the sequencer plays. */
    void followPlayingStep();

    /** Answers the grid's, the bar's and the processor's change messages. */
    void stepGridChanged (juce::ChangeBroadcaster* source);

    //==============================================================================
    // The preset browser, a hidden overlay over the whole window until it is opened.

    /** Adds the browser hidden, with its panel size and the folders it leaves out. */
    void buildPresetBrowser();

    /** Opens the browser on the processor's current preset; a preset chosen there is loaded. */
    void showPresetBrowser();
    void closePresetBrowser();

    /** Loads the preset chosen in the browser and shows its values in the controls. */
    void loadPresetFromBrowser();

    vortel::PresetBrowser presetBrowser;

    //==============================================================================
    vortel::LoadingOverlay loadingOverlay;
    SequencerWindow sequencerWindow;
    StepsWindow stepsWindow;
    juce::ImageComponent background;
    std::array<juce::Image, numTopBarImages> topBarImages;
    vortel::VortelTopBox topBoxLeft, topBoxRight;
    vortel::VortelButton bypassButton;

    juce::Array<vortel::VortelKnob*> knobs;
    juce::Array<vortel::VortelButton*> parameterButtons;

    // Per instrument Volume, Pan, Pitch, then Drive, Reverb and Master Gain, each named after
    // its parameter.
    static std::array<vortel::VortelKnob, numKnobs> createKnobs();
    std::array<vortel::VortelKnob, numKnobs> knobMembers { createKnobs() };

    vortel::VortelButton powerButton, playButton;
    std::array<vortel::VortelButton, tamborell::numInstruments> muteButtons, soloButtons, randomEveryCycleButtons;

    juce::Random random;
    TamborellAudioProcessor* processor;
    TamborellProcessorEditor* editor;
    juce::OpenGLContext openGLContext;

private:
    void refreshFromProcessor();
    void applyStoredLocks();
    void setAllLocked (bool shouldBeLocked);
    void followMidiLearn();
    int indexOfParameter (const juce::AudioProcessorParameter*) const;

    // The parameter whose learn request this window armed, until the request is resolved.
    int armedLearnParameter = -1;

    // The knob being dragged and the parameters whose gestures its drag began.
    juce::Slider* gestureSlider = nullptr;
    juce::Array<juce::AudioProcessorParameter*> gestureParameters;
    void endGestures();

    /** The knobs whose parameters a Shift-drag on this knob moves together: the six of its kind,
        or just itself. */
    juce::Array<juce::AudioProcessorParameter*> linkedParameters (juce::Slider*) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamborellPluginWindow)
};
