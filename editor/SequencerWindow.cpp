#include "SequencerWindow.h"
#include "StepGridImages.h"

namespace
{
    constexpr int cellSize = 19, cellPitch = 20;

    // Rows in instrument order; every rhythm has all sixteen maracas steps on.
    SequencerWindow::PatternTable makeBuiltInPatterns()
    {
        using Steps = std::initializer_list<int>;
        const Steps maracas { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
        const std::array<std::array<Steps, 5>, SequencerWindow::numBuiltInPatterns> table {{
            // bass drum, conga low, conga high, bongo, claves
            {{ { 0, 2, 4, 6, 8, 10, 12, 14 }, { 6, 7, 14, 15 }, { 0, 3, 8, 11 }, {}, { 0, 3, 6, 10, 12 } }},                        // Rumba
            {{ { 0, 4, 6, 8, 12, 14 }, { 0, 4, 6, 8, 12, 14 }, { 1, 3, 5, 7, 9, 11, 13, 15 }, {}, { 0, 3, 6, 10, 12 } }},            // Beguine
            {{ { 0, 2, 4, 6, 8, 10, 12, 14 }, { 4, 12 }, { 0, 2, 7, 9, 11 }, {}, { 0, 4, 6, 8, 12, 14 } }},                          // Samba
            {{ { 0, 4, 8, 12 }, { 6, 7, 14, 15 }, { 2, 10 }, { 0, 2, 4, 6, 8, 10, 12, 14 }, { 0, 4, 6, 8, 12, 14 } }},               // Mambo
            {{ { 0, 2, 4, 6, 8, 10, 12, 14 }, { 0, 4, 6, 8, 12, 14 }, { 2, 3, 10, 11 }, { 0, 2, 4, 5, 6, 8, 10, 12, 13, 14 }, { 0, 3, 6, 10, 12 } }}, // Chacha
            {{ { 0, 4, 6, 8, 12, 14 }, { 6, 7, 14, 15 }, { 2, 10 }, { 0, 2, 4, 5, 7, 8, 10, 12, 13, 15 }, { 0, 4, 6, 8, 12, 14 } }}, // Guaracha
            {{ { 0, 3, 4, 7, 8, 11, 12, 15 }, { 6, 7, 14, 15 }, { 2, 10 }, { 0, 2, 4, 6, 7, 8, 10, 12, 14, 15 }, { 0, 4, 6, 8, 12, 14 } }}, // Afro Cuban
            {{ { 0, 2, 4, 6, 8, 10, 12, 14 }, { 5, 7, 13, 15 }, { 0, 3, 8, 11 }, {}, {} }},                                          // Melenge
            {{ { 0, 2, 4, 6, 8, 10, 12, 14 }, { 5, 7, 13, 15 }, { 2, 3, 10, 11 }, {}, {} }},                                         // Samba Cansion
        }};

        SequencerWindow::PatternTable patterns {};

        for (size_t k = 0; k < table.size(); ++k)
        {
            for (size_t row = 0; row < table[k].size(); ++row)
                for (const auto step : table[k][row])
                    patterns[k][row][(size_t) step] = 1;

            for (const auto step : maracas)
                patterns[k][5][(size_t) step] = 1;
        }

        return patterns;
    }

    const SequencerWindow::PatternTable patternTable = makeBuiltInPatterns();
}

const char* const SequencerWindow::builtInPatternNames[numBuiltInPatterns] = {
    "Rumba", "Beguine", "Samba", "Mambo", "Chacha", "Guaracha", "Afro Cuban", "Melenge", "Samba Cansion"
};

SequencerWindow::SequencerWindow()
    : stepOnA (tamborell::stepGridImage ("step-a-on.png")),
      stepOffA (tamborell::stepGridImage ("step-a-off.png")),
      stepOnB (tamborell::stepGridImage ("step-b-on.png")),
      stepOffB (tamborell::stepGridImage ("step-b-off.png")),
      builtInPatterns (patternTable)
{
    for (int row = 0; row < numRows; ++row)
    {
        for (int column = 0; column < numColumns; ++column)
        {
            auto* button = rows[(size_t) row].add (new juce::ImageButton());
            button->setBounds (2 + cellPitch * column, 122 - cellPitch * row, cellSize, cellSize);
            button->setClickingTogglesState (true);
            button->addListener (this);
            // The grid tests the pointer itself, so that a drag can paint across the buttons.
            button->setInterceptsMouseClicks (false, false);

            // The look changes every four columns, so that a bar reads as four beats.
            const bool setB = column % 8 >= 4;
            const auto& off = setB ? stepOffB : stepOffA;
            const auto& on = setB ? stepOnB : stepOnA;
            button->setImages (false, false, true,
                               off, 1.0f, juce::Colours::transparentBlack,
                               off, 1.0f, juce::Colours::transparentBlack,
                               on, 1.0f, juce::Colours::transparentBlack);
            addAndMakeVisible (button);
        }
    }

    random.setSeedRandomly();
}

void SequencerWindow::setNumSteps (int n)
{
    numSteps = juce::jlimit (1, numColumns, n);

    for (auto& row : rows)
        for (int column = 0; column < row.size(); ++column)
            row.getUnchecked (column)->setVisible (column < numSteps);
}

juce::ImageButton* SequencerWindow::findStepButtonAt (juce::Point<int> position) const
{
    for (const auto& row : rows)
        for (auto* button : row)
            if (button->isVisible() && button->getBounds().contains (position))
                return button;

    return nullptr;
}

void SequencerWindow::loadBuiltInPattern (int k)
{
    if (! juce::isPositiveAndBelow (k, numBuiltInPatterns))
        return;

    for (size_t row = 0; row < (size_t) numRows; ++row)
    {
        for (int step = 0; step < builtInPatternLength; ++step)
        {
            const bool on = builtInPatterns[(size_t) k][row][(size_t) step] != 0;
            rows[row].getUnchecked (step)->setToggleState (on, juce::dontSendNotification);
            rows[row].getUnchecked (step + builtInPatternLength)->setToggleState (on, juce::dontSendNotification);
        }
    }

    setNumSteps (numColumns);
    sendChangeMessage();
}

void SequencerWindow::mouseDown (const juce::MouseEvent& e)
{
    lastButton = findStepButtonAt (e.getPosition());

    if (lastButton != nullptr)
        lastButton->triggerClick();
}

void SequencerWindow::mouseDrag (const juce::MouseEvent& e)
{
    // Each step the pointer enters is switched once; a gap forgets the last one, so coming back
    // onto the same step switches it again.
    auto* button = findStepButtonAt (e.getPosition());

    if (button != nullptr && button != lastButton)
        button->triggerClick();

    lastButton = button;
}

void SequencerWindow::mouseUp (const juce::MouseEvent&)
{
    lastButton = nullptr;
}

void SequencerWindow::buttonClicked (juce::Button*)
{
    // A click flips the toggle with a notification, so every switched step ends up here; JUCE
    // merges the messages of a drag into few callbacks of the listener.
    sendChangeMessage();
}
