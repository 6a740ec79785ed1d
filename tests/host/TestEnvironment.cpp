// Each test process gets a fresh HOME and XDG folders of its own, so a plug-in that writes its
// settings or data root never touches a user's files, and JUCE's message manager on the main
// thread, which JUCE's hosting needs.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>

namespace
{
    class HostTestEnvironment final : public testing::Environment
    {
    public:
        void SetUp() override
        {
            auto pattern = (std::filesystem::temp_directory_path() / "tamborell-host-XXXXXX").string();
            ASSERT_NE (mkdtemp (pattern.data()), nullptr);
            home = pattern;

            setenv ("HOME", home.c_str(), 1);
            setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
            setenv ("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
            setenv ("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
            setenv ("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);

            juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }

        void TearDown() override
        {
            juce.reset();

            std::error_code ignored;
            std::filesystem::remove_all (home, ignored);
        }

    private:
        std::filesystem::path home;
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    };

    [[maybe_unused]] auto* const environment = testing::AddGlobalTestEnvironment (new HostTestEnvironment);
}
