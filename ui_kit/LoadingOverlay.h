// A full-window veil shown while the skin images are being rebuilt: a dimmed area with a dashed
// frame, a loading caption and dots that step on each timer tick.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vortel
{
    class LoadingOverlay : public juce::Component,
                           public juce::Timer
    {
    public:
        LoadingOverlay() = default;

        void paint (juce::Graphics&) override;
        void timerCallback() override;

        // The dots drawn after the caption: ".", "..", "..." or none.
        const juce::String& getDots() const noexcept { return dots; }

    private:
        // Kept while the overlay is hidden, so the next rebuild carries on where this one stopped.
        juce::String dots;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingOverlay)
    };
}
