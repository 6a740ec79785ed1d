#include "ClapMessageLoop.h"

// JUCE's plug-in event-loop helpers need its X11 declarations, so this file alone sees them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <clap/ext/timer-support.h>

#include <optional>

namespace tamborell::clap
{
    namespace
    {
        // About 60 Hz: smooth enough for the editor's repaints and mouse, cheap when idle.
        constexpr uint32_t timerPeriodMs = 16;

        int ignoreXError (::Display*, XErrorEvent*)
        {
            return 0;
        }

        // JUCE reads its X connection when the socket has data, but an XSync (the error trap's,
        // or one inside JUCE's window code) moves the events that have arrived into Xlib's queue,
        // where no poll sees them: left there, pointer presses and exposes would wait for the next
        // event to arrive, and the last ones of a drag for ever. This hands them to JUCE.
        void dispatchQueuedXEvents()
        {
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            auto* xDisplay = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

            if (xDisplay == nullptr)
                return;

            auto* x11 = juce::X11Symbols::getInstance();

            if (x11->xEventsQueued (xDisplay, QueuedAlready) > 0)
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11->xConnectionNumber (xDisplay));
        }
    }

    ScopedXErrorTrap::ScopedXErrorTrap()
    {
        auto* x11 = juce::X11Symbols::getInstance();
        auto* xDisplay = juce::XWindowSystem::getInstance()->getDisplay();

        // Errors already on their way are the host's, so they reach its handler first.
        if (xDisplay != nullptr)
            x11->xSync (xDisplay, False);

        display = xDisplay;
        previous = reinterpret_cast<OpaqueHandler> (x11->xSetErrorHandler (ignoreXError));
    }

    ScopedXErrorTrap::~ScopedXErrorTrap()
    {
        auto* x11 = juce::X11Symbols::getInstance();

        // Errors from the calls made meanwhile arrive now, while ours is still the handler.
        if (display != nullptr)
            x11->xSync (static_cast<::Display*> (display), False);

        x11->xSetErrorHandler (reinterpret_cast<XErrorHandler> (previous));
    }

    struct ClapMessageLoop::Impl
    {
        explicit Impl (const clap_host& h)
            : host (h)
        {
            const auto* timers = static_cast<const clap_host_timer_support*> (host.get_extension (&host, CLAP_EXT_TIMER_SUPPORT));

            if (timers != nullptr && timers->register_timer != nullptr && timers->unregister_timer != nullptr)
            {
                hostTimers = timers;
                hostLoop.emplace();
            }
            else
            {
                ownThread.emplace();
            }
        }

        ~Impl()
        {
            if (hostTimers != nullptr && timerId != CLAP_INVALID_ID)
                hostTimers->unregister_timer (&host, timerId);
        }

        // Declared first: JUCE is up before the loops below exist and down after they are gone.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;

        const clap_host& host;
        const clap_host_timer_support* hostTimers = nullptr;
        clap_id timerId = CLAP_INVALID_ID;

        std::optional<juce::SharedResourcePointer<juce::MessageThread>> ownThread;
        std::optional<juce::SharedResourcePointer<juce::HostDrivenEventLoop>> hostLoop;
    };

    ClapMessageLoop::ClapMessageLoop (const clap_host& host)
        : impl (std::make_unique<Impl> (host))
    {
    }

    ClapMessageLoop::~ClapMessageLoop() = default;

    bool ClapMessageLoop::isHostDriven() const noexcept
    {
        return impl->hostLoop.has_value();
    }

    void ClapMessageLoop::startHostTimer()
    {
        if (impl->hostTimers == nullptr || impl->timerId != CLAP_INVALID_ID)
            return;

        clap_id id = CLAP_INVALID_ID;

        if (impl->hostTimers->register_timer (&impl->host, timerPeriodMs, &id))
            impl->timerId = id;
    }

    bool ClapMessageLoop::handleTimer (clap_id timerId)
    {
        if (! impl->hostLoop.has_value() || timerId == CLAP_INVALID_ID || timerId != impl->timerId)
            return false;

        // JUCE's window code raises its X errors while dispatching (a repaint asking for a
        // window-manager property), not only while a window is put up.
        const ScopedXErrorTrap trap;
        (*impl->hostLoop)->processPendingEvents();
        dispatchQueuedXEvents();
        return true;
    }
}
