// The data root is found even when a host starts without a usable HOME, and never lies at the
// top of the file system.
#include "platform/DataRoot.h"
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

TEST (DataRootTest, HomeIsTheEnvironmentsOrThePasswordEntrysAndNeverTheRoot)
{
    struct Case
    {
        const char* environmentHome;
        const char* passwordHome;
        const char* expected;
    };

    const Case cases[] = {
        { "/home/ana", "/home/bo", "/home/ana" },
        { "", "/home/bo", "/home/bo" },
        { nullptr, "/home/bo", "/home/bo" },
        { "/", "/home/bo", "/home/bo" },
        { "relative/home", "/home/bo", "/home/bo" },
        { "", "", "" },
        { "", "/", "" },
        { nullptr, "", "" },
        { "//", "/home/../", "" },
    };

    for (const auto& c : cases)
    {
        int lookups = 0;
        const auto passwordHome = [&]
        {
            ++lookups;
            return std::string (c.passwordHome);
        };
        const auto home = tamborell::platform::homeFolderFrom (c.environmentHome, passwordHome);
        const auto* description = c.environmentHome != nullptr ? c.environmentHome : "(unset)";

        EXPECT_EQ (home.getFullPathName(), c.expected) << description << " / " << c.passwordHome;
        // Two empty strings would compare equal too: for "" and "" the result is File(), whose
        // path matches the description "", yet one lookup is due. The first condition keeps that
        // case from counting as the environment's.
        const auto fromEnvironment = home != juce::File() && home.getFullPathName() == juce::String (description);
        EXPECT_EQ (lookups, fromEnvironment ? 0 : 1) << description; // looked up only when needed
    }
}

TEST (DataRootTest, AnEmptyOrMissingHomeFallsBackToThePasswordEntry)
{
    // HOME is changed only in a child process, so that no other test sees it.
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    ASSERT_EQ (getpwuid_r (getuid(), &entry, buffer, sizeof (buffer), &found), 0);
    ASSERT_NE (found, nullptr);
    const juce::File passwordHome (entry.pw_dir);

    // The cast gives all three elements the type const char*; a bare nullptr would leave the list
    // without a common type.
    for (const char* home : { "", "/", static_cast<const char*> (nullptr) })
    {
        int fds[2];
        ASSERT_EQ (pipe (fds), 0);
        const auto child = fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            if (home != nullptr)
                setenv ("HOME", home, 1);
            else
                unsetenv ("HOME");

            const auto path = tamborell::platform::sharedDocumentsFolder().getFullPathName();
            const auto* text = path.toRawUTF8();
            const auto written = write (fds[1], text, strlen (text));
            // _exit ends the child at once, without running the exit handlers or flushing the
            // stdio buffers it copied from the parent.
            _exit (written >= 0 ? 0 : 1);
        }

        // The parent gives up its own write end before reading. While it stayed open, read would
        // never report the end of the data and the loop below would wait forever.
        close (fds[1]);
        juce::MemoryOutputStream received;
        char chunk[256];

        for (ssize_t n; (n = read (fds[0], chunk, sizeof (chunk))) > 0;)
            received.write (chunk, (size_t) n);

        close (fds[0]);
        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

        const juce::File documents (received.toString());
        // The password entry's home itself is accepted as well as a folder below it.
        EXPECT_TRUE (documents.isAChildOf (passwordHome) || documents == passwordHome)
            << (home != nullptr ? home : "(unset)") << " gave " << documents.getFullPathName();
    }
}
