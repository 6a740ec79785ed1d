/*
 * Makes a uniquely named temporary folder, points HOME and the XDG variables into it, and deletes
 * it when the object ends.
 */
#include "TemporaryHome.h"

#include <cstdlib>

namespace tamborell::testhost
{
    TemporaryHome::TemporaryHome (const std::string& prefix)
    {
        // mkdtemp() replaces the six X's in place, so it needs a writable string.
        auto pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();

        if (mkdtemp (pattern.data()) == nullptr)
            return;

        path = pattern;
        setenv ("HOME", path.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (path / ".config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (path / ".local/share").c_str(), 1);
        setenv ("XDG_CACHE_HOME", (path / ".cache").c_str(), 1);
        setenv ("XDG_STATE_HOME", (path / ".local/state").c_str(), 1);
        setenv ("QUILLMERE_NO_NOTIFICATIONS", "1", 1); // no plug-in loaded here goes online
    }

    TemporaryHome::~TemporaryHome()
    {
        // With an error_code, a failed removal is reported there instead of thrown.
        std::error_code ignored;

        if (! path.empty())
            std::filesystem::remove_all (path, ignored);
    }
}
