// The window's side of the update notifications: the unread-count badge at the notifications
// button, and the list overlay that a click there opens.
#include "TamborellPluginWindow.h"
#include "engine/TamborellAudioProcessor.h"

void TamborellPluginWindow::buildNotifications()
{
    placeImageButton (notificationsButton, 11, 10, notificationsButtonX, notificationsButtonY, "Notifications");
    notificationsButton.setSize (notificationsButtonSize, notificationsButtonSize);
    // Held down while its list is open: a click shows it at once, the refresh keeps it true.
    notificationsButton.setClickingTogglesState (true);
    notificationsButton.onClick = [this] { showNotifications(); };

    addAndMakeVisible (notificationBadge);
    notificationBadge.setInterceptsMouseClicks (false, false);
    notificationBadge.setBounds (notificationsButtonX + 12, notificationsButtonY - 3, 11, 16);
    notificationBadge.count = processor->notifications.newCount;
    notificationBadge.repaint();

    // Added once: a skin rebuild builds the top bar again, but the overlay keeps its place.
    if (notificationWindow.getParentComponent() != this)
    {
        addChildComponent (notificationWindow, -1);
        notificationWindow.setBounds (getLocalBounds());
        notificationWindow.setAnchor (notificationsButtonX + 19, notificationsButtonY + 3);
    }
}

void TamborellPluginWindow::showNotifications()
{
    auto& notifications = processor->notifications;
    notificationWindow.clearNotifications();

    if (! notifications.areSwitchedOn())
    {
        notificationWindow.addNotification ("Notifications are switched off",
                                            "Switch them on in the options menu to hear of new versions.",
                                            "#", vortel::notification::faceIconWord);
        notificationWindow.showAnimated();
        return;
    }

    const auto records = notifications.getNewestBatch();

    for (const auto& record : records)
        notificationWindow.addNotification (record.title, record.message, record.link, record.tag);

    if (records.isEmpty())
        notificationWindow.addNotification ("No notifications", "There is nothing new for now.",
                                            "#", vortel::notification::faceIconWord);

    notificationWindow.showAnimated();

    notificationBadge.setSize (11, 16);
    notificationBadge.count = 0;
    notificationBadge.repaint();
    notifications.newCount = 0;
}
