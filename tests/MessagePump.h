// Lets the message loop deliver timers and asynchronous messages in a test, as a host's loop
// would, without running a modal loop.
#pragma once

#include <juce_events/juce_events.h>
#include <functional>
#include <limits>

namespace juce
{
    // JUCE's own step of the Linux message loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace tamborell::test
{
    /** Delivers messages until the condition holds or the time is up; says which. */
    inline bool pumpMessagesUntil (const std::function<bool()>& done, double timeoutMs = 30000.0)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        while (! done())
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }

    /** Delivers what is pending now and what timers bring for the given time. */
    inline void pumpMessagesFor (double milliseconds)
    {
        pumpMessagesUntil ([] { return false; }, milliseconds);
    }

    /** Delivers only what is pending now, at most `limit` messages, and never waits. */
    inline void deliverPendingMessages (int limit = std::numeric_limits<int>::max())
    {
        for (int i = 0; i < limit && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }
}
