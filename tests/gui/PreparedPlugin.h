// Loading the built plug-in of a format for a window test, as a host does before it opens the
// editor.
#pragma once

#include "HostedPlugin.h"
#include "PluginPaths.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tamborell::gui
{
    /** The built plug-in of a format, loaded and prepared; nothing, with the reason added to the
        test's failures, when it doesn't load. */
    inline std::unique_ptr<testhost::HostedPlugin> loadPrepared (const std::string& format, double sampleRate, int blockSize)
    {
        std::string error;
        auto plugin = testhost::loadPlugin (format, testhost::deliverablePath (format), error);

        if (plugin == nullptr)
        {
            ADD_FAILURE() << error;
            return nullptr;
        }

        plugin->prepare (sampleRate, blockSize);
        return plugin;
    }
}
