/*
 * Checks what a host sees of the processor outside its sound: the state it starts with, its
 * program name, accepted bus layouts, how it answers bad settings, and what a block leaves behind.
 * Each test builds its own processor and reads or sets its members directly, so no state passes
 * from one test to the next. The tests that render call prepareToPlay before processBlock. The
 * floating-point test also changes a register that outlives the processor, so it puts the old
 * value back at the end.
 */
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>

#if defined (__SSE__)
 #include <xmmintrin.h>
#endif

namespace
{
    using Layout = juce::AudioProcessor::BusesLayout;

    // A disabled input adds no input bus at all, while the output is added even when disabled. The
    // none/none case therefore has one disabled output bus, not an empty list.
    Layout layout (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        Layout l;
        if (! in.isDisabled())
            l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    }

    bool stepOn (const TamborellAudioProcessor& p, int row, int step)
    {
        return p.arpeggiator.grid[(size_t) row][(size_t) step];
    }
}

TEST (ProcessorTest, ConstructsWithItsDefaults)
{
    TamborellAudioProcessor p;

    EXPECT_EQ (p.getName(), "Tamborell");
    EXPECT_EQ (p.getPresetName(), "(Init)");
    EXPECT_TRUE (p.sequencerPower);
    EXPECT_FALSE (p.sequencerPlaying);
    EXPECT_EQ (p.stepCount, 32);
    EXPECT_EQ (p.arpeggiator.getNumSteps(), 32);
    // Index 3 is an eighth note, the 0.125 in the step length table further down.
    EXPECT_EQ (p.rateIndex, 3);
    EXPECT_EQ (p.startNote, 72);
    EXPECT_EQ (p.stopNote, 74);
    EXPECT_TRUE (p.arpReset);
    EXPECT_FALSE (p.isBypassed());
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    const int notes[] = { 60, 62, 64, 65, 67, 69 };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (p.instrumentNotes[i], notes[i]);
        // The processor and its arpeggiator each hold the six notes, so both copies must start out
        // equal.
        EXPECT_EQ (p.arpeggiator.notes[i], notes[i]);
        EXPECT_FALSE (p.mutes[i]);
        EXPECT_FALSE (p.arpeggiator.randomRows[i]);
    }
}

TEST (ProcessorTest, TheOneProgramIsNamedAfterTheCurrentPreset)
{
    TamborellAudioProcessor p;
    ASSERT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "(Init)");

    struct Case { const char* presetName; const char* programName; };
    // The name is what follows the last slash or backslash, less its last extension only, so
    // "Rumba.v2.qmp" keeps its ".v2". Blank names fall back to "(Init)".
    const Case cases[] {
        { "/data/Presets/Tamborell/Latin/Son Clave.qmp", "Son Clave" },
        { "C:\\Users\\someone\\Presets\\Rumba.v2.qmp",                            "Rumba.v2" },
        { "/presets/No Extension",                                                  "No Extension" },
        { "",                                                                       "(Init)" },
        { "  ",                                                                     "(Init)" },
        { "(Init)",                                                                 "(Init)" },
    };

    for (const auto& c : cases)
    {
        p.setPresetName (c.presetName);
        EXPECT_EQ (p.getProgramName (0), juce::String (c.programName)) << c.presetName;
    }
}

TEST (ProcessorTest, DefaultPatternFillsBothHalves)
{
    TamborellAudioProcessor p;
    const std::vector<std::vector<int>> expected {
        { 0, 2, 4, 6, 8, 10, 12, 14 }, { 4, 12 }, { 0, 8, 11 }, {}, { 0, 3, 6, 10, 12 },
        { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }
    };

    for (int row = 0; row < 6; ++row)
    {
        for (int step = 0; step < 32; ++step)
        {
            const auto& set = expected[(size_t) row];
            // The table covers 16 steps and the modulo repeats it: row 1 lists 4 and 12, so steps
            // 4, 12, 20 and 28 must be on. Row 3 is empty, so all 32 of its steps must be off.
            const bool on = std::find (set.begin(), set.end(), step % 16) != set.end();
            EXPECT_EQ (stepOn (p, row, step), on) << "row " << row << " step " << step;
        }
    }
}

TEST (ProcessorTest, AcceptsOnlyMonoOrStereoOutputWithoutInput)
{
    TamborellAudioProcessor p;
    const auto none = juce::AudioChannelSet::disabled();

    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (none, juce::AudioChannelSet::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (none, juce::AudioChannelSet::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (none, juce::AudioChannelSet::createLCR())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (none, none)));
}

