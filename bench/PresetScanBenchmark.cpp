// How fast the preset scanner fills the browser's lists: presets listed per second and the time
// until the first rows appear, for a library of 2,000 and of 10,000 presets, each as a ratio to
// a plain recursive walk that only finds the same files, timed in the same run on the same tree.
#include "presets/PresetLibrary.h"
#include "tests/MessagePump.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>

namespace
{
    using Clock = std::chrono::steady_clock;

    double millisecondsSince (Clock::time_point start)
    {
        return (double) std::chrono::duration_cast<std::chrono::microseconds> (Clock::now() - start).count() / 1000.0;
    }

    /** A user library of the given size in 20 categories, each preset a state document of the
        product's size with its metadata; made once per size and run. */
    juce::File presetTree (int count)
    {
        static std::map<int, juce::File> trees;

        if (const auto found = trees.find (count); found != trees.end())
            return found->second;

        const auto root = juce::File ("~/bench-presets").getChildFile (juce::String (count));
        root.deleteRecursively();

        juce::XmlElement state ("Tamborell_SETTINGS");
        for (int i = 0; i < 232; ++i)
            state.setAttribute ("Attribute" + juce::String (i), juce::String (i % 7 * 0.125));
        state.createNewChildElement ("PresetMetadata")->setAttribute ("rating", 3);
        const auto text = state.toString();

        for (int i = 0; i < count; ++i)
        {
            const auto file = root.getChildFile ("User/Category " + juce::String (i % 20) + "/Preset " + juce::String (i) + ".qmp");
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text);
        }

        trees[count] = root;
        return root;
    }

    /** The least a scan must do: find every preset file below the root. */
    double plainWalk (const juce::File& root, int expected)
    {
        const auto start = Clock::now();
        int found = 0;

        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*.qmp", juce::File::findFiles))
            found += entry.getFile().hasFileExtension ("qmp") ? 1 : 0;

        const auto ms = millisecondsSince (start);
        return found == expected ? ms : -1.0;
    }
}

/** Arguments: the number of presets, and the pause after each preset handed over (3 ms, the
    product's pace, which leaves the message thread time to repaint; 0, as fast as it reads). */
static void presetScan (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    const auto root = presetTree (count);

    vortel::PresetLibrary library;
    library.setDefaultLocation (root.getFullPathName());
    library.setHandOverPause ((int) state.range (1));

    double scanMs = 0.0, firstRowsMs = 0.0, walkMs = 0.0;

    for (auto _ : state)
    {
        library.clearScanCache(); // a full scan, as the first opening of the browser makes

        const auto start = Clock::now();
        double firstRows = -1.0;
        library.onListsChanged = [&]
        {
            if (firstRows < 0.0 && ! library.getPresets().isEmpty())
                firstRows = millisecondsSince (start);
        };

        library.rescanPresets();
        const bool ended = tamborell::test::pumpMessagesUntil ([&] { return library.isScanComplete(); }, 600000.0);
        const auto scan = millisecondsSince (start);
        const auto walk = plainWalk (root, count);

        if (! ended || library.getPresets().size() != count || walk < 0.0)
        {
            state.SkipWithError ("the scan did not list every preset");
            return;
        }

        scanMs += scan;
        firstRowsMs += firstRows;
        walkMs += walk;
    }

    const auto n = (double) state.iterations();
    state.counters["presets_per_s"] = count / (scanMs / n / 1000.0);
    state.counters["scan_ms"] = scanMs / n;
    state.counters["first_rows_ms"] = firstRowsMs / n;
    state.counters["walk_ms"] = walkMs / n;
    state.counters["scan_over_walk"] = scanMs / walkMs;
    state.counters["first_rows_over_walk"] = firstRowsMs / walkMs;
}

BENCHMARK (presetScan)->Args ({ 2000, 3 })->Args ({ 10000, 3 })->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (presetScan)->Args ({ 2000, 0 })->Args ({ 10000, 0 })->Iterations (5)->Unit (benchmark::kMillisecond)->UseRealTime();

/** Opening the browser again over an unchanged library: one walk and one time-and-size query
    per file, no preset read. */
static void presetCheck (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    const auto root = presetTree (count);

    vortel::PresetLibrary library;
    library.setDefaultLocation (root.getFullPathName());
    library.setHandOverPause (0);
    library.rescanPresets();
    tamborell::test::pumpMessagesUntil ([&] { return library.isScanComplete(); }, 600000.0);

    double checkMs = 0.0, walkMs = 0.0;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        library.rescanPresets();
        const bool ended = tamborell::test::pumpMessagesUntil ([&] { return library.isScanComplete(); }, 600000.0);
        const auto check = millisecondsSince (start);
        const auto walk = plainWalk (root, count);

        if (! ended || library.getPresets().size() != count || walk < 0.0)
        {
            state.SkipWithError ("the check did not keep every preset");
            return;
        }

        checkMs += check;
        walkMs += walk;
    }

    const auto n = (double) state.iterations();
    state.counters["check_ms"] = checkMs / n;
    state.counters["walk_ms"] = walkMs / n;
    state.counters["check_over_walk"] = checkMs / walkMs;
}

BENCHMARK (presetCheck)->Arg (2000)->Arg (10000)->Iterations (5)->Unit (benchmark::kMillisecond)->UseRealTime();
