// What a host hears from the built plug-in, in every format it ships in: each note plays its own
// instrument, repeated hits rotate through the takes, volume, master gain, pan and pitch change
// the sound as their values say, the sequencer's hits land where the host's tempo and position
// put them, bypass is silent while the sequencer keeps its place, and drive and the reverb send
// shape the sound as their formulas say.
//
// Every hit has a random gain of 0.89 to 0.932 and a detune of up to 0.02 semitone, so two hits
// never match sample for sample: levels are compared within the ratio the random gains allow,
// and a fresh instance's first hit of an instrument is always the same take.
#include "AudioOnsets.h"
#include "HostedPlugin.h"
#include "PluginPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <stdexcept>

using namespace tamborell::testhost;

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int numInstruments = 6;
    constexpr int driveIndex = 24, reverbIndex = 25, masterGainIndex = 26, bypassIndex = 27;

    enum Instrument { bassDrum, congaLow, congaHigh, bongo, claves, maracas };
    enum InstrumentParameter { volume, pan, pitch, mute };

    constexpr std::array<int, numInstruments> defaultNotes { 60, 62, 64, 65, 67, 69 };

    int parameterIndex (int instrument, InstrumentParameter p) { return 4 * instrument + (int) p; }

    // Two hits' random gains differ by at most this ratio either way (0.932 / 0.89), with a
    // little room for the detune.
    constexpr double randomGainSpread = 1.05;

    // A tempo at which a bass drum hit (at most 37,805 samples) ends before the next beat, so
    // that silence separates the sequencer's hits; a beat is 43,377.05 samples.
    constexpr double sequencerTempo = 61.0;
    constexpr double samplesPerBeat = 60.0 / sequencerTempo * sampleRate;

    // A take's sound starts up to this many samples after its note.
    constexpr double takeLead = 12.0;

    //==============================================================================
    // One loaded instance and the host around it: renders spans of audio in blocks, with note-ons
    // at given samples, and moves the transport on while it plays.
    class HostRig
    {
    public:
        HostRig (std::unique_ptr<HostedPlugin> loaded, int blockSizeToUse)
            : plugin (std::move (loaded)), blockSize (blockSizeToUse)
        {
            plugin->prepare (sampleRate, blockSize);
        }

        void set (int index, float value) { plugin->setParameterValue (index, value); }

        // Mutes every instrument but one.
        void solo (int instrument)
        {
            for (int i = 0; i < numInstruments; ++i)
                set (parameterIndex (i, mute), i == instrument ? 0.0f : 1.0f);
        }

        struct NoteOn
        {
            int sample, note;
        };

        /** Renders the next numSamples, with note-ons at samples counted from the span's start. */
        juce::AudioBuffer<float> render (int numSamples, const std::vector<NoteOn>& notes = {})
        {
            const auto channels = plugin->getNumOutputChannels();
            juce::AudioBuffer<float> audio (channels, numSamples);
            juce::AudioBuffer<float> block (channels, blockSize);

            for (int start = 0; start < numSamples; start += blockSize)
            {
                const auto count = std::min (blockSize, numSamples - start);
                block.setSize (channels, count, false, false, true);

                juce::MidiBuffer midi;

                for (const auto& n : notes)
                    if (n.sample >= start && n.sample < start + count)
                        midi.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8) 100), n.sample - start);

                plugin->process (block, midi, {}, transport);

                for (int ch = 0; ch < channels; ++ch)
                    audio.copyFrom (ch, start, block, ch, 0, count);

                if (transport.playing)
                {
                    transport.samplePosition += count;
                    transport.ppqPosition += count * transport.bpm / (60.0 * sampleRate);
                }
            }

            return audio;
        }

        /** The host's transport moves to a position in quarter notes, as a loop or a click in the
            timeline does. */
        void locate (double ppq)
        {
            transport.ppqPosition = ppq;
            transport.samplePosition = (int64_t) std::llround (ppq * 60.0 / transport.bpm * sampleRate);
        }

        std::unique_ptr<HostedPlugin> plugin;
        Transport transport; // stopped: the sequencer stays idle
        const int blockSize;
    };

    //==============================================================================
    bool isSilent (const juce::AudioBuffer<float>& audio, int start = 0, int length = -1)
    {
        length = length < 0 ? audio.getNumSamples() - start : length;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = start; i < start + length; ++i)
                if (audio.getSample (ch, i) != 0.0f)
                    return false;

        return true;
    }

    /** One past the last sample that sounds. */
    int soundingLength (const juce::AudioBuffer<float>& audio)
    {
        for (int i = audio.getNumSamples(); --i >= 0;)
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                if (audio.getSample (ch, i) != 0.0f)
                    return i + 1;

        return 0;
    }

    double rms (const juce::AudioBuffer<float>& audio, int channel, int start, int length)
    {
        return audio.getRMSLevel (channel, start, length);
    }

    double rmsOfBoth (const juce::AudioBuffer<float>& audio, int start, int length)
    {
        const auto l = rms (audio, 0, start, length), r = rms (audio, 1, start, length);
        return std::sqrt ((l * l + r * r) / 2.0);
    }

    float highestSample (const juce::AudioBuffer<float>& audio)
    {
        auto highest = 0.0f;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            highest = std::max (highest, juce::FloatVectorOperations::findMaximum (audio.getReadPointer (ch), audio.getNumSamples()));

        return highest;
    }

    float lowestSample (const juce::AudioBuffer<float>& audio)
    {
        auto lowest = 0.0f;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            lowest = std::min (lowest, juce::FloatVectorOperations::findMinimum (audio.getReadPointer (ch), audio.getNumSamples()));

        return lowest;
    }

    double correlation (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int length)
    {
        double ab = 0.0, aa = 0.0, bb = 0.0;

        for (int i = 0; i < length; ++i)
        {
            const double x = a.getSample (0, i), y = b.getSample (0, i);
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }

        return ab / std::sqrt (aa * bb);
    }


    //==============================================================================
    class HostAudioTest : public testing::TestWithParam<std::string>
    {
    protected:
        HostRig open (int blockSize = 512)
        {
            std::string error;
            auto loaded = loadPlugin (GetParam(), deliverablePath (GetParam()), error);

            if (loaded == nullptr)
                throw std::runtime_error ("cannot load the " + GetParam() + " plug-in: " + error);

            return HostRig (std::move (loaded), blockSize);
        }

        // The host plays from its start, with every instrument muted but the bass drum, which
        // the default pattern plays on every beat: every other step at the default 1/8.
        HostRig hostPlaying (int blockSize)
        {
            auto rig = open (blockSize);
            rig.solo (bassDrum);
            rig.transport.playing = true;
            rig.transport.bpm = sequencerTempo;
            return rig;
        }
    };

    //==============================================================================
    TEST_P (HostAudioTest, EachDefaultNotePlaysItsOwnInstrumentOnly)
    {
        // The lengths of each instrument's ten takes, in samples at 44.1 kHz: a hit sounds for
        // as long as its take, give or take the detune and a take's silent last samples.
        struct Takes { int shortest, longest; };

        constexpr std::array<Takes, numInstruments> takes {{
            { 37567, 37805 }, { 49729, 49962 }, { 45775, 46023 },
            { 16988, 30619 }, { 22050, 23154 }, { 15569, 16500 },
        }};

        auto rig = open();

        for (int instrument = 0; instrument < numInstruments; ++instrument)
        {
            SCOPED_TRACE (testing::Message() << "instrument " << instrument);
            rig.solo (instrument);

            // The other instruments' notes, all at once: nothing sounds.
            std::vector<HostRig::NoteOn> others;

            for (int i = 0; i < numInstruments; ++i)
                if (i != instrument)
                    others.push_back ({ 0, defaultNotes[(size_t) i] });

            EXPECT_TRUE (isSilent (rig.render (8192, others)));

            // Its own note plays one of its takes to the end.
            const auto length = soundingLength (rig.render (60000, { { 0, defaultNotes[(size_t) instrument] } }));
            EXPECT_GE (length, takes[(size_t) instrument].shortest * 0.98);
            EXPECT_LE (length, takes[(size_t) instrument].longest * 1.005);
        }
    }

    TEST_P (HostAudioTest, TenHitsRotateThroughTenTakes)
    {
        // The high conga's takes differ within their first 512 samples, where the detune hardly
        // moves a drum's waveform: the same take again correlates almost perfectly.
        constexpr int compared = 512;
        auto rig = open();
        rig.solo (congaHigh);

        std::vector<juce::AudioBuffer<float>> hits;

        for (int hit = 0; hit < 11; ++hit)
            hits.push_back (rig.render (52920, { { 0, defaultNotes[congaHigh] } }));

        for (size_t i = 0; i < 10; ++i)
            for (size_t j = i + 1; j < 10; ++j)
                EXPECT_LT (correlation (hits[i], hits[j], compared), 0.99) << "hits " << i << " and " << j;

        EXPECT_GT (correlation (hits[0], hits[10], compared), 0.995) << "the eleventh hit is not the first take";
    }

    TEST_P (HostAudioTest, VolumeAndMasterGainSetTheLevel)
    {
        // Volume gives a level of its value squared. Master Gain is unity at 0.71, squared below
        // it and rising in a line to twice the level at 1.
        struct LevelCase { const char* what; int index; float value; double ratio; };

        const LevelCase cases[] {
            { "Volume 0.5 (-12 dB)",        parameterIndex (bassDrum, volume), 0.5f, 0.25 },
            { "Volume 0",                   parameterIndex (bassDrum, volume), 0.0f, 0.0 },
            { "Master Gain 1 (+6 dB)",      masterGainIndex, 1.0f, 2.0 },
            { "Master Gain 0.855",          masterGainIndex, 0.855f, 1.5 },
            { "Master Gain 0.355 (-12 dB)", masterGainIndex, 0.355f, 0.25 },
            { "Master Gain 0",              masterGainIndex, 0.0f, 0.0 },
        };

        // A fresh instance's first bass drum hit, past the voice's 10 ms level glide; the master
        // gain's own glide settles before the hit.
        const auto firstHitLevel = [this] (int index, float value)
        {
            auto rig = open();
            rig.solo (bassDrum);

            if (index >= 0)
                rig.set (index, value);

            rig.render (4096);
            return rmsOfBoth (rig.render (20000, { { 0, defaultNotes[bassDrum] } }), 1000, 16384);
        };

        const auto unity = firstHitLevel (-1, 0.0f);
        ASSERT_GT (unity, 0.01);

        for (const auto& c : cases)
        {
            const auto ratio = firstHitLevel (c.index, c.value) / unity;

            if (c.ratio == 0.0)
            {
                EXPECT_EQ (ratio, 0.0) << c.what;
            }
            else
            {
                EXPECT_GT (ratio, c.ratio / randomGainSpread) << c.what;
                EXPECT_LT (ratio, c.ratio * randomGainSpread) << c.what;
            }
        }
    }

    TEST_P (HostAudioTest, PanFollowsAConstantPowerLaw)
    {
        // Within one hit the channels differ only by the pan law, the cosine and sine of a quarter
        // turn times the value (a cheap sine, within about 1%). A voice's pan glides over its
        // first 10 ms, so the comparison starts past that.
        auto rig = open();
        rig.solo (congaHigh);

        for (const auto value : { 0.25f, 0.5f, 0.75f, 0.0f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << "Pan " << value);
            rig.set (parameterIndex (congaHigh, pan), value);

            const auto hit = rig.render (52920, { { 0, defaultNotes[congaHigh] } });
            const auto left = rms (hit, 0, 1000, 30000), right = rms (hit, 1, 1000, 30000);
            const auto angle = value * juce::MathConstants<double>::halfPi;

            if (value == 0.0f)
            {
                EXPECT_GT (left, 0.01);
                EXPECT_EQ (right, 0.0);
            }
            else if (value == 1.0f)
            {
                EXPECT_GT (right, 0.01);
                EXPECT_LT (left, right * 1.0e-4);
            }
            else
            {
                EXPECT_NEAR (left / right / (std::cos (angle) / std::sin (angle)), 1.0, 0.02);
            }
        }
    }

    TEST_P (HostAudioTest, PitchMovesTheTakeBySemitones)
    {
        // Pitch spans -12 to +12 semitones; a take moved by s semitones sounds for 2^(-s/12) of
        // its length.
        const auto firstHitLength = [this] (float value)
        {
            auto rig = open();
            rig.solo (maracas);
            rig.set (parameterIndex (maracas, pitch), value);
            return (double) soundingLength (rig.render (44100, { { 0, defaultNotes[maracas] } }));
        };

        const auto unchanged = firstHitLength (0.5f);
        ASSERT_GT (unchanged, 15000.0);

        for (const auto& [value, semitones] : { std::pair { 1.0f, 12.0 }, { 0.0f, -12.0 }, { 0.75f, 6.0 } })
            EXPECT_NEAR (firstHitLength (value) / unchanged, std::pow (2.0, -semitones / 12.0), 0.01) << "Pitch " << value;
    }

    TEST_P (HostAudioTest, BypassIsSilentWhileTheSequencerKeepsItsPlace)
    {
        // Two instances follow the same host, whose bass drum sounds at positions 0, 1, 2, 3 and
        // 4 (in quarter notes). One is bypassed until position 2.25 and so never plays the hit at
        // 2; from there it must play what the other plays: its next hit at 3, none before.
        const auto bypassedFor = (int) (2.25 * samplesPerBeat);
        const auto total = (int) (4.5 * samplesPerBeat);

        auto reference = hostPlaying (512);
        const auto heard = onsets (reference.render (total));
        ASSERT_EQ (heard.size(), 5u);

        auto bypassed = hostPlaying (512);
        bypassed.set (bypassIndex, 1.0f);
        EXPECT_TRUE (isSilent (bypassed.render (bypassedFor)));

        bypassed.set (bypassIndex, 0.0f);
        const auto afterwards = onsets (bypassed.render (total - bypassedFor));

        std::vector<int> expected;
        std::copy_if (heard.begin(), heard.end(), std::back_inserter (expected), [=] (int at) { return at >= bypassedFor; });
        ASSERT_EQ (afterwards.size(), expected.size());

        // The two instances play different takes there, which start a few samples apart.
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (bypassedFor + afterwards[i], expected[i], takeLead) << "hit " << i;
    }

    TEST_P (HostAudioTest, SequencerHitsLandWhereTheHostPutsThem)
    {
        // The host plays from its start to position 3.9 (in quarter notes) and loops twice: back
        // to 0.05, within a bass drum step, which then sounds at once, and to 0.75, within a step
        // without it. It starts a new block at each loop point, as hosts do.
        struct Segment { double from, to; };
        const Segment timeline[] { { 0.0, 3.9 }, { 0.05, 3.9 }, { 0.75, 3.9 } };
        const auto lengthOf = [] (const Segment& s) { return (int) std::llround ((s.to - s.from) * samplesPerBeat); };

        // The bass drum plays the even steps, two steps to a quarter note: a segment that starts
        // within one sounds at its first sample, and each whole quarter note within a segment at
        // the first sample at or past it.
        std::vector<double> expected;
        int start = 0;

        for (const auto& s : timeline)
        {
            if ((int) std::floor (2.0 * s.from) % 2 == 0)
                expected.push_back (start);

            for (auto beat = std::floor (s.from) + 1.0; beat < s.to; ++beat)
                expected.push_back (start + std::ceil ((beat - s.from) * samplesPerBeat));

            start += lengthOf (s);
        }

        for (const auto blockSize : { 64, 1000 })
        {
            SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
            auto rig = hostPlaying (blockSize);
            juce::AudioBuffer<float> played (2, start);
            int at = 0;

            for (const auto& s : timeline)
            {
                rig.locate (s.from);
                const auto segment = rig.render (lengthOf (s));

                for (int ch = 0; ch < 2; ++ch)
                    played.copyFrom (ch, at, segment, ch, 0, segment.getNumSamples());

                at += segment.getNumSamples();
            }

            const auto heard = onsets (played);
            ASSERT_EQ (heard.size(), expected.size());

            // A take's sound starts a few samples after its note.
            for (size_t i = 0; i < heard.size(); ++i)
            {
                EXPECT_GE (heard[i], expected[i] - 1.0) << "hit " << i;
                EXPECT_LE (heard[i], expected[i] + takeLead) << "hit " << i;
            }
        }
    }

    TEST_P (HostAudioTest, DriveShapesOnlyThePositiveHalf)
    {
        // Drive turns a positive sample x into 0.6 tanh (24 Drive² x) and leaves the negative half
        // as it is. The bass drum's first take, at twice unity gain, peaks near +0.32 and -0.51; the
        // driven hit's random gain is read off its negative peak. Its peaks are sharp enough that a
        // hit's random detune moves them by up to 0.3 %.
        const auto firstHit = [this] (float drive)
        {
            auto rig = open();
            rig.solo (bassDrum);
            rig.set (masterGainIndex, 1.0f);
            rig.set (driveIndex, drive);
            rig.render (4096); // the master gain and the drive glide to their values
            return rig.render (40000, { { 0, defaultNotes[bassDrum] } });
        };

        const auto clean = firstHit (0.0f);
        const double cleanHigh = highestSample (clean), cleanLow = lowestSample (clean);
        ASSERT_GT (cleanHigh, 0.25);
        ASSERT_LT (cleanLow, -0.4);

        for (const auto drive : { 0.15f, 0.25f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << "Drive " << drive);
            const auto driven = firstHit (drive);
            const auto gain = lowestSample (driven) / cleanLow;

            EXPECT_GT (gain, 1.0 / randomGainSpread);
            EXPECT_LT (gain, randomGainSpread);

            const auto expectedHigh = 0.6 * std::tanh (24.0 * drive * drive * gain * cleanHigh);
            EXPECT_NEAR (highestSample (driven), expectedHigh, 0.005 * expectedHigh);
            EXPECT_LE (highestSample (driven), 0.6f);
        }
    }

    TEST_P (HostAudioTest, ReverbAddsADecayingTailAtItsValueSquared)
    {
        // The maracas' first take ends within 15,600 samples; what follows is the plate alone.
        // The send adds the plate at Reverb squared. A noise-like take gives a tail whose level
        // hardly depends on the detune, so the tails of two hits compare within their random
        // gains and a little more.
        constexpr int tailStart = 17000, window = 11025;

        const auto firstHit = [this] (float reverb)
        {
            auto rig = open();
            rig.solo (maracas);
            rig.set (reverbIndex, reverb);
            rig.render (4096); // the send glides to its value
            return rig.render (2 * 44100, { { 0, defaultNotes[maracas] } });
        };

        EXPECT_TRUE (isSilent (firstHit (0.0f), tailStart));

        const auto full = firstHit (1.0f);
        EXPECT_GT (rms (full, 0, tailStart, window), 1.0e-4);
        EXPECT_GT (rms (full, 1, tailStart, window), 1.0e-4);

        const auto tail = rmsOfBoth (full, tailStart, window);
        EXPECT_LT (rmsOfBoth (full, tailStart + 2 * window, window), 0.5 * tail) << "the tail does not decay";

        const auto quarter = rmsOfBoth (firstHit (0.5f), tailStart, window) / tail;
        EXPECT_NEAR (quarter, 0.25, 0.25 * 0.12);
    }

    INSTANTIATE_TEST_SUITE_P (Formats, HostAudioTest, testing::ValuesIn (builtFormats()), formatName);
}
