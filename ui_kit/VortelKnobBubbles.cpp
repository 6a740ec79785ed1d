// The knob's value bubble and value-entry bubble, and the knob operations that show them.
#include "VortelKnob.h"

namespace vortel
{
    namespace
    {
        constexpr int fadeMs = 300;

        // Both bubbles share the look of the slider popups: a rounded box in the bubble colours.
        void paintBubbleBox (juce::Graphics& g, juce::Component& owner, int w, int h)
        {
            const juce::Rectangle<float> box (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f);

            g.setColour (owner.findColour (juce::BubbleComponent::backgroundColourId));
            g.fillRoundedRectangle (box, 9.0f);

            g.setColour (owner.findColour (juce::BubbleComponent::outlineColourId));
            g.drawRoundedRectangle (box, 9.0f, 1.0f);
        }

        // Hides a bubble, fading a snapshot of it while it is on screen. Off screen nothing fades,
        // so a fade-in still under way is stopped and the alpha dropped at once: a bubble left
        // hidden at its full alpha would count as shown and never be made visible again. A bubble
        // hidden while its fade-in has not yet begun is hidden all the same.
        void hideBubble (juce::Component& bubble, juce::ComponentAnimator& animator)
        {
            if (! bubble.isVisible())
            {
                // Its snapshot may still be fading out; otherwise it must be ready to fade in again.
                if (! animator.isAnimating (&bubble))
                    bubble.setAlpha (0.0f);

                return;
            }

            if (bubble.isShowing())
            {
                animator.animateComponent (&bubble, bubble.getBounds(), 0.0f, fadeMs, true, 1.0, 1.0);
            }
            else
            {
                animator.cancelAnimation (&bubble, false);
                bubble.setAlpha (0.0f);
            }

            bubble.setVisible (false);
        }
    }

    //==============================================================================
    VortelKnob::VortelBubbleKnob::VortelBubbleKnob (VortelKnob& ownerKnob, float opacityToUse)
        : owner (&ownerKnob),
          font (ownerKnob.getLookAndFeel().getSliderPopupFont (ownerKnob)),
          opacity (opacityToUse)
    {
        setAlwaysOnTop (true);
        setLookAndFeel (&ownerKnob.getLookAndFeel());
        setAlpha (0.0f);
        setVisible (false);
        setInterceptsMouseClicks (false, false);
    }

    void VortelKnob::VortelBubbleKnob::setValueText (const juce::String& newText)
    {
        // A fade in progress is finished at once, so that a fading-out bubble can fade in again.
        animator.cancelAnimation (this, true);

        text = newText;
        const auto tw = (int) std::ceil (font.getStringWidthFloat (text));
        const auto knob = owner->getBounds();

        setBounds (knob.getX() + (knob.getWidth() - (tw + 20)) / 2,
                   knob.getBottom() + 5,
                   tw + 21,
                   3 + (int) (1.6f * font.getHeight()));
        repaint();
    }

    void VortelKnob::VortelBubbleKnob::fadeIn()
    {
        stopTimer();

        if (getAlpha() == 0.0f)
        {
            setVisible (true);
            animator.animateComponent (this, getBounds(), opacity, fadeMs, false, 1.0, 1.0);
        }
    }

    void VortelKnob::VortelBubbleKnob::fadeOut()
    {
        stopTimer();
        hideBubble (*this, animator);
    }

    void VortelKnob::VortelBubbleKnob::paint (juce::Graphics& g)
    {
        paintBubbleBox (g, *owner, getWidth(), getHeight());

        g.setFont (font);
        g.setColour (owner->findColour (juce::TooltipWindow::textColourId, true));
        g.drawFittedText (text, 0, 0, getWidth(), getHeight(), juce::Justification::centred, 1, 0.0f);
    }

    void VortelKnob::VortelBubbleKnob::timerCallback()
    {
        fadeOut();
        stopTimer();
    }

