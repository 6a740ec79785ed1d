// The tempo menu of the sequencer section: the step length as one of six note values, straight
// or triplet, and the label beside it that names the choice.
#include "TamborellPluginWindow.h"
#include "engine/TamborellAudioProcessor.h"

namespace
{
    struct TempoChoice
    {
        const char* text;
        int rateIndex;
        bool triplet;
    };

    // In menu order; item id = first tempo item + position.
    const TempoChoice tempoChoices[] = {
        { "BAR", 0, false },
        { "1/2", 1, false }, { "1/2T", 1, true },
        { "1/4", 2, false }, { "1/4T", 2, true },
        { "1/8", 3, false }, { "1/8T", 3, true },
        { "1/16", 4, false }, { "1/16T", 4, true },
        { "1/32", 5, false }, { "1/32T", 5, true },
    };

    static_assert (std::size (tempoChoices) == TamborellPluginWindow::numTempoItems);

    juce::String labelFor (const TempoChoice& choice)
    {
        return TRANS ("Tempo:") + " " + choice.text;
    }
}

void TamborellPluginWindow::updateTempoMenu()
{
    const int rate = processor->rateIndex;
    const bool triplet = processor->tripletMode;
    int chosen = -1;

    // A rate outside the table (a whole bar in triplets, say, from a file) ticks nothing and
    // leaves the label as it was.
    for (int i = 0; i < numTempoItems; ++i)
        if (tempoChoices[i].rateIndex == rate && tempoChoices[i].triplet == triplet)
            chosen = i;

    if (chosen >= 0)
        tempoLabel.setText (labelFor (tempoChoices[chosen]), juce::dontSendNotification);

    tempoMenu.clear();

    for (int i = 0; i < numTempoItems; ++i)
        tempoMenu.addItem (firstTempoItem + i, tempoChoices[i].text, true, i == chosen);
}

void TamborellPluginWindow::tempoMenuItemChosen (int itemId)
{
    const auto index = itemId - firstTempoItem;

    if (! juce::isPositiveAndBelow (index, numTempoItems))
        return;

    // The audio thread derives the step length from these at its next block.
    processor->setRate (tempoChoices[index].rateIndex, tempoChoices[index].triplet);
    updateTempoMenu();
}
