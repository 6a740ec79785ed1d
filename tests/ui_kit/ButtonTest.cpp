// The window's image button as a user meets it: the picture it shows after presses, wheel turns
// and parameter changes, which mouse buttons click and which open the menu, the lock badge, its
// size and place, and the context menu with the messages its items send.
#include "engine/TamborellAudioProcessor.h"
#include "ui_kit/ParameterMenu.h"
#include "ui_kit/VortelButton.h"
#include "ui_kit/VortelLookAndFeel.h"
#include "tests/MessagePump.h"
#include <gtest/gtest.h>

namespace
{
    using tamborell::test::pumpMessagesFor;
    using tamborell::test::pumpMessagesUntil;

    using vortel::VortelButton;

    // The button reads the real-time modifier state. Until the first window of the process exists
    // that is the toolkit's stored state; afterwards the toolkit asks the X server for the mouse
    // buttons, which a synthetic event never holds down. Tests therefore set the stored state and
    // take the server query out again.
    struct RealtimeModifiers : juce::ComponentPeer
    {
        // Sets both what the button will read as real-time state and what mouseEvent() copies its
        // buttons from, so it has to be called before the event is built. The hook is cleared on
        // each call because a window created since the last one may have installed it.
        static void set (juce::ModifierKeys mods)
        {
            getNativeRealtimeModifiers = nullptr;
            juce::ModifierKeys::currentModifiers = mods;
        }
    };

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto ctrlLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

    // One flat colour per picture lets a single centre pixel tell which picture is showing.
    juce::Image solidImage (juce::Colour colour, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // The event carries the pressed buttons but no keys: the button must take the keys from the
    // real-time state.
    juce::MouseEvent mouseEvent (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto centre = c.getLocalBounds().getCentre().toFloat();

        // For ctrl+left the event says just "left", so a button that looked at the event alone
        // would click instead of opening the menu. The event is a single click without a drag, at
        // the centre of the component, which is both its target and its origin.
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys::currentModifiers.withOnlyMouseButtons(),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &c, &c, now, centre, now, 1, false };
    }

    // Returns the first image child, so the holder should contain one badge at most. Null means
    // that no badge has been added.
    juce::ImageComponent* findBadge (juce::Component& holder)
    {
        for (auto* child : holder.getChildren())
            if (auto* badge = dynamic_cast<juce::ImageComponent*> (child))
                return badge;

        return nullptr;
    }

    // Draws on a transparent 32 by 32 canvas, whatever the drawable's own size, so that two icons
    // can be compared pixel by pixel.
    juce::Image render (const juce::Drawable& drawable)
    {
        juce::Image image (juce::Image::ARGB, 32, 32, true);
        juce::Graphics g (image);
        drawable.drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        return image;
    }

    // Compares alpha only, so two icons of the same shape match even in different colours. Both
    // images must have the same size, as those from render() do, because the loops take their
    // limits from the first.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getAlpha() != b.getPixelAt (x, y).getAlpha())
                    return false;

