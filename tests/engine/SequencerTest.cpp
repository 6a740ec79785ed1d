// The step sequencer in time with a host: where its notes land, how it starts and stops, and
// how its random rows are re-drawn.
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 44100.0;

    class Transport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    struct Note
    {
        int sample;
        int note;
        bool on;
        bool operator== (const Note& other) const { return sample == other.sample && note == other.note && on == other.on; }
    };

    std::ostream& operator<< (std::ostream& os, const Note& n) { return os << (n.on ? "on " : "off ") << n.note << " @" << n.sample; }

    // Drives the sequencer alone: it writes into a MIDI buffer that the test reads back through
    // the arpeggiator directly, block by block, as the processor does.
    struct SequencerRig
    {
        SequencerRig()
        {
            p.prepareToPlay (rate, 4096);
            p.setPlayHead (&transport);
            transport.info.setBpm (120.0);
            transport.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            transport.info.setPpqPosition (0.0);

            for (auto& row : p.arpeggiator.grid)
                for (auto& step : row)
                    step = false;
        }

        // Runs blocks and collects the sequencer's notes (with absolute sample positions), by
        // rendering the arpeggiator's output through a probe: a copy of what processBlock plays.
        std::vector<Note> run (int numSamples, int block, const juce::MidiBuffer& hostMidi = {})
        {
            std::vector<Note> notes;
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;

            for (int start = 0; start < numSamples; start += block)
            {
                const auto count = juce::jmin (block, numSamples - start);
                buffer.setSize (2, count, false, false, true);
                midi.clear();
                midi.addEvents (hostMidi, elapsed, count, -elapsed);
                p.processBlock (buffer, midi);

                for (const auto m : p.getSequencerMidi())
                    notes.push_back ({ elapsed + m.samplePosition, m.data[1], (m.data[0] & 0xf0) == 0x90 });

                elapsed += count;

                if (transport.info.getIsPlaying())
                    transport.info.setPpqPosition (*transport.info.getPpqPosition() + count * *transport.info.getBpm() / (60.0 * rate));
            }

            return notes;
        }

        static std::vector<int> onsets (const std::vector<Note>& notes, int note)
        {
            std::vector<int> result;
            for (const auto& n : notes)
                if (n.on && n.note == note)
                    result.push_back (n.sample);
            return result;
        }

        TamborellAudioProcessor p;
        Transport transport;
        int elapsed = 0;
    };

    struct SequencerTest : public ::testing::Test, public SequencerRig {};
}

