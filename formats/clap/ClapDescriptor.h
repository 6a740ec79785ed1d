// The one plug-in this module offers: its descriptor, filled from the product's identity so that
// the CLAP build names itself exactly as the VST3 and VST2 builds do.
#pragma once

#include <clap/plugin.h>

namespace tamborell::clap
{
    const clap_plugin_descriptor& getDescriptor() noexcept;
}
