// Stands in for the product's message boxes in a test: records every box asked for, with its
// title, text, icon and buttons, and lets the test give the answer.
#pragma once

#include "presets/MessageBoxes.h"
#include <functional>
#include <vector>

namespace tamborell::test
{
    struct RecordingMessageBoxes : vortel::MessageBoxPresenter
    {
        struct Box
        {
            juce::MessageBoxOptions options;
            std::function<void (int)> answer;

            juce::String title() const   { return options.getTitle(); }
            juce::String message() const { return options.getMessage(); }
            int numButtons() const       { return options.getNumButtons(); }
        };

        void present (const juce::MessageBoxOptions& options, std::function<void (int)> onAnswer) override
        {
            boxes.push_back ({ options, std::move (onAnswer) });
        }

        /** Answers the box: 1 is OK, 0 Cancel or closing the box. */
        void answer (size_t index, int result)
        {
            auto callback = std::move (boxes.at (index).answer);
            boxes.at (index).answer = nullptr;

            if (callback != nullptr)
                callback (result);
        }

        std::vector<Box> boxes;
        vortel::ScopedMessageBoxPresenter scope { *this };
    };
}
