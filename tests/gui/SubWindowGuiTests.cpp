// The settings and about windows worked with the real pointer and keyboard, with the editor open
// in this process, in a host window of its own on the virtual display, so that a test can read
// the windows' own state beside the screen. Each window is opened through its public show
// method, as the options menu does; the hosted tests open them from the menu itself.
#include "GuiDriver.h"
#include "HostWindow.h"

#include "editor/TamborellPluginWindow.h"
#include "editor/TamborellProcessorEditor.h"
#include "engine/TamborellAudioProcessor.h"

#include <gtest/gtest.h>

using namespace tamborell::testhost;
using namespace tamborell::gui;

namespace
{
    // The editor in a borderless host window at a fixed place on the screen.
    struct InProcessEditor
    {
        InProcessEditor()
        {
            processor.prepareToPlay (48000.0, 512);
            editor.reset (dynamic_cast<TamborellProcessorEditor*> (processor.createEditor()));
            host = std::make_unique<HostWindow> (100, 80, editor->getWidth(), editor->getHeight());
            host->setContent (editor.get());
            host->open();
            GuiDriver::waitUntil ([this] { return editor->isShowing(); });
            GuiDriver::pump (300);
        }

        ~InProcessEditor()
        {
            host->setContent (nullptr);
            host.reset();
            editor.reset();
        }

        TamborellPluginWindow& window() { return *editor->getWindow(); }

        TamborellAudioProcessor processor;
        std::unique_ptr<TamborellProcessorEditor> editor;
        std::unique_ptr<HostWindow> host;
    };

    juce::File productFile() { return juce::File (VortelSettings().getProductSettingsFile()); }

    bool tooltipShowing (const juce::String& tip)
    {
        auto& desktop = juce::Desktop::getInstance();
        auto* underMouse = desktop.getMainMouseSource().getComponentUnderMouse();

        if (underMouse == nullptr)
            return false;

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* tooltip = dynamic_cast<juce::TooltipWindow*> (desktop.getComponent (i)))
                if (tooltip->isVisible() && tooltip->getTipFor (*underMouse) == tip)
                    return true;

        return false;
    }

    // Design coordinates of a point of a panel.
    juce::Point<float> inPanel (juce::Rectangle<int> panel, float x, float y)
    {
        return panel.getTopLeft().toFloat() + juce::Point<float> (x, y);
    }
}

TEST (SettingsWindowGui, TypedNoteNamesSettleAndSaveReachesTheFileAndTheProcessor)
{
    InProcessEditor open;
    GuiDriver gui;
    gui.follow (open.host->getEditorBounds());

    auto& w = open.window().settingsWindow;
    open.window().showSettingsWindow();
    gui.pump (200);

    const auto panel = w.getPanelBounds();
    ASSERT_EQ (panel, juce::Rectangle<int> (293, 158, 329, 268));
    const auto shown = gui.screenshot ("shown");
    EXPECT_EQ (shown.atDesign (gui.getMapping(), inPanel (panel, 148, 150)).getARGB(), 0xff20201fu) << shown.file.getFullPathName();

    // The bass drum's editor: select what it shows and type over it.
    gui.click (inPanel (panel, 112, 69));
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.noteEditors[0]->hasKeyboardFocus (false); }));
    gui.key ("ctrl+a");
    gui.type ("db3");
    EXPECT_TRUE (GuiDriver::waitUntil ([&] { return w.noteEditors[0]->getText() == "C#3"; })) << w.noteEditors[0]->getText();
    EXPECT_EQ (w.notes[0], 61);

    // The switches explain themselves after the tooltip delay.
    gui.moveTo (inPanel (panel, 200, 133));
    EXPECT_TRUE (GuiDriver::waitUntil ([] { return tooltipShowing ("When disabled, the sequencer will start when the project is playing or recording"); }, 3000));
    gui.screenshot ("typed-and-tooltip");

    // "Stop with Note Off" switched with the pointer: the stop note's editor follows at once.
    gui.click (inPanel (panel, 200, 157));
    EXPECT_TRUE (GuiDriver::waitUntil ([&] { return w.stopWithNoteOffToggle->getToggleState() && ! w.stopEditor->isEnabled(); }));
    gui.click (inPanel (panel, 200, 157));
    EXPECT_TRUE (GuiDriver::waitUntil ([&] { return ! w.stopWithNoteOffToggle->getToggleState() && w.stopEditor->isEnabled(); }));

    gui.click (inPanel (panel, 290, 240));
    EXPECT_TRUE (GuiDriver::waitUntil ([&] { return ! w.isVisible(); })) << "Save closes the window";
    EXPECT_EQ (open.processor.instrumentNotes[0], 61);

    const auto xml = juce::parseXML (productFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("BassDrumNote"), 61);

    const auto closed = gui.screenshot ("saved");
    EXPECT_NE (closed.atDesign (gui.getMapping(), inPanel (panel, 148, 150)).getARGB(), 0xff20201fu);
}

