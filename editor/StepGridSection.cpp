// The step grid and the step-count bar in the window: where they sit, how their changes reach the
// processor's sequencer, and how the processor's grid, step count and playing step reach them.
#include "TamborellPluginWindow.h"
#include "engine/TamborellAudioProcessor.h"

void TamborellPluginWindow::buildStepGrid()
{
    // The bar lies over the grid's top edge, so that column c of the grid and count c + 1 share
    // the window's x = 150 + 20 c.
    addAndMakeVisible (sequencerWindow);
    sequencerWindow.setBounds (148, 410, 645, 145);
    sequencerWindow.addChangeListener (this);

    addAndMakeVisible (stepsWindow);
    stepsWindow.setBounds (146, 413, 645, 20);
    stepsWindow.addChangeListener (this);

    showProcessorGrid();
}

void TamborellPluginWindow::showProcessorGrid()
{
    auto& sequencer = processor->arpeggiator;

    for (size_t row = 0; row < sequencer.grid.size(); ++row)
    {
        for (size_t column = 0; column < (size_t) SequencerWindow::numColumns; ++column)
        {
            const bool on = sequencer.grid[row][column].load();
            stepsShown[row][column] = on;
            sequencerWindow.rows[row].getUnchecked ((int) column)->setToggleState (on, juce::dontSendNotification);
        }
    }

    const auto steps = juce::jlimit (1, tamborell::numSteps, processor->stepCount.load());
    sequencerWindow.setNumSteps (steps);
    stepsWindow.setNumSteps (steps);
}

void TamborellPluginWindow::followPlayingStep()
{
    stepsWindow.showStep (processor->arpeggiator.currentStep.load (std::memory_order_relaxed));
}

void TamborellPluginWindow::copyGridToProcessor()
{
    auto& sequencer = processor->arpeggiator;

    // Every step the user switched, hidden ones too (a row action may have changed steps beyond
    // the count), and only those: a state or re-draw that reached the processor meanwhile keeps
    // the steps the user did not touch.
    for (size_t row = 0; row < sequencer.grid.size(); ++row)
    {
        for (size_t column = 0; column < (size_t) SequencerWindow::numColumns; ++column)
        {
            const bool on = sequencerWindow.rows[row].getUnchecked ((int) column)->getToggleState();

            if (on != stepsShown[row][column])
            {
                sequencer.grid[row][column] = on;
                stepsShown[row][column] = on;
            }
        }
    }
}

void TamborellPluginWindow::stepGridChanged (juce::ChangeBroadcaster* source)
{
    if (source == &sequencerWindow)
    {
        copyGridToProcessor();
    }
    else if (source == &stepsWindow)
    {
        processor->setStepCount (stepsWindow.getNumSteps());
        sequencerWindow.setNumSteps (processor->stepCount);
    }

    // A state, preset or cycle that re-drew the random rows changed the processor's grid. The
    // flag is cleared before the grid is read, so a change made meanwhile is shown next time; the
    // buttons take the states without notification, since copying them back could undo a re-draw
    // the audio thread made in between.
    if (processor->gridChanged.exchange (false))
        showProcessorGrid();
}
