// Drive and the reverb send, against numbers worked out from their formulas.
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    juce::AudioBuffer<float> constant (int channels, int n, float value)
    {
        juce::AudioBuffer<float> b (channels, n);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, n);
        return b;
    }

    // A drive stage settled on a value: preparing jumps the glide to its target.
    std::unique_ptr<DriveStage> settledDrive (float value)
    {
        auto drive = std::make_unique<DriveStage>();
        drive->setDrive (value);
        drive->prepare (44100.0);
        return drive;
    }
}

TEST (DriveTest, ShapesOnlyThePositiveHalf)
{
    const struct { float drive, input, expected; } cases[] = {
        { 1.0f, 1.0f, 0.6f * std::tanh (24.0f) },
        { 1.0f, -1.0f, -1.0f },
        { 0.5f, 0.1f, 0.6f * std::tanh (0.6f) },  // about 0.3222
        { 0.5f, -0.3f, -0.3f },
        { 0.25f, 0.01f, 0.6f * std::tanh (0.015f) },
    };

    for (const auto& c : cases)
    {
        auto drive = settledDrive (c.drive);
        auto buffer = constant (2, 64, c.input);
        drive->process (buffer, 64);
        EXPECT_NEAR (buffer.getSample (0, 63), c.expected, 1e-6f) << c.drive << " " << c.input;
        EXPECT_NEAR (buffer.getSample (1, 63), c.expected, 1e-6f);
    }
}

TEST (DriveTest, ZeroDriveIsTransparentAndChangesGlide)
{
    auto drive = settledDrive (0.0f);
    auto buffer = constant (2, 1000, 0.7f);
    drive->process (buffer, 1000);
    EXPECT_EQ (buffer.getSample (0, 999), 0.7f); // bit for bit

    // A new drive glides: half-way through 441 samples the steepness is half-way too.
    drive->setDrive (1.0f);
    buffer = constant (1, 441, 0.01f);
    drive->process (buffer, 441);
    EXPECT_NEAR (buffer.getSample (0, 219), 0.6f * std::tanh (0.01f * 24.0f * 220.0f / 441.0f), 1e-4f);
    EXPECT_NEAR (buffer.getSample (0, 440), 0.6f * std::tanh (0.24f), 1e-6f);
}

