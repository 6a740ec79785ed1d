/*
 * Reads the plug-in's state in two ways: parsed into XML, or one attribute searched for in the raw
 * bytes.
 */
#include "HostedState.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <string>

namespace tamborell::gui
{
    std::unique_ptr<juce::XmlElement> stateOf (testhost::HostedPlugin& plugin)
    {
        const auto bytes = plugin.getState();
        return juce::AudioProcessor::getXmlFromBinary (bytes.data(), (int) bytes.size());
    }

    std::optional<juce::String> stateAttribute (testhost::HostedPlugin& plugin, const juce::String& name)
    {
        const auto bytes = plugin.getState();
        const std::string text (bytes.begin(), bytes.end()); // binary framing around the XML
        // The leading space keeps "size" from matching inside "fontsize". The first match in the
        // document wins, and its value comes back with XML escapes as stored.
        const auto key = " " + name.toStdString() + "=\"";
        const auto start = text.find (key);

        if (start == std::string::npos)
            return std::nullopt;

        const auto valueStart = start + key.size();
        return juce::String (text.substr (valueStart, text.find ('"', valueStart) - valueStart));
    }
}
