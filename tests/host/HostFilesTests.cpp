// What the plug-in keeps in files, seen through each format as a host would meet it: a
// controller learned in the MIDI-learn file moves its parameter.
#include "HostedPlugin.h"
#include "PluginPaths.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace tamborell::testhost
{
    namespace
    {
        constexpr int masterGainIndex = 26;

        // The value of a parameter as the plug-in's own state records it.
        std::optional<double> stateValue (HostedPlugin& plugin, const juce::String& key)
        {
            const auto bytes = plugin.getState();
            const std::string text (bytes.begin(), bytes.end()); // binary framing around the XML
            const auto attribute = key.toStdString() + "=\"";
            const auto start = text.find (attribute);

            if (start == std::string::npos)
                return std::nullopt;

            return std::stod (text.substr (start + attribute.size()));
        }

        class HostFilesTest : public testing::TestWithParam<std::string> {};

    }

    TEST_P (HostFilesTest, ALearnedControllerMovesItsParameter)
    {
        // Controller 7 is learned for Master Gain, as a user's earlier session left it.
        const juce::File settings ("~/Documents/Quillmere/Settings");
        ASSERT_TRUE (settings.createDirectory());
        ASSERT_TRUE (settings.getChildFile ("Tamborell.qmm").replaceWithText ("<Tamborell_MidiLearn " + juce::String (masterGainIndex) + "=\"7\"/>"));

        std::string error;
        auto plugin = loadPlugin (GetParam(), deliverablePath (GetParam()), error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepare (44100.0, 256);

        for (const auto [value, expected] : { std::pair { 127, 1.0 }, std::pair { 0, 0.0 }, std::pair { 64, 64.0 / 127.0 } })
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, value), 10);
            juce::AudioBuffer<float> block (plugin->getNumOutputChannels(), 256);
            plugin->process (block, midi, {}, {});
            plugin->idle();

            const auto recorded = stateValue (*plugin, "MasterGain");
            ASSERT_TRUE (recorded.has_value());
            EXPECT_NEAR (*recorded, expected, 1e-6) << "controller value " << value;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Formats, HostFilesTest, testing::ValuesIn (builtFormats()), formatName);
}
