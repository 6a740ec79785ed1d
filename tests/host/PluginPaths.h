// Where the build put each deliverable. The build file passes the paths in; a format whose
// target this build doesn't make is absent from the list.
#pragma once

#include <gtest/gtest.h>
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

    /** The formats this build made, as the names tests run under. */
    inline std::vector<std::string> builtFormats()
    {
        std::vector<std::string> names;

        for (const auto& d : builtDeliverables())
            names.push_back (d.format);

        return names;
    }

    /** Names each parameterised test after its format. */
    inline std::string formatName (const testing::TestParamInfo<std::string>& info) { return info.param; }

    inline std::string deliverablePath (const std::string& format)
    {
        for (const auto& d : builtDeliverables())
            if (d.format == format)
                return d.path;

        return {};
    }
}
