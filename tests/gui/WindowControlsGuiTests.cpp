// The window's controls as a user works them in a host: knobs dragged, scrolled, double-clicked
// and typed into, their value bubbles, the context menu and its lock badge, the Bypass button,
// the skin's brightness and contrast and the window's remembered size. Every check reads what the
// host sees (parameter values and texts, the plug-in's state) or what the screen shows.
#include "GuiDriver.h"
#include "GuiTestSupport.h"
#include "KnobFrames.h"
#include "HostedState.h"
#include "HostWindow.h"
#include "HostedPlugin.h"
#include "PluginPaths.h"
#include "PreparedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

// Last: Xlib's macros (None, Status) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace tamborell::testhost;
using namespace tamborell::gui;

namespace
{
    // Parameter indices as the plug-in lists them.
    constexpr int bassDrumPanIndex = 1, masterGainIndex = 26, bypassIndex = 27;

    // Where the window places the knobs used here, one filmstrip frame in size.
    const KnobPlace& drive = driveKnob;
    const KnobPlace masterGain { "21-master.png", { 764.0f, 286.0f, 110.0f, 100.0f } };
    const KnobPlace bassDrumPan { "02-bassdrum-pan.png", { 50.0f, 96.0f, 97.0f, 37.0f } };

    const juce::Rectangle<float> bypassArea { 869.0f, 25.0f, 20.0f, 20.0f };

    double differingShare (const Screenshot& a, const Screenshot& b, const DesignMapping& mapping, juce::Rectangle<float> design)
    {
        return differingShare (a, b, toScreen (mapping, design));
    }

    /** The screen's pixels in an area, read straight from the X server: quick enough to time a
        fade by, where a saved screenshot takes a good part of a second. */
    juce::Image grabScreenArea (juce::Rectangle<int> area)
    {
        juce::Image result;
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return result;

        if (auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                     (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
        {
            result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                    result.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000 | (XGetPixel (image, x, y) & 0xffffff))));

            XDestroyImage (image);
        }

