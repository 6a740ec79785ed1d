// The instruments as a host hears them: notes in, audio out, through the processor's block path.
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;

    class Transport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    // Renders n samples in blocks, with the given MIDI (sample positions relative to the start).
    juce::AudioBuffer<float> render (TamborellAudioProcessor& p, const juce::MidiBuffer& events, int n,
                                     int channels = 2, Transport* transport = nullptr, int block = blockSize)
    {
        juce::AudioBuffer<float> out (channels, n);
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;

        for (int start = 0; start < n; start += block)
        {
            const auto count = juce::jmin (block, n - start);
            buffer.setSize (channels, count, false, false, true);
            midi.clear();
            midi.addEvents (events, start, count, -start);
            p.processBlock (buffer, midi);

            for (int ch = 0; ch < channels; ++ch)
                out.copyFrom (ch, start, buffer, ch, 0, count);

            if (transport != nullptr)
                if (auto ppq = transport->info.getPpqPosition())
                    transport->info.setPpqPosition (*ppq + count * 120.0 / (60.0 * rate));
        }

        return out;
    }

    juce::MidiBuffer noteAt (int note, int position, int velocity = 100)
    {
        juce::MidiBuffer m;
        m.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), position);
        return m;
    }

    float rms (const juce::AudioBuffer<float>& b, int channel, int start = 0, int length = -1)
    {
        return b.getRMSLevel (channel, start, length < 0 ? b.getNumSamples() - start : length);
    }

    struct PlaybackTest : public ::testing::Test
    {
        PlaybackTest()
        {
            p.prepareToPlay (rate, blockSize);
            p.sequencerPower = false; // the host's notes only
        }

        // A processor with every instrument muted but one.
        void soloInstrument (int instrument)
        {
            for (int i = 0; i < 6; ++i)
                p.params[(size_t) TamborellAudioProcessor::parameterIndex (i, TamborellAudioProcessor::muteControl)]->setValueNotifyingHost (i == instrument ? 0.0f : 1.0f);
        }

        TamborellAudioProcessor p;
    };
}

TEST_F (PlaybackTest, EachDefaultNotePlaysItsInstrumentOnly)
{
    const int notes[] = { 60, 62, 64, 65, 67, 69 };

    for (int instrument = 0; instrument < 6; ++instrument)
    {
        for (int other = 0; other < 6; ++other)
        {
            TamborellAudioProcessor fresh;
            fresh.prepareToPlay (rate, blockSize);
            fresh.sequencerPower = false;

            for (int i = 0; i < 6; ++i)
                fresh.params[(size_t) TamborellAudioProcessor::parameterIndex (i, TamborellAudioProcessor::muteControl)]->setValueNotifyingHost (i == instrument ? 0.0f : 1.0f);

            const auto out = render (fresh, noteAt (notes[other], 0), 8192);
            const auto level = rms (out, 0);

            if (other == instrument)
                EXPECT_GT (level, 0.01f) << "instrument " << instrument << " silent on its own note";
            else
                EXPECT_EQ (level, 0.0f) << "instrument " << instrument << " sounds on note " << notes[other];
        }
    }
}

TEST_F (PlaybackTest, TenHitsRotateThroughTenTakes)
{
    soloInstrument (4); // claves: short and bright
    std::vector<std::vector<float>> hits;

    for (int hit = 0; hit < 11; ++hit)
    {
        const auto out = render (p, noteAt (67, 0), 512);
        hits.emplace_back (out.getReadPointer (0), out.getReadPointer (0) + 512);
        render (p, noteAt (67, 0, 0), 44100); // a note-off, then let it ring out
    }

    // Every take sounds different from every other.
    auto correlation = [] (const std::vector<float>& a, const std::vector<float>& b)
    {
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = 0; i < a.size(); ++i) { ab += a[i] * b[i]; aa += a[i] * a[i]; bb += b[i] * b[i]; }
        return ab / std::sqrt (aa * bb);
    };

    for (int i = 0; i < 10; ++i)
        for (int j = i + 1; j < 10; ++j)
            EXPECT_LT (correlation (hits[(size_t) i], hits[(size_t) j]), 0.99) << i << " and " << j;

}

