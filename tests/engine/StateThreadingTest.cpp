// The state as it is saved and applied while blocks render: the saved bytes stay what hosts'
// projects hold, and a save or load never has to stop the audio thread for long.
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>
#include <future>
#include <thread>

namespace
{
    juce::MemoryBlock stateOf (TamborellAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Every kind of field away from its default, with values whose decimal forms are long.
    void makeNonDefault (TamborellAudioProcessor& p)
    {
        for (int i = 0; i < TamborellAudioProcessor::numParameters; ++i)
            p.params[(size_t) i]->setValueNotifyingHost ((float) ((i * 37) % 101) / 101.0f);

        p.params[3]->setValueNotifyingHost (0.0000001f); // flushed to 0
        p.params[TamborellAudioProcessor::bypassIndex]->setValueNotifyingHost (1.0f);

        for (size_t row = 0; row < (size_t) tamborell::numInstruments; ++row)
            for (size_t step = 0; step < (size_t) tamborell::numSteps; ++step)
                p.arpeggiator.grid[row][step] = (row * 7 + step * 3) % 5 == 0;

        p.arpeggiator.randomRows[1] = true;
        p.arpeggiator.randomRows[5] = true;
        p.arpeggiator.setNumSteps (13);
        p.stepCount = 13;
        p.rateIndex = 4;
        p.tripletMode = true;
        p.sequencerPower = false;
        p.setParameterLockText ("Drive|Bass Drum Volume");
        p.setPresetName ("/presets/User/Groove \"7\" & <co>.qmp");
    }

    juce::MemoryBlock fixture (const char* name)
    {
        juce::MemoryBlock block;
        juce::File (TAMBORELL_ENGINE_TEST_DATA).getChildFile (name).loadFileAsData (block);
        return block;
    }
}

TEST (StateThreadingTest, SavedBytesAreThoseHostsAlreadyHold)
{
    TamborellAudioProcessor p;
    makeNonDefault (p);

    const auto expected = fixture ("state-non-default.bin");
    ASSERT_GT (expected.getSize(), 0u);
    EXPECT_EQ (stateOf (p), expected);
}

// A block in progress holds the callback lock, as JUCE's wrappers take it around every block:
// saving and applying states must get on without it.
TEST (StateThreadingTest, SavesAndLoadsNeverWaitForABlock)
{
    TamborellAudioProcessor p;
    makeNonDefault (p);
    const auto saved = stateOf (p);
    const auto document = p.createStateXml();

    const std::vector<std::pair<const char*, std::function<void()>>> operations {
        { "save", [&] { stateOf (p); } },
        { "restore", [&] { p.setStateInformation (saved.getData(), (int) saved.getSize()); } },
        { "preset", [&] { p.applyStateXml (document.get(), true); } },
    };

    for (const auto& [name, operation] : operations)
    {
        std::promise<void> releaseBlock;
        std::promise<void> blockStarted;

        std::thread audio ([&]
        {
            const juce::ScopedLock lock (p.getCallbackLock());
            blockStarted.set_value();
            releaseBlock.get_future().wait();
        });

        blockStarted.get_future().wait();
        auto done = std::async (std::launch::async, operation);
        const auto finished = done.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
        releaseBlock.set_value();
        audio.join();
        done.wait();

        EXPECT_TRUE (finished) << name << " waited for the block to end";
    }

    EXPECT_EQ (stateOf (p), saved);
}

// The values are stored before the host hears of them: it must still hear of every one, inside
// a gesture, at the value the parameter holds.
TEST (StateThreadingTest, TheHostHearsEveryAppliedValueInsideAGesture)
{
    struct HostListener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float value) override
        {
            heard[(size_t) index] = value;
            insideGesture[(size_t) index] = open[(size_t) index];
        }

        void parameterGestureChanged (int index, bool starting) override
        {
            open[(size_t) index] = starting;
            ++gestureEdges[(size_t) index];
        }

        std::array<float, TamborellAudioProcessor::numParameters> heard {};
        std::array<bool, TamborellAudioProcessor::numParameters> insideGesture {}, open {};
        std::array<int, TamborellAudioProcessor::numParameters> gestureEdges {};
    };

    TamborellAudioProcessor p;
    HostListener host;

    for (auto* parameter : p.params)
        parameter->addListener (&host);

    auto document = p.createStateXml();
    document->setAttribute ("Drive", 7.0);          // limited to 1
    document->setAttribute ("BassDrumPan", 0.25);
    p.setParameterLockText ("Bass Drum Pan");

    p.applyStateXml (document.get(), true);         // a preset: Bypass and the locked pan stay

    for (size_t i = 0; i < p.params.size(); ++i)
    {
        const auto skipped = i == 1 || i == (size_t) TamborellAudioProcessor::bypassIndex;
        EXPECT_EQ (host.gestureEdges[i], skipped ? 0 : 2) << i;

        if (! skipped)
        {
            EXPECT_TRUE (host.insideGesture[i]) << i;
            EXPECT_EQ (host.heard[i], p.params[i]->getValue()) << i;
        }
    }

    EXPECT_EQ (host.heard[(size_t) TamborellAudioProcessor::driveIndex], 1.0f);
    EXPECT_EQ (p.params[1]->getValue(), 0.5f);

    for (auto* parameter : p.params)
        parameter->removeListener (&host);
}