namespace juce
{
    // JUCE's own step of the Linux message loop, for letting timers and async messages arrive.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

TEST_F (SequencerTest, HitsLandWhereTheHostTempoPutsThemInAnyBlockSize)
{
    // 1/16 at 120 BPM: 5512.5 samples a step. Bass drum on steps 0 and 5, 8 steps a cycle.
    p.rateIndex = 4;
    p.arpeggiator.setNumSteps (8);
    p.arpeggiator.grid[0][0] = true;
    p.arpeggiator.grid[0][5] = true;
    transport.info.setIsPlaying (true);

    const int length = 3 * 8 * 5513;
    std::vector<int> expected;
    for (int cycle = 0; cycle < 4; ++cycle)
        for (int step : { 0, 5 })
            if (const auto at = (int) std::ceil ((cycle * 8 + step) * 5512.5); at < length)
                expected.push_back (at);

    // Blocks up to the longest the processor renders in one go; the notes of a longer block are
    // only heard, not kept, and the host-level tests listen to those.
    for (const int block : { 1, 7, 64, 512, TamborellAudioProcessor::maxChunkSize })
    {
        SequencerRig fresh;
        fresh.p.rateIndex = 4;
        fresh.p.arpeggiator.setNumSteps (8);
        fresh.p.arpeggiator.grid[0][0] = true;
        fresh.p.arpeggiator.grid[0][5] = true;
        fresh.transport.info.setIsPlaying (true);

        const auto hits = onsets (fresh.run (length, block), 60);
        ASSERT_EQ (hits.size(), expected.size()) << "block " << block;

        for (size_t i = 0; i < hits.size(); ++i)
            EXPECT_NEAR (hits[i], expected[i], 1) << "block " << block << " hit " << i;
    }
}

TEST_F (SequencerTest, NoteOffFollowsHalfAStepLater)
{
    p.rateIndex = 4;
    p.arpeggiator.grid[0][0] = true;
    transport.info.setIsPlaying (true);

    const auto notes = run (6000, 256);
    ASSERT_GE (notes.size(), 2u);
    EXPECT_EQ (notes[0], (Note { 0, 60, true }));
    EXPECT_EQ (notes[1], (Note { 2757, 60, false }));
}

TEST_F (SequencerTest, ARowMappedToNoNotePlaysNothing)
{
    // An unknown note name maps an instrument to -1; its row must not sound as note 127.
    p.rateIndex = 4;
    p.arpeggiator.grid[0][0] = true;
    p.arpeggiator.grid[1][0] = true;
    p.arpeggiator.notes[1] = -1;
    transport.info.setIsPlaying (true);

    const auto notes = run (6000, 256);
    ASSERT_FALSE (notes.empty());

    for (const auto& n : notes)
        EXPECT_EQ (n.note, 60) << n;
}

TEST_F (SequencerTest, FollowsAHostThatJumpsAndLoops)
{
    p.rateIndex = 2; // quarter notes: one step per beat
    p.arpeggiator.setNumSteps (4);
    p.arpeggiator.grid[1][2] = true; // conga low on beat 3
    transport.info.setIsPlaying (true);

    transport.info.setPpqPosition (1.5); // mid-way through beat 2
    auto hits = onsets (run (44100, 512), 62);
    ASSERT_FALSE (hits.empty());
    EXPECT_NEAR (hits[0], 11025, 1); // beat 3 is half a beat (0.25 s) away

    transport.info.setPpqPosition (2.0); // the host loops back onto beat 3
    const auto before = elapsed;
    hits = onsets (run (4096, 512), 62);
    ASSERT_FALSE (hits.empty());
    EXPECT_EQ (hits[0], before);
}

TEST_F (SequencerTest, StoppedHostSendsNoteOffsAndResets)
{
    p.rateIndex = 4;
    p.arpeggiator.grid[3][0] = true;
    transport.info.setIsPlaying (true);
    run (1000, 500);

    transport.info.setIsPlaying (false);
    const auto notes = run (500, 500);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0], (Note { 1000, 65, false }));
    EXPECT_FALSE (p.sequencerPlaying);
    EXPECT_EQ (p.arpeggiator.currentStep, 0);
}

TEST_F (SequencerTest, StartAndStopNotesRunItFreely)
{
    p.startWithKey = true;
    p.rateIndex = 4;
    p.arpeggiator.setNumSteps (4);
    p.arpeggiator.grid[5][0] = true;

    juce::MidiBuffer keys;
    keys.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 100);
    keys.addEvent (juce::MidiMessage::noteOff (1, 72), 2000);
    keys.addEvent (juce::MidiMessage::noteOn (1, 74, (juce::uint8) 100), 30000);

    const auto notes = run (40000, 512, keys);
    const auto hits = onsets (notes, 69);

    ASSERT_GE (hits.size(), 2u);
    EXPECT_EQ (hits[0], 100); // step 0 sounds with the start note
    EXPECT_NEAR (hits[1], 100 + 4 * 5512.5, 1); // and again a cycle later, key released or not
    EXPECT_FALSE (p.sequencerPlaying);            // the stop note ended it
}

TEST_F (SequencerTest, ReleasingTheStartNoteStopsWhenAsked)
{
    p.startWithKey = true;
    p.detectNoteOff = true;
    p.rateIndex = 4;
    p.arpeggiator.grid[5][0] = true;

    juce::MidiBuffer keys;
    keys.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 100);
    keys.addEvent (juce::MidiMessage::noteOff (1, 72), 1000);

    const auto notes = run (4096, 512, keys);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[1], (Note { 1000, 69, false }));
    EXPECT_FALSE (p.sequencerPlaying);
}

TEST_F (SequencerTest, HostNotesAreNotPlayedWhileTheSequencerPlays)
{
    transport.info.setIsPlaying (true);
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi (host);
    p.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 4096), 0.0f); // the cleared grid plays nothing
    EXPECT_TRUE (midi.isEmpty());
}