TEST (SettingsWindowGui, AClickInsideTheNoteMappingBoxClosesWithoutSaving)
{
    InProcessEditor open;
    GuiDriver gui;
    gui.follow (open.host->getEditorBounds());

    auto& w = open.window().settingsWindow;
    const auto fileBefore = productFile().loadFileAsString();
    open.window().showSettingsWindow();
    gui.pump (200);
    const auto panel = w.getPanelBounds();

    gui.click (inPanel (panel, 112, 101));
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.noteEditors[1]->hasKeyboardFocus (false); }));
    gui.key ("ctrl+a");
    gui.type ("C1");
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return w.notes[1] == 36; }));

    // Below the last editor, inside the box's frame.
    gui.click (inPanel (panel, 60, 250));
    EXPECT_TRUE (GuiDriver::waitUntil ([&] { return ! w.isVisible(); }));
    EXPECT_EQ (productFile().loadFileAsString(), fileBefore) << "nothing written";
    EXPECT_EQ (open.processor.instrumentNotes[1], 62);
}

TEST (AboutWindowGui, LogoClicksShowTheBubbleWhichAClickHidesAndAClickBesideClosesTheBox)
{
    InProcessEditor open;
    GuiDriver gui;
    gui.follow (open.host->getEditorBounds());

    auto& about = open.window().aboutWindow;
    const auto before = gui.screenshot ("before");

    open.window().showAboutWindow();
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return about.isVisible() && about.getAlpha() == 1.0f; }));
    const auto panel = about.getPanelBounds();
    ASSERT_EQ (panel, juce::Rectangle<int> (337, 142, 240, 300));

    const auto shown = gui.screenshot ("shown");
    const auto bubbleSpot = inPanel (panel, 30, 97);
    EXPECT_GT (shown.atDesign (gui.getMapping(), inPanel (panel, 6, 120)).getBrightness(), 0.75f) << shown.file.getFullPathName();

    const auto logo = inPanel (panel, 120, 35);

    for (int i = 0; i < 3; ++i)
        gui.click (logo);

    gui.pump (400);
    EXPECT_FALSE (about.bubble.isVisible()) << "three clicks show nothing";

    gui.click (logo);
    ASSERT_TRUE (GuiDriver::waitUntil ([&] { return about.bubble.isVisible() && about.bubble.getAlpha() == 1.0f; }));
    const auto curious = gui.screenshot ("bubble-curious");
    EXPECT_NE (curious.atDesign (gui.getMapping(), bubbleSpot), shown.atDesign (gui.getMapping(), bubbleSpot))
        << "the bubble covers the version line: " << curious.file.getFullPathName();

    gui.click (logo);
    gui.click (logo);
    EXPECT_TRUE (GuiDriver::waitUntil ([&] { return about.bubble.getText() == "Look behind you,\na Three-Headed Monkey!"; }));
    gui.screenshot ("bubble-monkey");

    // A click on the bubble hides it and leaves the box open.
    gui.click (inPanel (panel, 120, 97));
    EXPECT_TRUE (GuiDriver::waitUntil ([&] { return ! about.bubble.isVisible(); }));
    gui.pump (400);
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (about.logoClicks, 6);

    // A credit line lets the click through: the box fades out and is gone.
    gui.click (inPanel (panel, 120, 197));
    EXPECT_TRUE (GuiDriver::waitUntil ([&] { return ! about.isVisible(); }));
    gui.pump (500);
    const auto gone = gui.screenshot ("closed");
    EXPECT_EQ (gone.atDesign (gui.getMapping(), inPanel (panel, 6, 120)), before.atDesign (gui.getMapping(), inPanel (panel, 6, 120)))
        << gone.file.getFullPathName();
}
