// Folders and web pages reach the desktop's opener as one untouched argument: a recording
// "xdg-open" first on PATH shows what it was given, and that no name ever ran a command.
#include "platform/DesktopOpener.h"
#include "platform/FolderReveal.h"
#include "platform/WebPage.h"
#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
    // The fake opener's script looks for this number under /proc/$$/fd, and the descriptor test
    // opens the same number with dup2, so both sides have to go through this constant. dup2 would
    // silently close anything already open at it.
    constexpr int probeDescriptor = 77;

    struct Call
    {
        juce::StringArray arguments;
        // Starts as the value that fails the descriptor test; recordedCalls replaces it with what
        // the script wrote.
        bool sawProbeDescriptor = true;
    };

    // Puts a fake "xdg-open" first on PATH and makes the sandbox the working folder, so each start
    // of the opener leaves a record in "calls" that recordedCalls reads back. PATH and the working
    // folder belong to the whole process: tests sharing this fixture can't run side by side in one
    // process, and TearDown has to put both back.
    class DesktopOpenerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            sandbox = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("opener-test", "");
            ASSERT_TRUE (sandbox.getChildFile ("bin").createDirectory());
            calls = sandbox.getChildFile ("calls");
            ASSERT_TRUE (calls.createDirectory());

            // Each call leaves one file, named after its process, that appears whole: whether the
            // probe descriptor was open, then the arguments separated by NUL bytes.
            const auto script = sandbox.getChildFile ("bin/xdg-open");
            const auto record = calls.getFullPathName().quoted ('\'');
            // printf repeats its format for each argument, so "a b" and "c" are written as "a b",
            // NUL, "c", NUL, and line breaks inside an argument survive. Writing to a hidden name
            // and renaming at the end is what makes a record appear whole. The "\n" line ending
            // matters too: a carriage return after "#!/bin/sh" would become part of the
            // interpreter's name.
            ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\n"
                                                 "if [ -e /proc/$$/fd/" + juce::String (probeDescriptor) + " ]; then open=1; else open=0; fi\n"
                                                 "printf '%s\\n' \"$open\" > " + record + "/.$$\n"
                                                 "printf '%s\\0' \"$@\" >> " + record + "/.$$\n"
                                                 "mv " + record + "/.$$ " + record + "/$$\n",
                                                 false, false, "\n"));
            ASSERT_TRUE (script.setExecutePermission (true));

            const auto* const path = std::getenv ("PATH");
            // Copied before setPath runs, because changing the variable may invalidate the pointer
            // getenv returned. An unset PATH is remembered as empty.
            originalPath = path != nullptr ? path : "";
            // The original entries stay behind the sandbox's folder because the script needs "mv"
            // from them, and an injected "touch" must be findable for its absence to mean
            // something.
            setPath (sandbox.getChildFile ("bin").getFullPathName() + ":" + originalPath);

            char folder[4096] {};
            ASSERT_NE (getcwd (folder, sizeof (folder)), nullptr);
            originalWorkingFolder = folder;
            // An injected "touch pwned" would create its file here, where anythingNamedPwned
            // looks. It also makes a relative PATH entry "bin" point at the fake opener.
            ASSERT_EQ (chdir (sandbox.getFullPathName().toRawUTF8()), 0);
        }

        void TearDown() override
        {
            setPath (originalPath);
            EXPECT_EQ (chdir (originalWorkingFolder.toRawUTF8()), 0);
            sandbox.deleteRecursively();
        }

        static void setPath (const juce::String& path)
        {
            setenv ("PATH", path.toRawUTF8(), 1);
        }

        // The calls recorded so far, once there are at least the number expected (or after a
        // generous wait, so a missing call fails the test instead of hanging it).
        std::vector<Call> recordedCalls (const size_t expected) const
        {
            // At most 1000 waits of 10 ms, about ten seconds. Records still being written have
            // hidden names and are left out of the count.
            for (int i = 0; i < 1000 && (size_t) calls.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles) < expected; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));

            std::vector<Call> found;

            for (const auto& file : calls.findChildFiles (juce::File::findFiles, false))
            {
                juce::MemoryBlock bytes;

                // The listing above includes hidden files, so a record still under its work name
                // is dropped here, as is one renamed between listing and loading.
                if (file.getFileName().startsWithChar ('.') || ! file.loadFileAsData (bytes))
                    continue;

                const juce::String text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
                Call call;
                call.sawProbeDescriptor = text.startsWith ("1\n");

                const auto* data = static_cast<const char*> (bytes.getData());
                const auto* const end = data + bytes.getSize();
                data += 2;

                while (data < end)
                {
                    // strlen stays inside the block because the script ends each argument with a
                    // NUL; the block itself adds no terminator. An empty argument has length 0 but
                    // still moves on by one byte, so it is kept.
                    const auto length = std::strlen (data);
                    call.arguments.add (juce::String::fromUTF8 (data, (int) length));
                    data += length + 1;
                }

                found.push_back (call);
            }

            return found;
        }

        bool anythingNamedPwned() const
        {
            // Searches the whole tree, but the pattern has to match a complete name: the test
            // folder called "$(touch pwned)" doesn't count as a hit.
            return sandbox.findChildFiles (juce::File::findFilesAndDirectories, true, "pwned").size() > 0;
        }

        juce::File sandbox, calls;
        juce::String originalPath, originalWorkingFolder;
    };
}

