// The plug-in's whole user interface in fixed design coordinates (915 x 585): the skin
// background, the top bar, the instrument knobs, the sequencer's toggles and row buttons, and the
// loading veil of a skin rebuild. The editor scales it; it refreshes itself from the processor on
// a timer and answers its controls, turning knob and button moves into parameter changes with
// gestures, and context-menu choices into parameter locks and MIDI-learn requests.
#pragma once

#include "AboutWindow.h"
#include "DragDropMidi.h"
#include "SequencerWindow.h"
#include "SettingsWindow.h"
#include "StepsWindow.h"
#include "presets/PresetBrowser.h"
#include "presets/PresetSaveWindow.h"
#include "ui_kit/LoadingOverlay.h"
#include "ui_kit/VortelButton.h"
#include "ui_kit/VortelKnob.h"
#include "ui_kit/VortelTopBox.h"
#include "SetPatternNameWindow.h"
#include "presets/ComboboxSubmenu.h"
#include "engine/Instrument.h"
#include "notifications/NotificationWindow.h"
#include "notifications/VortelTopNotificationAmount.h"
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

    /** Copies the grid's 6 x 32 toggle states into the processor's step grid. */
    void copyGridToProcessor();

    /** Moves the step cursor to the step the sequencer plays. */
    void followPlayingStep();

    /** Answers the grid's, the bar's and the processor's change messages. */
    void stepGridChanged (juce::ChangeBroadcaster* source);

    //==============================================================================
    // The settings and about overlays.

    /** Adds both as hidden overlays of the whole window and listens to the settings window. */
    void buildSubWindows();

    /** Fills the settings window from the processor and shows it. */
    void showSettingsWindow();

    /** Fades the about box in. */
    void showAboutWindow();

    /** Answers the settings window's "Save": the processor takes the notes and switches and
        writes them; the window closes, or stays open saying the save failed. */
    void settingsUpdated();

    AboutWindow aboutWindow;
    SettingsWindow settingsWindow;

    //==============================================================================
    // Update notifications: the list overlay, and the top bar's notifications button with its
    // unread-count badge.

    /** Places the notifications button and the badge with the processor's unread count, and adds
        the hidden overlay; again after each skin rebuild, which builds the top bar anew. */
    void buildNotifications();

    /** Fills the list from the processor's newest notices (or a row saying why there are none),
        shows it and clears the badge. */
    void showNotifications();

    static constexpr int notificationsButtonX = 809, notificationsButtonY = 25, notificationsButtonSize = 20;

    vortel::VortelButton notificationsButton;
    vortel::VortelTopNotificationAmount notificationBadge;
    vortel::NotificationWindow notificationWindow;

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
    // The save window, a hidden overlay over the whole window until the top bar's Save opens it.

    /** Adds the save window hidden over the whole window. */
    void buildPresetSaveWindow();

    /** Opens the save window on the processor's current preset; a confirmed save is written by
        savePresetFromDialog. */
    void showPresetSaveWindow();

    /** Writes the current sound with its metadata to the file the save window chose, whole or
        not at all; then the preset is the processor's current one and the box shows it. */
    juce::Result savePresetFromDialog (const vortel::PresetSaveWindow::SaveDetails&);

    vortel::PresetSaveWindow presetSaveWindow;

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

    //==============================================================================
    // The MIDI drag-out: a press on the drag area writes the pattern as a MIDI file and switches
    // the sequencer off; a drag from it hands the file to the desktop.
    DragDropMidi dragDropMidi;

    /** Places the drag area in the sequencer section and listens to it. */
    void buildDragOut();

    /** Answers a press on the drag area: writes the file, tells the area whether there is one to
        drag, and says so when the pattern could not be written. */
    void dragOutPressed();

    //==============================================================================
    // The sequencer's menus, the row actions, the randomizer and pattern saving.
    vortel::VortelButton randomizerButton;
    std::array<vortel::VortelButton, tamborell::numInstruments> randomizeButtons, clearTrackButtons;
    juce::Label patternsLabel, tempoLabel;
    vortel::VortelButton sequencerMenuButton, tempoValuesButton; // invisible, over the two labels
    juce::PopupMenu sequencerMenu, tempoMenu;
    juce::StringArray userPatternNames;                           // entry i is pattern menu item i + 1
    juce::Array<juce::File> userPatternFiles;                     // the file listed under each
    std::array<bool, tamborell::numSteps> patternClipboard {};
    SetPatternNameWindow patternNameWindow;

    enum PatternMenuItem
    {
        savePatternItem = 101,
        randomPatternItem = 102,
        firstCopyFromItem = 110,
        firstPasteToItem = 210,
        firstBuiltInPatternItem = 310
    };

    static constexpr int maxListedPatterns = 50;
    static constexpr int firstTempoItem = 100, numTempoItems = 11;

    /** Rebuilds the pattern menu, listing the pattern files as they are now. */
    void buildPatternMenu();
    void patternMenuItemChosen (int itemId);

    /** Sets the tempo label and the menu's tick from the processor's rate and triplet flag. */
    void updateTempoMenu();
    void tempoMenuItemChosen (int itemId);

    /** Saves the pattern under the name the name window confirmed, asking before it replaces a
        file and showing a name it refuses or a write that failed. */
    void savePatternNamed (const juce::String& name);

    /** Writes the pattern over an existing file, once the user said so. */
    void overwritePatternConfirmed (const juce::File& file);

    /** The top bar's randomizer: every unlocked knob to a random value on a 0.01 grid. */
    void randomizeControls();

    /** Writes one grid row, all 32 steps, into the processor and has the grid follow it. */
    void setGridRow (int row, const std::array<bool, tamborell::numSteps>& steps);
    std::array<bool, tamborell::numSteps> getGridRow (int row) const;

    /** The pattern files the load menu lists: the first 50 in natural order, ignoring case. */
    static juce::Array<juce::File> listPatternFiles (const juce::File& folder);
    juce::File patternsFolder() const;

    /** What the settings window hands over when the user saves it. */
    struct SequencerSettings
    {
        std::array<int, tamborell::numInstruments> instrumentNotes {};
        int startNote = 72, stopNote = 74;
        bool startWithKeys = false, stopWithNoteOff = false, resetAtEveryStart = true;
    };

    /** Gives the processor the note mapping and the sequencer's start and stop options and
        saves them, showing a message when the settings file could not be written. */
    void applySettings (const SequencerSettings&);

    /** Gives the processor the note mapping and the start and stop options and saves them;
        false when the settings file could not be written (the values apply all the same). */
    bool applySequencerSettings (const SequencerSettings&);

    //==============================================================================
    // The top bar's logo menu and preset controls.

    /** An invisible area over the logo of the background that opens the logo menu. */
    struct LogoArea : juce::Button
    {
        LogoArea() : juce::Button ("Logo") {}
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    /** One page of the maker's that the logo menu opens. */
    struct WebLink
    {
        const char* text;
        const char* address;
    };

    /** The logo menu's pages in menu order: the maker's site first, then a separator, then the
        maker's pages elsewhere. Every address is https. */
    static const std::array<WebLink, 6>& webLinks();

    LogoArea logoButton;
    juce::PopupMenu logoMenu;
    vortel::VortelButton prevPresetButton, nextPresetButton;
    vortel::ComboboxSubmenu presetsBox;
    vortel::VortelButton savePresetButton, deletePresetButton, optionsButton;

    /** Fills the logo menu: each item shows its pictogram and opens its page. */
    void buildLogoMenu();
    void showLogoMenu();

    /** Opens a page of the logo menu in the web browser, saying so when it could not. */
    void openWebLink (const juce::String& address);

    /** Steps the preset box back, to the last preset from the first or from no selection. */
    void selectPreviousPreset();
    void selectNextPreset();

    /** Loads the preset the box now names and shows what it changed: knobs, buttons, the step
        grid and count, and the tempo label. */
    void loadPresetFromBox();

    /** Places a top-bar push button with its picture and its pressed picture. */
    void placeImageButton (vortel::VortelButton&, int normalImage, int pressedImage, int x, int y, const char* title);

    /** Has the processor load the preset and shows its values, grid, count and tempo. */
    void loadPresetAndShow (const juce::File&);

    /** Asks before the box's preset goes to the trash; with no preset selected says so instead. */
    void confirmDeletePreset();

    /** Moves the preset the question named to the trash and has the box list the folder again,
        showing a message when the move failed. */
    void deleteCurrentPreset (const juce::File& preset);

    //==============================================================================
    // The options menu of the top bar's options button: settings, the state through the
    // clipboard, the maker-wide switches, the skin's brightness and contrast, the GUI size, the
    // maker's web page and the about box. Rebuilt at each opening, so its ticks show what the
    // processor and the settings files hold now.

    enum OptionsMenuItem
    {
        settingsItem = 1,
        copyStateItem,
        pasteStateItem,
        notificationsItem,
        leftHandedMouseItem,
        gpuAccelerationItem,
        resetSkinItem,
        webPageItem,
        aboutItem,
        firstBrightnessItem = 100,   // one per skin step, in menu order
        firstContrastItem = 200,
        firstGuiSizeItem = 300       // 75 %, 100 %, 125 %
    };

    /** One step of the brightness and contrast sub-menus. */
    struct SkinStep
    {
        const char* text;
        float value;
    };

    static const std::array<SkinStep, 13>& skinSteps();
    static const std::array<double, 3>& guiScales();

    void buildOptionsMenu();
    void showOptionsMenu();

    /** Stores the opposite of the tick the menu showed under the switch's one key. */
    void toggleNotificationsSetting (bool wasTicked);
    void toggleLeftHandedMouse();
    void toggleGpuAcceleration();
    void setBrightness (float value);
    void setContrast (float value);
    void resetBrightnessContrast();

    /** Sizes the editor for the scale and keeps it in the settings. */
    void setGuiScale (double scale);
    void openStoredWebPage();

    juce::PopupMenu optionsMenu;

    //==============================================================================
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

    // The sequencer's menus, Solo and the randomizer.
    void buildSequencerMenus();
    void showSequencerMenu (juce::Button&);
    void announceGridChange();
    void followSolos();
    void releaseSolos();
    void placeRandomizerButton();

    // How many states the processor had applied when the Solo buttons last looked.
    int stateApplicationsSeen = 0;
    /** The steps as this window last showed or wrote them. A grid message writes only the steps
        whose buttons differ from it, so a state or re-draw that reached the processor while the
        message was on its way keeps the steps the user did not touch. */
    std::array<std::array<bool, tamborell::numSteps>, tamborell::numInstruments> stepsShown {};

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
