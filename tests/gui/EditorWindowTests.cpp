// The plug-in's editor as a user sees it in a host, in every format it ships in: where it opens
// and what it shows, how it answers a host's resize and the user's drag of its corner, two
// editors at once, and many opens and closes in a row. Each test looks at screenshots: a window
// that reports a size it doesn't show on the screen fails.
#include "GuiDriver.h"
#include "GuiEnvironment.h"
#include "HostWindow.h"
#include "HostedPlugin.h"
#include "PluginPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

// Last: Xlib's macros (None, Status) would clash with names in the headers above.
#include <X11/Xlib.h>

using namespace tamborell::testhost;
using namespace tamborell::gui;

namespace
{
    constexpr int minimumWidth = 457, minimumHeight = 292, maximumWidth = 1830, maximumHeight = 1170;

    // Fills the screen behind the editors in a colour the editor never shows, so that a
    // screenshot tells exactly where a window is and how large.
    const juce::Colour backdropColour { 0xffff00ff };

    class Backdrop final : public juce::Component
    {
    public:
        Backdrop()
        {
            setOpaque (true);
            setBounds (juce::Desktop::getInstance().getDisplays().getTotalBounds (true));
            addToDesktop (0);
            setVisible (true);
        }

        ~Backdrop() override { removeFromDesktop(); }

        void paint (juce::Graphics& g) override { g.fillAll (backdropColour); }
    };

    bool isBackdrop (juce::Colour c) { return c.getARGB() == backdropColour.getARGB(); }

    bool keepsAspectRatio (int width, int height)
    {
        // A whole number of pixels each way: within one pixel of the exact ratio.
        return std::abs (height - width * (double) designHeight / designWidth) <= 1.0;
    }

    bool withinLimits (int width, int height)
    {
        return width >= minimumWidth && width <= maximumWidth && height >= minimumHeight && height <= maximumHeight;
    }

    std::string describe (const EditorBounds& b)
    {
        return std::to_string (b.width) + " x " + std::to_string (b.height) + " at "
             + std::to_string (b.x) + ", " + std::to_string (b.y);
    }

    /** The window's area in a screenshot: how far its pixels reach from a point inside it before
        the backdrop shows. */
    juce::Rectangle<int> windowAreaOnScreen (const Screenshot& shot, juce::Point<int> inside)
    {
        const auto reaches = [&shot] (juce::Point<int> p) { return shot.image.getBounds().contains (p) && ! isBackdrop (shot.atScreen (p)); };

        if (! reaches (inside))
            return {};

        auto left = inside.x, right = inside.x, top = inside.y, bottom = inside.y;

        while (reaches ({ left - 1, inside.y }))    --left;
        while (reaches ({ right + 1, inside.y }))   ++right;
        while (reaches ({ inside.x, top - 1 }))     --top;
        while (reaches ({ inside.x, bottom + 1 }))  ++bottom;

        return { left, top, right - left + 1, bottom - top + 1 };
    }

    juce::Rectangle<int> toRectangle (const EditorBounds& b) { return { b.x, b.y, b.width, b.height }; }

    /** The number of X windows on the screen, the root's children and all theirs. */
    int countWindows (::Display* display, ::Window window)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int numChildren = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
            return 0;

        int count = (int) numChildren;

        for (unsigned int i = 0; i < numChildren; ++i)
            count += countWindows (display, children[i]);

        if (children != nullptr)
            XFree (children);

