/*
 * Turns a press, a drag or a key on a numbered button into a step count, and moves a frame to the
 * playing step. The bar does its own pointer test and leads user choices through chooseStepCount,
 * which relights the numbers and sends a change message. The cursor has its own state and never
 * alters the count.
 */
#include "StepsWindow.h"
#include "StepGridImages.h"

namespace
{
    // Number n starts at x = 4 + 20 (n - 1), so 1 covers 4 to 22 and 2 starts at 24, with a
    // one-pixel gap at 23. The cursor starts one pixel earlier and is 21 wide, which frames a
    // number by one pixel on both sides.
    constexpr int countWidth = 19, countHeight = 16, countPitch = 20;
    constexpr int firstCountX = 4, indicatorWidth = 21;

    juce::String countFileName (int number, bool on)
    {
        // Number 7, unlit, gives "count-07-off.png".
        return "count-" + juce::String (number).paddedLeft ('0', 2) + (on ? "-on.png" : "-off.png");
    }

    void setButtonImages (juce::ImageButton& button, const juce::Image& normal, const juce::Image& down)
    {
        // An ImageButton draws its "down" image while toggled on as well as while pressed, so the
        // toggle state alone lights a number.
        button.setImages (false, false, true,
                          normal, 1.0f, juce::Colours::transparentBlack,
                          normal, 1.0f, juce::Colours::transparentBlack,
                          down, 1.0f, juce::Colours::transparentBlack);
    }
}

StepsWindow::StepsWindow()
{
    for (int n = 1; n <= numCounts; ++n)
    {
        onImages[(size_t) n - 1] = tamborell::stepGridImage (countFileName (n, true));
        offImages[(size_t) n - 1] = tamborell::stepGridImage (countFileName (n, false));
    }

    indicatorImage = tamborell::stepGridImage ("step-indicator.png");

    for (int n = 1; n <= numCounts; ++n)
    {
        auto* button = countButtons.add (new juce::ImageButton (juce::String (n)));
        button->setBounds (firstCountX + countPitch * (n - 1), 0, countWidth, countHeight);
        button->setClickingTogglesState (true);
        button->addListener (this);
        // The bar tests the pointer itself, so that a drag can run along the numbers.
        button->setInterceptsMouseClicks (false, false);
        setButtonImages (*button, offImages[(size_t) n - 1], onImages[(size_t) n - 1]);
        addAndMakeVisible (button);
    }

    indicator.setBounds (firstCountX - 1, 0, indicatorWidth, countHeight);
    indicator.setClickingTogglesState (true);
    indicator.addListener (this);
    indicator.setInterceptsMouseClicks (false, false);
    setButtonImages (indicator, indicatorImage, indicatorImage);
    addAndMakeVisible (indicator);
}

void StepsWindow::setNumSteps (int n)
{
    // A count of 4 lights indices 0 to 3, the numbers 1 to 4.
    numSteps = juce::jlimit (1, numCounts, n);

    for (int i = 0; i < countButtons.size(); ++i)
        countButtons.getUnchecked (i)->setToggleState (i < numSteps, juce::dontSendNotification);
}

void StepsWindow::chooseStepCount (juce::ImageButton* button)
{
    // The button's name is its count, so the names must stay plain numbers. The count is stored
    // before the message, whose listeners read it with getNumSteps.
    setNumSteps (button->getName().getIntValue());
    sendChangeMessage();
}

juce::ImageButton* StepsWindow::findCountButtonAt (juce::Point<int> position) const
{
    for (auto* button : countButtons)
        if (button->getBounds().contains (position))
            return button;

    return nullptr;
}

void StepsWindow::showStep (int step)
{
    // Steps past the last number are ignored too. Step 3 puts the frame at x = 3 + 60 = 63, around
    // number 4, which starts at 64.
    if (step < 0 || step >= numCounts || step == shownStep)
        return;

    indicator.setBounds (firstCountX - 1 + countPitch * step, 0, indicatorWidth, countHeight);
    shownStep = step;
}

bool StepsWindow::hitTest (int, int y)
{
    // The bar's lower edge lies over the top row of grid cells, which must stay the grid's.
    return y < countHeight;
}

void StepsWindow::mouseDown (const juce::MouseEvent& e)
{
    lastButton = findCountButtonAt (e.getPosition());

    if (lastButton != nullptr)
        chooseStepCount (lastButton);
}

void StepsWindow::mouseDrag (const juce::MouseEvent& e)
{
    auto* button = findCountButtonAt (e.getPosition());

    // Moving within one number sends nothing more. Over a gap lastButton becomes null, so going
    // from 5 into the gap and back chooses 5 again.
    if (button != nullptr && button != lastButton)
        chooseStepCount (button);

    lastButton = button;
}

void StepsWindow::mouseUp (const juce::MouseEvent&)
{
    lastButton = nullptr;
}

void StepsWindow::buttonClicked (juce::Button* button)
{
    // The buttons ignore the mouse, but a number pressed from the keyboard lands here: it chooses
    // its count like a click, so that the lit numbers keep showing the count the sequencer plays.
    for (auto* countButton : countButtons)
    {
        if (countButton == button)
        {
            // The key press has already toggled this one button; choosing the count sets all of
            // them again, so a lit number does not go dark by itself.
            chooseStepCount (countButton);
            return;
        }
    }

    // Reached by the cursor, the other button listened to: the count stays as it is, but listeners
    // are still told.
    sendChangeMessage();
}
