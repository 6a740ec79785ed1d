/*
 * Text and font are stored by the setters, which ask for a repaint, and drawn later by paint.
 * Alpha starts at zero and doubles as the record of a fade-in, which fadeOut checks before hiding
 * and notifying.
 */
#include "VortelBubble.h"

namespace vortel
{
    VortelBubble::VortelBubble (float bubbleOpacity)
        : opacity (bubbleOpacity)
    {
        setAlwaysOnTop (true);
        setAlpha (0.0f);
        setVisible (false);
    }

    void VortelBubble::setText (const juce::String& newText)
    {
        text = newText;
        repaint();
    }

    void VortelBubble::setFont (const juce::Font& newFont)
    {
        if (newFont != font)
        {
            font = newFont;
            repaint();
        }
    }

    void VortelBubble::fadeOut()
    {
        // Never faded in: nothing to hide.
        if (getAlpha() == 0.0f)
            return;

        // A proxy fades while the bubble itself is hidden at once, keeping its own alpha.
        if (isShowing())
            animator.animateComponent (this, getBounds(), 0.0f, 300, true, 1.0, 1.0);

        // Must follow the isShowing test: hidden first, the bubble would vanish without a fade.
        setVisible (false);
        // Delivered asynchronously, so listeners run after this returns.
        sendChangeMessage();
    }

    void VortelBubble::mouseDown (const juce::MouseEvent&)
    {
        fadeOut();
    }

    void VortelBubble::paint (juce::Graphics& g)
    {
        // Half a pixel inset keeps the outline unclipped: at width 100 its path runs from 0.5 to
        // 99.5, its stroke from 0 to 100.
        const auto area = getLocalBounds().toFloat().reduced (0.5f);

        g.setColour (findColour (juce::BubbleComponent::backgroundColourId));
        g.fillRoundedRectangle (area, 4.0f);

        g.setColour (findColour (juce::BubbleComponent::outlineColourId));
        g.drawRoundedRectangle (area, 4.0f, 1.0f);

        g.setFont (font);
        g.setColour (findColour (juce::TooltipWindow::textColourId, true));
        g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
    }
}