        return count;
    }

    int countWindowsOnScreen()
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return -1;

        const auto count = countWindows (display, DefaultRootWindow (display));
        XCloseDisplay (display);
        return count;
    }

    // Where the window's background picture shows and no control covers it, at the default
    // scale: flat areas of the picture, so that a scaled window shows the same colour there.
    struct NamedPoint
    {
        const char* name;
        juce::Point<float> design;
        juce::uint32 argb;
    };

    const NamedPoint backgroundPoints[] {
        { "strip below the step grid, left",  { 87.0f, 561.0f },  0xff141211 },
        { "strip below the step grid, middle", { 537.0f, 561.0f }, 0xff141211 },
        { "strip below the step grid, right", { 837.0f, 561.0f }, 0xff141211 },
        { "beside the track names",            { 48.0f, 455.0f },  0xff141211 },
    };

    bool closeTo (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    //==============================================================================
    class EditorWindowTest : public testing::TestWithParam<std::string>
    {
    protected:
        void SetUp() override
        {
            backdrop = std::make_unique<Backdrop>();
            GuiDriver::pump (100);
            plugin = load();
            ASSERT_TRUE (plugin != nullptr);
        }

        void TearDown() override
        {
            driver.whilePumping = nullptr;
            plugin.reset();
            backdrop.reset();
            GuiDriver::pump (50);
        }

        std::unique_ptr<HostedPlugin> load()
        {
            std::string error;
            auto loaded = loadPlugin (GetParam(), deliverablePath (GetParam()), error);
            EXPECT_TRUE (loaded != nullptr) << error;
            return loaded;
        }

        EditorBounds open (HostedPlugin& p, int x, int y)
        {
            const auto opened = p.openEditor (x, y);
            EXPECT_TRUE (opened);
            const auto bounds = p.getEditorBounds();
            EXPECT_TRUE (bounds.has_value());
            return opened && bounds.has_value() ? *bounds : EditorBounds {};
        }

        /** Checks that a screenshot shows the window just where and as large as it says it is. */
        void expectOnScreen (const Screenshot& shot, const EditorBounds& bounds)
        {
            const auto reported = toRectangle (bounds);
            EXPECT_EQ (windowAreaOnScreen (shot, reported.getCentre()), reported)
                << "the window says it is " << describe (bounds) << "; see " << shot.file.getFullPathName();
        }

        std::unique_ptr<Backdrop> backdrop;
        std::unique_ptr<HostedPlugin> plugin;
        GuiDriver driver;
    };

    std::vector<std::string> formatsWhereTheHostCanResize()
    {
        // A VST2 host has no call to size a plug-in's window: the plug-in sizes it and says so.
        std::vector<std::string> names;

        for (const auto& f : builtFormats())
            if (f != "VST2")
                names.push_back (f);

        return names;
    }

    using HostResizeTest = EditorWindowTest;

    //==============================================================================
    TEST_P (EditorWindowTest, OpensAtTheAskedPlaceAndShowsItselfThere)
    {
        const auto bounds = open (*plugin, 120, 80);
        EXPECT_EQ (bounds.x, 120);
        EXPECT_EQ (bounds.y, 80);
        EXPECT_TRUE (withinLimits (bounds.width, bounds.height)) << describe (bounds);
        EXPECT_TRUE (keepsAspectRatio (bounds.width, bounds.height)) << describe (bounds);

        const auto shot = driver.screenshot ("opened");
        expectOnScreen (shot, bounds);

        // The editor painted its window: the host's own window behind it is plain black.
        driver.follow (*plugin);
        const auto middle = shot.atDesign (driver.getMapping(), { designWidth / 2.0f, designHeight / 2.0f });
        EXPECT_NE (middle.getARGB(), juce::Colours::black.getARGB()) << "nothing drawn; see " << shot.file.getFullPathName();
        EXPECT_FALSE (isBackdrop (middle));
    }

    TEST_P (EditorWindowTest, ShowsItsBackgroundPictureAtNamedPoints)
    {
        open (*plugin, 60, 40);
        driver.follow (*plugin);
        const auto shot = driver.screenshot ("background");

        for (const auto& point : backgroundPoints)
        {
            const auto seen = shot.atDesign (driver.getMapping(), point.design);
            EXPECT_TRUE (closeTo (seen, juce::Colour (point.argb), 3))
                << point.name << ": 0x" << seen.toDisplayString (true) << " where the picture has 0x"
                << juce::Colour (point.argb).toDisplayString (true) << "; see " << shot.file.getFullPathName();
        }
    }

    TEST_P (HostResizeTest, KeepsTheLimitsAndTheAspectRatio)
    {
        open (*plugin, 40, 20);

        struct Case
        {
            int askedWidth, askedHeight, expectedWidth, expectedHeight;
            const char* name;
        };

        for (const auto& c : { Case { 1, 1, minimumWidth, minimumHeight, "tiny" },
                               Case { 10000, 10000, maximumWidth, maximumHeight, "huge" } })
        {
            SCOPED_TRACE (c.name);
            const auto accepted = plugin->requestEditorSize (c.askedWidth, c.askedHeight);

            EXPECT_NEAR (accepted.width, c.expectedWidth, 1) << describe (accepted);
            EXPECT_NEAR (accepted.height, c.expectedHeight, 1) << describe (accepted);
            EXPECT_TRUE (keepsAspectRatio (accepted.width, accepted.height)) << describe (accepted);
            EXPECT_EQ (accepted.x, 40);
            EXPECT_EQ (accepted.y, 20);

            expectOnScreen (driver.screenshot (c.name), accepted);
        }
    }

    TEST_P (EditorWindowTest, DraggingTheCornerResizesInStepsThatKeepTheAspectRatio)
    {
        const auto before = open (*plugin, 40, 20);
        const auto corner = juce::Point<int> (before.x + before.width - 5, before.y + before.height - 5);

        std::set<std::pair<int, int>> sizesSeen;
        driver.whilePumping = [this, &sizesSeen]
        {
            if (const auto b = plugin->getEditorBounds())
                sizesSeen.insert ({ b->width, b->height });
        };

        driver.dragScreen (corner, corner + juce::Point<int> (360, 200), 12);
        waitForEditorToSettle (*plugin);
        driver.whilePumping = nullptr;

        const auto after = *plugin->getEditorBounds();
        EXPECT_GT (after.width, before.width + 200) << describe (after);
        EXPECT_TRUE (withinLimits (after.width, after.height)) << describe (after);
        EXPECT_EQ (after.x, before.x);
        EXPECT_EQ (after.y, before.y);

        // Every size the window took on the way kept the proportions, and it grew in steps, not
        // in one jump at the release.
        for (const auto& [w, h] : sizesSeen)
            EXPECT_TRUE (keepsAspectRatio (w, h)) << w << " x " << h;

        EXPECT_GE (sizesSeen.size(), 4u);

        expectOnScreen (driver.screenshot ("dragged"), after);
    }

    TEST_P (EditorWindowTest, TwoEditorsAtOnceAndClosingOneLeavesTheOtherWorking)
    {
        auto second = load();
        ASSERT_TRUE (second != nullptr);

        const auto first = open (*plugin, 20, 20);
        const auto other = open (*second, 980, 20);

        const auto both = driver.screenshot ("both");
        expectOnScreen (both, first);
        expectOnScreen (both, other);

        plugin->closeEditor();
        EXPECT_FALSE (plugin->isEditorOpen());

        const auto oneClosed = driver.screenshot ("one-closed");
        EXPECT_TRUE (isBackdrop (oneClosed.atScreen (toRectangle (first).getCentre())))
            << "the closed editor still shows; see " << oneClosed.file.getFullPathName();
        expectOnScreen (oneClosed, other);

        // The other one still takes the pointer and redraws at its new size.
        const auto corner = juce::Point<int> (other.x + other.width - 5, other.y + other.height - 5);
        driver.dragScreen (corner, corner - juce::Point<int> (300, 200), 8);
        waitForEditorToSettle (*second);

        const auto resized = *second->getEditorBounds();
        EXPECT_LT (resized.width, other.width - 150) << describe (resized);
        expectOnScreen (driver.screenshot ("other-resized"), resized);

        second.reset();
    }

    TEST_P (EditorWindowTest, OpeningAndClosingTwentyTimesLeavesNothingBehind)
    {
        // The first editor may set up what lives as long as the plug-in; windows are counted after it.
        open (*plugin, 100, 100);
        plugin->closeEditor();
        GuiDriver::pump (100);
        const auto windowsBefore = countWindowsOnScreen();
        ASSERT_GT (windowsBefore, 0);

        for (int i = 0; i < 20; ++i)
        {
            ASSERT_TRUE (plugin->openEditor (100 + 10 * i, 100));
            GuiDriver::pump (30);
            plugin->closeEditor();
        }

        // A loaded machine may take a while to deliver the last destroy notices.
        auto windowsAfter = countWindowsOnScreen();
        for (int wait = 0; wait < 30 && windowsAfter != windowsBefore; ++wait)
        {
            GuiDriver::pump (100);
            windowsAfter = countWindowsOnScreen();
        }

        EXPECT_EQ (windowsAfter, windowsBefore) << "X windows left behind by closed editors";

        const auto last = open (*plugin, 300, 200);
        expectOnScreen (driver.screenshot ("after-twenty"), last);
    }

    INSTANTIATE_TEST_SUITE_P (Formats, EditorWindowTest, testing::ValuesIn (builtFormats()), formatName);
    INSTANTIATE_TEST_SUITE_P (Formats, HostResizeTest, testing::ValuesIn (formatsWhereTheHostCanResize()), formatName);
}
