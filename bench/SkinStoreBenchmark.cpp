// What a skin rebuild after a brightness change costs, as a ratio to decoding the 36 embedded
// pictures alone in the same run, and how much image memory the store holds.
#include "ui_kit/SharedData.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <unistd.h>

namespace
{
    constexpr double megabyte = 1.0e6;

    void decodeAll()
    {
        for (int i = 0; i < SharedData::numImages; ++i)
        {
            const auto image = SharedData::decodeImage (i);
            benchmark::DoNotOptimize (image.getWidth());
        }
    }

    /** The bytes of pixel data a skin holds. */
    double imageBytes (const SkinImages& skin)
    {
        double bytes = 0.0;

        for (const auto& image : skin.images)
        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            bytes += (double) data.lineStride * (double) data.height;
        }

        return bytes;
    }

    /** Resident bytes of this process, from the second field of /proc/self/statm. */
    double residentBytes()
    {
        std::ifstream statm ("/proc/self/statm");
        long long totalPages = 0, residentPages = 0;
        statm >> totalPages >> residentPages;
        return (double) residentPages * (double) sysconf (_SC_PAGESIZE);
    }

    double embeddedBytes()
    {
        double bytes = 0.0;

        for (int i = 0; i < SharedData::numImages; ++i)
            bytes += (double) SharedData::getEmbeddedSize (i);

        return bytes;
    }
}

static void skinDecode (benchmark::State& state)
{
    for (auto _ : state)
        decodeAll();
}

/** "resident_growth_mb" is how much more memory the process holds after the store was made and
    rebuilt again and again than before it was made: the current skin plus what the rebuilds left
    with the C library. */
static void skinRebuild (benchmark::State& state)
{
    const auto before = residentBytes();
    SharedData store;
    store.getImages(); // decoded as when the first window opens; until then a request only keeps its values
    float brightness = 0.25f;

    for (auto _ : state)
    {
        store.setBrightnessContrast (brightness, 0.0f);
        brightness = -brightness;
    }

    state.counters["image_mb"] = imageBytes (*store.getImages()) / megabyte;
    state.counters["resident_growth_mb"] = (residentBytes() - before) / megabyte;
}

/** Decoding alone and a rebuild on alternate iterations, so that both share the machine's state;
    "ratio" is the rebuild's time over the decoding's. A rebuild keeps the previous skin until the
    new one is whole, so for a moment the store holds twice "image_mb". */
static void skinRebuildOverDecode (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;

    SharedData store;
    store.getImages();
    float brightness = 0.25f;
    Clock::duration decodeTime {}, rebuildTime {};

    for (auto _ : state)
    {
        const auto start = Clock::now();
        decodeAll();
        const auto middle = Clock::now();
        store.setBrightnessContrast (brightness, 0.0f);
        const auto end = Clock::now();

        brightness = -brightness;
        decodeTime += middle - start;
        rebuildTime += end - middle;
    }

    const auto milliseconds = [&state] (Clock::duration d)
    {
        return (double) std::chrono::duration_cast<std::chrono::microseconds> (d).count() / 1000.0 / (double) state.iterations();
    };

    const auto held = imageBytes (*store.getImages());
    const auto embedded = embeddedBytes();

    state.counters["decode_ms"] = milliseconds (decodeTime);
    state.counters["rebuild_ms"] = milliseconds (rebuildTime);
    state.counters["ratio"] = milliseconds (rebuildTime) / juce::jmax (1.0e-6, milliseconds (decodeTime));
    state.counters["image_mb"] = held / megabyte;
    state.counters["png_mb"] = embedded / megabyte;
    state.counters["image_over_png"] = held / embedded;
}

BENCHMARK (skinDecode)->Unit (benchmark::kMillisecond);
BENCHMARK (skinRebuild)->Unit (benchmark::kMillisecond);
BENCHMARK (skinRebuildOverDecode)->Unit (benchmark::kMillisecond)->MinTime (3.0);
