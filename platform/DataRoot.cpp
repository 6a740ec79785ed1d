#include "DataRoot.h"
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tamborell::platform
{
    namespace
    {
        // An absolute folder other than the root, or nothing.
        juce::File usableFolder (const juce::String& path)
        {
            if (! path.startsWithChar ('/'))
                return {};

            const juce::File folder (path);
            return folder.getFullPathName() == "/" ? juce::File() : folder;
        }

        std::string passwordEntryHome()
        {
            std::vector<char> buffer (16384);
            struct passwd entry {};
            struct passwd* found = nullptr;

            while (getpwuid_r (getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
                buffer.resize (buffer.size() * 2);

            return found != nullptr && found->pw_dir != nullptr ? std::string (found->pw_dir) : std::string();
        }

        // The documents folder that the user's XDG folder list names, with "$HOME" standing for
        // the home folder found above (the desktop writes it so), or nothing.
        juce::File xdgDocumentsFolder (const juce::File& home)
        {
            const auto list = home.getChildFile (".config/user-dirs.dirs");
            struct stat info {};

            // A small regular file only: the list is a few lines, and a FIFO would hang the reader.
            if (stat (list.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size > 65536)
                return {};

            juce::StringArray lines;
            list.readLines (lines);

            for (const auto& line : lines)
            {
                const auto trimmed = line.trimStart();

                if (! trimmed.startsWith ("XDG_DOCUMENTS_DIR"))
                    continue;

                const auto path = trimmed.fromFirstOccurrenceOf ("=", false, false).trim().unquoted()
                                         .replace ("$HOME", home.getFullPathName());
                const auto folder = usableFolder (path);

                if (folder.isDirectory())
                    return folder;
            }

            return {};
        }
    }

    juce::File homeFolderFrom (const char* environmentHome, const std::function<std::string()>& passwordHome)
    {
        if (environmentHome != nullptr)
            if (const auto home = usableFolder (juce::CharPointer_UTF8 (environmentHome)); home != juce::File())
                return home;

        return usableFolder (juce::CharPointer_UTF8 (passwordHome().c_str()));
    }

    juce::File homeFolder()
    {
        return homeFolderFrom (std::getenv ("HOME"), passwordEntryHome);
    }

    juce::File sharedDocumentsFolder()
    {
        const auto home = homeFolder();

        if (home == juce::File())
            return {};

        if (const auto documents = xdgDocumentsFolder (home); documents != juce::File())
            return documents;

        return home.getChildFile ("Documents");
    }
}
