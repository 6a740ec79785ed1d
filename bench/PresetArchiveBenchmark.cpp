// Exporting a bank of 1,000 presets to an archive and importing that archive as a bank, each
// against the system's zip and unzip doing the same on the same tree in the same run, on
// alternate iterations: time, how far each raises the resident memory at its peak, and the
// longest the message thread went without turning while the archives' worker did the job.
#include "presets/PresetArchives.h"
#include "tests/MessagePump.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr int bankSize = 1000;

    // What a job that never answered counts as.
    template <typename Outcome>
    Outcome answerOf (const std::optional<Outcome>& answer)
    {
        if (answer.has_value())
            return *answer;

        Outcome none;
        none.result = juce::Result::fail ("no answer");
        return none;
    }

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    juce::File presetsRoot() { return juce::File ("~/bench-archives/Presets"); }

    // A bank of state documents of the product's size in ten categories, made once per run.
    void makeBank()
    {
        static bool made = false;

        if (made)
            return;

        presetsRoot().deleteRecursively();

        juce::XmlElement state ("Tamborell_SETTINGS");
        for (int i = 0; i < 232; ++i)
            state.setAttribute ("Attribute" + juce::String (i), juce::String (i % 7 * 0.125));
        state.createNewChildElement ("PresetMetadata")->setAttribute ("rating", 3);
        const auto text = state.toString();

        for (int i = 0; i < bankSize; ++i)
        {
            const auto file = presetsRoot().getChildFile ("User/Category " + juce::String (i % 10) + "/Preset " + juce::String (i) + ".qmp");
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text);
        }

        made = true;
    }

    // The process's resident kilobytes now, and at their peak since the peak was last reset.
    juce::int64 statusKilobytes (const char* field)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind (field, 0) == 0)
                return std::atoll (line.c_str() + std::strlen (field));

        return -1;
    }

    void resetPeakResidentSize()
    {
        std::ofstream ("/proc/self/clear_refs") << "5";
    }

    // Runs a program with an argument list (no shell) in a folder and gives its peak resident
    // kilobytes, or -1 when it failed.
    juce::int64 runTool (const std::vector<std::string>& arguments, const juce::File& folder)
    {
        std::vector<char*> argv;
        for (const auto& a : arguments)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addchdir_np (&actions, folder.getFullPathName().toRawUTF8());
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);

        pid_t pid = 0;
        const auto spawned = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);

        if (spawned != 0)
            return -1;

        int status = 0;
        struct rusage usage {};

        if (wait4 (pid, &status, 0, &usage) != pid || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            return -1;

        return usage.ru_maxrss;
    }

    // Runs on the message thread every 10 ms while the messages are pumped: the largest gap
    // between two of its turns is the longest the window would have been stuck.
    struct MessageThreadGaps : private juce::Timer
    {
        MessageThreadGaps()  { startTimer (10); }
        ~MessageThreadGaps() override { stopTimer(); }

        /** The largest gap while the thread does nothing but pump: the timer's own baseline. */
        double idleLargestMs()
        {
            begin();
            largestMs = 0.0;
            tamborell::test::pumpMessagesFor (500.0);
            const auto idle = largestMs;
            largestMs = 0.0;
            return idle;
        }

        /** Starts a stretch of watching (a gap that began before it doesn't count). */
        void begin() { last = Clock::now(); }

        /** Pumps on for two more turns, so that a stretch the job's end held the thread is seen. */
        void end() { tamborell::test::pumpMessagesFor (25.0); }

        double largestMs = 0.0;

    private:
        void timerCallback() override
        {
            const auto now = Clock::now();
            largestMs = juce::jmax (largestMs, std::chrono::duration<double, std::milli> (now - last).count());
            last = now;
        }

        Clock::time_point last = Clock::now();
    };

    struct Library
    {
        Library()
        {
            makeBank();
            library.setHandOverPause (0);
            library.setDefaultLocation (presetsRoot().getFullPathName());
            library.rescanPresets();
            tamborell::test::pumpMessagesUntil ([this] { return library.isScanComplete(); }, 120000.0);
        }

        juce::Component owner;
        vortel::PresetLibrary library;
        vortel::PresetArchives archives { library, owner };
    };

    // The longest the message thread waits when the archives close (the window goes) while their
    // worker is busy: a job started, then the archives destroyed at several points of it.
    template <typename Start>
    double longestCloseWhileRunning (vortel::PresetLibrary& library, Start start)
    {
        double longest = 0.0;

        for (const int delayMs : { 10, 50, 90, 130, 170, 250, 350 })
        {
            juce::Component owner;
            auto archives = std::make_unique<vortel::PresetArchives> (library, owner);
            start (*archives);
            juce::Thread::sleep (delayMs);

            const auto begin = Clock::now();
            archives.reset();
            longest = juce::jmax (longest, millisecondsSince (begin));
            tamborell::test::pumpMessagesFor (20.0); // a result posted just before is dropped here
        }

        return longest;
    }

    void report (benchmark::State& state, double ours, double tool, double oursPeakKb, double toolPeakKb, const char* oursName, const char* toolName)
    {
        const auto n = (double) state.iterations();
        state.counters[oursName] = ours / n;
        state.counters[toolName] = tool / n;
        state.counters["ratio"] = ours / juce::jmax (1.0e-9, tool);
        state.counters["peak_growth_mb"] = oursPeakKb / 1024.0;
        state.counters["tool_peak_mb"] = toolPeakKb / 1024.0;
        state.counters["peak_ratio"] = oursPeakKb / juce::jmax (1.0, toolPeakKb);
    }
}

