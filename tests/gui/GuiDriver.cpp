/*
 * Turns gestures into xdotool command lines and runs them as child processes while the JUCE
 * message loop keeps turning. A gesture starts with position(), appends sleeps and button events,
 * and goes through xdotool() to run(); screenshot() uses the same run() with import. follow() has
 * to come before the first design coordinate, since until then the mapping is origin (0, 0) at
 * scale 1. A failed command is recorded as a GoogleTest failure that doesn't stop the test, so
 * callers carry on with false or an invalid Screenshot.
 */
#include "GuiDriver.h"
#include "HostWindow.h"

#include <gtest/gtest.h>

// Last: Xlib's macros (None, Status) would clash with names in the headers above.
#include <X11/Xlib.h>

namespace tamborell::gui
{
    namespace
    {
        // Longer than the 15 s or so of one stuck "--sync", so xdotool can end by itself. Sleeps
        // inside a run count too: at 30 ms a step, a drag of 700 steps sleeps 21 s and would be
        // killed.
        constexpr int commandTimeoutMs = 20000;

        juce::String sanitised (const juce::String& name)
        {
            // Characters are swapped one for one, then any others outside the list are dropped:
            // "menu open: 50%" becomes "menu_open__50". A slash, as in the names of parameterised
            // tests, would otherwise point into a subfolder.
            return name.replaceCharacters ("/ :", "___").retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.");
        }

        juce::String currentTestName()
        {
            if (const auto* info = testing::UnitTest::GetInstance()->current_test_info())
                return sanitised (juce::String (info->test_suite_name()) + "." + info->name());

            return "outside-a-test";
        }

        // A pause between the events of one xdotool run, so that each reaches the window in a
        // turn of its own.
        juce::StringArray pause (int milliseconds)
        {
            return { "sleep", juce::String (milliseconds / 1000.0, 3) };
        }
    }

    //==============================================================================
    DesignMapping DesignMapping::forEditor (const testhost::EditorBounds& bounds)
    {
        // Width alone sets the scale: a window 1830 pixels wide gives 2.0.
        return { { bounds.x, bounds.y }, bounds.width / (double) designWidth };
    }

    juce::Point<int> DesignMapping::toScreen (juce::Point<float> designPoint) const
    {
        // floor rather than a plain cast, so that points left of or above the origin round the
        // same way as the rest: -0.5 at scale 1 lands on -1, not 0. With origin (100, 50) and
        // scale 2, (10.5, 20) gives (121, 90).
        return { origin.x + (int) std::floor (designPoint.x * scale),
                 origin.y + (int) std::floor (designPoint.y * scale) };
    }

    juce::Colour Screenshot::atScreen (juce::Point<int> p) const
    {
        // A failed shot and a point off the image both give transparent black.
        if (! image.isValid() || ! image.getBounds().contains (p))
            return {};

        return image.getPixelAt (p.x, p.y);
    }

    juce::Colour Screenshot::atDesign (const DesignMapping& mapping, juce::Point<float> designPoint) const
    {
        return atScreen (mapping.toScreen (designPoint));
    }

    //==============================================================================
    juce::StringArray GuiDriver::position (juce::Point<int> p)
    {
        // "--sync" waits for the pointer to move, and so for its full timeout of about 15 s when
        // the pointer is already there (an earlier test may have left it anywhere).
        if (pointerPosition() == std::optional<juce::Point<int>> (p))
            return { "mousemove", juce::String (p.x), juce::String (p.y) };

        return { "mousemove", "--sync", juce::String (p.x), juce::String (p.y) };
    }

    // Asks the server over a connection opened just for this call. The result is empty without a
    // display or with the pointer on another X screen; empty never equals a point, so position()
    // then uses "--sync".
    std::optional<juce::Point<int>> GuiDriver::pointerPosition()
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return std::nullopt;

        ::Window root = 0, child = 0;
        int x = 0, y = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;
        const auto found = XQueryPointer (display, DefaultRootWindow (display), &root, &child, &x, &y, &windowX, &windowY, &mask) != 0;
        XCloseDisplay (display);

