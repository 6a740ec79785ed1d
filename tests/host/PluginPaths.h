// Where the build put each deliverable. The build file passes the paths in; a format whose
// target this build doesn't make is absent from the list.
#pragma once

#include <string>
#include <vector>

namespace tamborell::testhost
{
    struct Deliverable
    {
        std::string format, path;
    };

    inline std::vector<Deliverable> builtDeliverables()
    {
        std::vector<Deliverable> built;
       #ifdef TAMBORELL_VST3_PATH
        built.push_back ({ "VST3", TAMBORELL_VST3_PATH });
       #endif
       #ifdef TAMBORELL_VST2_PATH
        built.push_back ({ "VST2", TAMBORELL_VST2_PATH });
       #endif
       #ifdef TAMBORELL_CLAP_PATH
        built.push_back ({ "CLAP", TAMBORELL_CLAP_PATH });
       #endif
        return built;
    }

    inline std::string deliverablePath (const std::string& format)
    {
        for (const auto& d : builtDeliverables())
            if (d.format == format)
                return d.path;

        return {};
    }
}
