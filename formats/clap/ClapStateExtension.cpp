// The state extension: the processor's own state, saved to and loaded from the host's streams.
#include "ClapExtensions.h"
#include "ClapGuard.h"
#include "ClapPluginInstance.h"

namespace tamborell::clap
{
    namespace
    {
        // Looks the instance up with fromPlugin, which unlike forMainThreadCall does not promise
        // null before init or off the main thread, so neither condition is settled when saveState
        // is called.
        bool CLAP_ABI stateSave (const clap_plugin* plugin, const clap_ostream* stream)
        {
            return guarded (false, [&]
            {
                auto* self = ClapPluginInstance::fromPlugin (plugin);
                return self != nullptr && self->saveState (stream);
            });
        }

        bool CLAP_ABI stateLoad (const clap_plugin* plugin, const clap_istream* stream)
        {
            return guarded (false, [&]
            {
                auto* self = ClapPluginInstance::fromPlugin (plugin);
                // Without an instance the answer is false and the stream is left unread.
                return self != nullptr && self->loadState (stream);
            });
        }
    }

    const clap_plugin_state extensions::state { stateSave, stateLoad };
}
