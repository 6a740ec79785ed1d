// What the knobs' and parameter buttons' context menus have in common: the item ids, the padlock
// items with their icons, the action message each item sends, the lock badge picture, and showing
// the menu at the pointer with a completion that never reaches a deleted control.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace vortel::ParameterMenu
{
    enum ItemId
    {
        lockItem = 1,
        unlockItem = 2,
        lockAllItem = 3,
        unlockAllItem = 4,
        learnItem = 5,
        stopLearningItem = 6,
        removeLearnedItem = 7,
        editValueItem = 8
    };

    // The message a control sends after the item was chosen; empty for items that send none.
    juce::String actionMessageFor (int itemId);

    // "Lock" (open padlock) or "Unlock" (closed padlock), a separator, "Lock All", "Unlock All";
    // the icons are filled with iconColour so that they show the current state.
    void addLockItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour);

    // The same items as the sub-menu "Parameter Lock".
    void addLockSubMenu (juce::PopupMenu& menu, bool locked, juce::Colour iconColour);

    // The padlock icons, freshly decoded from the embedded vector pictures and recoloured.
    std::unique_ptr<juce::Drawable> createPadlockIcon (bool closed, juce::Colour colour);

    // The 64 x 64 closed-padlock picture of the lock badge.
    juce::Image createLockBadgeImage();

    // Shows the menu beside the pointer, targeted at the control, with items 24 pixels high. onResult
    // gets the chosen id; it is not called for a dismissed menu or when the control has been
    // deleted in the meantime.
    void showAtMouse (juce::PopupMenu& menu, juce::Component& control, std::function<void (int)> onResult);
}