static void presetArchiveExport (benchmark::State& state)
{
    Library bench;
    MessageThreadGaps gaps;
    const auto idleGap = gaps.idleLargestMs();
    const auto toolArchive = juce::File ("~/bench-archives/zip-out.zip");
    double ours = 0, tool = 0, oursPeak = 0, toolPeak = 0;

    if (bench.library.getPresets().size() != bankSize)
    {
        state.SkipWithError ("the bank does not hold the presets it was made with");
        return;
    }

    for (auto _ : state)
    {
        const auto residentBefore = statusKilobytes ("VmRSS:");
        resetPeakResidentSize();

        std::optional<vortel::ExportOutcome> exported;
        gaps.begin();
        auto start = Clock::now();
        bench.archives.prepareExport ("User", [&] (const vortel::ExportOutcome& o) { exported = o; });
        tamborell::test::pumpMessagesUntil ([&] { return exported.has_value(); }, 120000.0);
        ours += millisecondsSince (start);
        gaps.end();
        const auto outcome = answerOf (exported);
        oursPeak = juce::jmax (oursPeak, (double) (statusKilobytes ("VmHWM:") - residentBefore));

        toolArchive.deleteFile();
        start = Clock::now();
        const auto peak = runTool ({ "zip", "-q", "-9", "-r", toolArchive.getFullPathName().toStdString(), "User" }, presetsRoot());
        tool += millisecondsSince (start);
        toolPeak = juce::jmax (toolPeak, (double) peak);

        if (outcome.result.failed() || outcome.numExported != bankSize || peak < 0)
        {
            state.SkipWithError ("an export failed");
            return;
        }

        outcome.prepared.deleteFile();
    }

    report (state, ours, tool, oursPeak, toolPeak, "export_ms", "zip_ms");
    state.counters["message_thread_max_gap_ms"] = gaps.largestMs;
    state.counters["idle_max_gap_ms"] = idleGap;
    state.counters["close_while_running_ms"] = longestCloseWhileRunning (bench.library, [] (vortel::PresetArchives& a)
    {
        a.prepareExport ("User", {});
    });
}

static void presetArchiveImport (benchmark::State& state)
{
    Library bench;
    MessageThreadGaps gaps;
    const auto idleGap = gaps.idleLargestMs();
    std::optional<vortel::ExportOutcome> exported;
    bench.archives.prepareExport ("User", [&] (const vortel::ExportOutcome& o) { exported = o; });
    tamborell::test::pumpMessagesUntil ([&] { return exported.has_value(); }, 120000.0);
    const auto outcome = answerOf (exported);
    const auto archive = juce::File ("~/bench-archives/User.zip");
    const auto unzipped = juce::File ("~/bench-archives/unzipped");
    double ours = 0, tool = 0, oursPeak = 0, toolPeak = 0;

    if (outcome.result.failed() || ! outcome.prepared.moveFileTo (archive))
    {
        state.SkipWithError ("the archive could not be made");
        return;
    }

    for (auto _ : state)
    {
        const vortel::ImportTarget target { "Imported", presetsRoot().getChildFile ("Imported").getFullPathName(), "User" };

        const auto residentBefore = statusKilobytes ("VmRSS:");
        resetPeakResidentSize();

        // Timed until the new bank is in place; the gaps are watched on until the rescan that
        // follows, whose results the message thread merges, is done.
        std::optional<vortel::ImportOutcome> result;
        gaps.begin();
        auto start = Clock::now();
        bench.archives.installPresetArchive (archive, target, false, [&] (const vortel::ImportOutcome& o) { result = o; });
        tamborell::test::pumpMessagesUntil ([&] { return result.has_value(); }, 120000.0);
        ours += millisecondsSince (start);
        tamborell::test::pumpMessagesUntil ([&] { return bench.library.isScanComplete(); }, 120000.0);
        gaps.end();
        const auto imported = answerOf (result);
        oursPeak = juce::jmax (oursPeak, (double) (statusKilobytes ("VmHWM:") - residentBefore));

        unzipped.deleteRecursively();
        unzipped.createDirectory();
        start = Clock::now();
        const auto peak = runTool ({ "unzip", "-q", archive.getFullPathName().toStdString() }, unzipped);
        tool += millisecondsSince (start);
        toolPeak = juce::jmax (toolPeak, (double) peak);

        if (imported.result.failed() || imported.numImported != bankSize || peak < 0)
        {
            state.SkipWithError ("an import failed");
            return;
        }

        state.PauseTiming();
        bench.library.stopScanner();
        juce::File (target.folder).deleteRecursively();
        state.ResumeTiming();
    }

    report (state, ours, tool, oursPeak, toolPeak, "import_ms", "unzip_ms");
    state.counters["message_thread_max_gap_ms"] = gaps.largestMs;
    state.counters["idle_max_gap_ms"] = idleGap;

    const vortel::ImportTarget closing { "Closing", presetsRoot().getChildFile ("Closing").getFullPathName(), "User" };
    state.counters["close_while_running_ms"] = longestCloseWhileRunning (bench.library, [&] (vortel::PresetArchives& a)
    {
        a.installPresetArchive (archive, closing, false, {});
    });

    if (juce::File (closing.folder).exists() || juce::RangedDirectoryIterator (presetsRoot(), false, ".vortel-*", juce::File::findFilesAndDirectories) != juce::RangedDirectoryIterator())
        state.SkipWithError ("closing the archives left an import behind");
}

BENCHMARK (presetArchiveExport)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (presetArchiveImport)->Unit (benchmark::kMillisecond)->Iterations (10);
