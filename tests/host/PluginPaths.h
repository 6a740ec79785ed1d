// Where the build put each deliverable. The build file passes the paths in.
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
        return { { "VST3", TAMBORELL_VST3_PATH }, { "VST2", TAMBORELL_VST2_PATH }, { "CLAP", TAMBORELL_CLAP_PATH } };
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
