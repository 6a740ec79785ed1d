#include "NotificationWindow.h"
#include "NotificationProtocol.h"
#include "TamborellNotificationIcons.h"
#include "platform/WebPage.h"
#include "ui_kit/VortelLookAndFeel.h"

namespace vortel
{
    namespace
    {
        const juce::Colour textColour { 0xff202020 };

        std::unique_ptr<juce::Drawable> loadIcon (NotificationList::Icon kind)
        {
            int size = 0;
            const char* data = nullptr;

            switch (kind)
            {
                case NotificationList::Icon::download:  data = TamborellNotificationIcons::getNamedResource ("notifydownload_svg", size); break;
                case NotificationList::Icon::face:      data = TamborellNotificationIcons::getNamedResource ("notifyface_svg", size); break;
                case NotificationList::Icon::newspaper: data = TamborellNotificationIcons::getNamedResource ("notifynews_svg", size); break;
            }

            if (data == nullptr)
                return {};

            return juce::Drawable::createFromImageData (data, (size_t) size);
        }
    }

    //==============================================================================
    NotificationList::NotificationEntry::NotificationEntry (NotificationList& o) : owner (o) {}

    void NotificationList::NotificationEntry::setContent (const juce::String& title, const juce::String& message,
                                                          const juce::String& newLink, const juce::String& tag)
    {
        text.clear();
        text.append (title + "\n", juce::Font (VortelLookAndFeel::getBoldTypeface()).withHeight (14.0f), textColour);
        text.append (message + "\n", juce::Font (VortelLookAndFeel::getRegularTypeface()).withHeight (14.0f), textColour);
        text.setJustification (juce::Justification::left);
        text.setWordWrap (juce::AttributedString::byWord);
        text.setLineSpacing (0.0f);

        link = newLink;
        setMouseCursor (hasLink() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

        iconKind = iconForTag (tag);

        if (icon != nullptr)
            removeChildComponent (icon.get());

        icon = loadIcon (iconKind);

        if (icon != nullptr)
        {
            addAndMakeVisible (*icon);
            icon->setTransformToFit ({ 5.0f, 5.0f, 15.0f, 15.0f }, juce::RectanglePlacement::centred);
            icon->replaceColour (juce::Colours::black, textColour);
            icon->setInterceptsMouseClicks (false, false);
        }

        repaint();
    }

    void NotificationList::NotificationEntry::paint (juce::Graphics& g)
    {
        const auto w = getWidth(), h = getHeight();

        if (isHovered)
        {
            g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).brighter (0.08f).withAlpha ((juce::uint8) 0xf2));
            g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) (h - 6), 9.0f);
        }

        text.draw (g, juce::Rectangle<int> (26, 4, w - 30, h - 6).toFloat());

        if (! isLast)
        {
            g.setColour (textColour);
            g.drawLine (0.0f, (float) (h - 3), (float) w, (float) (h - 3));
        }
    }

    void NotificationList::NotificationEntry::mouseDown (const juce::MouseEvent&)
    {
        if (hasLink() && owner.openLink != nullptr)
            owner.openLink (link);
    }

    void NotificationList::NotificationEntry::mouseEnter (const juce::MouseEvent&)
    {
        isHovered = true;
        repaint();
    }

    void NotificationList::NotificationEntry::mouseExit (const juce::MouseEvent&)
    {
        isHovered = false;
        repaint();
    }

    //==============================================================================
    NotificationList::NotificationList()
    {
        // Links come from the plug-in itself; anything but https is not opened all the same.
        openLink = [] (const juce::String& address) { tamborell::platform::openWebPage (address); };
    }

    NotificationList::Icon NotificationList::iconForTag (const juce::String& tag)
    {
        if (tag.containsIgnoreCase (notification::downloadIconWord))
            return Icon::download;

        if (tag.containsIgnoreCase (notification::faceIconWord))
            return Icon::face;

        return Icon::newspaper;
    }

    void NotificationList::addEntry (const juce::String& title, const juce::String& message,
                                     const juce::String& link, const juce::String& tag)
    {
        auto* entry = entries.add (std::make_unique<NotificationEntry> (*this));
        addAndMakeVisible (entry);

        const auto count = entries.size();
        entry->setBounds (0, NotificationEntry::height * (count - 1), getWidth(), NotificationEntry::height);
        entry->setContent (title, message, link, tag);
        setBounds (0, 0, getWidth(), NotificationEntry::height * count);

        if (count > 1)
        {
            entries[count - 2]->isLast = false;
            entries[count - 2]->repaint();
        }
    }

    void NotificationList::clearEntries()
    {
        entries.clear();
    }

    //==============================================================================
    NotificationWindow::NotificationWindow()
    {
        setAlwaysOnTop (true);
        viewport.setScrollBarThickness (12);
    }

    void NotificationWindow::setAnchor (int x, int y)
    {
        anchorX = x;
        anchorY = y;
        resized();
    }

    void NotificationWindow::addNotification (const juce::String& title, const juce::String& message,
                                              const juce::String& link, const juce::String& tag)
    {
        list.addEntry (title, message, link, tag);
    }

    void NotificationWindow::clearNotifications()
    {
        list.clearEntries();
    }

    void NotificationWindow::showAnimated()
    {
        const auto k = list.entries.size();
        widthAdjust = k <= 2 ? -10 : 0;
        panelHeight = k < 2 ? 66 : 130;

        viewport.setScrollBarsShown (k > 2, false, false, false);

        resized();
        repaint();
        animator.fadeIn (this, 35);
    }

    void NotificationWindow::resized()
    {
        panelX = anchorX - panelWidth;
        panelY = anchorY + 24;

        addAndMakeVisible (viewport);
        viewport.setBounds (panelX + 4, panelY + 4, panelWidth - 6, panelHeight - 8);
        viewport.setScrollBarThickness (12);

        list.setSize (panelWidth - 18, NotificationList::NotificationEntry::height * list.entries.size());

        for (auto* entry : list.entries)
            entry->setSize (list.getWidth(), NotificationList::NotificationEntry::height);

        viewport.setViewedComponent (&list, false);
    }

    void NotificationWindow::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0x73000000));

        const juce::Rectangle<float> panel ((float) panelX + 0.5f, (float) panelY + 0.5f,
                                            (float) (panelWidth + widthAdjust - 1), (float) (panelHeight - 1));
        g.setColour (juce::Colour (0xf2d2d2d2));
        g.fillRoundedRectangle (panel, 9.0f);
        g.setColour (juce::Colour (0x73969696));
        g.drawRoundedRectangle (panel, 9.0f, 1.0f);
    }

    void NotificationWindow::mouseDown (const juce::MouseEvent&)
    {
        if (getAlpha() <= 0.0f)
            return;

        if (isShowing())
            animator.animateComponent (this, getBounds(), 0.0f, 35, true, 1.0, 1.0);

        setVisible (false);
    }
}
