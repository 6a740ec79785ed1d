// The voices of all instruments rendered together, against the plain ways of rendering them: the
// read positions worked out ahead against adding the ratio sample by sample, and the instruments
// rendered in one pass against each instrument rendered on its own in turn, sample for sample.
#include "engine/ReadPositions.h"
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>

TEST (ReadPositions, SteppedAheadAreExactlyTheSumsAddedOneByOne)
{
    struct Case { double start, ratio; int length; };
    const Case cases[] = {
        { 0.0, 1.0002 * 44100.0 / 96000.0 / 2.0, 5000 },       // an octave down at 96 kHz, from the first sample
        { 0.0, std::pow (2.0, 0.019 / 12.0), 300 },              // a small detune
        { 1023.75, std::pow (2.0, 11.98 / 12.0) * 48000.0 / 44100.0, 2000 }, // up an octave, across 2048
        { 65535.9, 0.9999, 256 },                                // just below a power of two
        { 131071.5, 1.0000001, 4 },
        // the ratio exactly half-way between two multiples of the position's last bit: the first
        // sum from an odd multiple rounds up further than the sums after it
        { 70000.0 + std::ldexp (1.0, -36), 1.0 + 3.0 * std::ldexp (1.0, -37), 4096 },
        { 70000.0, 1.0 + 3.0 * std::ldexp (1.0, -37), 4096 },
        { 300000.123, 1.5, 2048 },
    };

    std::vector<double> positions (4096 + 1000);

    for (const auto& c : cases)
    {
        const auto after = QuillmereVortel::stepReadPositions (positions.data(), c.start, c.ratio, c.length);
        auto expected = c.start;

        for (int k = 0; k < c.length; ++k, expected += c.ratio)
            ASSERT_EQ (positions[(size_t) k], expected) << "from " << c.start << " by " << c.ratio << ", sample " << k;

        EXPECT_EQ (after, expected) << "from " << c.start << " by " << c.ratio;
    }
}

TEST (ReadPositions, FixedStepsClaimedOnlyWhereEverySumIsExact)
{
    // Each start and ratio over a stretch of 256 steps: where the fixed step is claimed, every
    // position from it must be the sum added one by one; the last column says whether to claim it.
    struct Case { double start, ratio; bool claimed; };
    const Case cases[] = {
        { 1100.25, std::pow (2.0, 0.019 / 12.0), true },
        { 0.75, 44100.0 / 96000.0, false },                   // leaves [0.5, 1) at once
        { 1023.75, 1.0002, false },                           // crosses 1024 within the stretch
        { 1024.0 - 257.0 * 1.0002, 1.0002, true },            // ends just below it
        { 70000.0 + std::ldexp (1.0, -36), 1.0 + 3.0 * std::ldexp (1.0, -37), false }, // half-way ratio
        { 300000.123, 1.5, true },
    };

    const int count = 256;

    for (const auto& c : cases)
    {
        auto step = 0.0;
        const auto claimed = QuillmereVortel::exactPositionSteps (c.start, c.ratio, count, step);
        EXPECT_EQ (claimed, c.claimed) << "from " << c.start << " by " << c.ratio;

        if (! claimed)
            continue;

        auto expected = c.start;

        for (int k = 0; k <= count; ++k, expected += c.ratio)
            ASSERT_EQ (c.start + (double) k * step, expected) << "from " << c.start << ", step " << k;
    }
}

TEST (ReadPositions, KeptStepsAnswerAsWorkedOutAfresh)
{
    // A voice's position moving on block by block, through powers of two and with its ratio
    // changed on the way: the kept step must claim exactly what a fresh check claims, with its step.
    struct Case { double start, ratio; };
    const Case cases[] = {
        { 0.0, std::pow (2.0, 0.019 / 12.0) },                                  // from the first sample
        { 900.5, 1.0002 },                                                     // across 1024 and 2048
        { 1023.0, 44100.0 / 96000.0 },
        { 70000.0 + std::ldexp (1.0, -36), 1.0 + 3.0 * std::ldexp (1.0, -37) }, // half-way ratio
        { 131000.0, 1.5 },
    };

    QuillmereVortel::ExactPositionSteps kept;

    for (const auto& c : cases)
    {
        for (const auto ratio : { c.ratio, c.ratio * 1.001 })
        {
            auto position = c.start;

            for (int block = 0; block < 200; ++block)
            {
                for (const auto count : { 0, 31, 255 })
                {
                    auto keptStep = 0.0, freshStep = 0.0;
                    const auto claimed = kept (position, ratio, count, keptStep);
                    ASSERT_EQ (claimed, QuillmereVortel::exactPositionSteps (position, ratio, count, freshStep))
                        << "from " << position << " by " << ratio << ", " << count << " steps";

                    if (claimed)
                    {
                        ASSERT_EQ (keptStep, freshStep) << "from " << position << " by " << ratio;
                    }
                }

                for (int k = 0; k < 37; ++k)
                    position += ratio;
            }
        }
    }

    // After a position whose next sum leaves its range, a hit starting again at 0 with the same
    // ratio has no fixed step, as a fresh check says.
    const auto ratio = 1.0002;
    auto step = 0.0;
    ASSERT_TRUE (kept (1000.0, ratio, 3, step));
    EXPECT_FALSE (kept (2047.9999, ratio, 3, step));
    EXPECT_FALSE (kept (0.0, ratio, 3, step));
}

