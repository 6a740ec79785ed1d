// The filmstrip knob as the window uses it: bound to the processor's own parameters, driven by
// mouse and wheel events, with its bubbles and context menu in a host component.
#include "engine/TamborellAudioProcessor.h"
#include "engine/VortelParameterBase.h"
#include "ui_kit/ParameterMenu.h"
#include "ui_kit/SharedData.h"
#include "ui_kit/VortelKnob.h"
#include "ui_kit/VortelLookAndFeel.h"
#include "tests/MessagePump.h"
#include <gtest/gtest.h>

namespace
{
    using tamborell::test::pumpMessagesFor;
    using tamborell::test::pumpMessagesUntil;

    using vortel::VortelKnob;
    namespace Menu = vortel::ParameterMenu;

    // The product has no discrete parameter; the wheel's stepping is for those a product adds.
    class SteppedParameter : public QuillmereVortel::VortelParameterBase
    {
    public:
        SteppedParameter() : VortelParameterBase (99, "Steps", 0.0f) {}

        bool isDiscrete() const override { return true; }
        // Five steps leave four gaps between them over the range 0 to 1, so one wheel step is 1 /
        // (5 - 1) = 0.25, the interval the wheel test expects.
        int getNumSteps() const override { return 5; }
    };

    // One recorder serves the fixture's knob and those from makeKnob(), so its counts don't tell
    // which knob called. A test that needs exact numbers clears the fields just before the action
    // it measures.
    struct SliderRecorder : juce::Slider::Listener
    {
        // The callback carries no value, so it is read back from the slider while the notification
        // runs. The list therefore keeps intermediate values and repeats, not just the last one.
        void sliderValueChanged (juce::Slider* s) override { values.push_back (s->getValue()); }
        void sliderDragStarted (juce::Slider*) override { ++dragsStarted; }
        void sliderDragEnded (juce::Slider*) override { ++dragsEnded; }

        std::vector<double> values;
        int dragsStarted = 0, dragsEnded = 0;
    };

    // JUCE delivers action messages through the message loop, so this list stays empty until a
    // test pumps messages. It keeps the order in which they were sent.
    struct ActionRecorder : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { messages.add (message); }

