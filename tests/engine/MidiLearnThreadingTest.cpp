// The MIDI-learn map changed from two threads at once: the audio thread completing learn
// requests while the message thread removes and assigns controllers.
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>
#include <thread>

TEST (MidiLearnThreadingTest, ConcurrentLearnsAndRemovalsKeepBothDirectionsAgreeing)
{
    TamborellAudioProcessor p;
    auto& map = p.midiLearn;

    // Few parameters and controllers, so that the two threads keep meeting on the same ones.
    constexpr int parameters = 3, controllers = 3;
    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        juce::Random random (1);

        while (! stop)
        {
            map.learnRequest = random.nextInt (parameters);
            map.handleController (random.nextInt (controllers), 64);
        }
    });

    juce::Random random (2);

    for (int i = 0; i < 300000; ++i)
        map.assign (random.nextInt (parameters), random.nextInt (controllers + 1) - 1);

    stop = true;
    audio.join();

    for (int param = 0; param < parameters; ++param)
    {
        if (const auto c = map.getControllerFor (param); c >= 0)
        {
            EXPECT_EQ (map.getParameterFor (c), param) << "parameter " << param;
        }
    }

    for (int c = 0; c < controllers; ++c)
    {
        if (const auto param = map.getParameterFor (c); param >= 0)
        {
            EXPECT_EQ (map.getControllerFor (param), c) << "controller " << c;
        }
    }
}