namespace
{
    // Blocks of uneven lengths (one sample, longer than the voices' chunk, the processor's largest)
    // with hits, releases, all notes off and all sound off, and the instruments' knobs moving.
    struct Scene
    {
        std::vector<int> blocks;
        std::vector<juce::MidiBuffer> midi;
        std::vector<std::array<float, 3>> knobs; // instrument, control, value; control < 0 for none
    };

    Scene makeScene()
    {
        Scene scene;
        juce::Random random (5);
        const int sizes[] = { 256, 1, 700, 2048, 37, 512, 255, 257 };

        for (int b = 0; b < 400; ++b)
        {
            const auto size = sizes[b % 8];
            juce::MidiBuffer midi;

            for (int e = random.nextInt (5); --e >= 0;)
            {
                const auto note = tamborell::instruments[(size_t) random.nextInt (tamborell::numInstruments)].defaultNote;
                const auto at = random.nextInt (size);
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))), at);

                if (random.nextBool())
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), juce::jmin (size - 1, at + random.nextInt (100)));
            }

            if (b % 97 == 50)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), random.nextInt (size));

            if (b % 131 == 70)
                midi.addEvent (juce::MidiMessage::allSoundOff (1), random.nextInt (size));

            scene.blocks.push_back (size);
            scene.midi.push_back (midi);
            scene.knobs.push_back ({ (float) random.nextInt (tamborell::numInstruments),
                                     b % 5 == 2 ? (float) random.nextInt (3) : -1.0f, random.nextFloat() });
        }

        return scene;
    }

    // The instruments of a fresh processor at the rate, with every voice's random draws fixed.
    struct Instruments
    {
        explicit Instruments (double rate)
        {
            processor.prepareToPlay (rate, 2048);
            juce::int64 seed = 1;

            for (auto& synth : processor.synths)
            {
                synth->forEachVoice ([&seed] (QuillmereVortel::ClapVoice& v) { v.setRandomSeed (seed++); });
                synths.push_back (synth.get());
            }
        }

        void turn (const std::array<float, 3>& knob)
        {
            if (knob[1] < 0.0f)
                return;

            synths[(size_t) knob[0]]->forEachVoice ([&knob] (QuillmereVortel::ClapVoice& v)
            {
                if (knob[1] == 0.0f)
                    v.setLevel (knob[2] * knob[2]);
                else if (knob[1] == 1.0f)
                    v.setPan (knob[2]);
                else
                    v.setPitch (knob[2]);
            });
        }

        TamborellAudioProcessor processor;
        std::vector<QuillmereVortel::ClapSynth*> synths;
    };
}

TEST (VoicesTogether, InstrumentsRenderedInOnePassMatchEachRenderedInTurn)
{
    const auto scene = makeScene();

    for (const auto rate : { 44100.0, 96000.0 })
    {
        Instruments together (rate), inTurn (rate);
        juce::AudioBuffer<float> a (2, 2048), b (2, 2048);
        auto sounding = 0.0f;

        for (size_t block = 0; block < scene.blocks.size(); ++block)
        {
            const auto n = scene.blocks[block];
            together.turn (scene.knobs[block]);
            inTurn.turn (scene.knobs[block]);
            a.clear();
            b.clear();

            QuillmereVortel::ClapSynth::renderTogether (together.synths.data(), (int) together.synths.size(),
                                                        a, scene.midi[block], 0, n);

            for (auto* synth : inTurn.synths)
                synth->renderVoices (b, scene.midi[block], 0, n);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << rate << " Hz, block " << block << ", channel " << ch << ", sample " << i;

            sounding = juce::jmax (sounding, a.getMagnitude (0, n));
        }

        EXPECT_GT (sounding, 0.1f) << rate << " Hz";
    }
}

TEST (VoicesTogether, EightAndFourAtATimeMatchOneAtATime)
{
    // The vector readers, with the envelopes and positions worked out ahead, against the voices'
    // sample-by-sample path, over the same scene: every sample the same.
    using Reads = QuillmereVortel::ClapVoice::Reads;
    const auto scene = makeScene();

    for (const auto rate : { 44100.0, 96000.0 })
    {
        for (const auto reads : { Reads::eightAtATime, Reads::fourAtATime })
        {
            Instruments fast (rate), reference (rate);

            for (auto* synth : fast.synths)
                synth->forEachVoice ([reads] (QuillmereVortel::ClapVoice& v) { v.setReads (reads); });

            for (auto* synth : reference.synths)
                synth->forEachVoice ([] (QuillmereVortel::ClapVoice& v) { v.setReads (Reads::oneAtATime); });

            juce::AudioBuffer<float> a (2, 2048), b (2, 2048);

            for (size_t block = 0; block < scene.blocks.size(); ++block)
            {
                const auto n = scene.blocks[block];
                fast.turn (scene.knobs[block]);
                reference.turn (scene.knobs[block]);
                a.clear();
                b.clear();
                QuillmereVortel::ClapSynth::renderTogether (fast.synths.data(), (int) fast.synths.size(), a, scene.midi[block], 0, n);
                QuillmereVortel::ClapSynth::renderTogether (reference.synths.data(), (int) reference.synths.size(), b, scene.midi[block], 0, n);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i))
                            << rate << " Hz, " << (reads == Reads::eightAtATime ? "eight" : "four") << " at a time, block "
                            << block << ", channel " << ch << ", sample " << i;
            }
        }
    }
}