    //==============================================================================
    VortelKnob::VortelBubbleEditValueKnob::VortelBubbleEditValueKnob (VortelKnob& ownerKnob, float opacityToUse)
        : owner (&ownerKnob),
          opacity (opacityToUse)
    {
        setAlwaysOnTop (true);
        setLookAndFeel (&ownerKnob.getLookAndFeel());
        setAlpha (0.0f);
        setVisible (false);
        setWantsKeyboardFocus (true);

        editor.setJustification (juce::Justification::centred);
        editor.setFont (juce::Font (14.0f, juce::Font::plain));
        editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xff202020));
        editor.setText ("0", false);
        editor.addListener (this);
        addAndMakeVisible (editor);
    }

    VortelKnob::VortelBubbleEditValueKnob::~VortelBubbleEditValueKnob()
    {
        editor.removeListener (this);
    }

    void VortelKnob::VortelBubbleEditValueKnob::close()
    {
        stopTimer();
        hideBubble (*this, animator);
    }

    void VortelKnob::VortelBubbleEditValueKnob::animateIn()
    {
        animator.animateComponent (this, getBounds(), opacity, fadeMs, false, 1.0, 1.0);
    }

    void VortelKnob::VortelBubbleEditValueKnob::finishAnimation()
    {
        animator.cancelAnimation (this, true);
    }

    void VortelKnob::VortelBubbleEditValueKnob::paint (juce::Graphics& g)
    {
        paintBubbleBox (g, *owner, getWidth(), getHeight());
    }

    void VortelKnob::VortelBubbleEditValueKnob::timerCallback()
    {
        close();
        stopTimer();
    }

    void VortelKnob::VortelBubbleEditValueKnob::textEditorTextChanged (juce::TextEditor&)
    {
        // Typing changes nothing until Return.
    }

    void VortelKnob::VortelBubbleEditValueKnob::textEditorReturnKeyPressed (juce::TextEditor&)
    {
        auto* parameter = owner->getParameter();

        if (parameter == nullptr)
            return;

        // The parameter reads the text itself and keeps its value for a text it cannot read; the
        // editor then shows what the parameter actually took, ready for the next entry.
        parameter->setValueNotifyingHost (parameter->getValueForText (editor.getText()));

        editor.setText (parameter->getText (parameter->getValue(), 12), false);
        editor.selectAll();
        editor.grabKeyboardFocus();
    }

    void VortelKnob::VortelBubbleEditValueKnob::textEditorEscapeKeyPressed (juce::TextEditor&)
    {
        startTimer (250);
    }

    void VortelKnob::VortelBubbleEditValueKnob::textEditorFocusLost (juce::TextEditor&)
    {
        startTimer (500);
    }

    //==============================================================================
    void VortelKnob::showBubbleKnob()
    {
        if (valueBubble == nullptr)
        {
            valueBubble = std::make_unique<VortelBubbleKnob> (*this, bubbleOpacity);

            if (bubbleHost != nullptr)
                bubbleHost->addChildComponent (*valueBubble);
        }

        valueBubble->setValueText (getTextFromValue (getValue()));

        if (bubbleOpacity > valueBubble->getAlpha())
            valueBubble->fadeIn();
    }

    void VortelKnob::showEditValueBubble()
    {
        if (parameter == nullptr)
            return;

        auto* host = bubbleHost != nullptr ? bubbleHost : getParentComponent();

        if (editBubble == nullptr)
            editBubble = std::make_unique<VortelBubbleEditValueKnob> (*this, bubbleOpacity);

        if (host != nullptr && editBubble->getParentComponent() != host)
            host->addChildComponent (*editBubble);

        const auto text = parameter->getText (parameter->getValue(), 12);
        const auto knob = getBounds();
        const auto w = juce::jmax (50, knob.getWidth());

        editBubble->setBounds (knob.getX() - (w - knob.getWidth()) / 2, knob.getBottom() + 5, w, 28);

        auto& editor = editBubble->getEditor();
        editor.setBounds (0, -2, w, 28);
        editor.setText (text, false);
        editBubble->repaint();

        // A bubble still fading out from its last close is finished first, so that it opens now
        // instead of staying hidden behind its fading snapshot.
        editBubble->finishAnimation();

        if (bubbleOpacity >= editBubble->getAlpha())
        {
            editBubble->stopTimer();

            if (editBubble->getAlpha() == 0.0f)
            {
                editBubble->setVisible (true);
                editBubble->animateIn();
            }
        }

        editor.selectAll();
        editor.grabKeyboardFocus();
    }
}
