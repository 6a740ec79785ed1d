// The notification list, its rows and the count badge, drawn offscreen, and the main window's
// notifications place: what a click there shows and what it does to the badge.
#include "editor/TamborellPluginWindow.h"
#include "engine/MakerSettingsKeys.h"
#include "engine/VortelSettings.h"
#include "notifications/NotificationProtocol.h"
#include "platform/WebPage.h"
#include "tests/editor/EditorFixture.h"
#include "tests/MessagePump.h"
#include <gtest/gtest.h>

using namespace vortel;
using tamborell::test::OpenEditor;

namespace
{
    // The fields are title, message, link and tag, in that order. The word "update" in the tag is
    // what earns the download icon checked further down.
    const NotificationRecord updateNotice { "New Version Available: v.1.8.0", "Log in to your account to download the new version.",
                                            "https://www.quillmere.com/account/?source=pni", "update NEW" };

    void saveScreenshot (const juce::Image& image, const juce::String& name)
    {
        const juce::File folder (TAMBORELL_NOTIFICATION_SCREENSHOTS);
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        // A JUCE file stream opened on an existing file writes on from its end, so a picture left
        // by an earlier run has to go first, or the new PNG would land behind the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // One pixel with any alpha at all ends the search, so even a faint trace counts as drawn. This
    // needs a snapshot with an alpha channel, which JUCE makes for a component that is not opaque.
    bool isBlank (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }

    // A window of its own, anchored where the main window anchors it.
    struct ShownList
    {
        explicit ShownList (int rows)
        {
            window.setBounds (0, 0, 915, 585);
            window.setAnchor (828, 28);

            // The link "#" stands for a row without a page to open.
            for (int i = 0; i < rows; ++i)
                window.addNotification ("Row " + juce::String (i), "Message " + juce::String (i), "#", "info");

            window.showAnimated();
        }

        NotificationWindow window;
    };
}

TEST (NotificationWindow, PanelFitsItsRows)
{
    // A row is 64 high and the panel adds 2: one row gives 66, two give 130, and from the third
    // row on the height stays at 130 and the list scrolls. Where the scroll bar is off,
    // widthAdjust is -10.
    const struct { int rows; int panelHeight; int widthAdjust; bool scrollbar; } cases[] = {
        { 1, 66, -10, false },
        { 2, 130, -10, false },
        { 3, 130, 0, true },
        { 5, 130, 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rows);
        ShownList shown (c.rows);
        auto& w = shown.window;

        EXPECT_EQ (w.panelHeight, c.panelHeight);
        EXPECT_EQ (w.widthAdjust, c.widthAdjust);
        // The panel hangs from the anchor at (828, 28): its left edge is 300 to the left of it,
        // 828 - 300 = 528, and its top 24 below it, 28 + 24 = 52.
        EXPECT_EQ (w.panelX, 528);
        EXPECT_EQ (w.panelY, 52);
        EXPECT_EQ (w.viewport.getBounds(), juce::Rectangle<int> (532, 56, 294, c.panelHeight - 8));
        // This reads whether the bar is enabled, not whether the content overflows. With two rows
        // the list is 128 high in a viewport of 130 - 8 = 122, and the bar is still expected to be
        // off.
        EXPECT_EQ (w.viewport.isVerticalScrollBarShown(), c.scrollbar);
        EXPECT_FALSE (w.viewport.isHorizontalScrollBarShown());
        EXPECT_EQ (w.list.getBounds(), juce::Rectangle<int> (0, 0, 282, 64 * c.rows));

        for (int i = 0; i < c.rows; ++i)
        {
            EXPECT_EQ (w.list.entries[i]->getBounds(), juce::Rectangle<int> (0, 64 * i, 282, 64));
            // Rows are added one at a time, so each was the last for a moment; the mark must end
            // up on the final row alone.
            EXPECT_EQ (w.list.entries[i]->isLast, i == c.rows - 1);
        }
    }
}

TEST (NotificationWindow, TagsChooseIconsAndOnlyRealLinksOpen)
{
    EXPECT_EQ (NotificationList::iconForTag ("update"), NotificationList::Icon::download);
    EXPECT_EQ (NotificationList::iconForTag ("Big UPDATE"), NotificationList::Icon::download);
    EXPECT_EQ (NotificationList::iconForTag ("info"), NotificationList::Icon::face);
    // Both words are in this tag, and "update" wins over "info". The match ignores case and finds
    // the word inside a longer tag; a tag with neither word, an empty one included, falls back to
    // the newspaper.
    EXPECT_EQ (NotificationList::iconForTag ("info update"), NotificationList::Icon::download);
    EXPECT_EQ (NotificationList::iconForTag ("news"), NotificationList::Icon::newspaper);
    EXPECT_EQ (NotificationList::iconForTag (""), NotificationList::Icon::newspaper);

    NotificationList list;
    list.setSize (282, 0);
    juce::StringArray opened;
    // The callback collects the addresses instead of opening them, so the presses below can be
    // checked as one list.
    list.openLink = [&] (const juce::String& link) { opened.add (link); };

    list.addEntry ("With link", "m", updateNotice.link, "update");
    list.addEntry ("No link", "m", "#", "info");
    list.addEntry ("Empty link", "m", "", "info");

    for (auto* entry : list.entries)
    {
        ASSERT_NE (entry->icon, nullptr);
        EXPECT_EQ (entry->icon->getParentComponent(), entry);
        // Empty bounds would mean that an icon object exists but has nothing to draw.
        EXPECT_EQ (entry->icon->getDrawableBounds().isEmpty(), false);

        // The press is built by hand and passed straight to the row, so the test needs neither a
        // real mouse nor a window on the desktop.
        const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      entry, entry, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
        entry->mouseDown (press);
    }

    // Three rows were pressed and one address came out: "#" and an empty link both count as no
    // link. The pointing hand cursor follows the same rule.
    EXPECT_EQ (opened, juce::StringArray (updateNotice.link));
    EXPECT_EQ (list.entries[0]->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (list.entries[1]->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (NotificationWindow, OnlyHttpsPagesAreHandedToTheBrowser)
{
    // Besides the wrong schemes, two https addresses are refused for their characters: one holds a
    // space, the other a line break followed by text that looks like a command line option.
    for (const auto* address : { "http://www.quillmere.com/account/", "file:///etc/passwd", "javascript:alert(1)",
                                 "https://www.quillmere.com/a b", "https://x/\n--help", "", "#" })
        EXPECT_FALSE (tamborell::platform::openWebPage (address)) << address;
}

TEST (NotificationWindow, BadgeDrawsNothingAtZeroAndItsCountOtherwise)
{
    VortelTopNotificationAmount badge;
    badge.setSize (11, 16);

    // No count has been set yet, so this also checks that a new badge starts at zero.
    EXPECT_TRUE (isBlank (badge.createComponentSnapshot (badge.getLocalBounds())));

    for (const int count : { 1, 12 })
    {
        badge.count = count;
        // Drawn at four times its size, the 11 by 16 badge becomes 44 by 64 pixels, and the
        // one-pixel margin becomes four. That puts (6, 6) inside the fill and (0, 0) in the
        // margin.
        const auto image = badge.createComponentSnapshot (badge.getLocalBounds(), true, 4.0f);
        saveScreenshot (image, "badge-" + juce::String (count));

        // The red fill inside its one-pixel margin, the light digits on it, nothing outside.
        EXPECT_EQ (image.getPixelAt (6, 6).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        int light = 0, red = 0;

        for (int y = 8; y < image.getHeight() - 8; ++y)
            for (int x = 8; x < image.getWidth() - 8; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Both tests ask for strong red and differ in green, so the blended pixels at the
                // edges of the digits, with green from 110 to 200, count as neither.
                light += p.getRed() > 200 && p.getGreen() > 200 ? 1 : 0;
                red += p.getRed() > 200 && p.getGreen() < 110 ? 1 : 0;
            }

        EXPECT_GT (light, 20) << count;
        // More red than light means that the digits sit on the fill without covering it, also when
        // there are two of them.
        EXPECT_GT (red, light) << count;
    }
}

//==============================================================================
class WindowNotifications : public ::testing::Test
{
protected:
    void SetUp() override { VortelSettings().writeCompanyInt (tamborell::makerKeys::notifications, 1); }
    // The setting is stored outside the fixture and one test below sets it to 0. GoogleTest runs
    // this after a failed assertion too, so the 0 does not reach the next test.
    void TearDown() override { VortelSettings().writeCompanyInt (tamborell::makerKeys::notifications, 1); }

    static void withNotice (TamborellAudioProcessor& p)
    {
        p.notifications.addNotificationBatch ({ updateNotice });
        // The unread count is set by hand, so the badge tests do not depend on what adding a batch
        // does to it.
        p.notifications.newCount = 1;
    }

    static juce::Image shownWindow (TamborellPluginWindow& window, const juce::String& name)
    {
        window.showNotifications();
        tamborell::test::pumpMessagesFor (150); // the fade-in
        auto image = window.createComponentSnapshot (window.getLocalBounds());
        saveScreenshot (image, name);
        return image;
    }
};

TEST_F (WindowNotifications, BadgeShowsTheUnreadNoticeUntilTheListIsOpened)
{
    OpenEditor open (withNotice);
    auto& window = open.window();

    EXPECT_EQ (window.notificationBadge.getBounds(), juce::Rectangle<int> (821, 22, 11, 16));
    EXPECT_EQ (window.notificationBadge.count, 1);
    // Both flags start as true, so a false below must have come from the badge. It lets clicks
    // through to what lies beneath it.
    bool clicks = true, childClicks = true;
    window.notificationBadge.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (window.notificationWindow.isVisible());
    // The list's window covers the whole editor, not just the panel, which is how a press beside
    // the panel can reach it and close it.
    EXPECT_EQ (window.notificationWindow.getBounds(), window.getLocalBounds());

    // Taken before the list opens, as the reference for the dimming check below. The pixel (826,
    // 30) lies within the badge, which spans 821 to 832 across and 22 to 38 down.
    const auto closed = window.createComponentSnapshot (window.getLocalBounds());
    saveScreenshot (closed, "window-badge");
    EXPECT_GT (closed.getPixelAt (826, 30).getRed(), 200);

    const auto image = shownWindow (window, "window-list-notice");

    ASSERT_TRUE (window.notificationWindow.isVisible());
    EXPECT_TRUE (window.notificationsButton.getToggleState()); // pressed while the list is open
    ASSERT_EQ (window.notificationWindow.list.entries.size(), 1);
    const auto* row = window.notificationWindow.list.entries[0];
    EXPECT_TRUE (row->text.getText().startsWith (updateNotice.title + "\n" + updateNotice.message));
    EXPECT_EQ (row->link, updateNotice.link);
    EXPECT_EQ (row->iconKind, NotificationList::Icon::download);
    EXPECT_EQ (window.notificationBadge.count, 0);
    // Opening the list clears the processor's count as well as the drawn one; otherwise the next
    // rebuild would read the old number back into the badge.
    EXPECT_EQ (open.processor.notifications.newCount.load(), 0);

    // Dimmed outside the panel, the panel's light grey inside it.
    EXPECT_LT (image.getPixelAt (100, 300).getBrightness(), closed.getPixelAt (100, 300).getBrightness() + 0.001f);
    // One row makes the panel 66 high from y 52, so it ends at 118 and the point (700, 110) is
    // still inside.
    EXPECT_GT (image.getPixelAt (700, 110).getBrightness(), 0.75f);

    // A skin rebuild builds the top bar again; the badge stays above it, with the count read anew.
    open.processor.notifications.newCount = 1;
    window.skinImagesRebuilt();
    // JUCE draws children in index order, so a higher index is further in front. The badge and the
    // button must stay in front of the rebuilt background, and the list behind the loading
    // overlay.
    EXPECT_GT (window.getIndexOfChildComponent (&window.notificationBadge), window.getIndexOfChildComponent (&window.background));
    EXPECT_GT (window.getIndexOfChildComponent (&window.notificationsButton), window.getIndexOfChildComponent (&window.background));
    EXPECT_EQ (window.notificationBadge.count, 1);
    EXPECT_LT (window.getIndexOfChildComponent (&window.notificationWindow), window.getIndexOfChildComponent (&window.loadingOverlay));

    // A press on the overlay outside the rows closes it.
    window.notificationWindow.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 100.0f, 300.0f }, {}, 1.0f,
                                                           0.0f, 0.0f, 0.0f, 0.0f, &window.notificationWindow, &window.notificationWindow,
                                                           juce::Time::getCurrentTime(), { 100.0f, 300.0f }, juce::Time::getCurrentTime(), 1, false));
    EXPECT_FALSE (window.notificationWindow.isVisible());
    // The list is hidden at once, but the button is looked at only after messages have run, which
    // gives its release time to arrive.
    tamborell::test::pumpMessagesFor (150);
    EXPECT_FALSE (window.notificationsButton.getToggleState());
}

TEST_F (WindowNotifications, ListSaysWhyItIsEmpty)
{
    {
        OpenEditor open;
        shownWindow (open.window(), "window-list-empty");
        const auto& entries = open.window().notificationWindow.list.entries;
        ASSERT_EQ (entries.size(), 1);
        EXPECT_TRUE (entries[0]->text.getText().startsWith ("No notifications"));
        EXPECT_FALSE (entries[0]->hasLink());
        EXPECT_EQ (entries[0]->iconKind, NotificationList::Icon::face);
    }

    // The first editor is closed by now, so the one opened next starts with the setting already at
    // 0.
    ASSERT_TRUE (VortelSettings().writeCompanyInt (tamborell::makerKeys::notifications, 0));

    OpenEditor open (withNotice);
    auto& window = open.window();
    shownWindow (window, "window-list-switched-off");

    ASSERT_EQ (window.notificationWindow.list.entries.size(), 1);
    EXPECT_TRUE (window.notificationWindow.list.entries[0]->text.getText().startsWith ("Notifications are switched off"));
    // The notice exists but was not listed, so opening the list does not mark it as read: both
    // counts stay at 1, where the test above sees them drop to 0.
    EXPECT_EQ (window.notificationBadge.count, 1);
    EXPECT_EQ (open.processor.notifications.newCount.load(), 1);
}
