/*
 * Fills a popup menu with lock items, opens it without blocking and hands the choice back later
 * through a callback. The item ids tie the parts together: addLockItems puts them on the items,
 * showAtMouse passes the chosen one on, and actionMessageFor turns an id into message text. No
 * state is kept here, so a menu shows the lock state passed in when it was built.
 */
#include "ParameterMenu.h"
#include "TamborellWidgets.h"

namespace vortel::ParameterMenu
{
    juce::String actionMessageFor (int itemId)
    {
        // Locking and unlocking share one message, so its text alone doesn't tell which was
        // chosen. Unlike the menu captions, these texts are not translated.
        switch (itemId)
        {
            case lockItem:
            case unlockItem:        return "LockParameterUpdate";
            case lockAllItem:       return "LockParameterAll";
            case unlockAllItem:     return "unLockParameterAll";
            case learnItem:         return "midiLearning";
            case stopLearningItem:  return "midiLearnCancel";
            case removeLearnedItem: return "removeMidiLearned";
            default:                return {};
        }
    }

    std::unique_ptr<juce::Drawable> createPadlockIcon (bool closed, juce::Colour colour)
    {
        auto icon = closed ? juce::Drawable::createFromImageData (TamborellWidgets::padlockclosed_svg,
                                                                  TamborellWidgets::padlockclosed_svgSize)
                           : juce::Drawable::createFromImageData (TamborellWidgets::padlockopen_svg,
                                                                  TamborellWidgets::padlockopen_svgSize);
        // Only exact black is replaced; a picture that can't be decoded comes back as null.
        if (icon != nullptr)
            icon->replaceColour (juce::Colours::black, colour);

        return icon;
    }

    void addLockItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour)
    {
        // The icon shows the state the parameter is in now: open for "Lock", closed for "Unlock".
        if (locked)
            menu.addItem (unlockItem, juce::translate ("Unlock"), true, false, createPadlockIcon (true, iconColour));
        else
            menu.addItem (lockItem, juce::translate ("Lock"), true, false, createPadlockIcon (false, iconColour));

        menu.addSeparator();
        // Both are offered whatever the value of locked, which describes a single parameter.
        menu.addItem (lockAllItem, juce::translate ("Lock All"));
        menu.addItem (unlockAllItem, juce::translate ("Unlock All"));
    }

    void addLockSubMenu (juce::PopupMenu& menu, bool locked, juce::Colour iconColour)
    {
        juce::PopupMenu lockMenu;
        addLockItems (lockMenu, locked, iconColour);
        menu.addSubMenu (juce::translate ("Parameter Lock"), lockMenu);
    }

    juce::Image createLockBadgeImage()
    {
        // Decodes the picture anew on each call, so code that paints often should keep the result.
        return juce::ImageFileFormat::loadFrom (TamborellWidgets::padlockbadge_png, TamborellWidgets::padlockbadge_pngSize);
    }

    void showAtMouse (juce::PopupMenu& menu, juce::Component& control, std::function<void (int)> onResult)
    {
        const auto mouse = juce::Desktop::getMousePosition();
        const auto options = juce::PopupMenu::Options()
                                 .withTargetComponent (&control)
                                 // One pixel, not none: the menu then opens just off the pointer, so
                                 // that releasing a slow right-click chooses nothing.
                                 .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 })
                                 .withStandardItemHeight (24);

        // The choice arrives after this function has returned, so the callback owns onResult and
        // holds the control through a pointer that turns null on deletion.
        menu.showMenuAsync (options, [safeControl = juce::Component::SafePointer<juce::Component> (&control),
                                      onResult = std::move (onResult)] (int result)
        {
            // JUCE reports a dismissed menu as 0, so no item may use that id.
            if (result != 0 && safeControl != nullptr && onResult != nullptr)
                onResult (result);
        });
    }
}
