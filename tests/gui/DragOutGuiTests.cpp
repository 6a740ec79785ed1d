// The MIDI tile pressed and dragged with the real pointer: the press writes the pattern's MIDI
// file and switches the sequencer off, and the drag that follows offers the desktop that file as
// a text/uri-list, read here as another X client would read it, with the path's space and '%'
// percent-encoded.
#include "GuiDriver.h"
#include "HostWindow.h"
#include "HostedPlugin.h"
#include "PluginPaths.h"
#include "PreparedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdlib>

using namespace tamborell::testhost;
using namespace tamborell::gui;

namespace
{
    const juce::Point<float> midiTile { 382.0f, 383.0f };

    juce::File midiFile() { return juce::File ("~/Documents/Quillmere/Temp/Tamborell.mid"); }

    /** The uri-list the owner of the drag selection hands out, asked for from a connection of
        our own, as a drop target asks; nothing when no drag offers one. */
    std::optional<juce::String> offeredUriList()
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return std::nullopt;

        const auto selection = XInternAtom (display, "XdndSelection", False);
        const auto uriList = XInternAtom (display, "text/uri-list", False);
        const auto property = XInternAtom (display, "TAMBORELL_TEST_DROP", False);
        std::optional<juce::String> result;

        if (XGetSelectionOwner (display, selection) != None)
        {
            const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
            XConvertSelection (display, selection, uriList, property, window, CurrentTime);
            XFlush (display);
            XEvent event {};

            const auto answered = GuiDriver::waitUntil ([&] { return XCheckTypedWindowEvent (display, window, SelectionNotify, &event) == True; }, 3000);

            if (answered && event.xselection.property != None)
            {
                Atom type = None;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;

                if (XGetWindowProperty (display, window, property, 0, 65536, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success
                    && data != nullptr)
                {
                    result = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);
                    XFree (data);
                }
            }

            XDestroyWindow (display, window);
        }

        XCloseDisplay (display);
        return result;
    }

    class DragOutGuiTest : public testing::TestWithParam<std::string>
    {
    protected:
        // A home folder whose path has a space and a '%', which the URI must encode.
        void SetUp() override
        {
            originalHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
            home = juce::File (originalHome).getChildFile ("drag out 100%");
            home.deleteRecursively();
            ASSERT_TRUE (home.createDirectory());
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        }

        void TearDown() override
        {
            plugin.reset();
            GuiDriver::pump (50);
            setenv ("HOME", originalHome.toRawUTF8(), 1);
            home.deleteRecursively();
        }

        juce::String originalHome;
        juce::File home;

        std::unique_ptr<HostedPlugin> plugin;
        GuiDriver driver;
    };

    TEST_P (DragOutGuiTest, PressingTheMidiTileWritesThePatternAndADragOffersItsFileUri)
    {
        plugin = loadPrepared (GetParam(), 44100.0, 512);
        ASSERT_TRUE (plugin != nullptr);
        ASSERT_TRUE (openFollowed (*plugin, driver));

        const auto stateBytes = plugin->getState();
        const auto before = juce::AudioProcessor::getXmlFromBinary (stateBytes.data(), (int) stateBytes.size());
        ASSERT_NE (before, nullptr);
        EXPECT_TRUE (before->getBoolAttribute ("SequencerPower"));

        driver.screenshot ("before");
        driver.press (midiTile);
        ASSERT_TRUE (GuiDriver::waitUntil ([] { return midiFile().existsAsFile(); })) << "no MIDI file after the press";

        juce::MemoryBlock bytes;
        ASSERT_TRUE (midiFile().loadFileAsData (bytes));
        ASSERT_GT (bytes.getSize(), 22u);
        EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), 4), "MThd");

        // Moves with the button held: the drag starts and owns the drag selection.
        for (int i = 1; i <= 6; ++i)
            driver.moveTo (midiTile.translated (8.0f * (float) i, 0.0f));

        GuiDriver::pump (300);
        driver.screenshot ("dragging");
        const auto offered = offeredUriList();
        driver.release();
        GuiDriver::pump (300);

        ASSERT_TRUE (offered.has_value()) << "the drag offered no uri-list";
        ASSERT_TRUE (originalHome.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~/"));
        EXPECT_EQ (*offered, "file://" + originalHome + "/drag%20out%20100%25/Documents/Quillmere/Temp/Tamborell.mid");
        EXPECT_TRUE (midiFile().getFullPathName().startsWith (home.getFullPathName()));

        const auto afterBytes = plugin->getState();
        const auto after = juce::AudioProcessor::getXmlFromBinary (afterBytes.data(), (int) afterBytes.size());
        ASSERT_NE (after, nullptr);
        EXPECT_FALSE (after->getBoolAttribute ("SequencerPower", true));
    }

    INSTANTIATE_TEST_SUITE_P (Formats, DragOutGuiTest, testing::ValuesIn (builtFormats()), formatName);
}
