// What the preset selector box costs on the message thread for trees of 2,000 and 10,000
// presets: a full rebuild of its list and menu, and a Next (which rebuilds too), each as a ratio
// to a plain recursive directory walk of the same tree, timed on alternate iterations.
#include "presets/ComboboxSubmenu.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr int presetsPerBank = 100;

    // The presets root holding exactly this many presets, in banks of a hundred.
    juce::File makeTree (int count)
    {
        static int madeFor = -1;
        const auto root = VortelSettings().getPresetsFolder();

        if (madeFor != count)
        {
            root.deleteRecursively();
            root.createDirectory();

            for (int i = 0; i < count; ++i)
            {
                const auto bank = root.getChildFile ("Bank " + juce::String (i / presetsPerBank + 1));

                if (i % presetsPerBank == 0)
                    bank.createDirectory();

                const auto path = bank.getFullPathName() + "/Preset " + juce::String (i % presetsPerBank + 1) + ".qmp";
                const auto fd = ::open (path.toRawUTF8(), O_CREAT | O_WRONLY, 0644);

                if (fd >= 0)
                    ::close (fd);
            }

            madeFor = count;
        }

        return root;
    }

    // The least any listing does: every entry of the tree visited once, preset files counted.
    int walk (const juce::File& root)
    {
        namespace fs = std::filesystem;
        int presets = 0;

        for (const auto& entry : fs::recursive_directory_iterator (root.getFullPathName().toStdString()))
            if (entry.is_regular_file() && entry.path().extension() == ".qmp")
                ++presets;

        return presets;
    }

    double milliseconds (Clock::duration d)
    {
        return std::chrono::duration<double, std::milli> (d).count();
    }

    template <typename Step>
    void overWalk (benchmark::State& state, Step&& step)
    {
        const auto count = (int) state.range (0);
        const auto root = makeTree (count);

        vortel::ComboboxSubmenu box;
        box.setExcludedFolders ({ "Patterns" });
        box.setSelectedFile ("(Init)", false, false);

        if (walk (root) != count || box.getNextItemId() != count + 1)
        {
            state.SkipWithError ("the tree does not hold the presets it was made with");
            return;
        }

        Clock::duration boxTime {}, walkTime {};

        for (auto _ : state)
        {
            const auto start = Clock::now();
            step (box);
            const auto middle = Clock::now();
            benchmark::DoNotOptimize (walk (root));
            const auto end = Clock::now();

            boxTime += middle - start;
            walkTime += end - middle;
        }

        const auto n = (double) state.iterations();
        state.counters["box_ms"] = milliseconds (boxTime) / n;
        state.counters["walk_ms"] = milliseconds (walkTime) / n;
        state.counters["ratio"] = milliseconds (boxTime) / juce::jmax (1.0e-9, milliseconds (walkTime));
    }
}

static void selectorRebuildOverWalk (benchmark::State& state)
{
    overWalk (state, [] (vortel::ComboboxSubmenu& box) { box.rebuildMenu (false); });
}

static void selectorNextOverWalk (benchmark::State& state)
{
    overWalk (state, [] (vortel::ComboboxSubmenu& box) { box.selectNext(); });
}

BENCHMARK (selectorRebuildOverWalk)->Arg (2000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK (selectorNextOverWalk)->Arg (2000)->Arg (10000)->Unit (benchmark::kMillisecond);
