// The options menu as a user works it in a host: it opens inside the window from the options
// button, the notifications switch goes off and on again in the maker-wide file, and a
// brightness step chosen two sub-menus deep re-renders the skin on the screen, and the 125 % size
// gives the host a window of 1143 x 731.
#include "GuiDriver.h"
#include "GuiTestSupport.h"
#include "HostWindow.h"
#include "HostedPlugin.h"
#include "PluginPaths.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

using namespace tamborell::testhost;
using namespace tamborell::gui;

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;

    const juce::Point<float> optionsButton { 849.0f, 35.0f };
    constexpr int menuBorder = 2, menuItemHeight = 24, menuSeparatorHeight = menuItemHeight / 10;

    // The rows of the options menu, and how many separators lie above each.
    constexpr int notificationsRow = 2, skinRow = 5, rowsInMenu = 9, separatorsInMenu = 4;
    constexpr int separatorsAbove (int row) { return row >= 7 ? 4 : row >= 5 ? 3 : row >= 2 ? 2 : row >= 1 ? 1 : 0; }

    juce::File makerSettingsFile() { return juce::File ("~/Documents/Quillmere/Settings/Quillmere.qms"); }

    juce::String storedNotificationsSwitch()
    {
        const auto xml = juce::parseXML (makerSettingsFile());
        return xml != nullptr && xml->hasAttribute ("QM-pn1") ? xml->getStringAttribute ("QM-pn1") : juce::String ("missing");
    }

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
            makerSettingsFile().deleteFile();
            juce::File ("~/Documents/Quillmere/Settings/Tamborell.qms").deleteFile();
        }

        void TearDown() override
        {
            plugin.reset();
            GuiDriver::pump (50);
            makerSettingsFile().deleteFile();
            juce::File ("~/Documents/Quillmere/Settings/Tamborell.qms").deleteFile();
        }

        bool loadAndOpen()
        {
            std::string error;
            plugin = loadPlugin (GetParam(), deliverablePath (GetParam()), error);
            EXPECT_TRUE (plugin != nullptr) << error;

            if (plugin == nullptr)
                return false;

            plugin->prepare (sampleRate, blockSize);

            if (! plugin->openEditor (40, 30))
                return false;

            waitForEditorToSettle (*plugin, 500);
            driver.follow (*plugin);
            editorArea = toScreen (driver.getMapping(), { 0.0f, 0.0f, 915.0f, 585.0f });
            return true;
        }

        int scaled (int designPixels) const { return (int) std::lround (designPixels * driver.getMapping().scale); }

        /** Opens the menu with a click on the options button; its area on the screen. */
        juce::Rectangle<int> openMenu (const juce::String& name)
        {
            driver.moveTo (optionsButton.translated (-300.0f, 400.0f));
            GuiDriver::pump (150);
            const auto closed = driver.screenshot (name + "-closed");
            driver.click (optionsButton);
            GuiDriver::pump (500);
            const auto shown = driver.screenshot (name + "-open");
            return changedArea (closed, shown, editorArea.withTop (toScreen (driver.getMapping(), { 0, 46, 1, 1 }).getY()));
        }

        int rowCentre (juce::Rectangle<int> menu, int row, int separators) const
        {
            return menu.getY() + scaled (menuBorder + row * menuItemHeight + separators * menuSeparatorHeight + menuItemHeight / 2);
        }

        void clickAt (juce::Point<int> target)
        {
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
            const auto before = driver.screenshot (name + "-before");
            const juce::Point<int> target { menu.getX() + scaled (40), rowCentre (menu, row, separators) };
            driver.moveToScreen (target.translated (-10, 0));
            driver.moveToScreen (target);
            GuiDriver::pump (900);
            const auto after = driver.screenshot (name + "-open");

            const auto leftSide = changedArea (before, after, editorArea.withRight (menu.getX() - 1));
            const auto rightSide = changedArea (before, after, editorArea.withLeft (menu.getRight() + 1));
            return leftSide.getWidth() > rightSide.getWidth() ? leftSide : rightSide;
        }

        std::unique_ptr<HostedPlugin> plugin;
        GuiDriver driver;
        juce::Rectangle<int> editorArea;
    };

    //==============================================================================
    TEST_P (OptionsMenuGuiTest, OpensInsideTheWindowAndTheNotificationsSwitchGoesOffAndOnAgain)
    {
        ASSERT_TRUE (loadAndOpen());

        for (const auto& expected : { "0", "1" })
        {
            const auto menu = openMenu (juce::String ("notifications-") + expected);
            ASSERT_FALSE (menu.isEmpty()) << "no menu";

            // Inside the window, under the button: nine rows of 24 and four separators.
            EXPECT_TRUE (editorArea.contains (menu));
            EXPECT_NEAR (menu.getHeight(), scaled (2 * menuBorder + rowsInMenu * menuItemHeight + separatorsInMenu * menuSeparatorHeight), scaled (3));
            EXPECT_LE (menu.getY(), toScreen (driver.getMapping(), { 0, 60, 1, 1 }).getY());

            clickAt ({ menu.getX() + scaled (60), rowCentre (menu, notificationsRow, separatorsAbove (notificationsRow)) });
            EXPECT_TRUE (GuiDriver::waitUntil ([&] { return storedNotificationsSwitch() == expected; }, 3000))
                << "stored " << storedNotificationsSwitch();
        }
    }

    TEST_P (OptionsMenuGuiTest, ABrightnessStepBrightensTheSkinOnTheScreen)
    {
        ASSERT_TRUE (loadAndOpen());

        // The lower left of the background, which no menu covers.
        const auto probe = toScreen (driver.getMapping(), { 20.0f, 530.0f, 120.0f, 40.0f });
        const auto before = driver.screenshot ("brightness-before");

        const auto menu = openMenu ("brightness");
        ASSERT_FALSE (menu.isEmpty()) << "no menu";

        const auto skin = openSubMenu (menu, skinRow, separatorsAbove (skinRow), "skin");
        ASSERT_FALSE (skin.isEmpty()) << "no skin sub-menu";
        EXPECT_TRUE (editorArea.contains (skin));

        // Brightness is the sub-menu's first row; "+10%" is the ninth of its steps.
        const auto steps = openSubMenu (skin, 0, 0, "brightness-steps");
        ASSERT_FALSE (steps.isEmpty()) << "no brightness sub-menu";
        EXPECT_NEAR (steps.getHeight(), scaled (2 * menuBorder + 13 * menuItemHeight), scaled (3));

        clickAt ({ steps.getX() + scaled (30), rowCentre (steps, 8, 0) });
        GuiDriver::pump (1500);
        driver.moveTo ({ 450.0f, 560.0f });
        GuiDriver::pump (500);
        const auto after = driver.screenshot ("brightness-after");

        // Each channel rises by about 0.1 x 128 where it is not already white.
        const auto gain = meanBrightness (after, probe) - meanBrightness (before, probe);
        EXPECT_GT (gain, 6.0) << "see " << after.file.getFullPathName();
        EXPECT_LT (gain, 14.0) << "see " << after.file.getFullPathName();
    }

    TEST_P (OptionsMenuGuiTest, GuiSizeOneHundredAndTwentyFivePercentGivesTheHostALargerWindow)
    {
        ASSERT_TRUE (loadAndOpen());

        const auto menu = openMenu ("size");
        ASSERT_FALSE (menu.isEmpty()) << "no menu";

        constexpr int sizeRow = 6;
        const auto sizes = openSubMenu (menu, sizeRow, separatorsAbove (sizeRow), "size-items");
        ASSERT_FALSE (sizes.isEmpty()) << "no size sub-menu";
        EXPECT_NEAR (sizes.getHeight(), scaled (2 * menuBorder + 3 * menuItemHeight), scaled (3));

        clickAt ({ sizes.getX() + scaled (30), rowCentre (sizes, 2, 0) });

        ASSERT_TRUE (GuiDriver::waitUntil ([&]
        {
            const auto bounds = plugin->getEditorBounds();
            return bounds && bounds->width == 1143 && bounds->height == 731;
        }, 5000)) << "editor at " << (plugin->getEditorBounds() ? plugin->getEditorBounds()->width : 0)
                  << " x " << (plugin->getEditorBounds() ? plugin->getEditorBounds()->height : 0);

        GuiDriver::pump (500);
        driver.follow (*plugin);
        const auto shot = driver.screenshot ("size-125");
        EXPECT_NEAR (driver.getMapping().scale, 1.25, 0.002) << "see " << shot.file.getFullPathName();
    }

    INSTANTIATE_TEST_SUITE_P (Formats, OptionsMenuGuiTest, testing::ValuesIn (builtFormats()), formatName);
}