TEST_F (DesktopOpenerTest, AFolderNameReachesTheOpenerAsOneArgumentAndRunsNothing)
{
    // Each name holds something a shell would act on: command substitution, separators, quotes, a
    // pipe, or a line break.
    const juce::String names[] = {
        "$(touch pwned)",
        "`touch pwned`; touch pwned",
        "with spaces \"double\" and 'single' quotes",
        "-h --help & touch pwned |",
        juce::CharPointer_UTF8 ("line\nbreak and caf\xc3\xa9"),
    };

    for (const auto& name : names)
    {
        const auto folder = sandbox.getChildFile ("folders").getChildFile (name);
        ASSERT_TRUE (folder.createDirectory()) << name;

        // Emptied for each name, so that the single record expected below can only belong to this
        // round. The script doesn't create the folder itself, so it has to be made again.
        calls.deleteRecursively();
        calls.createDirectory();

        ASSERT_TRUE (tamborell::platform::revealFolder (folder)) << name;
        const auto recorded = recordedCalls (1);
        ASSERT_EQ (recorded.size(), 1u) << name;
        EXPECT_EQ (recorded[0].arguments, juce::StringArray (folder.getFullPathName())) << name;
        EXPECT_FALSE (anythingNamedPwned()) << name;
    }
}

TEST_F (DesktopOpenerTest, OnlyAnExistingFolderIsRevealed)
{
    const auto file = sandbox.getChildFile ("Presets/Kick.qmp");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("kick"));

    EXPECT_FALSE (tamborell::platform::revealFolder (file));
    EXPECT_FALSE (tamborell::platform::revealFolder (sandbox.getChildFile ("missing")));
    EXPECT_FALSE (tamborell::platform::revealFolder (juce::File()));
    // The parent folder "Presets" does exist here, so the refusal has to come from the missing
    // file.
    EXPECT_FALSE (tamborell::platform::revealInFolder (sandbox.getChildFile ("Presets/missing.qmp")));

    // A file's folder is opened in its place.
    ASSERT_TRUE (tamborell::platform::revealInFolder (file));
    const auto recorded = recordedCalls (1);
    // The four refusals share this record folder, so one that had started the opener would show up
    // as an extra record.
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_EQ (recorded[0].arguments, juce::StringArray (file.getParentDirectory().getFullPathName()));
}

