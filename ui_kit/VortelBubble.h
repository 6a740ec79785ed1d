// A rounded speech bubble with one line of text. Its owner fades it in with the bubble's own
// animator; a click on it, or fadeOut, hides it and tells change listeners.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vortel
{
    class VortelBubble : public juce::Component,
                         public juce::ChangeBroadcaster
    {
    public:
        explicit VortelBubble (float opacity);

        void setText (const juce::String& newText);
        const juce::String& getText() const noexcept { return text; }
        void setFont (const juce::Font& newFont);
        void fadeOut();

        // The opacity the owner asked for when it made the bubble.
        float getOpacity() const noexcept { return opacity; }

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        juce::ComponentAnimator animator;

    private:
        juce::String text;
        juce::Font font;
        float opacity;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortelBubble)
    };
}