        return found ? std::optional<juce::Point<int>> ({ x, y }) : std::nullopt;
    }

    GuiDriver::GuiDriver()
        : testName (currentTestName())
    {
    }

    void GuiDriver::follow (testhost::HostedPlugin& plugin)
    {
        // Without bounds the earlier mapping stays in force.
        if (const auto bounds = plugin.getEditorBounds())
            mapping = DesignMapping::forEditor (*bounds);
    }

    void GuiDriver::follow (const testhost::EditorBounds& bounds)
    {
        mapping = DesignMapping::forEditor (bounds);
    }

    //==============================================================================
    void GuiDriver::moveTo (juce::Point<float> designPoint)
    {
        moveToScreen (toScreen (designPoint));
    }

    void GuiDriver::moveToScreen (juce::Point<int> p)
    {
        xdotool (position (p));
    }

    // The move, the sleep and the click share one xdotool run, so the pointer arrives before the
    // button goes down. position() looks at the pointer while the arguments are built, so they
    // must run before anything else moves it.
    void GuiDriver::click (juce::Point<float> designPoint, int button)
    {
        auto args = position (toScreen (designPoint));
        args.addArray (pause (stepDelayMs));
        args.addArray ({ "click", juce::String (button) });
        xdotool (args);
    }

    void GuiDriver::doubleClick (juce::Point<float> designPoint)
    {
        auto args = position (toScreen (designPoint));
        args.addArray (pause (stepDelayMs));
        args.addArray ({ "click", "--repeat", "2", "--delay", "60", "1" });
        xdotool (args);
    }

    // The button stays down at the server after xdotool exits, and later calls act with it held
    // until release() names the same button.
    void GuiDriver::press (juce::Point<float> designPoint, int button)
    {
        auto args = position (toScreen (designPoint));
        args.addArray (pause (stepDelayMs));
        args.addArray ({ "mousedown", juce::String (button) });
        xdotool (args);
    }

    void GuiDriver::release (int button)
    {
        xdotool ({ "mouseup", juce::String (button) });
    }

    void GuiDriver::drag (juce::Point<float> from, juce::Point<float> to, int steps, int button)
    {
        dragScreen (toScreen (from), toScreen (to), steps, button);
    }

    void GuiDriver::dragScreen (juce::Point<int> from, juce::Point<int> to, int steps, int button)
    {
        // With 0 steps the loop below would not run, and the button would come up where it went
        // down.
        steps = juce::jmax (1, steps);

        auto args = position (from);
        args.addArray (pause (stepDelayMs));
        args.addArray ({ "mousedown", juce::String (button) });

        auto last = from;

        for (int i = 1; i <= steps; ++i)
        {
            // At i == steps t is exactly 1, so the drag ends on the end point. Over 3 pixels in 10
            // steps only 3 moves are sent; the other steps just sleep.
            const auto t = (float) i / (float) steps;
            const auto p = (from.toFloat() + (to - from).toFloat() * t).roundToInt();
            args.addArray (pause (stepDelayMs * 2));

            // A step that lands where the last one did moves nothing, and "--sync" would wait.
            if (p != last)
                args.addArray ({ "mousemove", "--sync", juce::String (p.x), juce::String (p.y) });

            last = p;
        }

        // Lets the window handle the last move while the button is still down.
        args.addArray (pause (stepDelayMs * 2));
        args.addArray ({ "mouseup", juce::String (button) });
        xdotool (args);
    }

    void GuiDriver::wheel (juce::Point<float> designPoint, int notches)
    {
        if (notches == 0)
            return;

        auto args = position (toScreen (designPoint));
        args.addArray (pause (stepDelayMs));
        // X reports the wheel as clicks of buttons 4 and 5: -3 notches click button 5 three times,
        // 40 ms apart.
        args.addArray ({ "click", "--repeat", juce::String (std::abs (notches)), "--delay", "40",
                         notches > 0 ? "4" : "5" });
        xdotool (args);
    }

    //==============================================================================
    void GuiDriver::type (const juce::String& text)
    {
        // "--" ends the options, so text that starts with a dash is typed, not parsed.
        xdotool ({ "type", "--delay", "30", "--", text });
    }

    void GuiDriver::key (const juce::String& keyName)
    {
        xdotool ({ "key", "--delay", "30", keyName });
    }

    void GuiDriver::keyDown (const juce::String& keyName)
    {
        xdotool ({ "keydown", keyName });
    }

    void GuiDriver::keyUp (const juce::String& keyName)
    {
        xdotool ({ "keyup", keyName });
    }

    // Keys come up in the reverse order of going down. A fatal assertion inside the actions
    // returns only from that function, so the keys are still released.
    void GuiDriver::holding (const juce::StringArray& modifiers, const std::function<void()>& actions)
    {
        for (const auto& m : modifiers)
            keyDown (m);

        actions();

        for (int i = modifiers.size(); --i >= 0;)
            keyUp (modifiers[i]);
    }

    //==============================================================================
    juce::File GuiDriver::screenshotFolder()
    {
        return juce::File (TAMBORELL_GUI_SCREENSHOT_DIR);
    }

    Screenshot GuiDriver::screenshot (const juce::String& name)
    {
        // Let the windows finish painting what the last events changed.
        pump (150);

        auto folder = screenshotFolder();
        folder.createDirectory();

        Screenshot shot;
        shot.file = folder.getChildFile (testName + "-" + sanitised (name) + ".png");
        // After a failed import, no older picture is left under this name.
        shot.file.deleteFile();

        // The root window is the whole screen, so image pixels are screen pixels and atScreen()
        // needs no offset.
        if (! run ({ "import", "-window", "root", "png:" + shot.file.getFullPathName() }, commandTimeoutMs))
        {
            ADD_FAILURE() << "import could not take the screenshot " << shot.file.getFullPathName();
            return shot;
        }

        shot.image = juce::PNGImageFormat::loadFrom (shot.file);

        if (! shot.image.isValid())
            ADD_FAILURE() << "the screenshot " << shot.file.getFullPathName() << " could not be read";

        return shot;
    }

    juce::Colour GuiDriver::colourAt (juce::Point<float> designPoint, const juce::String& screenshotName)
    {
        return screenshot (screenshotName).atDesign (mapping, designPoint);
    }

    //==============================================================================
    void GuiDriver::pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        testhost::dispatchQueuedXEvents();
    }

    bool GuiDriver::waitUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        // The condition is tested before the first pump and again after the last, so one that
        // already holds returns at once, even with a timeout of 0.
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;

            pump (10);
        }

        return true;
    }

    bool GuiDriver::xdotool (const juce::StringArray& arguments)
    {
        auto command = arguments;
        command.insert (0, "xdotool");
        const auto ok = run (command, commandTimeoutMs);

        if (! ok)
            ADD_FAILURE() << "xdotool failed: " << command.joinIntoString (" ");

        // The last events are queued at the server now; let the windows take them.
        pump (60);
        return ok;
    }

    bool GuiDriver::run (const juce::StringArray& command, int timeoutMs)
    {
        // An argument list, never a shell: nothing in a test's text can change the command.
        juce::ChildProcess process;

        if (! process.start (command, juce::ChildProcess::wantStdErr))
            return false;

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        // Pumping here lets this process's windows handle events while the command is still
        // sending them. Screenshots pass through too, so whilePumping is also called while import
        // runs.
        while (process.isRunning())
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
            {
                process.kill();
                return false;
            }

            pump (5);

            if (whilePumping != nullptr)
                whilePumping();
        }

        const auto errors = process.readAllProcessOutput();

        // Text on stderr is only passed on; the exit code decides success.
        if (errors.isNotEmpty())
            std::cerr << command[0] << ": " << errors << std::endl;

        return process.getExitCode() == 0;
    }
}
