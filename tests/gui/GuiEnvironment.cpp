// Xlib's default error handler prints the error and exits the process. On a server without a
// window manager JUCE's window code raises some (asking for window-manager properties that
// aren't there), and JUCE installs its own forgiving handler only inside a standalone app, not in
// a test or a host. So this process installs one that logs each error and carries on; the CLAP
// plug-in puts its own in place around its X calls and gives this one back afterwards.
#include "GuiEnvironment.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <filesystem>
#include <iostream>

namespace tamborell::gui
{
    namespace
    {
        std::atomic<int> errorCount { 0 };

        std::set<std::pair<int, int>> kindsSeen; // (error code, request code); the handler runs one at a time

        int logXError (Display* display, XErrorEvent* event)
        {
            ++errorCount;

            // Each kind once: the same few repeat on every window without a window manager.
            if (! kindsSeen.insert ({ (int) event->error_code, (int) event->request_code }).second)
                return 0;

            char text[128] = {};
            XGetErrorText (display, event->error_code, text, sizeof (text));
            std::cerr << "X error (ignored): " << text << ", request " << (int) event->request_code
                      << "." << (int) event->minor_code << ", resource 0x" << std::hex << event->resourceid
                      << std::dec << " (further ones of this kind are counted, not shown)" << std::endl;
            return 0;
        }

        class GuiEnvironment final : public testing::Environment
        {
        public:
            void SetUp() override
            {
                home = std::make_unique<testhost::TemporaryHome> ("tamborell-gui");
                ASSERT_TRUE (home->isValid());

                ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "the GUI tests need an X display (run them under xvfb-run)";

                // The host's JUCE and every plug-in's JUCE talk to the server from threads of their own.
                XInitThreads();
                XSetErrorHandler (logXError);

                juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
            }

            void TearDown() override
            {
                juce.reset();

                if (errorCount > 0)
                    std::cerr << errorCount << " X errors ignored in all" << std::endl;

                home.reset();
            }

        private:
            std::unique_ptr<testhost::TemporaryHome> home;
            std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
        };

        // Every test starts without the product's data folder, as it does when CTest runs each
        // test in a process of its own: a window size or a brightness that one test stored would
        // otherwise open the next test's editors differently.
        class FreshDataFolder final : public testing::EmptyTestEventListener
        {
            void OnTestStart (const testing::TestInfo&) override
            {
                if (const auto* home = std::getenv ("HOME"))
                {
                    std::error_code ignored;
                    std::filesystem::remove_all (std::filesystem::path (home) / "Documents" / "Quillmere", ignored);
                }
            }
        };

        [[maybe_unused]] auto* const environment = testing::AddGlobalTestEnvironment (new GuiEnvironment);
        [[maybe_unused]] const auto listenerAdded = []
        {
            testing::UnitTest::GetInstance()->listeners().Append (new FreshDataFolder);
            return true;
        }();
    }

    int xErrorCount()
    {
        return errorCount.load();
    }
}
