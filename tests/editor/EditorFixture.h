// A processor with its editor open, as a host has it, and the message loop to drive it.
#pragma once

#include "editor/TamborellPluginWindow.h"
#include "editor/TamborellProcessorEditor.h"
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>
#include <functional>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace tamborell::test
{
    /** Delivers queued messages until the condition holds or the time is up; says which. */
    inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }

    /** Delivers what is queued now and what timers produce for the given time. */
    inline void pumpFor (int milliseconds)
    {
        pumpUntil ([] { return false; }, milliseconds);
    }

    struct OpenEditor
    {
        explicit OpenEditor (std::function<void (TamborellAudioProcessor&)> beforeOpening = {})
        {
            processor.prepareToPlay (48000.0, 512);

            if (beforeOpening != nullptr)
                beforeOpening (processor);

            editor.reset (dynamic_cast<TamborellProcessorEditor*> (processor.createEditor()));
        }

        ~OpenEditor()
        {
            editor.reset();
            processor.releaseResources();
        }

        TamborellPluginWindow& window() { return *editor->getWindow(); }

        /** One block with the given MIDI, as the host's audio thread would run it. */
        void processBlock (juce::MidiBuffer midi)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        TamborellAudioProcessor processor;
        std::unique_ptr<TamborellProcessorEditor> editor;
    };
}
