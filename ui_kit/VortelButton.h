// The image button of the plug-in window: a normal and a down picture, a short press flash for
// buttons that do not toggle, mouse-wheel switching and a left-handed mode. A button bound to a
// parameter (Bypass) shows the parameter's state, carries the lock badge and opens a context menu
// with the parameter-lock and MIDI-learn items; it never writes the parameter itself, its button
// listener does.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vortel
{
    class VortelButton : public juce::ImageButton,
                         public juce::ActionBroadcaster,
                         public juce::Timer
    {
    public:
        VortelButton();
        ~VortelButton() override = default;

        //==============================================================================
        // Gives the button its pictures at the opacity, sizes it to the normal picture and
        // remembers that picture's pixel size. There is no separate hover picture.
        void setButtonImages (const juce::Image& normal, const juce::Image& down, float opacity);

        // A plain button at (x, y) that is clicked on mouse-down; the caller sets imageScale and
        // the final bounds afterwards.
        void setupImageButton (const juce::Image& normal, const juce::Image& down, int x, int y,
                               juce::Button::Listener* listener);

        // A toggling button bound to the parameter (or to none when it is null), lockable when bound,
        // sized to its pictures drawn at 1 / imageScale.
        void setupParameterButton (juce::AudioProcessorParameter* parameter,
                                   const juce::Image& normal, const juce::Image& down);

        // A button that is not lockable always counts as locked.
        void setLockable (bool shouldBeLockable);
        void setLocked (bool shouldBeLocked);

        // Shows the bound parameter's state (on above 0.5); does nothing without a parameter.
        void updateFromParameter();

        juce::AudioProcessorParameter* getParameter() const noexcept { return parameter; }

        //==============================================================================
        // The context menu, rebuilt from the lock and learn flags before every showing.
        void buildContextMenu();
        const juce::PopupMenu& getContextMenu() const noexcept { return menu; }

        // Applies a chosen menu item to the button and sends the item's action message.
        void handleMenuResult (int itemId);

        // The down picture while the button is on, else the normal one: a press by itself does not
        // change the picture (the press flash of a non-toggling button does).
        juce::Image getCurrentImage() const;

        //==============================================================================
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void visibilityChanged() override;
        void lookAndFeelChanged() override;
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        // The press flash of a non-toggling button ends here.
        void timerCallback() override;

        //==============================================================================
        // The images are drawn at 1 / imageScale of their pixel size (2 for double-resolution skins).
        int imageScale = 1;

    private:
        int imageWidth = 1, imageHeight = 1;

    public:
        bool midiLearnable = false;
        int learnState = 0; // 0 none, 1 learning, 2 learned
        int learnedCC = -1;

    private:
        juce::ImageComponent lockBadge;
        juce::Image lockImage;
        juce::PopupMenu menu;

    public:
        bool lockable = false;
        bool locked = false;
        bool swapMouseButtons = false;

    private:
        juce::AudioProcessorParameter* parameter = nullptr;

        // The opacity given with the pictures, kept for painting them.
        float imageOpacity = 1.0f;

        // When the press flash may end, on the millisecond counter. The toolkit's timers can fire
        // early by as long as their thread was idle before the start, so the end is checked.
        juce::uint32 pressFlashEnd = 0;

        // The real-time modifier state, with the mouse buttons exchanged for a left-handed user
        // when asked.
        juce::ModifierKeys readModifiers (const juce::MouseEvent&, bool exchangeButtons) const;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortelButton)
    };
}
