// The host's own window for a plug-in editor: a borderless top-level window at a chosen place on
// the screen, as a DAW's plug-in window is, without the frame a window manager would add.
#pragma once

#include "HostedPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tamborell::testhost
{
    class HostWindow final : public juce::Component,
                             private juce::Timer
    {
    public:
        HostWindow (int screenX, int screenY, int width, int height);
        ~HostWindow() override;

        /** Puts content inside and follows its size from then on, as a host's window follows an
            editor that resizes itself. The content stays owned by the caller; null takes it out. */
        void setContent (juce::Component* content);

        /** Puts the window on the screen at its place and makes it visible. */
        void open();

        /** The X window that embedded editors take as their parent. */
        unsigned long getNativeWindow() const;

        /** Sends the host's pending X requests and waits until the server has done them, so that
            another connection (a plug-in's) sees this window as it now is. */
        void syncWithServer() const;

        EditorBounds getEditorBounds() const;

        void paint (juce::Graphics&) override;
        void childBoundsChanged (juce::Component*) override;

    private:
        void timerCallback() override;

        juce::Component* content = nullptr;
        const juce::Point<int> screenPosition;

        JUCE_DECLARE_NON_COPYABLE (HostWindow)
    };

    /** Hands JUCE the X events that Xlib has queued but JUCE's loop hasn't been woken for;
        every open HostWindow does this on a timer. Message thread. */
    void dispatchQueuedXEvents();

    /** Runs the host's message loop until the editor's window stops changing size (the plug-in
        may answer a resize from its own thread), at most for the given time. */
    void waitForEditorToSettle (HostedPlugin&, int timeoutMs = 2000);
}