TEST_F (PlaybackTest, RotationPlaysSlotsZeroToNineThenZero)
{
    soloInstrument (4);
    auto& synth = *p.synths[4];

    for (int hit = 0; hit < 11; ++hit)
    {
        render (p, noteAt (67, 0), 64);

        const juce::SynthesiserVoice* newest = nullptr;
        for (int v = 0; v < synth.getNumVoices(); ++v)
            if (auto* voice = synth.getVoice (v); voice->isVoiceActive() && (newest == nullptr || newest->wasStartedBefore (*voice)))
                newest = voice;

        ASSERT_NE (newest, nullptr);
        auto* sound = dynamic_cast<QuillmereVortel::ClapSound*> (newest->getCurrentlyPlayingSound().get());
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound->name, "claves" + juce::String (hit % 10));
    }
}

TEST_F (PlaybackTest, VelocityDoesNotChangeTheLevel)
{
    soloInstrument (0);
    const auto soft = rms (render (p, noteAt (60, 0, 1), 4096), 0);
    render (p, {}, 44100 * 6);
    for (int i = 0; i < 9; ++i) // come round to the same take
        render (p, noteAt (60, 0), 64);
    render (p, {}, 44100 * 6);
    const auto loud = rms (render (p, noteAt (60, 0, 127), 4096), 0);

    EXPECT_NEAR (loud / soft, 1.0f, 0.06f); // only the random gain of every hit differs
}

TEST_F (PlaybackTest, ConstantPowerPan)
{
    soloInstrument (2);
    auto& pan = *p.params[(size_t) TamborellAudioProcessor::parameterIndex (2, TamborellAudioProcessor::panControl)];

    // A voice's pan glides for 10 ms of its own playing time, so look past the glide. Within one
    // hit the channels differ only by the pan law, a cosine and sine of an eighth turn times
    // twice the pan (cos/sin of pi/8 is 2.414), from the cheap sine.
    const int settled = 1000;

    for (const auto value : { 0.5f, 0.25f, 0.75f })
    {
        const auto angle = 2.0f * value * 0.78539816f;
        const auto expected = fastSin (angle + 1.5707964f) / fastSin (angle);

        pan.setValueNotifyingHost (value);
        render (p, noteAt (64, 0), 4096);
        const auto out = render (p, noteAt (64, 0), 8192);
        EXPECT_NEAR (rms (out, 0, settled) / rms (out, 1, settled), expected, 0.001f) << value;
    }

    pan.setValueNotifyingHost (0.0f);
    render (p, noteAt (64, 0), 4096);
    const auto hardLeft = render (p, noteAt (64, 0), 8192);
    EXPECT_GT (rms (hardLeft, 0, settled), 0.01f);
    EXPECT_EQ (rms (hardLeft, 1, settled), 0.0f);
}

TEST_F (PlaybackTest, PitchMovesAnOctave)
{
    // The length of a hit halves an octave up: the last sample the voice sounds. Each length is
    // measured on the same take, after nine quick hits bring the rotation round again.
    soloInstrument (5);
    auto soundingLength = [this] (float pitch)
    {
        p.params[(size_t) TamborellAudioProcessor::parameterIndex (5, TamborellAudioProcessor::pitchControl)]->setValueNotifyingHost (pitch);
        const auto out = render (p, noteAt (69, 0), 44100);

        for (int i = 0; i < 9; ++i)
            render (p, noteAt (69, 0), 16);
        render (p, noteAt (69, 0, 0), 44100);

        int last = 0;
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (out.getSample (0, i) != 0.0f)
                last = i;
        return (double) last;
    };

    const auto normal = soundingLength (0.5f);
    EXPECT_NEAR (soundingLength (1.0f) / normal, 0.5, 0.01);
    EXPECT_NEAR (soundingLength (0.0f) / normal, 2.0, 0.03);
}

TEST_F (PlaybackTest, MonoBusGetsTheLeftChannel)
{
    soloInstrument (1);
    p.params[(size_t) TamborellAudioProcessor::parameterIndex (1, TamborellAudioProcessor::panControl)]->setValueNotifyingHost (1.0f); // hard right
    render (p, noteAt (62, 0), 4096, 1);
    render (p, noteAt (62, 0), 4096, 1);
    const auto out = render (p, noteAt (62, 0), 8192, 1);
    EXPECT_EQ (rms (out, 0, 1000), 0.0f);
}

TEST_F (PlaybackTest, MasterGainGlidesOverTenMilliseconds)
{
    soloInstrument (1);
    juce::AudioBuffer<float> reference = render (p, noteAt (62, 0), 2048);
    render (p, {}, 44100 * 6);
    EXPECT_GT (rms (reference, 0), 0.0f);

    auto& master = *p.params[TamborellAudioProcessor::masterGainIndex];
    master.setValueNotifyingHost (1.0f);
    EXPECT_EQ (p.masterGain.getRampLength(), 441);
}

