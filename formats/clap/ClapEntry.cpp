// The module's only exported symbol: the entry point a CLAP host looks up after loading the file,
// and the factory behind it that creates plug-in instances.
#include "ClapDescriptor.h"
#include "ClapGuard.h"
#include "ClapPluginInstance.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <atomic>
#include <cstring>

namespace
{
    using tamborell::clap::ClapPluginInstance;
    using tamborell::clap::getDescriptor;

    // Counts init calls against deinit calls, so that a host which loads the module twice
    // still gets a factory until its last deinit.
    std::atomic<int> entryInitCount { 0 };

    uint32_t CLAP_ABI getPluginCount (const clap_plugin_factory*)
    {
        return 1;
    }

    const clap_plugin_descriptor* CLAP_ABI getPluginDescriptor (const clap_plugin_factory*, uint32_t index)
    {
        return index == 0 ? &getDescriptor() : nullptr;
    }

    const clap_plugin* CLAP_ABI createPlugin (const clap_plugin_factory*, const clap_host* host, const char* pluginId)
    {
        if (host == nullptr || pluginId == nullptr || host->get_extension == nullptr
            || ! clap_version_is_compatible (host->clap_version)
            || std::strcmp (pluginId, getDescriptor().id) != 0)
            return nullptr;

        // Only the wrapper object is made here: the processor, and JUCE with it, come up in
        // init, where the host may be asked for its extensions.
        return tamborell::clap::guarded<const clap_plugin*> (nullptr, [host]
        {
            return (new ClapPluginInstance (*host))->getPlugin();
        });
    }

    const clap_plugin_factory pluginFactory { getPluginCount, getPluginDescriptor, createPlugin };

    bool CLAP_ABI entryInit (const char*)
    {
        ++entryInitCount;
        return true;
    }

    void CLAP_ABI entryDeinit()
    {
        auto count = entryInitCount.load();

        while (count > 0 && ! entryInitCount.compare_exchange_weak (count, count - 1))
        {
        }
    }

    const void* CLAP_ABI entryGetFactory (const char* factoryId)
    {
        if (factoryId == nullptr || entryInitCount.load() == 0)
            return nullptr;

        return std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &pluginFactory : nullptr;
    }
}

extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry {
    CLAP_VERSION_INIT,
    entryInit,
    entryDeinit,
    entryGetFactory
};
