// A fresh HOME with XDG folders of its own for a test process, so that a plug-in writing its
// settings or data root never touches a user's files.
#pragma once

#include <filesystem>
#include <string>

namespace tamborell::testhost
{
    class TemporaryHome
    {
    public:
        /** Makes a new folder named after the prefix and points HOME and the XDG folders into it;
            the update notifications of plug-ins loaded from here on stay offline. */
        explicit TemporaryHome (const std::string& prefix);

        /** Deletes the folder and everything in it. */
        ~TemporaryHome();

        /** False when the folder could not be made; HOME is then unchanged. */
        bool isValid() const noexcept { return ! path.empty(); }

        const std::filesystem::path& getPath() const noexcept { return path; }

    private:
        std::filesystem::path path;
    };
}