TEST_F (SequencerTest, RandomRowsAreRedrawnEveryCycleWithinTheirSteps)
{
    // The same draws in every run: from a random seed, a fair draw of 128 steps falls outside the
    // band around one half about once in 2,000 runs.
    p.arpeggiator.random.setSeed (0x7a3b);
    p.arpeggiator.setNumSteps (16);
    p.arpeggiator.randomRows[5] = true;
    for (int step = 16; step < 32; ++step)
        p.arpeggiator.grid[5][(size_t) step] = (step % 3 == 0);

    std::vector<std::array<bool, 16>> cycles;
    p.rateIndex = 5; // 1/32: a 16-step cycle lasts a second
    transport.info.setIsPlaying (true);

    for (int cycle = 0; cycle < 8; ++cycle)
    {
        run (44100, 1024);
        std::array<bool, 16> row {};
        for (size_t s = 0; s < 16; ++s)
            row[s] = p.arpeggiator.grid[5][s];
        cycles.push_back (row);
    }

    int on = 0;
    for (const auto& row : cycles)
        on += (int) std::count (row.begin(), row.end(), true);

    EXPECT_NEAR (on / (8.0 * 16.0), 0.5, 0.15);
    EXPECT_NE (cycles[2], cycles[3]);

    for (int step = 16; step < 32; ++step)
        EXPECT_EQ (p.arpeggiator.grid[5][(size_t) step], step % 3 == 0);

    // The change message reaches the message thread through the sequencer's timer.
    EXPECT_FALSE (p.gridChanged);
    const auto deadline = juce::Time::getMillisecondCounter() + 1000;
    while (! p.gridChanged && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);

    EXPECT_TRUE (p.gridChanged);
}

TEST_F (SequencerTest, NegativePositionWaitsOnTheLastStep)
{
    p.rateIndex = 2;
    p.arpeggiator.grid[0][0] = true;
    transport.info.setIsPlaying (true);
    transport.info.setPpqPosition (-0.5);

    const auto notes = run (44100, 441);
    const auto hits = onsets (notes, 60);
    ASSERT_FALSE (hits.empty());
    EXPECT_NEAR (hits[0], 11025, 441); // at the host's zero
}

TEST_F (SequencerTest, BlockStartsOnStepBoundariesNeitherRepeatNorDelayASteps)
{
    // 150 BPM, 1/16 triplet: boundaries fall between samples, and block starts land a rounding
    // error short of them. Every odd step set: each must sound once, on its own sample.
    transport.info.setBpm (150.0);
    p.rateIndex = 4;
    p.tripletMode = true;
    for (size_t step = 1; step < 32; step += 2)
        p.arpeggiator.grid[0][step] = true;
    transport.info.setIsPlaying (true);

    const auto samplesPerStep = 240000.0 / 150.0 * (1.0 / 24.0) * rate / 1000.0; // 2940
    const auto hits = onsets (run (44100 * 60, 256), 60);

    ASSERT_FALSE (hits.empty());
    for (size_t i = 0; i < hits.size(); ++i)
        ASSERT_EQ (hits[i], (int) std::ceil ((2 * i + 1) * samplesPerStep - 1e-6)) << "hit " << i;
}

TEST_F (SequencerTest, TheFirstDownbeatAfterAPreRollIsOnTime)
{
    p.rateIndex = 2;
    p.arpeggiator.grid[0][0] = true;
    transport.info.setIsPlaying (true);
    transport.info.setPpqPosition (-1.0);

    const auto hits = onsets (run (44100, 512), 60);
    ASSERT_FALSE (hits.empty());
    EXPECT_EQ (hits[0], 22050); // half a second of pre-roll at 120 BPM
}

TEST_F (SequencerTest, ARunOutlivingAStoppedHostRunsFree)
{
    p.rateIndex = 4;
    p.arpeggiator.grid[0][4] = true;
    transport.info.setIsPlaying (true);
    transport.info.setPpqPosition (0.9); // just before step 4
    run (512, 512);

    // Keys are switched on while the host plays; then the host stops just before a set step.
    p.startWithKey = true;
    transport.info.setIsPlaying (false);
    const auto hits = onsets (run (44100, 256), 60);

    EXPECT_LE (hits.size(), 2u); // once per cycle at most, not once per block
}

