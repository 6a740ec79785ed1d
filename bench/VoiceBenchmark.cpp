// What one voice costs per sample while it plays a bass drum recording, as a ratio to the least
// any sample player does: a linear-interpolated read of the same recording with a gain, added
// to both channels of the same 256-sample block, in the same run.
#include "engine/ClapSynth.h"
#include "engine/EmbeddedSamples.h"
#include <benchmark/benchmark.h>
#include <chrono>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 256;

    /** An instrument reduced to one voice and one recording, retriggered before the recording
        ends, so that exactly one voice renders every sample of every block. */
    class OneVoice
    {
    public:
        OneVoice()
        {
            const auto sample = tamborell::embeddedSample (0, 0);
            reader.reset (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (sample.data, (size_t) sample.size, false), true));
            jassert (reader != nullptr);

            sound = new QuillmereVortel::ClapSound ("bassdrum0", *reader, 10.0);
            synth.removeVoice (1);
            synth.addSound (sound.get());
            synth.setNote (note);
            synth.setCurrentPlaybackSampleRate (sampleRate);

            retrigger.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            blocksPerHit = juce::jmax (1, sound->length / blockSize - 2);
        }

        void renderBlock() noexcept
        {
            buffer.clear();
            synth.renderVoices (buffer, blockInHit == 0 ? retrigger : none, 0, blockSize);
            blockInHit = (blockInHit + 1) % blocksPerHit;
        }

        QuillmereVortel::ClapSound::Ptr sound;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        int blocksPerHit = 1;

    private:
        static constexpr int note = 60;

        std::unique_ptr<juce::AudioFormatReader> reader;
        QuillmereVortel::ClapSynth synth;
        juce::MidiBuffer retrigger, none;
        int blockInHit = 0;
    };

    /** The baseline: the same recording read at a pitch ratio just off 1, as a voice reads it,
        restarted with the same period, scaled by a gain and added to both channels. */
    class InterpolatedRead
    {
    public:
        InterpolatedRead (const QuillmereVortel::ClapSound& sound, int blocksPerHitToUse)
            : source (sound.data.getReadPointer (0)),
              blocksPerHit (blocksPerHitToUse)
        {
        }

        void renderBlock() noexcept
        {
            buffer.clear();

            if (blockInHit == 0)
                position = 0.0;

            blockInHit = (blockInHit + 1) % blocksPerHit;

            auto* left = buffer.getWritePointer (0);
            auto* right = buffer.getWritePointer (1);

            for (int n = 0; n < blockSize; ++n)
            {
                const auto i = (int) position;
                const auto f = (float) (position - i);
                const auto s = gain * (source[i] * (1.0f - f) + source[i + 1] * f);
                left[n] += s;
                right[n] += s;
                position += ratio;
            }
        }

        juce::AudioBuffer<float> buffer { 2, blockSize };

    private:
        static constexpr double ratio = 1.0007;
        static constexpr float gain = 0.7f;

        const float* source;
        const int blocksPerHit;
        int blockInHit = 0;
        double position = 0.0;
    };

    double rmsOverOneHit (OneVoice& voice)
    {
        double sumOfSquares = 0.0;

        for (int b = 0; b < voice.blocksPerHit; ++b)
        {
            voice.renderBlock();

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    sumOfSquares += juce::square ((double) voice.buffer.getSample (ch, i));
        }

        return std::sqrt (sumOfSquares / (2.0 * blockSize * voice.blocksPerHit));
    }

    bool checkSounding (OneVoice& voice, benchmark::State& state)
    {
        const auto rms = rmsOverOneHit (voice);
        state.counters["output_rms"] = rms;

        if (! (rms > 0.0))
        {
            state.SkipWithError ("the voice renders silence");
            return false;
        }

        return true;
    }
}

static void voiceRender (benchmark::State& state)
{
    auto voice = std::make_unique<OneVoice>();

    if (! checkSounding (*voice, state))
        return;

    for (auto _ : state)
    {
        voice->renderBlock();
        benchmark::DoNotOptimize (voice->buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

static void interpolatedRead (benchmark::State& state)
{
    OneVoice voice;
    auto read = std::make_unique<InterpolatedRead> (*voice.sound, voice.blocksPerHit);

    for (auto _ : state)
    {
        read->renderBlock();
        benchmark::DoNotOptimize (read->buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

/** Both on alternate blocks, so that they share the machine's state; "ratio" is the voice's
    time per sample over the plain read's. */
static void voiceOverInterpolatedRead (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;

    auto voice = std::make_unique<OneVoice>();

    if (! checkSounding (*voice, state))
        return;

    auto read = std::make_unique<InterpolatedRead> (*voice->sound, voice->blocksPerHit);
    Clock::duration voiceTime {}, readTime {};

    for (auto _ : state)
    {
        const auto start = Clock::now();
        voice->renderBlock();
        benchmark::ClobberMemory();
        const auto middle = Clock::now();
        read->renderBlock();
        benchmark::ClobberMemory();
        const auto end = Clock::now();

        voiceTime += middle - start;
        readTime += end - middle;
    }

    const auto samples = (double) state.iterations() * blockSize;
    const auto nanoseconds = [] (Clock::duration d) { return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (d).count(); };

    state.counters["voice_ns_per_sample"] = nanoseconds (voiceTime) / samples;
    state.counters["read_ns_per_sample"] = nanoseconds (readTime) / samples;
    state.counters["ratio"] = nanoseconds (voiceTime) / juce::jmax (1.0, nanoseconds (readTime));
}

BENCHMARK (voiceRender);
BENCHMARK (interpolatedRead);
BENCHMARK (voiceOverInterpolatedRead);
