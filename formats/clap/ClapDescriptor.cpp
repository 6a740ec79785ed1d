/*
 * Holds one constant CLAP descriptor with static storage, so the reference handed out stays valid
 * for as long as the module is loaded.
 */
#include "ClapDescriptor.h"
#include "PluginIdentity.h"

#include <clap/plugin-features.h>

namespace tamborell::clap
{
    namespace
    {
        // The null ends the list; CLAP passes no count.
        const char* features[] = { CLAP_PLUGIN_FEATURE_INSTRUMENT, nullptr };

        const clap_plugin_descriptor descriptor {
            CLAP_VERSION_INIT,
            identity::identifier,
            identity::name,
            identity::vendor,
            identity::url,
            "",
            "",
            identity::version,
            "Sampled drum instrument with a step sequencer",
            features
        };
    }

    const clap_plugin_descriptor& getDescriptor() noexcept
    {
        return descriptor;
    }
}
