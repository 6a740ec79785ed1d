// The rotary control of the plug-in window. It draws itself from a filmstrip (one frame per
// position), shows its value in a fading bubble while it is used, offers a bubble for typing a
// value, carries a padlock badge while its parameter is locked against preset changes, and opens
// a context menu with "Edit Value" and the lock items.
//
// Dragging or scrolling only moves the slider value: the slider listener (the window) turns that
// into parameter changes with gestures. Only the value-entry bubble writes the parameter itself.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vortel
{
    class VortelKnob : public juce::Slider,
                       public juce::ActionBroadcaster
    {
    public:
        //==============================================================================
        /** The rounded box under the knob that shows its value text; it fades in while the knob
            is used and out shortly after. */
        class VortelBubbleKnob : public juce::Component,
                                 private juce::Timer
        {
        public:
            VortelBubbleKnob (VortelKnob& owner, float opacity);

            /** Takes a new text and sizes the bubble to it, centred 5 pixels below the knob. */
            void setValueText (const juce::String& newText);
            void fadeIn();
            void fadeOut();

            const juce::String& getText() const noexcept { return text; }
            float getOpacity() const noexcept { return opacity; }

            using juce::Timer::isTimerRunning;
            using juce::Timer::startTimer;
            using juce::Timer::stopTimer;

            void paint (juce::Graphics&) override;

        private:
            void timerCallback() override;

            juce::ComponentAnimator animator;
            VortelKnob* owner;
            juce::Font font;
            juce::String text;
            float opacity;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortelBubbleKnob)
        };

        //==============================================================================
        /** The rounded box under the knob with a one-line editor: Return applies the typed value
            to the parameter and leaves the bubble open for the next entry. */
        class VortelBubbleEditValueKnob : public juce::Component,
                                          private juce::Timer,
                                          private juce::TextEditor::Listener
        {
        public:
            VortelBubbleEditValueKnob (VortelKnob& owner, float opacity);
            ~VortelBubbleEditValueKnob() override;

            /** Fades the bubble out and hides it. */
            void close();

            juce::TextEditor& getEditor() noexcept { return editor; }
            float getOpacity() const noexcept { return opacity; }

            /** Fades the bubble in to its opacity. */
            void animateIn();

            /** Finishes a running fade at once, as if it had run to its end. */
            void finishAnimation();

            using juce::Timer::isTimerRunning;
            using juce::Timer::startTimer;
            using juce::Timer::stopTimer;

            void paint (juce::Graphics&) override;

        private:
            void timerCallback() override;

            void textEditorTextChanged (juce::TextEditor&) override;
            void textEditorReturnKeyPressed (juce::TextEditor&) override;
            void textEditorEscapeKeyPressed (juce::TextEditor&) override;
            void textEditorFocusLost (juce::TextEditor&) override;

            VortelKnob* owner;
            juce::TextEditor editor;
            float opacity;
            juce::ComponentAnimator animator;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortelBubbleEditValueKnob)
        };

        //==============================================================================
        explicit VortelKnob (const juce::String& knobName);
        ~VortelKnob() override;

        /** Draws the knob into the area; false, drawing nothing, without a usable filmstrip. */
        virtual bool drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float proportion);

        /** Binds the parameter, takes the filmstrip and places the knob at (x, y), one frame in size. */
        void setupFilmstrip (juce::AudioProcessorParameter* parameterToUse, const juce::Image& filmstripImage,
                             int numFramesInImage, int x, int y);

        /** Binds the parameter: range 0..1 with its steps, its value, its default for double-click
            and Alt-click, its name as the title. The lock is cleared. */
        void setParameter (juce::AudioProcessorParameter* parameterToUse);

        /** The component that holds the bubbles: the knob's parent. Set before any mouse event. */
        void setBubbleHost (juce::Component* host) noexcept { bubbleHost = host; }

        void addListeners (juce::Slider::Listener* sliderListener, juce::ActionListener* actionListener);

        /** The step of a discrete parameter in normalised units, or 0 for a continuous one. */
        double getStepInterval() const;

        /** The filmstrip frame that shows the current value. */
        int getFrameIndex();

        juce::Rectangle<float> getKnobArea() const;

        /** Places the padlock badge over the knob's top-left corner; its visibility is left to
            setLocked and visibilityChanged. */
        void showLockBadge();
        void setLocked (bool shouldBeLocked);

        /** Follows the parameter, unless the mouse is holding the knob. */
        void updateFromParameter();

        /** Closes an open value-entry bubble shortly (the window was clicked). */
        void dismissEditBubbleSoon();

        juce::String getTextFromValue (double value) override;

        void showContextMenu();
        void buildContextMenu();
        void addLockMenuItems();
        void handleMenuResult (int itemId);

        void showBubbleKnob();
        void showEditValueBubble();

        //==============================================================================
        juce::AudioProcessorParameter* getParameter() const noexcept { return parameter; }
        const juce::Image& getFilmstrip() const noexcept { return filmstrip; }
        int getNumFrames() const noexcept { return numFrames; }
        int getFrameWidth() const noexcept { return frameWidth; }
        int getFrameHeight() const noexcept { return frameHeight; }
        bool isMouseHeld() const noexcept { return mouseIsDown; }
        bool isEditValueEnabled() const noexcept { return editValueEnabled; }
        float getBubbleOpacity() const noexcept { return bubbleOpacity; }
        const juce::PopupMenu& getMenu() const noexcept { return menu; }
        juce::ImageComponent& getLockBadge() noexcept { return lockBadge; }
        VortelBubbleKnob* getValueBubble() const noexcept { return valueBubble.get(); }
        VortelBubbleEditValueKnob* getEditBubble() const noexcept { return editBubble.get(); }
        juce::Component* getBubbleHost() const noexcept { return bubbleHost; }

        //==============================================================================
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void visibilityChanged() override;
        void lookAndFeelChanged() override;
        void paint (juce::Graphics&) override;

    private:
        // The modifier state the handlers decide by; a left-handed mouse exchanges the buttons.
        juce::ModifierKeys readModifiers (const juce::MouseEvent&, bool exchangeButtons) const;

        // The knob and the component it sits in both take input.
        bool isUsable() const;

        // The data members; the window reads and writes the lock and left-handed flags directly.
        bool mouseIsDown = false;
        bool editValueEnabled = false;

    public:
        bool lockable = false;
        bool locked = false;

    private:
        juce::ImageComponent lockBadge;
        juce::Image lockImage;

    public:
        bool swapMouseButtons = false;

    private:
        int frameWidth = 0, frameHeight = 0;
        juce::Image filmstrip;
        int numFrames = 0;
        int maxFrame = 0;
        double rangeLength = 0.0;
        juce::PopupMenu menu;
        juce::AudioProcessorParameter* parameter = nullptr;
        float bubbleOpacity = 0.95f;
        std::unique_ptr<VortelBubbleKnob> valueBubble;
        std::unique_ptr<VortelBubbleEditValueKnob> editBubble;
        juce::Component* bubbleHost = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortelKnob)
    };
}