TEST_F (SequencerTest, NoteOffsBeyondTheBlockAreKept)
{
    p.startWithKey = true;
    p.detectNoteOff = true;
    p.rateIndex = 4;
    p.arpeggiator.grid[5][0] = true;

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 72), 5000); // a host's off-by-a-block event
    p.processBlock (buffer, midi);

    EXPECT_FALSE (p.sequencerPlaying);
}

namespace
{
    // The clock as it once ran, a sample at a time, over the same grid and notes: what the
    // sequencer's jumps from event to event must reproduce sample for sample.
    struct SampleBySampleClock
    {
        explicit SampleBySampleClock (const Arpeggiator& a) : arp (a) {}

        void takeStateOf (const Arpeggiator& a)
        {
            phase = a.phase;
            step = a.currentStep;
            gate = a.gate;
            newStep = a.newStep;
        }

        std::vector<Note> render (int numSamples)
        {
            std::vector<Note> out;
            const auto samplesPerStep = arp.getSamplesPerStep();

            for (int t = 0; t < numSamples; ++t)
            {
                if (newStep)
                {
                    for (size_t row = 0; row < held.size(); ++row)
                    {
                        if (arp.grid[row][(size_t) step] && juce::isPositiveAndBelow ((int) arp.notes[row], 128))
                        {
                            heldNote[row] = arp.notes[row];
                            held[row] = true;
                            out.push_back ({ t, heldNote[row], true });
                        }
                    }

                    newStep = false;
                    gate = Arpeggiator::notesOn;
                }
                else if (gate == Arpeggiator::noteOffsDue)
                {
                    for (size_t row = 0; row < held.size(); ++row)
                        if (std::exchange (held[row], false))
                            out.push_back ({ t, heldNote[row], false });
                }

                phase += 1.0;

                if (phase >= samplesPerStep - 1.0e-6)
                {
                    step = step + 1 >= arp.getNumSteps() ? 0 : step + 1;
                    newStep = true;
                    phase -= samplesPerStep;
                }
                else if (gate == Arpeggiator::notesOn && phase >= samplesPerStep * 0.5)
                {
                    gate = Arpeggiator::noteOffsDue;
                }
            }

            return out;
        }

        const Arpeggiator& arp;
        double phase = 0.0;
        int step = 0, gate = Arpeggiator::idle;
        bool newStep = false;
        std::array<bool, tamborell::numInstruments> held {};
        std::array<int, tamborell::numInstruments> heldNote {};
    };
}

TEST (SequencerClockTest, NotesLandOnTheSamplesASampleBySampleClockGives)
{
    // Step lengths that are no whole number of samples (the phase's rounding then matters),
    // blocks of odd lengths and of one sample, steps ending on a block's edge, tempo and step
    // count changed between blocks, and a host that jumps and loops.
    const struct { double bpm, stepLength, sampleRate; bool followsHost; } cases[] = {
        { 130.0, 0.125, 44100.0, false },       { 97.3, 1.0 / 48.0, 96000.0, false },
        { 120.0, 0.0625, 44100.0, false },      { 133.7, 1.0 / 12.0, 48000.0, true },
        { 1000.0, 1.0 / 48.0, 22050.0, false }, { 61.0, 0.75, 44100.0, true },
    };

    for (const auto& c : cases)
    {
        Arpeggiator arp;
        juce::Random random (7);

        for (size_t row = 0; row < arp.grid.size(); ++row)
            for (size_t step = 0; step < arp.grid[row].size(); ++step)
                arp.grid[row][step] = random.nextInt (3) == 0;

        arp.setTiming (c.bpm, c.stepLength, c.sampleRate);
        arp.reset();
        arp.running = true;

        SampleBySampleClock clock (arp);
        clock.takeStateOf (arp);
        double position = 0.0, bpm = c.bpm;
        int elapsed = 0;

        for (int block = 0; block < 3000; ++block)
        {
            const auto length = block % 50 == 7 ? 1 : (block % 3 == 0 ? 256 : 1 + random.nextInt (700));

            if (block % 400 == 399)
            {
                bpm *= 1.0 + 0.1 * (random.nextDouble() - 0.5);
                arp.setTiming (bpm, c.stepLength, c.sampleRate);
                arp.setNumSteps (1 + random.nextInt (tamborell::numSteps));
            }

            if (c.followsHost)
            {
                if (block % 500 == 250)
                    position = random.nextDouble() * 8.0; // a jump, or a loop back

                arp.syncToPosition (position);
                clock.takeStateOf (arp);
            }

            juce::MidiBuffer midi;
            arp.renderMidi (midi, 0, length);
            const auto expected = clock.render (length);

            std::vector<Note> actual;
            for (const auto m : midi)
                actual.push_back ({ m.samplePosition, m.data[1], (m.data[0] & 0xf0) == 0x90 });

            ASSERT_EQ (actual, expected) << c.bpm << " BPM, block " << block << " at sample " << elapsed;
            ASSERT_EQ (arp.phase, clock.phase) << c.bpm << " BPM, block " << block;
            ASSERT_EQ (arp.currentStep.load(), clock.step);
            ASSERT_EQ (arp.gate, clock.gate);

            elapsed += length;
            position += length * bpm / (60.0 * c.sampleRate);
        }
    }
}

