// Drives a plug-in window the way a user does, under a virtual X display: the real pointer and
// keyboard through xdotool, and screenshots of the whole screen. xdotool runs as a child process
// while this process pumps JUCE's message loop, so the window sees events as they happen: a drag
// is a press, a series of moves and a release, each handled in its turn.
//
// Tests speak in design coordinates, the editor's fixed 915 x 585 layout; the driver maps them
// through the editor's place on the screen and its scale.
#pragma once

#include "HostedPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace tamborell::gui
{
    /** The editor's layout size, which every scale of the window keeps the proportions of. */
    constexpr int designWidth = 915, designHeight = 585;

    /** How design coordinates land on the screen for an editor's window. */
    struct DesignMapping
    {
        juce::Point<int> origin;  // the window's top-left corner on the screen
        double scale = 1.0;       // screen pixels per design pixel

        static DesignMapping forEditor (const testhost::EditorBounds&);

        juce::Point<int> toScreen (juce::Point<float> designPoint) const;
    };

    /** A screenshot of the whole screen, read in design or screen coordinates. */
    struct Screenshot
    {
        juce::Image image;
        juce::File file;

        bool isValid() const                         { return image.isValid(); }
        juce::Colour atScreen (juce::Point<int> p) const;
        juce::Colour atDesign (const DesignMapping&, juce::Point<float> designPoint) const;
    };

    class GuiDriver
    {
    public:
        /** Screenshots are saved as gui-screenshots/<test>-<name>.png in the build folder, the
            test's name taken from the running GoogleTest test. */
        GuiDriver();

        //==============================================================================
        /** Follows an editor's window: later design coordinates are mapped through it. Call again
            after the window moved or changed size. */
        void follow (testhost::HostedPlugin&);
        void follow (const testhost::EditorBounds&);
        const DesignMapping& getMapping() const noexcept   { return mapping; }
        juce::Point<int> toScreen (juce::Point<float> designPoint) const { return mapping.toScreen (designPoint); }

        //==============================================================================
        // The pointer, in design coordinates. Button 1 is the left button, 3 the right one.
        void moveTo (juce::Point<float> designPoint);
        void click (juce::Point<float> designPoint, int button = 1);
        void doubleClick (juce::Point<float> designPoint);
        void press (juce::Point<float> designPoint, int button = 1);
        void release (int button = 1);

        /** Press, then moves in equal steps to the end point, then release. */
        void drag (juce::Point<float> from, juce::Point<float> to, int steps = 10, int button = 1);

        /** Wheel notches over a point: positive turns the wheel up (button 4), negative down (5). */
        void wheel (juce::Point<float> designPoint, int notches);

        // The same in screen coordinates, for what lies outside the design (a window's corner).
        void moveToScreen (juce::Point<int>);
        void dragScreen (juce::Point<int> from, juce::Point<int> to, int steps = 10, int button = 1);

        //==============================================================================
        // The keyboard: xdotool's key names ("Return", "Escape", "shift", "ctrl", "alt").
        void type (const juce::String& text);
        void key (const juce::String& keyName);
        void keyDown (const juce::String& keyName);
        void keyUp (const juce::String& keyName);

        /** Runs the actions with modifier keys held down, e.g. holding ({ "shift" }, ...). */
        void holding (const juce::StringArray& modifiers, const std::function<void()>& actions);

        //==============================================================================
        /** Takes a screenshot and saves it under the given name. */
        Screenshot screenshot (const juce::String& name);

        /** The colour at a design point, in a screenshot taken now. */
        juce::Colour colourAt (juce::Point<float> designPoint, const juce::String& screenshotName);

        //==============================================================================
        /** Pumps the message loop for a while. */
        static void pump (int milliseconds);

        /** Pumps the message loop until the condition holds or the deadline passes; returns
            whether it held. */
        static bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 3000);

        /** Runs xdotool with these arguments, pumping the message loop meanwhile; false when it
            failed or ran past its deadline. */
        bool xdotool (const juce::StringArray& arguments);

        /** Called between turns of the message loop while xdotool runs (e.g. to watch a size). */
        std::function<void()> whilePumping;

        static juce::File screenshotFolder();

    private:
        bool run (const juce::StringArray& command, int timeoutMs);

        /** The xdotool arguments that move the pointer to a screen point. */
        static juce::StringArray position (juce::Point<int>);

        /** Where the pointer is on the screen now. */
        static std::optional<juce::Point<int>> pointerPosition();
        static juce::String number (int value)   { return juce::String (value); }

        DesignMapping mapping;
        juce::String testName;
        int stepDelayMs = 15;
    };
}
