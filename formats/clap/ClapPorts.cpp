// The audio-ports, note-ports and latency extensions: no audio input, one main output in the
// layout chosen at init, and one note input that takes CLAP notes and raw MIDI.
#include "ClapExtensions.h"
#include "ClapGuard.h"
#include "ClapPluginInstance.h"

namespace tamborell::clap
{
    namespace
    {
        // Answers 0 for outputs too when the instance lookup is refused, so a host asking before
        // init or off the main thread sees no ports.
        uint32_t CLAP_ABI audioPortsCount (const clap_plugin* plugin, bool isInput)
        {
            auto* self = ClapPluginInstance::forMainThreadCall (plugin);
            return self != nullptr && ! isInput ? 1 : 0;
        }

        // Writes to info only once every check has passed, so a refused call leaves the host's
        // struct as it was.
        bool CLAP_ABI audioPortsGet (const clap_plugin* plugin, uint32_t index, bool isInput, clap_audio_port_info* info)
        {
            return guarded (false, [&]
            {
                auto* self = ClapPluginInstance::forMainThreadCall (plugin);

                if (self == nullptr || isInput || index != 0 || info == nullptr)
                    return false;

                const auto numChannels = self->getNumOutputChannels();

                *info = {};
                info->id = 0;
                juce::String ("Output").copyToUTF8 (info->name, CLAP_NAME_SIZE);
                info->flags = CLAP_AUDIO_PORT_IS_MAIN;
                info->channel_count = (uint32_t) numChannels;
                // Only two and one channels have a named type. With any other number the type
                // stays null and channel_count alone describes the port.
                info->port_type = numChannels == 2 ? CLAP_PORT_STEREO : (numChannels == 1 ? CLAP_PORT_MONO : nullptr);
                // There is no input port whose buffer this output could share, so no pair is
                // named.
                info->in_place_pair = CLAP_INVALID_ID;
                return true;
            });
        }

        uint32_t CLAP_ABI notePortsCount (const clap_plugin* plugin, bool isInput)
        {
            auto* self = ClapPluginInstance::forMainThreadCall (plugin);
            // The order matters: getProcessor dereferences the processor, so it is reached only
            // after the lookup has given an instance that is past init.
            return self != nullptr && isInput && self->getProcessor().acceptsMidi() ? 1 : 0;
        }

        bool CLAP_ABI notePortsGet (const clap_plugin* plugin, uint32_t index, bool isInput, clap_note_port_info* info)
        {
            return guarded (false, [&]
            {
                // The count carries the thread, init, direction and acceptsMidi checks. When it is
                // 0 even index 0 fails, and when it is 1 only index 0 passes.
                if (info == nullptr || index >= notePortsCount (plugin, isInput))
                    return false;

                *info = {};
                info->id = 0;
                info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
                info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
                juce::String ("Notes").copyToUTF8 (info->name, CLAP_NAME_SIZE);
                return true;
            });
        }

        uint32_t CLAP_ABI latencyGet (const clap_plugin* plugin)
        {
            auto* self = ClapPluginInstance::forMainThreadCall (plugin);
            // Clamped before the cast, since a latency of -1 would otherwise turn into 4294967295
            // samples.
            return self != nullptr ? (uint32_t) juce::jmax (0, self->getProcessor().getLatencySamples()) : 0;
        }
    }

    const clap_plugin_audio_ports extensions::audioPorts { audioPortsCount, audioPortsGet };
    const clap_plugin_note_ports extensions::notePorts { notePortsCount, notePortsGet };
    const clap_plugin_latency extensions::latency { latencyGet };
}
