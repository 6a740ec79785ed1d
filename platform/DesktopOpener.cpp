#include "DesktopOpener.h"
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tamborell::platform
{
    namespace
    {
        // A relative PATH entry would let the host's working folder choose the program.
        std::string findProgram (const std::string& name)
        {
            const auto* const list = std::getenv ("PATH");
            const std::string path = list != nullptr ? list : "/usr/local/bin:/usr/bin:/bin";
            size_t start = 0;

            while (start <= path.size())
            {
                const auto end = std::min (path.find (':', start), path.size());
                const auto folder = path.substr (start, end - start);
                start = end + 1;

                if (folder.empty() || folder[0] != '/')
                    continue;

                const auto candidate = folder + "/" + name;
                struct stat info {};

                if (stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && access (candidate.c_str(), X_OK) == 0)
                    return candidate;
            }

            return {};
        }

        // The grandchild, between fork and exec: only async-signal-safe calls, since the host's
        // other threads may hold locks that were copied locked.
        [[noreturn]] void becomeOpener (const char* program, char* const* arguments, char* const* environment,
                                        const int reportDescriptor, const int descriptorLimit)
        {
            sigset_t none;
            sigemptyset (&none);
            sigprocmask (SIG_SETMASK, &none, nullptr);

            // A host that ignores SIGPIPE or SIGCHLD must not hand that on to the desktop's programs.
            struct sigaction defaultAction {};
            defaultAction.sa_handler = SIG_DFL;

            for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber)
                sigaction (signalNumber, &defaultAction, nullptr);

            if (close_range (3, ~0u, CLOSE_RANGE_CLOEXEC) != 0)
                for (int descriptor = 3; descriptor < descriptorLimit; ++descriptor)
                    fcntl (descriptor, F_SETFD, FD_CLOEXEC);

            execve (program, arguments, environment);

            const int error = errno;
            [[maybe_unused]] const auto written = write (reportDescriptor, &error, sizeof (error));
            _exit (127);
        }
    }

    bool startDesktopOpener (const juce::String& argument)
    {
        const auto program = findProgram ("xdg-open");

        if (program.empty())
            return false;

        // Everything the child needs is prepared here: after fork it may not allocate.
        std::string name ("xdg-open");
        std::string text (argument.toStdString());
        char* const arguments[] = { name.data(), text.data(), nullptr };
        char* const* const environment = environ;
        const auto openLimit = sysconf (_SC_OPEN_MAX);
        const auto descriptorLimit = static_cast<int> (openLimit > 0 ? std::min<long> (openLimit, 65536) : 1024);

        // Closed on a successful exec; carries the error of a failed one.
        int report[2];

        if (pipe2 (report, O_CLOEXEC) != 0)
            return false;

        const auto child = fork();

        if (child < 0)
        {
            close (report[0]);
            close (report[1]);
            return false;
        }

        if (child == 0)
        {
            // The middle process exits at once, so the opener is adopted by the system and reaped
            // there, whether or not the host is still loaded when the opener ends.
            setsid();
            const auto grandchild = fork();

            if (grandchild == 0)
                becomeOpener (program.c_str(), arguments, environment, report[1], descriptorLimit);

            if (grandchild < 0)
            {
                const int error = errno;
                [[maybe_unused]] const auto written = write (report[1], &error, sizeof (error));
            }

            _exit (0);
        }

        close (report[1]);

        int error = 0;
        ssize_t received = 0;

        do
            received = read (report[0], &error, sizeof (error));
        while (received < 0 && errno == EINTR);

        close (report[0]);

        // A host that ignores SIGCHLD has its children reaped for it; waitpid then says so.
        while (waitpid (child, nullptr, 0) < 0 && errno == EINTR)
        {
        }

        return received == 0;
    }
}
