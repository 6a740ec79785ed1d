// The update notice as a musician meets it in a host, with the real pointer: the unread badge
// at the notifications place, the list a click there opens, a click on the notice handing its
// page to the system's opener, and a click beside the list closing it. The notice comes from a
// fresh cache, since tests never go online; a recording stand-in for xdg-open takes the page.
#include "GuiDriver.h"
#include "HostWindow.h"
#include "HostedPlugin.h"
#include "PluginPaths.h"
#include "PreparedPlugin.h"

#include <gtest/gtest.h>
#include <cstdlib>

using namespace tamborell::testhost;
using namespace tamborell::gui;

namespace
{
    const juce::Point<float> notificationsPlace { 819.0f, 35.0f }, badgeCentre { 826.5f, 30.0f },
                             noticeRow { 650.0f, 90.0f }, panelInside { 760.0f, 112.0f }, besideList { 100.0f, 300.0f };

    class NotificationsGuiTest : public testing::TestWithParam<std::string>
    {
    protected:
        void SetUp() override
        {
            const juce::File cache ("~/Documents/Quillmere/Temp/News/Tamborell.qmn");
            ASSERT_TRUE (cache.getParentDirectory().createDirectory());
            ASSERT_TRUE (cache.replaceWithText ("<QuillmereNotice version=\"1.9.2\" tag=\"update NEW\"/>\r\n"));

            // xdg-open, as the plug-in finds it on the PATH, only writes down what it was given.
            const juce::File bin ("~/bin");
            ASSERT_TRUE (bin.createDirectory());
            const auto opener = bin.getChildFile ("xdg-open");
            ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + opened.getFullPathName() + "\"\n", false, false, "\n"));
            ASSERT_TRUE (opener.setExecutePermission (true));
            opened.deleteFile();
            setenv ("PATH", (bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin")).toRawUTF8(), 1);
        }

        void TearDown() override
        {
            plugin.reset();
            GuiDriver::pump (50);
        }

        bool loadAndOpen()
        {
            plugin = loadPrepared (GetParam(), 44100.0, 512);

            return plugin != nullptr && openFollowed (*plugin, driver);
        }

        const juce::File opened { juce::File ("~/opened-pages.txt") };
        std::unique_ptr<HostedPlugin> plugin;
        GuiDriver driver;
    };

    TEST_P (NotificationsGuiTest, BadgeListLinkAndClose)
    {
        ASSERT_TRUE (loadAndOpen());

        const auto before = driver.screenshot ("badge");
        const auto badge = before.atDesign (driver.getMapping(), badgeCentre + juce::Point<float> (0.0f, 3.0f));
        const auto outside = before.atDesign (driver.getMapping(), besideList);
        EXPECT_GT (badge.getRed(), 180) << "see " << before.file.getFullPathName();
        EXPECT_LT (badge.getGreen(), 120) << "see " << before.file.getFullPathName();

        driver.click (notificationsPlace);
        GuiDriver::pump (200); // the fade-in

        const auto shown = driver.screenshot ("list");
        const auto panel = shown.atDesign (driver.getMapping(), panelInside);
        const auto dimmed = shown.atDesign (driver.getMapping(), besideList);
        const auto badgeNow = shown.atDesign (driver.getMapping(), badgeCentre + juce::Point<float> (0.0f, 3.0f));
        EXPECT_GT (panel.getBrightness(), 0.75f) << "see " << shown.file.getFullPathName();
        EXPECT_LT (dimmed.getBrightness(), outside.getBrightness() * 0.7f + 0.01f) << "see " << shown.file.getFullPathName();
        EXPECT_LT (badgeNow.getRed(), 90) << "the badge is cleared; see " << shown.file.getFullPathName();

        driver.click (noticeRow);
        EXPECT_TRUE (GuiDriver::waitUntil ([this] { return opened.existsAsFile(); }, 5000));
        EXPECT_EQ (opened.loadFileAsString(), "https://www.quillmere.com/account/?source=pni\n");

        driver.click (besideList);
        GuiDriver::pump (200);
        const auto closed = driver.screenshot ("closed");
        EXPECT_NEAR (closed.atDesign (driver.getMapping(), besideList).getBrightness(), outside.getBrightness(), 0.02f)
            << "see " << closed.file.getFullPathName();
        EXPECT_LT (closed.atDesign (driver.getMapping(), badgeCentre + juce::Point<float> (0.0f, 3.0f)).getRed(), 90);
    }

    INSTANTIATE_TEST_SUITE_P (Formats, NotificationsGuiTest, testing::ValuesIn (builtFormats()), formatName);
}
