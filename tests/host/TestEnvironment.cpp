// Each test process gets a fresh HOME and XDG folders of its own, so a plug-in that writes its
// settings or data root never touches a user's files, and JUCE's message manager on the main
// thread, which JUCE's hosting needs.
#include "TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    class HostTestEnvironment final : public testing::Environment
    {
    public:
        void SetUp() override
        {
            home = std::make_unique<tamborell::testhost::TemporaryHome> ("tamborell-host");
            ASSERT_TRUE (home->isValid());

            juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }

        void TearDown() override
        {
            juce.reset();
            home.reset();
        }

    private:
        std::unique_ptr<tamborell::testhost::TemporaryHome> home;
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    };

    [[maybe_unused]] auto* const environment = testing::AddGlobalTestEnvironment (new HostTestEnvironment);
}
