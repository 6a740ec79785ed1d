// Loading the built plug-in of a format for a window test, as a host does before it opens the
// editor, and opening that editor where the tests drive it.
#pragma once

#include "GuiDriver.h"
#include "HostWindow.h"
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

    /** Opens the plug-in's editor at the place every window test uses, waits for it to settle and
        points the driver at it; false when it doesn't open. */
    inline bool openFollowed (testhost::HostedPlugin& plugin, GuiDriver& driver)
    {
        if (! plugin.openEditor (40, 30))
            return false;

        testhost::waitForEditorToSettle (plugin, 500);
        driver.follow (plugin);
        return true;
    }
}
