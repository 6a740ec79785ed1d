// The step grid of the sequencer section: six rows of 32 step buttons, one row per instrument with
// the bass drum at the bottom. A click switches the step under the pointer; a drag switches each
// further step it enters once. The grid only shows and collects: the main window copies its
// toggle states into the processor on every change message, and the processor's grid back into it.
#pragma once

#include "engine/Instrument.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <cstdint>

class SequencerWindow : public juce::Component,
                        public juce::Button::Listener,
                        public juce::ChangeBroadcaster
{
public:
    static constexpr int numRows = tamborell::numInstruments;
    static constexpr int numColumns = tamborell::numSteps;
    static constexpr int numBuiltInPatterns = 9;
    static constexpr int builtInPatternLength = 16;

    /** The built-in rhythms, 16 steps each: [pattern][row in instrument order][step], 0 or 1. */
    using PatternTable = std::array<std::array<std::array<uint8_t, builtInPatternLength>, numRows>, numBuiltInPatterns>;

    SequencerWindow();
    ~SequencerWindow() override = default;

    /** Shows columns 0..n-1 and hides the rest; toggle states stay as they are. n is brought into
        1..32. Sends no message. */
    void setNumSteps (int n);
    int getNumSteps() const noexcept { return numSteps; }

    /** The visible step button under a point of this component, or null. A hidden column is
        empty skin: a click there must not change a step the user cannot see. */
    juce::ImageButton* findStepButtonAt (juce::Point<int> position) const;

    /** Both halves of all 32 columns get pattern k's 16 steps (without notification), the grid
        shows 32 columns, then one change message. A k outside the table does nothing. */
    void loadBuiltInPattern (int k);

    /** The pattern menu's names of the built-in rhythms, in table order. */
    static const char* const builtInPatternNames[numBuiltInPatterns];

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;

    //==============================================================================
    /** Index = instrument; each row holds its 32 step buttons in column order. A step is on when
        its button's toggle state is on. */
    std::array<juce::OwnedArray<juce::ImageButton>, numRows> rows;

    /** The step button the pointer last switched during this press, null over a gap. */
    juce::ImageButton* lastButton = nullptr;

    /** Set A (columns 0-3 of every eight) and set B (4-7), on and off. */
    juce::Image stepOnA, stepOffA, stepOnB, stepOffB;

    const PatternTable& builtInPatterns;

    /** For the row "Randomize" buttons and "Random Pattern". */
    juce::Random random;

private:
    int numSteps = numColumns;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerWindow)
};