TEST_F (PlaybackTest, BypassIsExactZerosWhileTheSequencerKeepsItsPlace)
{
    Transport transport;
    transport.info.setIsPlaying (true);
    transport.info.setBpm (120.0);
    transport.info.setPpqPosition (0.0);
    p.setPlayHead (&transport);
    p.sequencerPower = true;

    p.params[TamborellAudioProcessor::bypassIndex]->setValueNotifyingHost (1.0f);
    const auto out = render (p, noteAt (60, 0), 44100 + 100, 2, &transport);

    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
    EXPECT_EQ (p.arpeggiator.currentStep, 4); // one second of 1/8 steps at 120 BPM: step 4 has begun
}

TEST_F (PlaybackTest, HostileNumbersNeverGiveNaN)
{
    Transport transport;
    p.setPlayHead (&transport);
    p.sequencerPower = true;

    const double tempos[] = { 0.0, -1.0, 1e9, std::numeric_limits<double>::quiet_NaN(), 0.5, 999.0 };
    juce::MidiBuffer storm;
    for (int i = 0; i < 3000; ++i)
    {
        const juce::uint8 noteOn[] = { (juce::uint8) (0x90 | (i % 16)), (juce::uint8) (i % 128), (juce::uint8) (1 + i % 127) };
        storm.addEvent (noteOn, 3, i % 64);
        if (i % 100 == 0)
            storm.addEvent (juce::MidiMessage::allNotesOff (1), i % 64);
    }

    for (const auto bpm : tempos)
    {
        transport.info.setBpm (bpm);
        transport.info.setIsPlaying (true);
        transport.info.setPpqPosition (bpm > 100 ? -3.0 : 1000.0);
        transport.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 0, 0 });

        for (const int block : { 1, 64, 4096 })
        {
            const auto out = render (p, storm, 8192, 2, &transport, block);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << bpm << " BPM, block " << block;
        }
    }
}

TEST_F (PlaybackTest, AllSoundOffAndResetSilenceAtOnceWhileAllNotesOffReleases)
{
    soloInstrument (2);
    auto hitThen = [this] (const juce::MidiMessage& message)
    {
        render (p, {}, 44100 * 2);
        render (p, noteAt (64, 0), 4096);
        juce::MidiBuffer m;
        m.addEvent (message, 0);
        render (p, m, 64);
        return rms (render (p, {}, 2048), 0);
    };

    EXPECT_GT (hitThen (juce::MidiMessage::allNotesOff (1)), 0.01f); // a release: still ringing
    EXPECT_EQ (hitThen (juce::MidiMessage::allSoundOff (1)), 0.0f);

    render (p, noteAt (64, 0), 4096);
    p.reset();
    EXPECT_EQ (rms (render (p, {}, 2048), 0), 0.0f);
}

// A note before the block or past its end sounds at the block's first or last sample, in blocks
// that one chunk holds and in longer ones, which are rendered in several.
TEST (PlaybackEdgesTest, NotesOutsideTheBlockSoundAtItsEdges)
{
    // The first sample that sounds in the block with the note and the empty block after it.
    const auto onsetOf = [] (int block, int position)
    {
        TamborellAudioProcessor p;
        p.prepareToPlay (rate, block);
        p.sequencerPower = false;

        for (auto& synth : p.synths)
            synth->forEachVoice ([] (QuillmereVortel::ClapVoice& v) { v.setRandomSeed (1); });

        juce::AudioBuffer<float> buffer (2, block);
        auto midi = noteAt (60, position);

        for (int start = 0; start < 2 * block; start += block)
        {
            p.processBlock (buffer, midi);

            for (int i = 0; i < block; ++i)
                if (buffer.getSample (0, i) != 0.0f)
                    return start + i;
        }

        return -1;
    };

    const auto attack = onsetOf (512, 0); // the bass drum's recording starts with a few samples of silence
    ASSERT_GE (attack, 0);

    struct Case { int block, position, heardAt; };
    const Case cases[] = { { 512, -40, 0 }, { 512, 200, 200 }, { 512, 700, 511 },
                           { 5000, -1, 0 }, { 5000, 3000, 3000 }, { 5000, 9000, 4999 } };

    for (const auto& c : cases)
        EXPECT_EQ (onsetOf (c.block, c.position), c.heardAt + attack) << "block " << c.block << ", note at " << c.position;
}
