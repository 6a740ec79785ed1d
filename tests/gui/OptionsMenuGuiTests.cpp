// The options menu as a user works it in a host: it opens inside the window from the options
// button, the notifications switch goes off and on again in the maker-wide file, and a
// brightness step chosen two sub-menus deep re-renders the skin on the screen, and the 125 % size
// gives the host a window of 1143 x 731.
#include "OptionsMenuGuiTest.h"

using namespace tamborell::testhost;
using namespace tamborell::gui;

namespace
{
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
