// How long a hostile document from outside takes to be refused (or, for a well-formed one within
// the size limit, read), as a ratio to reading a real state document of about 4 kB in the same run.
#include "engine/SafeFile.h"
#include "engine/TamborellAudioProcessor.h"
#include "tests/engine/HostileXmlShapes.h"
#include <benchmark/benchmark.h>
#include <chrono>

namespace
{
    // The text of a default instance's host state, as the host hands it back.
    std::string realStateText()
    {
        TamborellAudioProcessor p;
        juce::MemoryBlock block;
        p.getStateInformation (block);
        const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4));
        return { static_cast<const char*> (block.getData()) + 8, (size_t) length };
    }

    bool parses (const std::string& bytes)
    {
        return tamborell::parseXmlSafely (bytes.data(), bytes.size()) != nullptr;
    }
}

/** One hostile shape (the argument indexes hostileXml::shapes) and the real state on alternate
    iterations, both through the host state's path; "ratio" is the shape's time over the state's. */
static void xmlRefusal (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;

    const auto& shape = hostileXml::shapes[state.range (0)];
    const auto hostile = shape.make ({ "Tamborell_SETTINGS", "BassDrumVolume=\"0.125\"" });
    const auto real = realStateText();

    if (parses (hostile) != shape.loads || ! parses (real))
    {
        state.SkipWithError ("a document was not read or refused as it should be");
        return;
    }

    Clock::duration hostileTime {}, realTime {};

    for (auto _ : state)
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize (parses (hostile));
        const auto middle = Clock::now();
        benchmark::DoNotOptimize (parses (real));
        const auto end = Clock::now();

        hostileTime += middle - start;
        realTime += end - middle;
    }

    const auto microseconds = [&] (Clock::duration d)
    { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / 1000.0 / (double) state.iterations(); };

    state.SetLabel (shape.name);
    state.counters["shape_kb"] = (double) hostile.size() / 1000.0;
    state.counters["state_kb"] = (double) real.size() / 1000.0;
    state.counters["shape_us"] = microseconds (hostileTime);
    state.counters["state_us"] = microseconds (realTime);
    state.counters["ratio"] = microseconds (hostileTime) / juce::jmax (1.0e-3, microseconds (realTime));
}

/** What the check costs: the real state through the host state's path and through JUCE's parser
    alone, on alternate iterations; "ratio" is the checked parse's time over JUCE's. */
static void xmlCheckedOverJuceParse (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;

    const auto real = realStateText();
    const auto realText = juce::String::fromUTF8 (real.data(), (int) real.size());
    Clock::duration checkedTime {}, juceTime {};

    for (auto _ : state)
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize (parses (real));
        const auto middle = Clock::now();
        benchmark::DoNotOptimize (juce::parseXML (realText));
        const auto end = Clock::now();

        checkedTime += middle - start;
        juceTime += end - middle;
    }

    const auto microseconds = [&] (Clock::duration d)
    { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count() / 1000.0 / (double) state.iterations(); };

    state.counters["checked_us"] = microseconds (checkedTime);
    state.counters["juce_us"] = microseconds (juceTime);
    state.counters["ratio"] = microseconds (checkedTime) / juce::jmax (1.0e-3, microseconds (juceTime));
}

BENCHMARK (xmlRefusal)->DenseRange (0, (int) std::size (hostileXml::shapes) - 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (xmlCheckedOverJuceParse)->Unit (benchmark::kMicrosecond);
