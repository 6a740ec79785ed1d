// JUCE's runtime inside a CLAP host. Each plug-in instance holds one; JUCE itself comes up with
// the first and goes down with the last.
//
// With the host's timer-support, the host's main thread becomes JUCE's message thread and a host
// timer dispatches JUCE's events, so every main-thread call may use JUCE directly. Without it a
// message thread of the plug-in's own runs them, and main-thread calls take the message manager
// lock before they touch JUCE's GUI.
//
// The host timer is registered only when first needed, after init: some hosts fail a plug-in that
// registers one before they have asked for its timer-support. Until then JUCE's events wait.
#pragma once

#include <juce_events/juce_events.h>
#include <clap/host.h>
#include <clap/id.h>

#include <memory>

namespace tamborell::clap
{
    class ClapMessageLoop
    {
    public:
        /** Main thread, from the plug-in's init. */
        explicit ClapMessageLoop (const clap_host&);
        ~ClapMessageLoop();

        bool isHostDriven() const noexcept;

        /** Registers the host timer that dispatches JUCE's events, if the host drives them and it
            isn't registered yet; a host that refuses is asked again next time. Main thread, after
            init. */
        void startHostTimer();

        /** Dispatches JUCE's pending events if the timer is ours; returns whether it was. */
        bool handleTimer (clap_id timerId);

        /** Runs fn where JUCE's message-thread rules hold, returning what it returns. */
        template <typename Fn>
        decltype (auto) call (Fn&& fn)
        {
            auto* mm = juce::MessageManager::getInstanceWithoutCreating();

            if (isHostDriven() || (mm != nullptr && mm->currentThreadHasLockedMessageManager()))
                return fn();

            const juce::MessageManagerLock lock;
            return fn();
        }

    private:
        struct Impl;
        std::unique_ptr<Impl> impl;

        JUCE_DECLARE_NON_COPYABLE (ClapMessageLoop)
    };

    /** While it lives, X errors are absorbed instead of reaching Xlib's default handler, which
        exits the process: JUCE's window code raises some (BadAtom) on a server without a window
        manager, and installs no handler of its own inside a plug-in. The host's handler is back
        in place afterwards. Message thread. */
    class ScopedXErrorTrap
    {
    public:
        ScopedXErrorTrap();
        ~ScopedXErrorTrap();

    private:
        using OpaqueHandler = void (*)();

        void* display = nullptr;
        OpaqueHandler previous = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ScopedXErrorTrap)
    };
}
