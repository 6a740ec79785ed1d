// The product's library builds JUCE without modal loops, as a plug-in must; a test process that
// runs the product's window itself still pumps the message loop the way the driver does, so it
// supplies JUCE's own loop step for a time here, unchanged.
#include <juce_events/juce_events.h>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);

    bool MessageManager::runDispatchLoopUntil (int millisecondsToRunFor)
    {
        jassert (isThisTheMessageThread());
        const auto endTime = Time::currentTimeMillis() + millisecondsToRunFor;

        while (quitMessageReceived.get() == 0)
        {
            if (! dispatchNextMessageOnSystemQueue (millisecondsToRunFor >= 0))
                Thread::sleep (1);

            if (millisecondsToRunFor >= 0 && Time::currentTimeMillis() >= endTime)
                break;
        }

        return quitMessageReceived.get() == 0;
    }
}
