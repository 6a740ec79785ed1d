// The plug-in's state as a host stores it, read in window tests to check what a click changed.
#pragma once

#include "HostedPlugin.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <optional>

namespace tamborell::gui
{
    /** The plug-in's state document, parsed from the bytes a host stores. */
    std::unique_ptr<juce::XmlElement> stateOf (testhost::HostedPlugin& plugin);

    /** One attribute of the state document, found in the stored bytes, or nothing. */
    std::optional<juce::String> stateAttribute (testhost::HostedPlugin& plugin, const juce::String& name);
}