        return true;
    }

    // Which padlock an item shows, by its shape.
    juce::String iconMark (const juce::Drawable& icon)
    {
        const auto shown = render (icon);

        // The reference icons are black while the menu's icon has the button's text colour;
        // samePixels() ignores that difference.
        for (const bool closed : { false, true })
            if (samePixels (shown, render (*vortel::ParameterMenu::createPadlockIcon (closed, juce::Colours::black))))
                return closed ? " (closed)" : " (open)";

        // An icon that is neither padlock still leaves a mark in the text, so the comparison with
        // the expected menu fails visibly.
        return " (icon)";
    }

    // One line per menu: "id text", the padlock shown and "(disabled)" marks, sub-menus in brackets.
    juce::String describe (const juce::PopupMenu& menu)
    {
        juce::StringArray parts;

        // The iterator walks one level, and sub-menus are described by recursion. An unlocked,
        // lockable button gives "1 Lock (open) | --- | 3 Lock All | 4 Unlock All"; an empty menu
        // gives an empty string.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                parts.add ("---");
            else if (item.subMenu != nullptr)
                parts.add (item.text + " [" + describe (*item.subMenu) + "]");
            else
                parts.add (juce::String (item.itemID) + " " + item.text + (item.image != nullptr ? iconMark (*item.image) : "")
                           + (item.isEnabled ? "" : " (disabled)") + (item.isTicked ? " (ticked)" : ""));
        }

        return parts.joinIntoString (" | ");
    }

    // Holds one button in a window that is never put on the desktop, and feeds it events by
    // calling its mouse methods directly. The fixture is itself an action listener, so a test can
    // register it and collect the messages that a button sends.
    class ButtonTest : public ::testing::Test,
                       public juce::ActionListener
    {
    protected:
        ButtonTest()
        {
            // As in the plug-in window, the kit's look-and-feel opens menus inside the window.
            window.setLookAndFeel (&lookAndFeel);
            window.setSize (1000, 200);
            window.addAndMakeVisible (button);
            button.onClick = [this] { ++clicks; };
        }

        ~ButtonTest() override
        {
            window.setLookAndFeel (nullptr);
        }

        // Dismissed menus close through the message loop, so the loop is pumped until no modal
        // component is left, for two seconds at most. This has to happen while the window and its
        // look-and-feel still exist. Clearing the modifiers keeps a held button from leaking into
        // the next test.
        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            RealtimeModifiers::set ({});
            pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000);
        }

        void actionListenerCallback (const juce::String& message) override { messages.add (message); }

        // The modifiers are set for the length of the call only. Nothing is released here: the
        // button stays pressed until release().
        void press (juce::ModifierKeys realtime)
        {
            RealtimeModifiers::set (realtime);
            button.mouseDown (mouseEvent (button));
            RealtimeModifiers::set ({});
        }

        // By default no button is held any more, as after a real release. A test passes a button
        // to model a release event that still names the button that went up.
        void release (juce::ModifierKeys realtime = {})
        {
            RealtimeModifiers::set (realtime);
            button.mouseUp (mouseEvent (button));
            RealtimeModifiers::set ({});
        }

        // The deltas are passed on as a plain wheel turn: not reversed, not smooth and not
        // inertial.
        void wheel (float dx, float dy)
        {
            juce::MouseWheelDetails details { dx, dy, false, false, false };
            button.mouseWheelMove (mouseEvent (button), details);
        }

        // The colour the button shows at its centre, as painted.
        juce::uint32 shownColour()
        {
            // The snapshot runs the real painting code, so this checks the picture on show and not
            // just the toggle state behind it.
            const auto snapshot = button.createComponentSnapshot (button.getLocalBounds());
            return snapshot.getPixelAt (snapshot.getWidth() / 2, snapshot.getHeight() / 2).getARGB();
        }

        // Member order matters here. The colours come before the images built from them, the
        // look-and-feel outlives the window that uses it, and the button is destroyed while its
        // parent still exists.
        const juce::Colour normalColour { 0xffd03030 }, downColour { 0xff3050d0 };
        const juce::Image normalImage = solidImage (normalColour, 40, 30);
        const juce::Image downImage = solidImage (downColour, 40, 30);

        vortel::VortelLookAndFeel lookAndFeel;
        juce::Component window;
        VortelButton button;
        int clicks = 0;
        juce::StringArray messages;
    };

    //==============================================================================
    TEST_F (ButtonTest, PressFlashShowsTheDownPictureUntilShortlyAfterTheRelease)
    {
        // The size comes from the picture, 40 by 30; the call gives just the position.
        button.setupImageButton (normalImage, downImage, 10, 10, nullptr);
        ASSERT_EQ (button.getBounds(), juce::Rectangle<int> (10, 10, 40, 30));
        EXPECT_EQ (shownColour(), normalColour.getARGB());

        press (left);
        EXPECT_EQ (clicks, 1) << "clicked on the press";
        EXPECT_EQ (shownColour(), downColour.getARGB());

        // Leave the toolkit's timer thread idle for a while first: a timer started then is counted
        // down by the idle time too and would fire early.
        struct IdleTimer : juce::Timer
        {
            void timerCallback() override {}
        } idle;
        idle.startTimer (1000);
        pumpMessagesFor (10); // the thread itself is started from the message loop
        idle.stopTimer();
        juce::Thread::sleep (60);

        release();
        // Taken after release() has returned, when the countdown is already running, so the
        // measured time can only be shorter than the real flash.
        const auto releasedAt = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (shownColour(), downColour.getARGB()) << "still flashing right after the release";

        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! button.getToggleState(); }, 2000));
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - releasedAt, 70.0);
        EXPECT_EQ (shownColour(), normalColour.getARGB());
        EXPECT_EQ (clicks, 1);

        // A quick second click: the first release's countdown does not end the second flash.
        press (left);
        release();
        // 40 ms is well inside the flash of at least 70 ms checked above, so the first countdown
        // is still pending when the second press arrives.
        pumpMessagesFor (40);
        press (left);
        // This ends about 160 ms after the first release. A countdown left over from it would have
        // had time to switch the picture back, although the mouse is still down.
        pumpMessagesFor (120);
        EXPECT_EQ (shownColour(), downColour.getARGB()) << "held down after a quick second press";
        release();
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! button.getToggleState(); }, 2000));
    }

    TEST_F (ButtonTest, ToggleButtonShowsItsStateNotThePress)
    {
        // With no parameter bound this is still a switch: a press flips the state, and the state
        // stays after the release.
        button.setupParameterButton (nullptr, normalImage, downImage);

        press (left);
        release();
        // Long enough for a release countdown, if one had wrongly been started, to turn the button
        // off again.
        pumpMessagesFor (150);
        EXPECT_TRUE (button.getToggleState());
        EXPECT_EQ (shownColour(), downColour.getARGB()) << "a toggling button has no flash to end";

        press (left);
        EXPECT_TRUE (button.isDown());
        EXPECT_FALSE (button.getToggleState());
        EXPECT_EQ (shownColour(), normalColour.getARGB()) << "switched off while the mouse is still down";
        // Images compare equal only when they share the same pixel data, so this asks for the very
        // picture that was handed in, not one that looks like it.
        EXPECT_EQ (button.getCurrentImage(), normalImage);
        release();
        EXPECT_EQ (clicks, 2);
    }

    TEST_F (ButtonTest, BoundButtonShowsItsParameterAndNeverWritesIt)
    {
        TamborellAudioProcessor processor;
        auto* bypass = processor.params[TamborellAudioProcessor::bypassIndex];
        // Set to on before binding, so that the button can only show the right state by reading
        // the parameter during setup.
        bypass->setValue (1.0f);

        button.setupParameterButton (bypass, normalImage, downImage);
        EXPECT_EQ (button.getParameter(), bypass);
        EXPECT_EQ (button.getTitle(), "Bypass");
        EXPECT_TRUE (button.getToggleState()) << "takes the parameter's state when bound";
        EXPECT_TRUE (button.lockable);

        // The button is on strictly above one half: 0.5 is still off, 0.51 is on. The last case
        // leaves both at off for the press below.
        const std::pair<float, bool> cases[] = { { 0.0f, false }, { 0.5f, false }, { 0.51f, true }, { 1.0f, true }, { 0.2f, false } };

        for (const auto& [value, on] : cases)
        {
            SCOPED_TRACE (value);
            bypass->setValue (value);
            // Changing the value does not reach the button by itself; it takes the new state over
            // in this call.
            button.updateFromParameter();
            EXPECT_EQ (button.getToggleState(), on);
        }

        // The press flips the button to on while the parameter stays at 0.2. The two differ here
        // because the test attaches no listener that would pass the click on.
        press (left);
        release();
        EXPECT_TRUE (button.getToggleState());
        EXPECT_FLOAT_EQ (bypass->getValue(), 0.2f) << "the button's listener writes the parameter, not the button";
    }

    TEST_F (ButtonTest, LeftHandedReleaseOfTheMainButtonEndsTheFlash)
    {
        button.setupImageButton (normalImage, downImage, 10, 10, nullptr);
        button.swapMouseButtons = true;

        press (right); // the main button for a left-handed user
        EXPECT_EQ (clicks, 1);
        // The release names the right button. Unless the swap is honoured on release as well as on
        // press, the flash would never end.
        release (right);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! button.getToggleState(); }, 2000));
        EXPECT_EQ (shownColour(), normalColour.getARGB());
    }

    TEST_F (ButtonTest, WheelNeverFiresAPushButton)
    {
        // "Clear track" or the randomizer acting on a scroll would throw work away.
        button.setupImageButton (normalImage, downImage, 0, 0, nullptr);

        // Both axes in both directions, since either axis can switch a toggling button.
        for (const auto& [dx, dy] : { std::pair { 0.0f, 0.5f }, { 0.0f, -0.5f }, { -0.5f, 0.0f }, { 0.5f, 0.0f } })
            wheel (dx, dy);

        EXPECT_EQ (clicks, 0);
        EXPECT_FALSE (button.getToggleState());
    }

    TEST_F (ButtonTest, WheelSwitchesAndRunsTheClickOncePerChange)
    {
        button.setupImageButton (normalImage, downImage, 0, 0, nullptr);
        // Turns the push button into a switch; without this the wheel would leave it alone.
        button.setClickingTogglesState (true);

        // "clicks" is the running total after the step, not the clicks of that step.
        struct Step
        {
            float dx, dy;
            bool on;
            int clicks;
        };

        // The steps build on each other. The wheel sets a direction instead of flipping the state:
        // up means on and down means off, and a click runs only if that changes something. After
        // the first step the button is on with 1 click, so the second up adds none, and the
        // following down makes it 2.
        const Step steps[] = {
            { 0.0f, 0.5f, true, 1 },     // up
            { 0.0f, 0.5f, true, 1 },     // up again: no change, no click
            { 0.0f, -0.5f, false, 2 },   // down
            { -0.5f, 0.0f, true, 3 },    // left counts as up
            { 0.5f, 0.0f, false, 4 },    // right counts as down
            { 0.0f, 0.005f, false, 4 },  // too small to count
            { -0.005f, 0.0f, false, 4 },
        };

        for (const auto& step : steps)
        {
            SCOPED_TRACE (juce::String (step.dx) + ", " + juce::String (step.dy));
            wheel (step.dx, step.dy);
            EXPECT_EQ (button.getToggleState(), step.on);
            EXPECT_EQ (clicks, step.clicks);
        }
    }

    TEST_F (ButtonTest, MouseButtonsClickOrOpenTheMenu)
    {
        struct Case
        {
            const char* name;
            juce::ModifierKeys realtime;
            // "swap" exchanges the roles of the two mouse buttons, and "lockable" is what gives
            // the button a menu to open.
            bool swap, lockable, clicks, opensMenu;
        };

        // Ctrl+left counts as the menu button. On a button that is neither lockable nor learnable,
        // the menu button does nothing at all: no click, no menu and no pressed look.
        const Case cases[] = {
            { "left", left, false, true, true, false },
            { "right", right, false, true, false, true },
            { "ctrl+left", ctrlLeft, false, true, false, true },
            { "right on a plain button", right, false, false, false, false },
            { "ctrl+left on a plain button", ctrlLeft, false, false, false, false },
            { "left-handed left", left, true, true, false, true },
            { "left-handed right", right, true, true, true, false },
            { "left-handed left on a plain button", left, true, false, false, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            VortelButton b;
            // Added before it is made lockable, so that the lock badge goes into the window and
            // not into the button.
            window.addAndMakeVisible (b);
            b.setupImageButton (normalImage, downImage, 0, 0, nullptr);
            b.setLockable (c.lockable);
            b.swapMouseButtons = c.swap;
            int bClicks = 0;
            b.onClick = [&] { ++bClicks; };

            // Counted after the badge has been added, so an open menu is the one thing that can
            // raise the number.
            const auto children = window.getNumChildComponents();
            RealtimeModifiers::set (c.realtime);
            b.mouseDown (mouseEvent (b));
            RealtimeModifiers::set ({});

            EXPECT_EQ (window.getNumChildComponents(), children + (c.opensMenu ? 1 : 0)) << "the menu opens in the window";
            EXPECT_EQ (bClicks, c.clicks ? 1 : 0);
            EXPECT_EQ (b.isDown(), c.clicks) << "no press at all unless it clicks";
            EXPECT_EQ (b.getToggleState(), c.clicks) << "the press flash belongs to a click";

            juce::PopupMenu::dismissAllActiveMenus();
            // The menu has to be gone before this button is destroyed and before the next case
            // counts the children.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return window.getNumChildComponents() == children
                                                         && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; },
                                            2000));
        }
    }

    TEST_F (ButtonTest, LockBadgeFollowsLockAndVisibility)
    {
        button.setupImageButton (normalImage, downImage, 100, 40, nullptr);
        button.setLockable (true);

        auto* badge = findBadge (window);
        ASSERT_NE (badge, nullptr) << "the badge lives beside the button";
        // The badge sits 2 pixels in from the button's corner, (100, 40) giving (102, 42). Its 64
        // by 64 picture is shown at 13 by 13.
        EXPECT_EQ (badge->getBounds(), juce::Rectangle<int> (102, 42, 13, 13));
        EXPECT_FALSE (badge->isVisible());
        // Both start as true, so the check below cannot pass just because the call left them
        // untouched.
        bool clicksSelf = true, clicksChildren = true;
        badge->getInterceptsMouseClicks (clicksSelf, clicksChildren);
        // The badge lies over the button and must let clicks through to it.
        EXPECT_FALSE (clicksSelf || clicksChildren);
        EXPECT_TRUE (badge->isAlwaysOnTop());
        EXPECT_EQ (badge->getImage().getBounds(), juce::Rectangle<int> (0, 0, 64, 64));

        // The badge is a sibling of the button, so hiding the button does not hide it
        // automatically. It shows only while the button is both locked and visible.
        button.setLocked (true);
        EXPECT_TRUE (badge->isVisible());
        button.setVisible (false);
        EXPECT_FALSE (badge->isVisible());
        button.setVisible (true);
        EXPECT_TRUE (badge->isVisible());
        button.setLocked (false);
        EXPECT_FALSE (button.locked);
        EXPECT_FALSE (badge->isVisible());

        // Dropping lockable forces the lock on but shows no badge, so the lock flag alone does not
        // say whether a badge is visible.
        button.setLockable (false);
        EXPECT_TRUE (button.locked) << "a button that is not lockable counts as locked";

        button.setLockable (true);
        button.setLocked (true);
        ASSERT_TRUE (badge->isVisible());
        button.setLockable (false);
        EXPECT_FALSE (badge->isVisible());
        // Unlocking has no effect while the button is not lockable.
        button.setLocked (false);
        EXPECT_TRUE (button.locked) << "and stays locked";
        EXPECT_FALSE (badge->isVisible());

        VortelButton loose;
        loose.setLockable (true);
        auto* looseBadge = findBadge (loose);
        ASSERT_NE (looseBadge, nullptr) << "without a parent the badge goes into the button";
        // Inside the button the same 2 pixel inset is measured from the button's own origin.
        EXPECT_EQ (looseBadge->getBounds(), juce::Rectangle<int> (2, 2, 13, 13));
    }

    TEST_F (ButtonTest, ParameterButtonPlacementAndScale)
    {
        TamborellAudioProcessor processor;
        auto* bypass = processor.params[TamborellAudioProcessor::bypassIndex];
        const auto bigNormal = solidImage (normalColour, 80, 60);
        const auto bigDown = solidImage (downColour, 80, 60);

        struct Case
        {
            int scale, expectedScale, width, height;
        };

        // Scales 1 to 3 divide the 80 by 60 picture and drop the fraction: at 3, 80 / 3 gives 26
        // and 60 / 3 gives 20. The values 5 and 0 fall back to 1, which also keeps 0 from ever
        // being a divisor.
        const Case cases[] = { { 1, 1, 80, 60 }, { 2, 2, 40, 30 }, { 3, 3, 26, 20 }, { 5, 1, 80, 60 }, { 0, 1, 80, 60 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.scale);
            VortelButton b;
            window.addAndMakeVisible (b);
            // The scale has to be set before the setup call, which reads it to work out the size
            // and corrects a value out of range.
            b.imageScale = c.scale;
            b.setupParameterButton (bypass, bigNormal, bigDown);
            EXPECT_EQ (b.imageScale, c.expectedScale);
            EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (869, 25, c.width, c.height));
        }

        // The badge is placed while the button still stands at its first place and size.
        button.setupParameterButton (bypass, bigNormal, bigDown);
        ASSERT_NE (findBadge (window), nullptr);
        // The badges of the buttons in the loop are gone by now, so this finds the fixture
        // button's own: (869, 25) plus 2 in each direction.
        EXPECT_EQ (findBadge (window)->getBounds(), juce::Rectangle<int> (871, 27, 13, 13));

        VortelButton unbound;
        // Without a parameter the button still gets its default place, but it is not lockable;
        // binding a parameter is what makes it so.
        unbound.setupParameterButton (nullptr, {}, {});
        EXPECT_EQ (unbound.getBounds(), juce::Rectangle<int> (869, 25, 0, 0)) << "a missing picture has no size";
        EXPECT_EQ (unbound.getParameter(), nullptr);
        EXPECT_FALSE (unbound.lockable);
    }

    TEST_F (ButtonTest, ContextMenuFollowsTheLockAndLearnFlags)
    {
        struct Case
        {
            bool learnable, lockable, locked;
            // Learn state 0 is idle, 1 is waiting for a controller and 2 is learned; the
            // controller number matters only in state 2.
            int learnState, learnedCC;
            const char* expected;
        };

        // Lock items get their own sub-menu only when the learn menu is there too; otherwise they
        // stand at the top level. The padlock shows the present state, not the action: "Lock" has
        // an open one. A button that is not learnable ignores its learn state and number, and one
        // that is neither learnable nor lockable has an empty menu.
        const Case cases[] = {
            { true, true, false, 0, -1,
              "Parameter Lock [1 Lock (open) | --- | 3 Lock All | 4 Unlock All] | --- | MIDI Learn [5 Learn...] | ---" },
            { true, true, true, 1, -1,
              "Parameter Lock [2 Unlock (closed) | --- | 3 Lock All | 4 Unlock All] | --- | MIDI Learn [5 Learning... (disabled) | 6 Stop Learning] | ---" },
            { true, false, false, 2, 74, "MIDI Learn [7 Remove CC(74)] | ---" },
            { false, true, false, 0, -1, "1 Lock (open) | --- | 3 Lock All | 4 Unlock All" },
            { false, true, true, 2, 74, "2 Unlock (closed) | --- | 3 Lock All | 4 Unlock All" },
            { false, false, false, 2, 74, "" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.expected);
            VortelButton b;
            // Lockable comes first, because a button that is not lockable refuses to be unlocked.
            b.setLockable (c.lockable);
            b.setLocked (c.locked);
            b.midiLearnable = c.learnable;
            b.learnState = c.learnState;
            b.learnedCC = c.learnedCC;

            b.buildContextMenu();
            EXPECT_EQ (describe (b.getContextMenu()), c.expected);
            b.buildContextMenu();
            EXPECT_EQ (describe (b.getContextMenu()), c.expected) << "rebuilt, not added to";
        }
    }

    TEST_F (ButtonTest, ContextMenuTextsAreTranslated)
    {
        // The mappings apply to the whole process, and the toolkit takes ownership of the object.
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n"
                                                                                "\"Parameter Lock\" = \"Sperre\"\n"
                                                                                "\"MIDI Learn\" = \"Lernen\"\n"
                                                                                "\"Remove CC\" = \"CC entfernen\"\n"
                                                                                "\"Learning...\" = \"Lernt...\"\n"
                                                                                "\"Stop Learning\" = \"Stopp\"\n"
                                                                                "\"Lock\" = \"Sperren\"\n"
                                                                                "\"Unlock\" = \"Entsperren\"\n"
                                                                                "\"Lock All\" = \"Alle sperren\"\n"
                                                                                "\"Unlock All\" = \"Alle entsperren\"\n"
                                                                                "\"Learn...\" = \"Lernen...\"\n",
                                                                                false));
        button.setLockable (true);
        button.setLocked (true);
        button.midiLearnable = true;
        button.learnedCC = 74;

        // The texts are looked up while the menu is built, so each state needs its own build while
        // the mappings are installed. describe() copies the result into a string that outlives
        // them.
        button.learnState = 2;
        button.buildContextMenu();
        const auto learned = describe (button.getContextMenu());
        button.learnState = 1;
        button.buildContextMenu();
        const auto learning = describe (button.getContextMenu());
        button.setLocked (false);
        button.learnState = 0;
        button.buildContextMenu();
        const auto unlearned = describe (button.getContextMenu());
        // Back to the built-in texts before anything is checked, so later tests see the English
        // menu. This also deletes the mappings.
        juce::LocalisedStrings::setCurrentMappings (nullptr);

        EXPECT_EQ (unlearned, "Sperre [1 Sperren (open) | --- | 3 Alle sperren | 4 Alle entsperren] | --- | Lernen [5 Lernen...] | ---");

        // Only "Remove CC" is looked up; the number in brackets is appended after the translation,
        // so one entry serves for all controllers.
        EXPECT_EQ (learned, "Sperre [2 Entsperren (closed) | --- | 3 Alle sperren | 4 Alle entsperren] | --- | Lernen [7 CC entfernen(74)] | ---");
        EXPECT_EQ (learning, "Sperre [2 Entsperren (closed) | --- | 3 Alle sperren | 4 Alle entsperren] | --- | Lernen [5 Lernt... (disabled) | 6 Stopp] | ---");
    }

    TEST_F (ButtonTest, PadlockIconTakesTheButtonsTextColour)
    {
        const juce::Colour textColour (0xff10a040);
        // The icon is drawn for the menu in this colour, so it has to be set before the menu is
        // built.
        button.setColour (juce::Label::textColourId, textColour);
        button.setLockable (true);
        button.buildContextMenu();

        juce::PopupMenu::MenuItemIterator it (button.getContextMenu());
        // The button is not made learnable here, so the first item is the lock item itself and not
        // a sub-menu, which would carry no padlock.
        ASSERT_TRUE (it.next());
        ASSERT_NE (it.getItem().image, nullptr);

        juce::Image icon (juce::Image::ARGB, 64, 64, true);
        {
            juce::Graphics g (icon);
            it.getItem().image->drawWithin (g, icon.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }

        int opaquePixels = 0;

        // Only fully opaque pixels are compared. Along the smoothed edges the colour is mixed with
        // transparency and may be rounded.
        for (int y = 0; y < icon.getHeight(); ++y)
            for (int x = 0; x < icon.getWidth(); ++x)
                if (const auto p = icon.getPixelAt (x, y); p.getAlpha() == 255)
                {
                    ++opaquePixels;
                    EXPECT_EQ (p.getARGB(), textColour.getARGB()) << x << ", " << y;
                }

        // An empty or barely drawn icon would pass the loop with nothing to compare. More than 100
        // of the 4096 pixels must be solid.
        EXPECT_GT (opaquePixels, 100);
    }

    // Calls the result handler directly with an item's number, so no menu has to be opened. The
    // numbers are those that the context menu test shows in front of the items.
    TEST_F (ButtonTest, MenuResultsChangeTheButtonAndSendTheirMessages)
    {
        struct Case
        {
            int itemId;
            bool lockedBefore;
            int learnBefore;
            bool lockedAfter;
            int learnAfter;
            const char* message;
        };

        // Items 1 and 2 change this button's lock, while 3 and 4 leave it alone and just send a
        // message, so acting on all buttons is up to the listener. Item 5 starts learning; 6 and 7
        // both return to idle but send different messages. Unknown numbers, -1 among them, change
        // nothing and send nothing.
        const Case cases[] = {
            { 1, false, 0, true, 0, "LockParameterUpdate" },
            { 2, true, 0, false, 0, "LockParameterUpdate" },
            { 3, false, 0, false, 0, "LockParameterAll" },
            { 4, true, 0, true, 0, "unLockParameterAll" },
            { 5, false, 0, false, 1, "midiLearning" },
            { 6, false, 1, false, 0, "midiLearnCancel" },
            { 7, false, 2, false, 0, "removeMidiLearned" },
            { 8, false, 2, false, 2, "" },
            { 9, false, 1, false, 1, "" },
            { -1, false, 1, false, 1, "" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.itemId);
            VortelButton b;
            // The parent comes first, so that the badge ends up in the window, where it is looked
            // for below.
            window.addAndMakeVisible (b);
            b.setLockable (true);
            b.setLocked (c.lockedBefore);
            b.midiLearnable = true;
            b.learnState = c.learnBefore;
            b.addActionListener (this);
            messages.clear();

            b.handleMenuResult (c.itemId);
            EXPECT_EQ (b.locked, c.lockedAfter);
            EXPECT_EQ (b.learnState, c.learnAfter);
            EXPECT_EQ (findBadge (window)->isVisible(), c.lockedAfter);

            // Action messages are posted, not delivered at once, so the list stays empty until the
            // message loop has run.
            pumpMessagesFor (30);
            // Joining the list also catches a message sent twice or an extra one, and an empty
            // expectation means that none may arrive.
            EXPECT_EQ (messages.joinIntoString (","), c.message);
        }
    }
}
