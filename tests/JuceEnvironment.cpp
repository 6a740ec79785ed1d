// Every unit test runs in a fresh temporary HOME, with JUCE's message manager alive as
// inside a host, so that nothing touches a user's own files, and with update notifications kept
// offline.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <cstdlib>

namespace
{
    class JuceEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            home = juce::File::createTempFile ("home");
            home.createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
            setenv ("QUILLMERE_NO_NOTIFICATIONS", "1", 1); // no processor built here goes online
            initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }

        void TearDown() override
        {
            initialiser.reset();
            home.deleteRecursively();
        }

    private:
        juce::File home;
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    };

    const auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
}
