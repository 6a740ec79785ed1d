// The notification list of the main window: an overlay over the whole window that dims it and
// shows a small rounded panel of rows below and left of the notifications button. A row shows
// an icon chosen by its tag, a bold title and a message, and opens its link when clicked. A
// click on the overlay outside the rows closes it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace vortel
{
    class NotificationList : public juce::Component
    {
    public:
        enum class Icon { download, face, newspaper };

        class NotificationEntry : public juce::Component
        {
        public:
            static constexpr int height = 64;

            explicit NotificationEntry (NotificationList& owner);

            void setContent (const juce::String& title, const juce::String& message,
                             const juce::String& link, const juce::String& tag);

            void paint (juce::Graphics&) override;
            void mouseDown (const juce::MouseEvent&) override;
            void mouseEnter (const juce::MouseEvent&) override;
            void mouseExit (const juce::MouseEvent&) override;

            bool hasLink() const { return link.isNotEmpty() && link != "#"; }

            bool isLast = true;
            bool isHovered = false;
            juce::AttributedString text;
            juce::String link;
            Icon iconKind = Icon::newspaper;
            std::unique_ptr<juce::Drawable> icon;

        private:
            NotificationList& owner;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationEntry)
        };

        NotificationList();

        void addEntry (const juce::String& title, const juce::String& message,
                       const juce::String& link, const juce::String& tag);
        void clearEntries();

        /** Which icon a tag chooses. */
        static Icon iconForTag (const juce::String& tag);

        juce::OwnedArray<NotificationEntry> entries;

        /** Opens a row's link; the system browser unless replaced. */
        std::function<void (const juce::String&)> openLink;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationList)
    };

    class NotificationWindow : public juce::Component
    {
    public:
        static constexpr int panelWidth = 300;

        NotificationWindow();

        /** The point the panel hangs from: it opens to the left of and below it. */
        void setAnchor (int x, int y);

        void addNotification (const juce::String& title, const juce::String& message,
                              const juce::String& link, const juce::String& tag);
        void clearNotifications();

        /** Sizes the panel for its rows and fades the overlay in. */
        void showAnimated();

        void resized() override;
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

        juce::ComponentAnimator animator;
        juce::Viewport viewport;
        NotificationList list;

        int panelHeight = 72;
        int widthAdjust = 0;   // -10 while no scrollbar is shown: the panel is drawn narrower
        int panelX = 0, panelY = 0;
        int anchorX = 0, anchorY = 0;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationWindow)
    };
}
