// The step-count bar above the step grid: 32 numbered buttons, and the frame (the step cursor)
// that marks the step the sequencer plays. A click or drag onto number n makes the pattern n steps
// long. The bar only shows and collects: the main window takes its count into the processor on
// every change message and moves the cursor from its refresh timer.
#pragma once

#include "engine/Instrument.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

class StepsWindow : public juce::Component,
                    public juce::Button::Listener,
                    public juce::ChangeBroadcaster
{
public:
    static constexpr int numCounts = tamborell::numSteps;

    /** Where the cursor is before it was first placed: no step. */
    static constexpr int noStepShown = -42;

    StepsWindow();
    ~StepsWindow() override = default;

    /** Lights numbers 1..n and darkens the rest, without notification or change message. n is
        brought into 1..32. */
    void setNumSteps (int n);
    int getNumSteps() const noexcept { return numSteps; }

    /** Takes the count named by the button, as setNumSteps, then sends a change message. */
    void chooseStepCount (juce::ImageButton* button);

    /** The count button under a point of this component, or null. */
    juce::ImageButton* findCountButtonAt (juce::Point<int> position) const;

    /** Frames count button s + 1. A negative step (the sequencer has not started) or the step
        already shown leaves the cursor where it is. */
    void showStep (int step);
    int getShownStep() const noexcept { return shownStep; }

    /** Only the band of the numbers and the cursor takes the mouse. */
    bool hitTest (int x, int y) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    /** A count button pressed other than by the pointer (from the keyboard) chooses its count. */
    void buttonClicked (juce::Button*) override;

    //==============================================================================
    /** Named "1" to "32". */
    juce::OwnedArray<juce::ImageButton> countButtons;

    /** The count button the pointer last chose during this press, null over a gap. */
    juce::ImageButton* lastButton = nullptr;

    std::array<juce::Image, numCounts> onImages, offImages;
    juce::Image indicatorImage;

    /** The step cursor. */
    juce::ImageButton indicator { "indicator" };

private:
    int shownStep = noStepShown;
    int numSteps = numCounts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepsWindow)
};
