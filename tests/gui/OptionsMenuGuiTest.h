// The options menu opened and worked with the real pointer in a hosted window: the fixture that
// loads a built plug-in, opens its editor, and finds the menu and its sub-menus on the screen.
#pragma once

#include "GuiDriver.h"
#include "GuiTestSupport.h"
#include "HostWindow.h"
#include "HostedPlugin.h"
#include "PluginPaths.h"
#include "PreparedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

using namespace tamborell::testhost;
using namespace tamborell::gui;

namespace
{
    // Every hosted test prepares the plug-in with this rate and block size, before its editor
    // opens.
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;

    const juce::Point<float> optionsButton { 849.0f, 35.0f };
    // Integer division makes a separator 24 / 10 = 2 design pixels high, so the whole menu
    // measures 2 * 2 + 9 * 24 + 4 * 2 = 228 before scaling.
    constexpr int menuBorder = 2, menuItemHeight = 24, menuSeparatorHeight = menuItemHeight / 10;

    // The rows of the options menu, and how many separators lie above each.
    constexpr int notificationsRow = 2, skinRow = 5, rowsInMenu = 9, separatorsInMenu = 4;
    // Separators follow rows 0, 1, 4 and 6, so the count steps up at rows 1, 2, 5 and 7. Keep this
    // in step with rowsInMenu and separatorsInMenu, or clicks drift off their rows.
    constexpr int separatorsAbove (int row) { return row >= 7 ? 4 : row >= 5 ? 3 : row >= 2 ? 2 : row >= 1 ? 1 : 0; }

    juce::File makerSettingsFile() { return juce::File ("~/Documents/Quillmere/Settings/Quillmere.qms"); }

    // Gives "missing" both when the file can't be parsed and when it lacks the attribute, so a
    // test can poll this before the plug-in has written anything.
    juce::String storedNotificationsSwitch()
    {
        const auto xml = juce::parseXML (makerSettingsFile());
        return xml != nullptr && xml->hasAttribute ("QM-pn1") ? xml->getStringAttribute ("QM-pn1") : juce::String ("missing");
    }

    // The mean of the three channels over the area, from 0 to 255; an empty area gives 0 because
    // the divisor is at least 1.
    double meanBrightness (const Screenshot& shot, juce::Rectangle<int> area)
    {
        double sum = 0.0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = shot.atScreen ({ x, y });
                sum += c.getRed() + c.getGreen() + c.getBlue();
            }

        return sum / (3.0 * juce::jmax (1, area.getWidth() * area.getHeight()));
    }

    //==============================================================================
    class OptionsMenuGuiTest : public testing::TestWithParam<std::string>
    {
    protected:
        void SetUp() override
        {
            // Runs before the plug-in is loaded, so no test starts from settings that another one
            // stored.
            makerSettingsFile().deleteFile();
            juce::File ("~/Documents/Quillmere/Settings/Tamborell.qms").deleteFile();
        }

        void TearDown() override
        {
            // The plug-in goes before the files do, so that anything it writes while closing is
            // deleted as well.
            plugin.reset();
            GuiDriver::pump (50);
            makerSettingsFile().deleteFile();
            juce::File ("~/Documents/Quillmere/Settings/Tamborell.qms").deleteFile();
        }

        bool loadAndOpen()
        {
            plugin = loadPrepared (GetParam(), sampleRate, blockSize);

            if (plugin == nullptr || ! openFollowed (*plugin, driver))
                return false;

            // Needs the mapping that openFollowed has just set. It is worked out once, so after a
            // change of window size it still describes the old window.
            editorArea = toScreen (driver.getMapping(), { 0.0f, 0.0f, 915.0f, 585.0f });
            return true;
        }

        // Rounds to the nearest screen pixel: at scale 1.25 a row of 24 becomes 30.
        int scaled (int designPixels) const { return (int) std::lround (designPixels * driver.getMapping().scale); }

        /** Opens the menu with a click on the options button; its area on the screen. */
        juce::Rectangle<int> openMenu (const juce::String& name)
        {
            // Parks the pointer away from the button, at (549, 435) in the design, so the closed
            // picture shows the button without the pointer over it.
            driver.moveTo (optionsButton.translated (-300.0f, 400.0f));
            GuiDriver::pump (150);
            const auto closed = driver.screenshot (name + "-closed");
            driver.click (optionsButton);
            // Compares only what lies below design y 46. The button is centred at y 35, so its own
            // change of look isn't taken for part of the menu.
            const auto below = editorArea.withTop (toScreen (driver.getMapping(), { 0, 46, 1, 1 }).getY());
            const auto shown = shotOnceChanged (driver, name + "-open", closed, below);
            return changedArea (closed, shown, below);
        }

        int rowCentre (juce::Rectangle<int> menu, int row, int separators) const
        {
            // Adds up in design pixels and scales once, so rounding errors don't pile up: row 2
            // with two separators above it lies 2 + 48 + 4 + 12 = 66 below the menu's top.
            return menu.getY() + scaled (menuBorder + row * menuItemHeight + separators * menuSeparatorHeight + menuItemHeight / 2);
        }

        void clickAt (juce::Point<int> target)
        {
            // Comes in from 20 pixels to the left, so the pointer moves onto the target even if it
            // already rested there.
            driver.moveToScreen (target.translated (-20, 0));
            driver.moveToScreen (target);
            GuiDriver::pump (300);
            driver.xdotool ({ "mousedown", "1" });
            GuiDriver::pump (100);
            driver.xdotool ({ "mouseup", "1" });
            GuiDriver::pump (300);
        }

        /** Hovers a row that opens a sub-menu; the sub-menu's area, found beside the menu. */
        juce::Rectangle<int> openSubMenu (juce::Rectangle<int> menu, int row, int separators, const juce::String& name)
        {
            // Taken with the parent menu already open, so that the sub-menu is what differs in the
            // later picture.
            const auto before = driver.screenshot (name + "-before");
            const juce::Point<int> target { menu.getX() + scaled (40), rowCentre (menu, row, separators) };
            driver.moveToScreen (target.translated (-10, 0));
            driver.moveToScreen (target);
            GuiDriver::pump (900);
            const auto after = driver.screenshot (name + "-open");

            // A sub-menu may open on either side. Both searches leave out the menu itself, where
            // the hovered row changes its look; the wider change wins, and a tie gives the right
            // side.
            const auto leftSide = changedArea (before, after, editorArea.withRight (menu.getX() - 1));
            const auto rightSide = changedArea (before, after, editorArea.withLeft (menu.getRight() + 1));
            return leftSide.getWidth() > rightSide.getWidth() ? leftSide : rightSide;
        }

        std::unique_ptr<HostedPlugin> plugin;
        GuiDriver driver;
        juce::Rectangle<int> editorArea;
    };

}