        juce::StringArray messages;
    };

    // Begin and end of a gesture both add to the same count, so a count of 0 proves that neither
    // was sent.
    struct ParameterRecorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override { values.push_back (v); }
        void parameterGestureChanged (int, bool) override { ++gestures; }

        std::vector<float> values;
        int gestures = 0;
    };

    // A filmstrip of solid frames, each its own grey, for knobs of a chosen size.
    juce::Image makeFilmstrip (int width, int frameHeight, int frames)
    {
        // The frames are stacked from top to bottom in one image, which starts out transparent.
        juce::Image image (juce::Image::ARGB, width, frameHeight * frames, true);
        juce::Graphics g (image);

        for (int i = 0; i < frames; ++i)
        {
            // With 65 frames, frame 32 gets 32 / 64 = 0.5, a middle grey. A single frame would
            // give a divisor of 0, so jmax() raises it to 1 and that frame comes out black.
            g.setColour (juce::Colour::greyLevel ((float) i / (float) juce::jmax (1, frames - 1)));
            g.fillRect (0, i * frameHeight, width, frameHeight);
        }

        return image;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Images of different sizes count as different. Checking this first also keeps the loops
        // below inside both images.
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    class KnobTest : public ::testing::Test
    {
    protected:
        KnobTest()
        {
            // Set on the host before any child is added, so the knobs, bubbles and badges that
            // become its children inherit it without a call of their own.
            host.setLookAndFeel (&lookAndFeel);
            host.setBounds (0, 0, 800, 600);
            host.addAndMakeVisible (knob);
            // The last two arguments are the top-left position. Width and height come from the
            // strip itself, one frame of it, which is why no size is passed.
            knob.setupFilmstrip (parameter (0), skin->getImage (SharedData::firstInstrumentKnob), SharedData::framesPerFilmstrip, 100, 50);
            knob.setBubbleHost (&host);
            knob.addListeners (&sliderEvents, &actions);
            finishSetup (knob);
        }

        // What the window does once a knob sits at its place.
        static void finishSetup (VortelKnob& k)
        {
            // Set before the badge is refreshed, because the badge depends on this flag as well as
            // on the lock itself.
            k.lockable = true;
            k.showLockBadge();
            // Called by hand, as JUCE does when visibility changes, so that the knob settles what
            // depends on it without being hidden and shown again.
            k.visibilityChanged();
        }

        ~KnobTest() override
        {
            // Dismissing a menu finishes through the message loop. The pumping below lets that
            // happen while the knob and host still exist; otherwise a late callback could reach a
            // destroyed fixture.
            juce::PopupMenu::dismissAllActiveMenus();
            pumpMessagesFor (20);
            // The modifier state is static and shared by the whole process, so a button left down
            // here would leak into the next test.
            juce::ModifierKeys::currentModifiers = {};
            // Components keep a reference to their look-and-feel without owning it, so it is
            // detached while both are still alive.
            host.setLookAndFeel (nullptr);
        }

        // The pointer is borrowed from the processor, which lives as long as the fixture. The
        // index isn't checked here. The tests use 0 for a parameter that reads in dB and 2 for one
        // that reads in semitone text such as "0.0st".
        juce::AudioProcessorParameter* parameter (int index) { return processor.params[(size_t) index]; }

        // A knob of the host on its own filmstrip, set up as the window sets up its knobs.
        std::unique_ptr<VortelKnob> makeKnob (juce::AudioProcessorParameter* p, const juce::Image& strip, int frames, int x, int y)
        {
            // The caller owns the knob and the host merely lists it as a child. A knob held in a
            // local variable is destroyed at the end of its test, and a JUCE component takes
            // itself out of its parent when that happens.
            auto k = std::make_unique<VortelKnob> ("Other");
            host.addAndMakeVisible (*k);
            k->setupFilmstrip (p, strip, frames, x, y);
            k->setBubbleHost (&host);
            // These are the same recorders the fixture's knob uses, so events from both knobs land
            // in the same lists.
            k->addListeners (&sliderEvents, &actions);
            finishSetup (*k);
            return k;
        }

        // Builds an event whose positions are relative to the knob, as it is both event component
        // and originator. The final flag, whether the mouse was dragged, follows from the
        // positions: (70, 20) after a press at (20, 20) counts as a drag, equal points count as a
        // click.
        static juce::MouseEvent eventFor (VortelKnob& k, juce::Point<float> position, juce::Point<float> downPosition, int clicks = 1)
        {
            const auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::currentModifiers,
                     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &k, &k, now, downPosition, now, clicks, position != downPosition };
        }

        // The handlers read the modifier state of the moment, which the event loop keeps in
        // currentModifiers while no window of this process is on the desktop.
        static void press (VortelKnob& k, int modifierFlags = juce::ModifierKeys::leftButtonModifier)
        {
            // This has to come first, because eventFor() copies the current modifiers into the
            // event, and the handlers read the static state as well.
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys (modifierFlags);
            k.mouseDown (eventFor (k, { 20.0f, 20.0f }, { 20.0f, 20.0f }));
        }

        // The offset counts from the press point at (20, 20), not from the previous drag. Calls
        // with -50 and then -150 end 150 pixels left of the press, not 200.
        static void drag (VortelKnob& k, float dx)
        {
            k.mouseDrag (eventFor (k, { 20.0f + dx, 20.0f }, { 20.0f, 20.0f }));
        }

        static void release (VortelKnob& k)
        {
            k.mouseUp (eventFor (k, { 20.0f, 20.0f }, { 20.0f, 20.0f }));
            // Cleared after mouseUp(), so the handler still sees the button and any Shift or Alt
            // that belong to the gesture being finished.
            juce::ModifierKeys::currentModifiers = {};
        }

        static void wheel (VortelKnob& k, float deltaX, float deltaY, bool reversed = false)
        {
            // A wheel turn has no button or key held, so whatever an earlier gesture left behind
            // is dropped before the event copies the state.
            juce::ModifierKeys::currentModifiers = {};
            juce::MouseWheelDetails details;
            details.deltaX = deltaX;
            details.deltaY = deltaY;
            details.isReversed = reversed;
            // Neither smooth nor inertial: the event looks like one notch of an ordinary wheel,
            // not part of a trackpad scroll.
            details.isSmooth = false;
            details.isInertial = false;
            k.mouseWheelMove (eventFor (k, { 20.0f, 20.0f }, { 20.0f, 20.0f }), details);
        }

        int menuWindowsInHost() const
        {
            int count = 0;

            // JUCE names its popup window "menu", and the look-and-feel opens menus inside the
            // parent of their target. An open menu of a knob is therefore a child of the host and
            // can be counted here without touching the desktop.
            for (auto* child : host.getChildren())
                count += child->getName() == "menu" ? 1 : 0;

            return count;
        }

        // Members are destroyed in reverse order. The knob goes first, before the recorders it
        // calls, the host it sits in, the look-and-feel it draws with and the processor whose
        // parameter it is bound to. Keep it last when adding members.
        std::shared_ptr<SharedData> skin = SharedData::getInstance();
        TamborellAudioProcessor processor;
        vortel::VortelLookAndFeel lookAndFeel;
        juce::Component host;
        SliderRecorder sliderEvents;
        ActionRecorder actions;
        VortelKnob knob { "Bass Drum Volume" };
    };

    //==============================================================================
    TEST_F (KnobTest, BindingTakesTheParameterAndOneFrameOfTheStrip)
    {
        // Position (100, 50) is what setupFilmstrip() was given, and 104 by 88 is the size of one
        // frame, not of the whole strip.
        EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (100, 50, 104, 88));
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (knob.getMinimum(), 0.0);
        EXPECT_EQ (knob.getMaximum(), 1.0);
        // An interval of 0 makes a JUCE slider continuous, so values between two frames are kept
        // and not rounded to the nearest picture.
        EXPECT_EQ (knob.getInterval(), 0.0);
        EXPECT_EQ (knob.getTitle(), "Bass Drum Volume");
        EXPECT_TRUE (knob.lockable);
        EXPECT_FALSE (knob.locked);
        EXPECT_TRUE (knob.isEditValueEnabled());
        // The text is the parameter's, not the slider's plain number: 0.5 reads -12.0dB, while the
        // maximum 1.0 reads 0.0dB in the tests below.
        EXPECT_EQ (knob.getTextFromValue (0.5), "-12.0dB");

        // Neither an empty strip nor one of no frames gives the knob a size or a picture.
        for (const auto frames : { 65, 0 })
        {
            // The two cases fail for opposite reasons: 65 frames with a null image, then a valid
            // 20 by 20 image with 0 frames, where a frame height must not be computed by dividing
            // by the count.
            auto empty = makeKnob (parameter (1), frames == 0 ? makeFilmstrip (20, 20, 1) : juce::Image(), frames, 10, 10);
            // The position is still taken over; just the size stays 0.
            EXPECT_EQ (empty->getBounds(), juce::Rectangle<int> (10, 10, 0, 0));

            juce::Image canvas (juce::Image::ARGB, 20, 20, true);
            juce::Graphics g (canvas);
            // The target area is a proper 20 by 20, so the false result can come from nothing but
            // the strip.
            EXPECT_FALSE (empty->drawKnob (g, { 0.0f, 0.0f, 20.0f, 20.0f }, 0.5f));
        }
    }

    TEST_F (KnobTest, FrameIndexFloorsTheValueOntoTheFrames)
    {
        // The index is the value times 64, rounded down: 0.99 gives 63.36 and 0.999 gives 63.936,
        // both frame 63. The last frame, 64, is reached at exactly 1.0. The fractions 1/64 and
        // 3/64 are exact in binary, so they must not slip to the frame below.
        const std::pair<double, int> cases[] = { { 0.0, 0 }, { 0.5, 32 }, { 0.99, 63 }, { 0.999, 63 }, { 1.0, 64 }, { 1.0 / 64.0, 1 }, { 3.0 / 64.0, 3 } };

        for (const auto& [value, frame] : cases)
        {
            knob.setValue (value, juce::dontSendNotification);
            EXPECT_EQ (knob.getFrameIndex(), frame) << "value " << value;
        }

        // With one frame the highest index is 0, so the whole range maps to it, including the
        // maximum.
        auto single = makeKnob (parameter (1), makeFilmstrip (30, 30, 1), 1, 0, 0);

        for (const auto value : { 0.0, 0.5, 1.0 })
        {
            single->setValue (value, juce::dontSendNotification);
            EXPECT_EQ (single->getFrameIndex(), 0);
        }
    }

    TEST_F (KnobTest, PaintsTheFrameOfItsValue)
    {
        const auto strip = knob.getFilmstrip();
        // Cuts the reference picture straight from the strip: frame 32 starts at y = 32 * 88 =
        // 2816.
        const auto frame = [&] (int k) { return strip.getClippedImage ({ 0, k * 88, 104, 88 }); };
        // If the first and last frames looked alike, the comparisons below would pass even with a
        // wrong index, so the test stops here.
        ASSERT_FALSE (samePixels (frame (0), frame (64))) << "the test needs frames that differ";

        for (const auto& [value, k] : { std::pair (0.0, 0), std::pair (0.5, 32), std::pair (1.0, 64) })
        {
            knob.setValue (value, juce::dontSendNotification);

            // The canvas has exactly the size of a frame. The picture is drawn unscaled and the
            // comparison can be exact, with no tolerance.
            juce::Image canvas (juce::Image::ARGB, 104, 88, true);
            {
                // The inner scope ends the drawing context before the canvas is read back.
                juce::Graphics g (canvas);
                knob.paint (g);
            }

            EXPECT_TRUE (samePixels (canvas, frame (k))) << "frame " << k;
        }

        // A clip region that misses the knob draws nothing.
        juce::Image canvas (juce::Image::ARGB, 300, 300, true);
        juce::Graphics g (canvas);
        // The clip starts at (200, 200), well outside the 104 by 88 area drawn at the origin.
        g.reduceClipRegion (200, 200, 50, 50);
        // The result stays true although no pixel changes. It tells that there is a usable strip,
        // in contrast to the false for an empty one, and not that something was painted.
        EXPECT_TRUE (knob.drawKnob (g, { 0.0f, 0.0f, 104.0f, 88.0f }, 1.0f));
        EXPECT_EQ (canvas.getPixelAt (50, 40).getAlpha(), 0);
    }

    TEST_F (KnobTest, WheelStepsADiscreteParameterAndWrapsAround)
    {
        // Declared before the knob bound to it, so it is destroyed after that knob.
        SteppedParameter steps;
        auto stepped = makeKnob (&steps, makeFilmstrip (30, 30, 65), 65, 300, 300);
        EXPECT_DOUBLE_EQ (stepped->getStepInterval(), 0.25);
        // A parameter that isn't discrete reports 0, which means no stepping.
        EXPECT_EQ (knob.getStepInterval(), 0.0);

        // The start value is set silently, and the list is then cleared of anything recorded
        // during setup, so that the count at the end covers the turns alone.
        stepped->setValue (0.75, juce::dontSendNotification);
        sliderEvents.values.clear();

        struct Turn
        {
            float dx, dy;
            bool reversed;
            double expected;
        };

        // The rows run in order on one knob, each from where the last one ended: 0.75, 1.0, 0.0,
        // 1.0, 0.75, 0.5. A wheel delta of 0.5 moves one step of 0.25, so the size of the delta is
        // not added to the value.
        const Turn turns[] = {
            { 0.0f, 0.5f, false, 1.0 },   // up to the maximum
            { 0.0f, 0.5f, false, 0.0 },   // past it to the minimum
            { 0.0f, -0.5f, false, 1.0 },  // below the minimum to the maximum
            { 0.0f, 0.5f, true, 0.75 },   // a reversed wheel turns the other way
            { 0.5f, 0.0f, false, 0.5 },   // sideways counts as downwards
        };

        for (const auto& turn : turns)
        {
            wheel (*stepped, turn.dx, turn.dy, turn.reversed);
            EXPECT_DOUBLE_EQ (stepped->getValue(), turn.expected);
        }

        // No messages are pumped in this test, so five recorded values for five turns prove that
        // the notifications are synchronous.
        EXPECT_EQ (sliderEvents.values.size(), std::size (turns)) << "every step notifies at once";
        EXPECT_EQ (sliderEvents.dragsStarted, 0);
        // A wheel turn shows the value bubble even without a press. The pointer is asserted first
        // because the next line dereferences it.
        ASSERT_NE (stepped->getValueBubble(), nullptr);
        EXPECT_TRUE (stepped->getValueBubble()->isVisible());
    }

    TEST_F (KnobTest, FollowsTheParameterOnlyWhileTheMouseIsUp)
    {
        auto& volume = *parameter (0);

        press (knob);
        // The knob starts at the parameter's 1.0, and 50 of 250 pixels to the left take off 0.2,
        // which leaves 0.8.
        drag (knob, -50.0f);
        const auto dragged = knob.getValue();
        EXPECT_NEAR (dragged, 0.8, 1.0e-6) << "250 pixels span the whole range";
        EXPECT_FLOAT_EQ (volume.getValue(), 1.0f) << "dragging moves only the slider";

        // Changes the parameter while the button is still down, as automation could. The refresh
        // that follows must leave the dragged value alone, or the knob would jump under the user's
        // hand.
        volume.setValue (0.2f);
        knob.updateFromParameter();
        EXPECT_EQ (knob.getValue(), dragged);

        release (knob);
        knob.updateFromParameter();
        // The parameter holds a float, and 0.2f widened to double is not the double 0.2. The cast
        // gives the expected value the same rounding.
        EXPECT_DOUBLE_EQ (knob.getValue(), (double) 0.2f);
    }

    TEST_F (KnobTest, AltClickAndDoubleClickReturnToTheDefault)
    {
        const auto defaultValue = (double) parameter (0)->getDefaultValue();

        // Set silently, so the one value recorded below is the reset itself.
        knob.setValue (0.3, juce::dontSendNotification);
        press (knob, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        release (knob);
        EXPECT_EQ (knob.getValue(), defaultValue);
        // Exactly one notification, enclosed by one drag start and one drag end. A listener that
        // pairs the two gets a complete gesture although the mouse hasn't moved.
        EXPECT_EQ (sliderEvents.values, std::vector<double> { defaultValue });
        EXPECT_EQ (sliderEvents.dragsStarted, 1);
        EXPECT_EQ (sliderEvents.dragsEnded, 1);
        EXPECT_EQ (knob.getValueBubble(), nullptr) << "an Alt-click does nothing else";

        // With the value bubble up, a double-click also shows the default's text.
        press (knob);
        // From 1.0, 100 of 250 pixels to the left give 1.0 - 0.4 = 0.6, the value whose text is
        // expected below.
        drag (knob, -100.0f);
        release (knob);
        ASSERT_NE (knob.getValueBubble(), nullptr);
        EXPECT_EQ (knob.getValueBubble()->getText(), knob.getTextFromValue (0.6));

        knob.mouseDoubleClick (eventFor (knob, { 20.0f, 20.0f }, { 20.0f, 20.0f }, 2));
        EXPECT_EQ (knob.getValue(), defaultValue);
        // The default is 1.0, which reads 0.0dB. The bubble has to change its text from that of
        // 0.6 without another drag.
        EXPECT_EQ (knob.getValueBubble()->getText(), "0.0dB");
        EXPECT_TRUE (knob.getValueBubble()->isVisible());
    }

    TEST_F (KnobTest, LockBadgeShowsWhileLockedAndVisible)
    {
        auto& badge = knob.getLockBadge();
        // The badge is a sibling of the knob in the host, not its child. It therefore needs a
        // position of its own, two pixels in from the knob's corner at (100, 50).
        EXPECT_EQ (badge.getParentComponent(), &host);
        EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (102, 52, 13, 13));
        EXPECT_TRUE (badge.isAlwaysOnTop());
        // The picture is larger than the badge, so it is scaled from 64 down to 13 pixels when
        // drawn.
        EXPECT_EQ (badge.getImage().getBounds(), juce::Rectangle<int> (0, 0, 64, 64));
        EXPECT_FALSE (badge.isVisible());

        knob.setLocked (true);
        EXPECT_TRUE (badge.isVisible());

        // JUCE doesn't hide a sibling along with the knob, so the badge has to follow the knob's
        // visibility explicitly. Showing the knob again must bring it back, as the lock is still
        // on.
        knob.setVisible (false);
        EXPECT_FALSE (badge.isVisible());
        knob.setVisible (true);
        EXPECT_TRUE (badge.isVisible());

        knob.setLocked (false);
        EXPECT_FALSE (badge.isVisible());

        knob.lockable = false;
        knob.setLocked (true);
        EXPECT_FALSE (badge.isVisible()) << "a knob the lock does not apply to shows no badge";

        // Binding clears the lock.
        knob.lockable = true;
        knob.setLocked (true);
        // Binding the same parameter and strip again is enough to clear the lock. finishSetup()
        // then refreshes the badge, as it does after the first binding.
        knob.setupFilmstrip (parameter (0), knob.getFilmstrip(), 65, 100, 50);
        finishSetup (knob);
        EXPECT_FALSE (knob.locked);
        EXPECT_FALSE (badge.isVisible());
    }

    TEST_F (KnobTest, ValueBubbleSitsUnderTheKnobAndFadesAfterRelease)
    {
        press (knob);
        drag (knob, -50.0f);

        // The pointer is kept for the whole test. It stays valid because the bubble is hidden and
        // reused, not deleted.
        auto* bubble = knob.getValueBubble();
        ASSERT_NE (bubble, nullptr);
        EXPECT_EQ (bubble->getParentComponent(), &host);
        EXPECT_TRUE (bubble->isVisible());
        EXPECT_EQ (bubble->getText(), knob.getTextFromValue (knob.getValue()));

        const auto font = lookAndFeel.getSliderPopupFont (knob);
        // Rounded up, so a fraction of a pixel doesn't cut off the last character: a text 40.2
        // wide counts as 41 and gives a bubble of 62.
        const auto tw = (int) std::ceil (font.getStringWidthFloat (bubble->getText()));
        EXPECT_EQ (bubble->getWidth(), tw + 21);
        EXPECT_EQ (bubble->getHeight(), 25);
        // Top of the knob, plus its height, plus a gap of 5, which makes 143.
        EXPECT_EQ (bubble->getY(), 50 + 88 + 5);
        // Centres are whole pixels, so an odd and an even width can differ by one.
        EXPECT_NEAR (bubble->getBounds().getCentreX(), knob.getBounds().getCentreX(), 1);

        release (knob);
        // Half of the holding time, which leaves room for a slow machine before the bubble may go.
        pumpMessagesFor (250);
        EXPECT_TRUE (bubble->isVisible()) << "it stays for half a second";
        EXPECT_TRUE (pumpMessagesUntil ([bubble] { return ! bubble->isVisible(); }));

        // The next press brings the same bubble back.
        press (knob);
        EXPECT_EQ (knob.getValueBubble(), bubble);
        EXPECT_TRUE (bubble->isVisible());
        release (knob);
    }

    TEST_F (KnobTest, ShiftDragMovesTheKnobWithoutUpdatingTheBubble)
    {
        press (knob);
        drag (knob, -50.0f);
        const auto shown = knob.getValueBubble()->getText();

        // Changes the modifiers directly, because press() would start a new gesture. Shift thus
        // arrives in the middle of a drag that is already running.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        drag (knob, -150.0f);
        // Counted from the press point: 1.0 - 150 / 250 = 0.4. The bubble still shows the text of
        // 0.8.
        EXPECT_NEAR (knob.getValue(), 0.4, 1.0e-6);
        EXPECT_EQ (knob.getValueBubble()->getText(), shown);
        release (knob);
    }

    TEST_F (KnobTest, EntryBubbleIsAtLeastFiftyWideAndCentred)
    {
        auto small = makeKnob (parameter (2), makeFilmstrip (40, 40, 65), 65, 200, 100);

        press (*small, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        release (*small);

        auto* bubble = small->getEditBubble();
        ASSERT_NE (bubble, nullptr);
        EXPECT_EQ (small->getValueBubble(), nullptr) << "Shift-click only opens the entry bubble";
        EXPECT_EQ (bubble->getParentComponent(), &host);
        EXPECT_TRUE (bubble->isVisible());
        // The knob is 40 wide, so the minimum of 50 applies. Its centre is at 200 + 20 = 220, and
        // half of 50 to the left gives x = 195. The top is 100 + 40 + 5 = 145.
        EXPECT_EQ (bubble->getBounds(), juce::Rectangle<int> (195, 145, 50, 28));
        EXPECT_EQ (bubble->getEditor().getBounds(), juce::Rectangle<int> (0, -2, 50, 28));
        EXPECT_EQ (bubble->getEditor().getText(), "0.0st");
        // All five characters of "0.0st" are selected, so typing replaces the old value at once.
        EXPECT_EQ (bubble->getEditor().getHighlightedRegion(), juce::Range<int> (0, 5));

        // The 104-pixel knob's bubble is as wide as the knob.
        knob.showEditValueBubble();
        EXPECT_EQ (knob.getEditBubble()->getBounds(), juce::Rectangle<int> (100, 143, 104, 28));
    }

    TEST_F (KnobTest, ReturnSetsTheParameterAndShowsItsOwnText)
    {
        auto& pitch = *parameter (2);
        auto pitchKnob = makeKnob (&pitch, makeFilmstrip (40, 40, 65), 65, 200, 100);
        ParameterRecorder recorder;
        // The recorder is a local variable and the parameter outlives it, so it has to be removed
        // again before the test ends.
        pitch.addListener (&recorder);

        pitchKnob->showEditValueBubble();
        auto& editor = pitchKnob->getEditBubble()->getEditor();

        // In this parameter 0.5 is 0 semitones and 1.0 is +12, so "+6st" becomes 0.5 + 6 / 24 =
        // 0.75. "+30" ends at 1.0, and "loud" leaves that 1.0 in place. The rows depend on their
        // order for this reason.
        struct Entry
        {
            const char* typed;
            float value;
            const char* shown;
        };

        // A value beyond the range is clamped, a text that is not a value keeps the parameter.
        const Entry entries[] = { { "+6st", 0.75f, "+6.0st" }, { "+30", 1.0f, "+12.0st" }, { "loud", 1.0f, "+12.0st" } };

        for (const auto& entry : entries)
        {
            editor.setText (entry.typed, true);
            // The key is handed to the editor directly, so the test needs neither keyboard focus
            // nor a window on the desktop.
            editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            // The editor's text is rewritten through the message loop. The wait is asserted
            // because the checks below would otherwise look at what was typed.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getText() == entry.shown; })) << entry.typed;

            EXPECT_FLOAT_EQ (pitch.getValue(), entry.value);
            EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, editor.getTotalNumChars()));
            EXPECT_TRUE (pitchKnob->getEditBubble()->isVisible()) << "the bubble stays open";
        }

        // The third entry repeats 1.0: a text that can't be read still sends the unchanged value
        // to the listeners.
        EXPECT_EQ (recorder.values, (std::vector<float> { 0.75f, 1.0f, 1.0f })) << "each entry tells the listeners";
        EXPECT_EQ (recorder.gestures, 0);
        // The parameter is already at 1.0 here. The knob doesn't listen to it but takes the value
        // in updateFromParameter().
        EXPECT_EQ (pitchKnob->getValue(), 0.5) << "the knob follows on the next refresh";

        pitchKnob->updateFromParameter();
        EXPECT_EQ (pitchKnob->getValue(), 1.0);
        pitch.removeListener (&recorder);
    }

    TEST_F (KnobTest, EntryBubbleClosesOnEscapeOrAClickElsewhereAndOpensAgain)
    {
        auto& volume = *parameter (0);
        knob.showEditValueBubble();
        auto* bubble = knob.getEditBubble();
        auto& editor = bubble->getEditor();

        editor.setText ("-20dB", true);
        // Escape has to discard the text typed just before, so the parameter is still 1.0 once the
        // bubble has gone.
        editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        pumpMessagesFor (100);
        EXPECT_TRUE (bubble->isVisible()) << "it closes after a quarter of a second";
        EXPECT_TRUE (pumpMessagesUntil ([bubble] { return ! bubble->isVisible(); }));
        EXPECT_FLOAT_EQ (volume.getValue(), 1.0f);

        // Opened again (a closed bubble must not count as still shown), then the window is clicked.
        press (knob, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        release (knob);
        EXPECT_TRUE (bubble->isVisible());
        // The text is read from the parameter again on opening; a leftover "-20dB" would mean the
        // old text was kept.
        EXPECT_EQ (editor.getText(), "0.0dB");

        knob.dismissEditBubbleSoon();
        EXPECT_TRUE (pumpMessagesUntil ([bubble] { return ! bubble->isVisible(); }, 1000.0));

        // A drag closes it at once.
        knob.showEditValueBubble();
        ASSERT_TRUE (bubble->isVisible());
        press (knob);
        // No messages are pumped between the drag and the check, so the bubble has to close within
        // the call and not by a timer.
        drag (knob, -10.0f);
        EXPECT_FALSE (bubble->isVisible());
        release (knob);
        EXPECT_FLOAT_EQ (volume.getValue(), 1.0f);
    }

    TEST_F (KnobTest, MenuOffersEditValueAndTheLockItems)
    {
        // Plain copies of what the test compares, so the items can be kept after the menu iterator
        // has gone.
        struct Item
        {
            juce::String text;
            int id;
            bool separator, hasSubMenu, hasIcon;
        };

        const auto itemsOf = [] (const juce::PopupMenu& menu)
        {
            std::vector<Item> items;

            // The iterator starts before the first item, so next() is needed once before
            // getItem(). It doesn't descend into submenus unless asked to, which keeps the
            // top-level count at three.
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                const auto& item = it.getItem();
                items.push_back ({ item.text, item.itemID, item.isSeparator, item.subMenu != nullptr, item.image != nullptr });
            }

            return items;
        };

        const auto lockMenuOf = [&] (const juce::PopupMenu& menu)
        {
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (it.getItem().subMenu != nullptr)
                    return itemsOf (*it.getItem().subMenu);

            // With no submenu the list is empty, so the size assertion below fails cleanly before
            // an element is accessed.
            return std::vector<Item>();
        };

        knob.buildContextMenu();
        const auto top = itemsOf (knob.getMenu());
        ASSERT_EQ (top.size(), 3u);
        EXPECT_EQ (top[0].text, "Edit Value");
        EXPECT_EQ (top[0].id, Menu::editValueItem);
        EXPECT_TRUE (top[1].separator);
        EXPECT_EQ (top[2].text, "Parameter Lock");
        EXPECT_TRUE (top[2].hasSubMenu);

        for (const auto locked : { false, true })
        {
            knob.setLocked (locked);
            // The menu is a snapshot of the lock state at the time it is built, so it has to be
            // built again after a change.
            knob.buildContextMenu();
            const auto lockItems = lockMenuOf (knob.getMenu());

            ASSERT_EQ (lockItems.size(), 4u);
            EXPECT_EQ (lockItems[0].text, locked ? "Unlock" : "Lock");
            EXPECT_EQ (lockItems[0].id, locked ? Menu::unlockItem : Menu::lockItem);
            EXPECT_TRUE (lockItems[0].hasIcon);
            EXPECT_TRUE (lockItems[1].separator);
            EXPECT_EQ (lockItems[2].text, "Lock All");
            EXPECT_EQ (lockItems[2].id, Menu::lockAllItem);
            EXPECT_EQ (lockItems[3].text, "Unlock All");
            EXPECT_EQ (lockItems[3].id, Menu::unlockAllItem);
        }

        // Without the lock only "Edit Value" is left, with no separator after it.
        knob.lockable = false;
        knob.buildContextMenu();
        const auto editOnly = itemsOf (knob.getMenu());
        ASSERT_EQ (editOnly.size(), 1u);
        EXPECT_EQ (editOnly[0].id, Menu::editValueItem);
    }

    TEST_F (KnobTest, MenuResultsChangeTheLockAndSendTheirMessages)
    {
        // Passes the result straight to the handler, so no menu window has to open and close.
        knob.handleMenuResult (Menu::lockItem);
        EXPECT_TRUE (knob.locked);
        EXPECT_TRUE (knob.getLockBadge().isVisible());

        knob.handleMenuResult (Menu::unlockItem);
        EXPECT_FALSE (knob.locked);

        knob.handleMenuResult (Menu::lockAllItem);
        knob.handleMenuResult (Menu::unlockAllItem);
        EXPECT_FALSE (knob.locked) << "the All items leave the lock to the listener";

        knob.handleMenuResult (Menu::editValueItem);
        // A number that is expected to do nothing: it must neither close the entry bubble nor add
        // a fifth message.
        knob.handleMenuResult (42);
        ASSERT_NE (knob.getEditBubble(), nullptr);
        EXPECT_TRUE (knob.getEditBubble()->isVisible());

        ASSERT_TRUE (pumpMessagesUntil ([this] { return actions.messages.size() >= 4; }));
        // Four messages are enough to end the wait above, so this extra time lets a surplus one
        // arrive and break the exact comparison.
        pumpMessagesFor (50);
        // Locking and unlocking send the same text, so a listener has to read the knob's lock
        // state to tell them apart. The texts are compared with upper and lower case as they
        // stand.
        EXPECT_EQ (actions.messages, juce::StringArray ({ "LockParameterUpdate", "LockParameterUpdate", "LockParameterAll", "unLockParameterAll" }));
    }

    TEST_F (KnobTest, RightButtonOpensTheMenuAndLeftHandedMouseSwapsTheButtons)
    {
        struct Case
        {
            bool swapped;
            int button;
            bool opensMenu;
        };

        const Case cases[] = {
            { false, juce::ModifierKeys::rightButtonModifier, true },
            { false, juce::ModifierKeys::leftButtonModifier, false },
            { true, juce::ModifierKeys::leftButtonModifier, true },
            { true, juce::ModifierKeys::rightButtonModifier, false },
        };

        for (const auto& c : cases)
        {
            knob.swapMouseButtons = c.swapped;
            // The counters run on across the cases, so they are reset before each press.
            sliderEvents.dragsStarted = sliderEvents.dragsEnded = 0;

            press (knob, c.button);
            // Counted without pumping messages, so the menu has to open within the press. A press
            // that opens it must not reach the slider as the start of a drag.
            EXPECT_EQ (menuWindowsInHost(), c.opensMenu ? 1 : 0) << "swapped " << c.swapped << ", button " << c.button;
            EXPECT_EQ (sliderEvents.dragsStarted, c.opensMenu ? 0 : 1);
            release (knob);

            juce::PopupMenu::dismissAllActiveMenus();
            // The menu closes through the message loop. If it were still there, the next case
            // would count it as its own, so the test stops if it doesn't go.
            ASSERT_TRUE (pumpMessagesUntil ([this] { return menuWindowsInHost() == 0; }));
        }
    }
}