        XCloseDisplay (display);
        return result;
    }

    /** The share of an area's pixels that differ from a screenshot, on the screen as it is now. */
    double differingShareNow (const Screenshot& reference, juce::Rectangle<int> area)
    {
        const auto now = grabScreenArea (area);

        if (! now.isValid())
            return -1.0;

        int differing = 0;

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                if (channelDistance (now.getPixelAt (x, y), reference.atScreen (area.getPosition() + juce::Point<int> (x, y))) > 8)
                    ++differing;

        return differing / (double) (area.getWidth() * area.getHeight());
    }

    /** Pixels of the lock badge's amber padlock body in an area. */
    int amberPixels (const Screenshot& shot, const DesignMapping& mapping, juce::Rectangle<float> design)
    {
        const auto area = toScreen (mapping, design);
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (channelDistance (shot.atScreen ({ x, y }), juce::Colour (255, 193, 7)) <= 40)
                    ++count;

        return count;
    }

    juce::File productSettingsFile()
    {
        return juce::File ("~/Documents/Quillmere/Settings/Tamborell.qms");
    }

    std::string describe (const EditorBounds& b)
    {
        return std::to_string (b.width) + " x " + std::to_string (b.height) + " at " + std::to_string (b.x) + ", " + std::to_string (b.y);
    }

    //==============================================================================
    class WindowControlsTest : public testing::TestWithParam<std::string>
    {
    protected:
        // Each test starts without a settings file (GuiEnvironment sees to it).
        void TearDown() override
        {
            plugin.reset();
            GuiDriver::pump (50);
        }

        std::unique_ptr<HostedPlugin> load()
        {
            std::string error;
            auto loaded = loadPlugin (GetParam(), deliverablePath (GetParam()), error);
            EXPECT_TRUE (loaded != nullptr) << error;
            return loaded;
        }

        /** Loads the plug-in and opens its editor at a fixed place. */
        bool loadAndOpen()
        {
            plugin = load();

            return plugin != nullptr && openFollowed (*plugin, driver);
        }

        std::string textOf (int index) { return plugin->getParameterText (index, plugin->getParameterValue (index)); }

        std::unique_ptr<HostedPlugin> plugin;
        GuiDriver driver;
    };

    // Format-independent behaviour runs in one format; see where it is instantiated.
    using OneFormatWindowTest = WindowControlsTest;

    //==============================================================================
    TEST_P (WindowControlsTest, DraggingAKnobUpMovesItsParameterAndShowsTheMatchingFrame)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto filmstrip = skinPicture (drive.filmstrip);
        ASSERT_TRUE (filmstrip.isValid());

        const auto valueBefore = plugin->getParameterValue (driveIndex);
        const auto before = driver.screenshot ("before");
        EXPECT_EQ (frameShown (before, driver.getMapping(), drive, filmstrip), frameForValue (valueBefore))
            << "see " << before.file.getFullPathName();

        const auto centre = drive.area.getCentre();
        driver.drag (centre, centre.translated (0.0f, -80.0f), 10);
        GuiDriver::pump (200);

        const auto valueAfter = plugin->getParameterValue (driveIndex);
        EXPECT_GT (valueAfter, valueBefore + 0.1f) << "the host still reads " << valueAfter;

        const auto after = driver.screenshot ("after");
        const auto frameAfter = frameShown (after, driver.getMapping(), drive, filmstrip);
        EXPECT_EQ (frameAfter, frameForValue (valueAfter)) << "see " << after.file.getFullPathName();
        EXPECT_NE (frameAfter, frameForValue (valueBefore));
    }

    TEST_P (WindowControlsTest, TheWheelMovesAKnobAndADoubleClickReturnsItToItsDefault)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto defaultValue = plugin->getParameterValue (driveIndex);

        if (const auto reported = plugin->getParameterInfo (driveIndex).defaultValue)
            EXPECT_NEAR (*reported, defaultValue, 1e-6f) << "a fresh instance starts at its default";

        const auto centre = drive.area.getCentre();
        driver.wheel (centre, 3);
        GuiDriver::pump (100);
        const auto up = plugin->getParameterValue (driveIndex);
        EXPECT_GT (up, defaultValue + 0.01f);

        driver.wheel (centre, -1);
        GuiDriver::pump (100);
        const auto down = plugin->getParameterValue (driveIndex);
        EXPECT_LT (down, up - 0.01f);
        EXPECT_GT (down, defaultValue);

        driver.doubleClick (centre);
        ASSERT_TRUE (GuiDriver::waitUntil ([&] { return std::abs (plugin->getParameterValue (driveIndex) - defaultValue) < 1e-6f; }, 2000))
            << "after the double-click the host reads " << plugin->getParameterValue (driveIndex) << ", the default is " << defaultValue;
    }

    TEST_P (WindowControlsTest, TheValueBubbleShowsBelowTheKnobWhileDraggingAndFadesAfterTheRelease)
    {
        ASSERT_TRUE (loadAndOpen());

        // The middle of the bubble, which sits centred 5 pixels below the knob and is 25 high.
        const juce::Rectangle<float> bubbleMiddle { drive.area.getCentreX() - 12.0f, drive.area.getBottom() + 9.0f, 24.0f, 16.0f };
        const auto background = driver.screenshot ("before");

        const auto centre = drive.area.getCentre();
        driver.press (centre);
        driver.moveTo (centre.translated (0.0f, -20.0f));
        driver.moveTo (centre.translated (0.0f, -40.0f));
        const auto dragging = driver.screenshot ("dragging");
        driver.release();
        const auto released = juce::Time::getMillisecondCounterHiRes();

        EXPECT_GT (differingShare (background, dragging, driver.getMapping(), bubbleMiddle), 0.5)
            << "no bubble below the knob; see " << dragging.file.getFullPathName();

        // Still there for half a second after the release, then fading for 300 ms: gone at about
        // 0.8 s. The screen is read every few milliseconds while the window gets its turns.
        const auto bubbleOnScreen = toScreen (driver.getMapping(), bubbleMiddle);
        double lastSeenAt = -1.0, goneAt = -1.0;

        while (goneAt < 0.0 && juce::Time::getMillisecondCounterHiRes() - released < 3000.0)
        {
            GuiDriver::pump (10);
            const auto share = differingShareNow (background, bubbleOnScreen);
            const auto at = juce::Time::getMillisecondCounterHiRes() - released;
            ASSERT_GE (share, 0.0) << "the screen could not be read";

            if (share > 0.5 && goneAt < 0.0)
                lastSeenAt = at;
            else if (share == 0.0)
                goneAt = at;
        }

        ASSERT_GT (goneAt, 0.0) << "the bubble never went";
        EXPECT_GT (lastSeenAt, 450.0) << "the bubble faded before its half-second wait ended";
        EXPECT_GT (goneAt, 700.0);
        EXPECT_LT (goneAt, 1100.0);
        driver.screenshot ("gone");
    }

    TEST_P (WindowControlsTest, ShiftClickOpensValueEntryWhereATypedValueSetsTheParameterAndEscapeCloses)
    {
        ASSERT_TRUE (loadAndOpen());

        // The entry bubble: as wide as the knob, 28 high, 5 pixels below it.
        const juce::Rectangle<float> entryArea { masterGain.area.getX(), masterGain.area.getBottom() + 5.0f, masterGain.area.getWidth(), 28.0f };
        const auto background = driver.screenshot ("before");
        const auto valueBefore = plugin->getParameterValue (masterGainIndex);

        driver.holding ({ "shift" }, [&] { driver.click (masterGain.area.getCentre()); });
        GuiDriver::pump (400);

        const auto opened = driver.screenshot ("opened");
        EXPECT_GT (differingShare (background, opened, driver.getMapping(), entryArea.reduced (4.0f)), 0.3)
            << "no entry bubble; see " << opened.file.getFullPathName();
        EXPECT_EQ (plugin->getParameterValue (masterGainIndex), valueBefore) << "a Shift-click moved the knob";

        // The bubble stays open after each Return, its text selected for the next entry; a value
        // beyond the range takes the nearest end of it.
        struct Entry { const char* typed; std::string expectedText; };

        for (const auto& entry : { Entry { "-6", "-6.0dB" }, Entry { "100", plugin->getParameterText (masterGainIndex, 1.0f) } })
        {
            SCOPED_TRACE (entry.typed);
            driver.type (entry.typed);
            driver.key ("Return");

            EXPECT_TRUE (GuiDriver::waitUntil ([&] { return textOf (masterGainIndex) == entry.expectedText; }, 2000))
                << "the host reads " << textOf (masterGainIndex) << " where " << entry.expectedText << " was expected";
        }

        EXPECT_EQ (textOf (masterGainIndex), plugin->getParameterText (masterGainIndex, 1.0f));
        driver.screenshot ("entered");

        driver.key ("Escape");
        GuiDriver::pump (1000);
        const auto closed = driver.screenshot ("closed");

        // The knob moved, so only the area below it is compared.
        EXPECT_EQ (differingShare (background, closed, driver.getMapping(), entryArea), 0.0)
            << "the entry bubble is still there; see " << closed.file.getFullPathName();
    }

    TEST_P (WindowControlsTest, ASlowRightClickOpensTheMenuAndChoosesNothing)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto& mapping = driver.getMapping();
        const auto pointer = bassDrumPan.area.getCentre();
        const auto before = driver.screenshot ("before");

        // Held as a slow hand holds it: the release lands where the menu opened, on no item.
        driver.press (pointer, 3);
        GuiDriver::pump (400);
        driver.release (3);
        GuiDriver::pump (400);

        const auto besidePointer = juce::Rectangle<int> (mapping.toScreen (pointer) + juce::Point<int> (20, 4), mapping.toScreen (pointer) + juce::Point<int> (60, 12));
        const auto after = driver.screenshot ("released");
        EXPECT_GT (differingShareNow (before, besidePointer), 0.5) << "the menu closed; see " << after.file.getFullPathName();

        // No value entry opened below the knob, and Escape then closes the menu.
        const juce::Rectangle<float> entryArea { bassDrumPan.area.getX(), bassDrumPan.area.getBottom() + 5.0f, bassDrumPan.area.getWidth(), 28.0f };
        driver.moveTo ({ 600.0f, 20.0f });
        GuiDriver::pump (600);
        const auto waited = driver.screenshot ("waited");
        EXPECT_LT (differingShare (before, waited, mapping, entryArea.withWidth (44.0f).reduced (4.0f)), 0.05)
            << "a value entry opened; see " << waited.file.getFullPathName();
        driver.key ("Escape");
        GuiDriver::pump (300);
        EXPECT_TRUE (GuiDriver::waitUntil ([&] { return differingShareNow (before, besidePointer) < 0.05; }, 2000)) << "the menu stays open";
    }

    TEST_P (WindowControlsTest, LockFromTheContextMenuShowsTheBadgeAndGoesIntoTheState)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto& mapping = driver.getMapping();
        const auto badge = juce::Rectangle<float> (bassDrumPan.area.getX() + 2.0f, bassDrumPan.area.getY() + 2.0f, 13.0f, 13.0f);
        const auto editorArea = toScreen (mapping, { 0.0f, 0.0f, (float) designWidth, (float) designHeight });

        const auto before = driver.screenshot ("before");
        EXPECT_EQ (amberPixels (before, mapping, badge), 0) << "a badge before anything was locked";

        const auto valueBefore = plugin->getParameterValue (bassDrumPanIndex);
        const auto pointer = bassDrumPan.area.getCentre();
        // The knob asks the server which button is down when it handles the press, so the button
        // is held until the menu shows, and let go at once then: a menu that has been open for a
        // quarter of a second takes a release over an item as the choice of that item.
        driver.press (pointer, 3);
        const auto besidePointer = juce::Rectangle<int> (mapping.toScreen (pointer) + juce::Point<int> (20, 4), mapping.toScreen (pointer) + juce::Point<int> (60, 12));
        GuiDriver::waitUntil ([&] { return differingShareNow (before, besidePointer) > 0.5; }, 2000);
        driver.release (3);
        GuiDriver::pump (300);

        // The menu opens at the pointer, within the plug-in's window.
        const auto withMenu = driver.screenshot ("menu");
        const auto menu = changedArea (before, withMenu, editorArea.expanded (200));
        ASSERT_FALSE (menu.isEmpty()) << "no menu; see " << withMenu.file.getFullPathName();
        EXPECT_TRUE (editorArea.contains (menu)) << "the menu reaches outside the window; see " << withMenu.file.getFullPathName();
        EXPECT_LE (menu.getTopLeft().getDistanceFrom (mapping.toScreen (pointer)), 6) << "the menu is not at the pointer";
        EXPECT_GT (menu.getHeight(), 50) << "see " << withMenu.file.getFullPathName();
        EXPECT_EQ (plugin->getParameterValue (bassDrumPanIndex), valueBefore) << "the right-click moved the knob";

        // "Edit Value", a separator, then "Parameter Lock" (24-pixel items inside a 2-pixel border),
        // whose sub-menu opens beside it with "Lock" first.
        const auto lockRow = juce::Point<int> (menu.getX() + 40, menu.getY() + 2 + 24 + 12 + 12);
        driver.moveToScreen (lockRow);
        GuiDriver::pump (500);

        const auto withSubMenu = driver.screenshot ("sub-menu");
        const auto subMenu = changedArea (withMenu, withSubMenu, editorArea.withLeft (menu.getRight()));
        ASSERT_FALSE (subMenu.isEmpty()) << "no sub-menu; see " << withSubMenu.file.getFullPathName();
        EXPECT_TRUE (editorArea.contains (subMenu)) << "see " << withSubMenu.file.getFullPathName();

        const auto lockItem = juce::Point<int> (subMenu.getX() + 40, subMenu.getY() + 2 + 12);
        driver.moveToScreen ({ subMenu.getX() + 10, lockRow.y });
        driver.moveToScreen (lockItem);

        // The menu follows the pointer on a timer: the item is chosen once it shows highlighted.
        const auto lockItemRow = juce::Rectangle<int> (subMenu.getX() + 6, lockItem.y - 6, subMenu.getWidth() - 12, 12);
        EXPECT_TRUE (GuiDriver::waitUntil ([&] { return differingShareNow (withSubMenu, lockItemRow) > 0.2; }, 2000))
            << "\"Lock\" is not highlighted under the pointer";

        // Held as long as a hand holds a click: the menu follows the buttons on a timer, and a
        // press and release between two of its looks can go unseen.
        driver.xdotool ({ "mousedown", "1" });
        GuiDriver::pump (100);
        driver.xdotool ({ "mouseup", "1" });

        // The menu goes and the badge shows over the knob's top-left corner...
        const auto badgeOnScreen = toScreen (mapping, badge);
        GuiDriver::waitUntil ([&] { return differingShareNow (before, badgeOnScreen) > 0.2; }, 2000);
        const auto after = driver.screenshot ("locked");
        EXPECT_GE (amberPixels (after, mapping, badge), 12) << "no amber padlock; see " << after.file.getFullPathName();
        EXPECT_LT (differingShare (before, after, menu.getUnion (subMenu)), 0.01) << "the menu is still on screen; see " << after.file.getFullPathName();

        // ...and the plug-in's state names the parameter among the locked ones.
        EXPECT_TRUE (GuiDriver::waitUntil ([&] { return stateAttribute (*plugin, "ParameterLock").value_or ("").contains ("Bass Drum Pan"); }, 3000))
            << "the state's ParameterLock is \"" << stateAttribute (*plugin, "ParameterLock").value_or ("(none)") << "\"";

        juce::StringArray locked;
        locked.addTokens (stateAttribute (*plugin, "ParameterLock").value_or (""), "|", "");
        EXPECT_TRUE (locked.contains ("Bass Drum Pan")) << locked.joinIntoString ("|");
        EXPECT_FALSE (locked.contains ("Drive"));
        EXPECT_EQ (plugin->getParameterValue (bassDrumPanIndex), valueBefore);
    }

    TEST_P (WindowControlsTest, TheWindowOpensAgainAtTheSizeTheUserDraggedItTo)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto first = *plugin->getEditorBounds();
        const auto corner = juce::Point<int> (first.x + first.width - 5, first.y + first.height - 5);

        driver.dragScreen (corner, corner + juce::Point<int> (250, 160), 10);
        waitForEditorToSettle (*plugin);
        const auto resized = *plugin->getEditorBounds();
        ASSERT_GT (resized.width, first.width + 100) << describe (resized);

        // The size is saved 1.5 s after the resizing began.
        GuiDriver::pump (2000);
        plugin->closeEditor();
        GuiDriver::pump (100);

        const auto expectSameSize = [&] (HostedPlugin& p, const char* name)
        {
            SCOPED_TRACE (name);
            ASSERT_TRUE (p.openEditor (40, 30));
            waitForEditorToSettle (p, 500);
            const auto reopened = *p.getEditorBounds();
            EXPECT_EQ (reopened.width, resized.width) << describe (reopened);
            EXPECT_EQ (reopened.height, resized.height) << describe (reopened);

            // The screen shows the window at that size, drawn at that scale all the way.
            driver.follow (p);
            const auto shot = driver.screenshot (name);
            const auto inside = shot.atScreen ({ reopened.x + reopened.width - 3, reopened.y + reopened.height / 2 });
            const auto outside = shot.atScreen ({ reopened.x + reopened.width + 3, reopened.y + reopened.height / 2 });
            EXPECT_NE (inside.getARGB(), outside.getARGB()) << "see " << shot.file.getFullPathName();
        };

        expectSameSize (*plugin, "same-instance");
        plugin->closeEditor();

        // A fresh instance knows the size only from the settings file.
        plugin.reset();
        GuiDriver::pump (100);
        auto fresh = load();
        ASSERT_TRUE (fresh != nullptr);
        expectSameSize (*fresh, "fresh-instance");
        fresh.reset();
    }

    TEST_P (WindowControlsTest, ClickingBypassTogglesItsParameterForTheHost)
    {
        ASSERT_TRUE (loadAndOpen());
        ASSERT_LT (plugin->getParameterValue (bypassIndex), 0.5f);
        const auto off = driver.screenshot ("off");

        driver.click (bypassArea.getCentre());
        EXPECT_TRUE (GuiDriver::waitUntil ([&] { return plugin->getParameterValue (bypassIndex) > 0.5f; }, 2000))
            << "the host reads " << plugin->getParameterValue (bypassIndex);

        const auto on = driver.screenshot ("on");
        EXPECT_GT (differingShare (off, on, driver.getMapping(), bypassArea), 0.05)
            << "the button looks the same; see " << on.file.getFullPathName();

        driver.click (bypassArea.getCentre());
        EXPECT_TRUE (GuiDriver::waitUntil ([&] { return plugin->getParameterValue (bypassIndex) < 0.5f; }, 2000))
            << "the host reads " << plugin->getParameterValue (bypassIndex);
    }

    //==============================================================================
    // The brightness and contrast are read by the processor when it is made and applied to the
    // skin the same way whatever wraps it, so one format shows it.
    TEST_P (OneFormatWindowTest, TheStoredBrightnessAndContrastShowOnTheBackground)
    {
        constexpr float brightness = 0.2f, contrast = 0.1f;
        ASSERT_TRUE (productSettingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (productSettingsFile().replaceWithText ("<Tamborell_GLOBAL_SETTINGS Brightness=\"0.2\" Contrast=\"0.1\"/>"));

        ASSERT_TRUE (loadAndOpen());
        const auto shot = driver.screenshot ("adjusted");
        const auto picture = skinPicture ("00-background.png");
        ASSERT_TRUE (picture.isValid());

        // The adjustment of one channel, as the skin store defines it.
        const auto adjusted = [] (juce::uint8 v)
        {
            const auto f = (contrast * 100.0f + 255.0f) * 259.0f / ((259.0f - contrast * 100.0f) * 255.0f);
            const auto result = ((float) v - 128.0f) * f + 128.0f + brightness * 128.0f;
            return result <= 0.0f ? 0 : result > 255.0f ? 255 : (int) result;
        };

        // Flat parts of the picture that no control covers, in different shades.
        struct NamedPoint { const char* name; juce::Point<int> design; };

        for (const auto& point : { NamedPoint { "strip below the step grid, left", { 87, 561 } },
                                   NamedPoint { "strip below the step grid, right", { 837, 561 } },
                                   NamedPoint { "beside the track names", { 48, 455 } },
                                   NamedPoint { "above the power button", { 145, 352 } },
                                   NamedPoint { "effects panel, left of Drive", { 751, 97 } },
                                   NamedPoint { "between two pitch knobs", { 151, 173 } } })
        {
            SCOPED_TRACE (point.name);
            const auto source = picture.getPixelAt (point.design.x, point.design.y);
            const auto seen = shot.atDesign (driver.getMapping(), point.design.toFloat());
            const auto expected = juce::Colour ((juce::uint8) adjusted (source.getRed()), (juce::uint8) adjusted (source.getGreen()),
                                                (juce::uint8) adjusted (source.getBlue()));

            EXPECT_LE (channelDistance (seen, expected), 1)
                << "seen 0x" << seen.toDisplayString (false) << ", expected 0x" << expected.toDisplayString (false)
                << " from the picture's 0x" << source.toDisplayString (false) << "; see " << shot.file.getFullPathName();
        }
    }

    INSTANTIATE_TEST_SUITE_P (Formats, WindowControlsTest, testing::ValuesIn (builtFormats()), formatName);
    INSTANTIATE_TEST_SUITE_P (Formats, OneFormatWindowTest, testing::Values (builtFormats().front()), formatName);
}