TEST (SequencerClockTest, SyncPutsTheClockWhereFloorAndCeilOfThePositionDo)
{
    // The step and phase of a host position, worked out plainly; the sync must land on exactly
    // these while the host plays on, jumps, loops, and changes tempo or step count.
    const auto plain = [] (const Arpeggiator& arp, double stepLength, double position)
    {
        auto s = 0.25 / stepLength * position;

        if ((std::ceil (s) - s) * arp.getSamplesPerStep() < 1.0e-6)
            s = std::ceil (s);

        const auto whole = std::floor (s);
        return std::pair { (s - whole) * arp.getSamplesPerStep(), (int) std::fmod (whole, (double) arp.getNumSteps()) };
    };

    struct Timing { double bpm, stepLength, sampleRate; };
    constexpr Timing timings[] = { { 120.0, 0.125, 44100.0 }, { 97.3, 1.0 / 48.0, 96000.0 }, { 133.7, 1.0 / 12.0, 48000.0 }, { 61.0, 0.75, 44100.0 } };

    for (const auto& t : timings)
    {
        Arpeggiator arp;
        arp.setTiming (t.bpm, t.stepLength, t.sampleRate);
        juce::Random random (11);
        const auto beatsPerStep = 4.0 * t.stepLength;

        // Step boundaries, a hair either side of them, and counts of steps around 2^31, 2^53 and past
        // what 64-bit integers hold.
        std::vector<double> jumps;

        for (const double steps : { 1.0, 31.0, 32.0, 33.0, 0x1p31 - 1.0, 0x1p31, 0x1p31 + 1.0, 0x1p40 + 7.0, 0x1p52 + 3.0, 0x1p53, 0x1p61, 0x1p63 })
            for (const auto position : { steps * beatsPerStep, std::nextafter (steps * beatsPerStep, 0.0), std::nextafter (steps * beatsPerStep, 1.0e300) })
                jumps.push_back (position);

        double position = 0.0;
        int numSteps = tamborell::numSteps;

        for (int block = 0; block < 4000; ++block)
        {
            if (block % 97 == 50)
                position = jumps[(size_t) random.nextInt ((int) jumps.size())];
            else if (block % 131 == 60)
                position = random.nextDouble() * 64.0; // a loop back, or a jump ahead

            if (block % 173 == 100)
            {
                numSteps = 1 + random.nextInt (tamborell::numSteps);
                arp.setNumSteps (numSteps);
            }

            const auto before = arp.currentStep.load();
            arp.newStep = false;
            arp.syncToPosition (position);
            const auto [phase, step] = plain (arp, t.stepLength, position);

            ASSERT_EQ (arp.phase, phase) << t.bpm << " BPM, block " << block << ", position " << position;
            ASSERT_EQ (arp.currentStep.load(), step) << t.bpm << " BPM, block " << block << ", position " << position;
            ASSERT_EQ (arp.newStep, step != before) << "block " << block;

            const auto length = block % 3 == 0 ? 32 : 1 + random.nextInt (700);
            position += length * t.bpm / (60.0 * t.sampleRate);
        }
    }
}