TEST (ProcessorTest, PrepareFallsBackOnNonsenseAndRetimesRamps)
{
    TamborellAudioProcessor p;

    p.prepareToPlay (0.0, 0);
    EXPECT_EQ (p.sampleRate, 44100.0);
    EXPECT_EQ (p.blockSize, 256);
    // The ramp is 10 ms long: 441 samples at 44100 Hz, and 480 at 48000 Hz below.
    EXPECT_EQ (p.masterGain.getRampLength(), 441);

    // NaN fails every ordered comparison, and 1e-300 and 0.5 are positive, so a plain test for
    // zero or less would not catch these.
    for (const auto hostile : { std::numeric_limits<double>::quiet_NaN(), 1e-300, 1e300, -48000.0, 0.5 })
    {
        p.prepareToPlay (hostile, -5);
        EXPECT_EQ (p.sampleRate, 44100.0) << hostile;
    }

    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.sampleRate, 48000.0);
    EXPECT_EQ (p.blockSize, 512);
    EXPECT_EQ (p.masterGain.getRampLength(), 480);
    EXPECT_EQ (p.reverbAmount.getRampLength(), 480);
}

TEST (ProcessorTest, StepLengthFollowsRateTripletAndSignature)
{
    TamborellAudioProcessor p;
    const double straight[] = { 0.75, 0.5, 0.25, 0.125, 0.0625, 0.03125 };
    // Lengths are in whole notes. A triplet is two thirds of the straight step (0.5 becomes 1/3),
    // except at index 0, which is a whole bar: 3/4 gives 0.75 either way.
    const double triplet[] = { 0.75, 1.0 / 3.0, 1.0 / 6.0, 1.0 / 12.0, 1.0 / 24.0, 1.0 / 48.0 };

    for (int rate = 0; rate < 6; ++rate)
    {
        p.rateIndex = rate;
        p.tripletMode = false;
        p.updateStepLength (3, 4);
        EXPECT_DOUBLE_EQ (p.stepLength, straight[rate]);
        p.tripletMode = true;
        p.updateStepLength (3, 4);
        EXPECT_DOUBLE_EQ (p.stepLength, triplet[rate]);
    }

    p.rateIndex = 0;
    // A meaningless signature counts as 4/4, so the bar is 1.0.
    p.updateStepLength (0, -1);
    EXPECT_DOUBLE_EQ (p.stepLength, 1.0);
    // Triplets are still on from the loop, yet an index past the table gives the straight 0.25,
    // not 1/6.
    p.rateIndex = 9;
    p.updateStepLength (4, 4);
    EXPECT_DOUBLE_EQ (p.stepLength, 0.25);
}

TEST (ProcessorTest, OnlyTheSequencerMarksTheGridChanged)
{
    TamborellAudioProcessor p;
    juce::ChangeBroadcaster other;

    // The foreign source goes first, while the flag is still clear; after the arpeggiator's call
    // it could prove nothing.
    p.changeListenerCallback (&other);
    EXPECT_FALSE (p.gridChanged);
    p.changeListenerCallback (&p.arpeggiator);
    EXPECT_TRUE (p.gridChanged);
}

TEST (ProcessorTest, BypassedBlocksAreExactZerosAndMidiIsNeverEmitted)
{
    TamborellAudioProcessor p;
    p.prepareToPlay (44100.0, 128);
    p.params[TamborellAudioProcessor::bypassIndex]->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;

    for (int i = 0; i < 128; ++i)
        buffer.setSample (i % 2, i, 0.5f);

    // The host reads this same buffer back as MIDI output, so the note must be gone after the call
    // even when bypassed.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    p.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
}

// Denormals are flushed while a block renders, and the host gets its floating-point mode back
// as it left it, whether it flushes them itself, not at all, or only results (not inputs).
#if defined (__SSE__)
TEST (ProcessorTest, ABlockLeavesTheHostsFloatingPointModeAsItWas)
{
    TamborellAudioProcessor p;
    p.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // The register belongs to the thread, so the tests that run later would inherit whatever is
    // left in it.
    const auto before = _mm_getcsr();

    for (const auto hostFlushes : { false, true })
    {
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (hostFlushes);
        const auto mode = _mm_getcsr();
        p.processBlock (buffer, midi);
        // The whole register is compared, including the exception flags that arithmetic sets and
        // leaves set, so putting back just the two flush bits may not be enough.
        EXPECT_EQ (_mm_getcsr(), mode) << "host flushes: " << hostFlushes;
    }

    constexpr unsigned int flushToZeroOnly = 0x8000;
    // 0x8040 covers both flush bits, 0x8000 for results and 0x0040 for inputs. Clearing both and
    // setting the first gives a mixed mode that a simple on/off restore would lose.
    _mm_setcsr ((before & ~0x8040u) | flushToZeroOnly);
    p.processBlock (buffer, midi);
    EXPECT_EQ (_mm_getcsr(), (before & ~0x8040u) | flushToZeroOnly);

    _mm_setcsr (before);
}
#endif