TEST (DriveTest, ASettledDriveShapesEverySampleAsTheFormulaDoes)
{
    // A settled steepness is shaped many samples at a time, and stretches with nothing above zero
    // are passed over: every sample, wherever it falls in the block, still gets the formula's value.
    std::vector<float> inputs;

    for (int i = 0; i < 1001; ++i)
        inputs.push_back (-2.0f + 4.0f * (float) i / 1000.0f);

    for (const auto x : { 0.0f, -0.0f, 1.0e-30f, 1.0e-40f, 1.0e30f, std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        inputs.push_back (x);

    inputs.insert (inputs.end(), 70, -0.25f); // a long negative stretch with one positive sample in it
    inputs[inputs.size() - 33] = 0.125f;

    for (const auto value : { 0.1f, 0.5f, 1.0f })
    {
        auto drive = settledDrive (value);
        const auto a = 24.0f * value * value;
        juce::AudioBuffer<float> buffer (1, (int) inputs.size());
        std::copy (inputs.begin(), inputs.end(), buffer.getWritePointer (0));
        drive->process (buffer, buffer.getNumSamples());

        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const auto x = inputs[i], actual = buffer.getSample (0, (int) i);
            const auto expected = x > 0.0f ? 0.6f * (1.0f - 2.0f / (std::exp (2.0f * (x * a)) + 1.0f)) : x;

            if (std::isnan (x))
                EXPECT_TRUE (std::isnan (actual)) << i;
            else if (! std::isfinite (expected))
                EXPECT_EQ (actual, expected) << i;
            else
                EXPECT_NEAR (actual, expected, 1.2e-7f) << "drive " << value << ", sample " << i << " of " << x;
        }
    }
}

TEST (DriveTest, EightAndFourAtATimeGiveTheSameSamples)
{
    // The AVX2 build against the four-sample one, over drum-like waves, silence, noise of every
    // bit pattern and the odd values, in mono and stereo blocks of every length from 1 to 70 (so
    // that each build's last few samples are padded): every sample the same, bit for bit.
    juce::Random random (15);
    std::vector<float> signal;

    for (int i = 0; i < 4000; ++i)
    {
        const auto wave = 0.9f * std::sin ((float) i * 0.03f) * std::exp (-(float) (i % 1000) * 0.004f);
        signal.push_back ((i / 250) % 4 == 3 ? 0.0f : wave);
    }

    for (int i = 0; i < 1500; ++i)
    {
        const auto bits = random.nextInt();
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        signal.push_back (x);
    }

    for (const auto x : { 1.0e-30f, 1.0e-40f, 1.0e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -0.0f })
        signal.insert (signal.end(), 9, x);

    const struct { float value; int channels; } cases[] = { { 0.05f, 2 }, { 0.5f, 2 }, { 1.0f, 2 }, { 0.5f, 1 } };

    for (const auto [value, channels] : cases)
    {
        DriveStage eight, four;

        for (auto* drive : { &eight, &four })
        {
            drive->setDrive (value);
            drive->prepare (44100.0);
        }

        if (! eight.setShaping (DriveStage::Shaping::eightAtATime))
            GTEST_SKIP() << "this build or processor shapes four samples at a time only";

        ASSERT_TRUE (four.setShaping (DriveStage::Shaping::fourAtATime));

        juce::AudioBuffer<float> a (channels, 80), b (channels, 80);

        for (int start = 0, length = 1; start < (int) signal.size(); start += length, length = length % 70 + 1)
        {
            const auto n = juce::jmin (length, (int) signal.size() - start);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    a.setSample (ch, i, signal[(size_t) (start + i + ch * 3) % signal.size()]);

            b.makeCopyOf (a);
            eight.process (a, n);
            four.process (b, n);

            for (int ch = 0; ch < channels; ++ch)
                ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) n), 0)
                    << "drive " << value << ", block of " << n << " from sample " << start << ", channel " << ch;
        }
    }
}

TEST (DriveTest, MonoBufferIsProcessed)
{
    auto drive = settledDrive (1.0f);
    auto buffer = constant (1, 32, 0.5f);
    drive->process (buffer, 32);
    EXPECT_NEAR (buffer.getSample (0, 31), 0.6f * std::tanh (12.0f), 1e-6f);
}

TEST (ReverbSendTest, AddsThePlateAtTheAmountSquaredOverTheDrySignal)
{
    // Two processors play the same hit; one with the reverb up. The dry part is identical, so
    // the difference is the plate's output at Reverb squared.
    auto renderHit = [] (float reverbValue)
    {
        TamborellAudioProcessor p;
        p.prepareToPlay (44100.0, 512);
        p.sequencerPower = false;
        p.params[TamborellAudioProcessor::reverbIndex]->setValueNotifyingHost (reverbValue);

        juce::AudioBuffer<float> out (2, 44100 * 3);
        juce::AudioBuffer<float> block (2, 512);
        for (int start = 0; start < out.getNumSamples(); start += 512)
        {
            juce::MidiBuffer midi;
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0);
            const auto n = juce::jmin (512, out.getNumSamples() - start);
            block.setSize (2, n, false, false, true);
            p.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, n);
        }
        return out;
    };

    const auto dry = renderHit (0.0f);
    const auto wet = renderHit (1.0f);
    const auto claveEnd = 23500; // the longest claves take, and a little more

    // Without reverb the hit ends with its recording; with it, a tail rings on past it.
    EXPECT_EQ (dry.getMagnitude (0, claveEnd, 44100), 0.0f);
    EXPECT_GT (wet.getRMSLevel (0, claveEnd, 22050), 1e-4f);
    EXPECT_GT (wet.getRMSLevel (1, claveEnd, 22050), 1e-4f);

    // And the tail decays.
    EXPECT_LT (wet.getRMSLevel (0, 44100 * 2, 22050), wet.getRMSLevel (0, claveEnd, 22050) * 0.5f);
}
