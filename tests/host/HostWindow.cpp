// Only this file talks to the X server directly, so only it sees JUCE's X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "HostWindow.h"

namespace tamborell::testhost
{
    HostWindow::HostWindow (int screenX, int screenY, int width, int height)
        : screenPosition (screenX, screenY)
    {
        setOpaque (true);
        setBounds (screenX, screenY, juce::jmax (1, width), juce::jmax (1, height));
        startTimer (10);
    }

    void HostWindow::timerCallback()
    {
        dispatchQueuedXEvents();
    }

    void dispatchQueuedXEvents()
    {
        // JUCE reads the X connection when its socket has data. An XSync (ours, or JUCE's own)
        // may already have pulled events into Xlib's queue, where nothing wakes the loop for
        // them: an expose left there means a window that never repaints. A host's run loop
        // dispatches what is queued as well.
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();

        if (display != nullptr && juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
    }

    HostWindow::~HostWindow()
    {
        if (content != nullptr)
            removeChildComponent (content);

        if (isOnDesktop())
            removeFromDesktop();
    }

    void HostWindow::setContent (juce::Component* newContent)
    {
        if (content != nullptr)
            removeChildComponent (content);

        content = newContent;

        if (content == nullptr)
            return;

        addAndMakeVisible (content);
        content->setTopLeftPosition (0, 0);
        childBoundsChanged (content);
    }

    void HostWindow::open()
    {
        // No title bar and no frame: without a window manager the window stands exactly where
        // it is asked to.
        addToDesktop (0);
        setTopLeftPosition (screenPosition);
        setVisible (true);
        syncWithServer();
    }

    unsigned long HostWindow::getNativeWindow() const
    {
        return (unsigned long) (juce::pointer_sized_uint) getWindowHandle();
    }

    void HostWindow::syncWithServer() const
    {
        if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
            juce::X11Symbols::getInstance()->xSync (display, False);
    }

    EditorBounds HostWindow::getEditorBounds() const
    {
        const auto area = getScreenBounds();
        return { area.getX(), area.getY(), area.getWidth(), area.getHeight() };
    }

    void HostWindow::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colours::black);
    }

    void HostWindow::childBoundsChanged (juce::Component* child)
    {
        if (child == content && content != nullptr)
            setSize (juce::jmax (1, content->getWidth()), juce::jmax (1, content->getHeight()));
    }

    // Only the test host's own JUCE has the modal loop this runs; the in-process window tests
    // compile this file against the product's JUCE, which has none.
   #if JUCE_MODAL_LOOPS_PERMITTED
    void waitForEditorToSettle (HostedPlugin& plugin, int timeoutMs)
    {
        auto* messages = juce::MessageManager::getInstance();
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        auto last = plugin.getEditorBounds();
        int unchanged = 0;

        while (unchanged < 4 && juce::Time::getMillisecondCounter() < deadline)
        {
            messages->runDispatchLoopUntil (25);
            const auto now = plugin.getEditorBounds();
            const auto same = now.has_value() == last.has_value()
                              && (! now.has_value() || (now->width == last->width && now->height == last->height));
            unchanged = same ? unchanged + 1 : 0;
            last = now;
        }
    }
   #endif
}
