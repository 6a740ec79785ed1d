// The extension tables the plug-in hands out from get_extension. Each forwards to the instance
// behind the clap_plugin pointer, and refuses calls on the wrong thread or before init.
#pragma once

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>

namespace tamborell::clap::extensions
{
    extern const clap_plugin_params params;          // ClapParams.cpp
    extern const clap_plugin_audio_ports audioPorts;  // ClapPorts.cpp
    extern const clap_plugin_note_ports notePorts;    // ClapPorts.cpp
    extern const clap_plugin_latency latency;         // ClapPorts.cpp
    extern const clap_plugin_state state;             // ClapStateExtension.cpp
    extern const clap_plugin_gui gui;                 // ClapGuiExtension.cpp
}