TEST_F (DesktopOpenerTest, OnlyHttpsAddressesAreOpened)
{
    // Beyond other schemes, these cover an address with no host, whitespace or a line break
    // inside, and a leading space, which must not be trimmed away before the scheme is checked.
    const char* const refused[] = {
        "http://example.org/",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "https:///etc/passwd",
        "https://",
        "https://example.org/a b",
        "https://example.org/\n--help",
        " https://example.org/",
        "ftp://example.org/",
        "",
    };

    for (const auto* address : refused)
        EXPECT_FALSE (tamborell::platform::openWebPage (address)) << address;

    // A plain space would get the address refused, so ${IFS} takes its place: a shell would expand
    // it and run "touch pwned", while the opener should receive the characters as written.
    const juce::String accepted ("https://example.org/drums?kit=1&x=$(touch${IFS}pwned)&y=`touch${IFS}pwned`;touch${IFS}pwned");
    ASSERT_TRUE (tamborell::platform::openWebPage (accepted));

    // Only the accepted address started the opener.
    const auto recorded = recordedCalls (1);
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_EQ (recorded[0].arguments, juce::StringArray (accepted));
    EXPECT_FALSE (anythingNamedPwned());
}

TEST_F (DesktopOpenerTest, TheOpenerInheritsNoOpenFileAndIsNeverLeftAZombie)
{
    // A descriptor the host opened without close-on-exec, as plenty of libraries do.
    const auto descriptor = open ("/dev/null", O_RDONLY);
    ASSERT_GE (descriptor, 0);
    // A descriptor made by dup2 doesn't have close-on-exec set, so it would survive into the
    // opener unless the starting code closes it.
    ASSERT_EQ (dup2 (descriptor, probeDescriptor), probeDescriptor);
    close (descriptor);

    const auto started = tamborell::platform::startDesktopOpener ("https://example.org/");
    // Closed before the assertion, which may leave the test early. A process already forked keeps
    // its own copy, so this can't hide an inherited descriptor.
    close (probeDescriptor);
    ASSERT_TRUE (started);

    const auto recorded = recordedCalls (1);
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_FALSE (recorded[0].sawProbeDescriptor);

    // Nothing is left for this process to reap: the opener was never its child.
    errno = 0;
    // With WNOHANG, a child still running would give 0 and a finished one its process id; only a
    // process with no children at all gets -1 with ECHILD. Any other child of the test process
    // would upset this check.
    EXPECT_EQ (waitpid (-1, nullptr, WNOHANG), -1);
    EXPECT_EQ (errno, ECHILD);

    // A host that ignores SIGCHLD has its children reaped by the system; the start still counts.
    calls.deleteRecursively();
    ASSERT_TRUE (calls.createDirectory());
    // While SIGCHLD is ignored, waiting for a child ends in ECHILD instead of an exit status, so
    // the starter can't rely on reading one. The old handler is put back before anything is
    // checked.
    const auto previous = signal (SIGCHLD, SIG_IGN);
    const auto startedWhileIgnoring = tamborell::platform::startDesktopOpener ("https://example.org/");
    signal (SIGCHLD, previous);
    EXPECT_TRUE (startedWhileIgnoring);
    EXPECT_EQ (recordedCalls (1).size(), 1u);
}

TEST_F (DesktopOpenerTest, NoOpenerOnThePathIsReportedAndARelativeEntryIsNotSearched)
{
    // The working folder is the sandbox, so "bin" and ":bin:" would find the fake opener if
    // relative entries were searched. Empty entries traditionally mean the working folder as well.
    const juce::String paths[] = {
        sandbox.getChildFile ("nothing here").getFullPathName(),
        "bin",
        ":bin:",
        "",
    };

    for (const auto& path : paths)
    {
        setPath (path);
        EXPECT_FALSE (tamborell::platform::startDesktopOpener ("https://example.org/")) << path;
    }

    // A program that can't be executed is reported as well.
    ASSERT_TRUE (sandbox.getChildFile ("bin/xdg-open").replaceWithText ("#!/nonexistent/interpreter\n", false, false, "\n"));
    // Without the original entries, a real opener further along PATH can't be started in place of
    // the broken one.
    setPath (sandbox.getChildFile ("bin").getFullPathName());
    EXPECT_FALSE (tamborell::platform::startDesktopOpener ("https://example.org/"));
}
