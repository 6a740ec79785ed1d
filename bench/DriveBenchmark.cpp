// What Drive costs once its steepness has settled (Drive 0.5, as in processorDefaultPattern), on
// what it shapes in the product: the instruments' mix of the default pattern at 44.1 kHz, in
// stereo blocks of 256 samples and of 32, where what each block costs beside its samples shows.
// The baseline is the least any pass over those blocks does: copying them. Drive and the copy
// are timed in alternate batches in the same run.
#include "PlayingProcessor.h"
#include <benchmark/benchmark.h>
#include <chrono>

namespace
{
    constexpr int blockSize = PlayingProcessor::blockSize;
    constexpr int framesPerBatch = 64 * blockSize; // a batch lasts long enough for the clock to resolve it

    /** Two seconds of the default pattern as Drive receives it: the processor rendered with
        Drive and Reverb at 0 passes the instruments' mix through unchanged. */
    juce::AudioBuffer<float> recordDriveInput()
    {
        constexpr int numBlocks = (int) (2.0 * PlayingProcessor::sampleRate) / blockSize;
        auto playing = std::make_unique<PlayingProcessor>();
        playing->processor.params[TamborellAudioProcessor::driveIndex]->setValueNotifyingHost (0.0f);
        playing->processor.params[TamborellAudioProcessor::reverbIndex]->setValueNotifyingHost (0.0f);
        playing->renderAndMeasure (numBlocks); // past the glide of the two amounts

        juce::AudioBuffer<float> recording (2, numBlocks * blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            playing->renderBlock();

            for (int ch = 0; ch < 2; ++ch)
                recording.copyFrom (ch, b * blockSize, playing->buffer, ch, 0, blockSize);
        }

        return recording;
    }
}

/** "ratio" is Drive's time over the copy's, per batch of blocks; both also in ns per frame. The
    argument is the block size. */
static void driveOverCopy (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const juce::ScopedNoDenormals noDenormals; // as the processor renders

    const auto recording = recordDriveInput();
    const auto block = (int) state.range (0);
    const auto numBlocks = recording.getNumSamples() / block;
    const auto blocksPerBatch = framesPerBatch / block;

    if (! (recording.getRMSLevel (0, 0, recording.getNumSamples()) > 0.0f))
    {
        state.SkipWithError ("the instruments render silence");
        return;
    }

    DriveStage drive;
    drive.setDrive (0.5f);
    drive.prepare (PlayingProcessor::sampleRate);

    juce::AudioBuffer<float> work (2, framesPerBatch);
    Clock::duration driveTime {}, copyTime {};
    int next = 0;

    for (auto _ : state)
    {
        const auto start = Clock::now();

        for (int b = 0; b < blocksPerBatch; ++b, next = (next + 1) % numBlocks)
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::copy (work.getWritePointer (ch, b * block), recording.getReadPointer (ch, next * block), block);

        benchmark::ClobberMemory();
        const auto middle = Clock::now();

        for (int b = 0; b < blocksPerBatch; ++b)
        {
            juce::AudioBuffer<float> view (work.getArrayOfWritePointers(), 2, b * block, block);
            drive.process (view, block);
        }

        benchmark::ClobberMemory();
        const auto end = Clock::now();
        driveTime += end - middle;
        copyTime += middle - start;
    }

    const auto frames = (double) state.iterations() * framesPerBatch;
    const auto nanoseconds = [] (Clock::duration d) { return std::chrono::duration<double, std::nano> (d).count(); };

    state.counters["drive_ns_per_frame"] = nanoseconds (driveTime) / frames;
    state.counters["copy_ns_per_frame"] = nanoseconds (copyTime) / frames;
    state.counters["ratio"] = nanoseconds (driveTime) / juce::jmax (1.0, nanoseconds (copyTime));
}

BENCHMARK (driveOverCopy)->ArgName ("block")->Arg (256)->Arg (32);
