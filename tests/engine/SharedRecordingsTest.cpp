// The decoded recordings, one copy per process: every instance's sounds play the same floats, which
// are exactly what decoding a recording for one sound gives, and a sound replaced while it plays
// keeps playing.
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>
#include <cstring>
#include <thread>

namespace
{
    // The cast is unchecked, so the slot must exist and hold a ClapSound. The reference does not
    // own the sound and lasts only while the synth or another holder keeps it.
    QuillmereVortel::ClapSound& soundOf (TamborellAudioProcessor& p, int instrument, int slot)
    {
        return *static_cast<QuillmereVortel::ClapSound*> (p.synths[(size_t) instrument]->getSound (slot).get());
    }

    // The sound of one recording decoded for itself alone, as a sound read it before the set was shared.
    QuillmereVortel::ClapSound::Ptr decodedAlone (int instrument, int slot)
    {
        const auto sample = tamborell::embeddedSample (instrument, slot);
        // The stream reads the embedded bytes in place (false means no copy). The reader owns the
        // stream, and the final true deletes it when the format cannot be opened.
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (
            new juce::MemoryInputStream (sample.data, (size_t) sample.size, false), true));
        return reader != nullptr ? new QuillmereVortel::ClapSound ("alone", *reader, 10.0) : nullptr;
    }

    void seedVoices (TamborellAudioProcessor& p)
    {
        juce::int64 seed = 1;

        // The seed is captured by reference and runs on across the synths, so voices get 1, 2, 3
        // and so on in visiting order. Two processors with the same voices therefore get the same
        // seeds.
        for (auto& synth : p.synths)
            synth->forEachVoice ([&seed] (QuillmereVortel::ClapVoice& v) { v.setRandomSeed (seed++); });
    }
}

TEST (SharedRecordings, EveryInstancePlaysTheSameFloatsAsADecodingOfItsOwn)
{
    // Both live at the same time, so the second can share what the first one holds.
    TamborellAudioProcessor first, second;

    for (int instrument = 0; instrument < tamborell::numInstruments; ++instrument)
    {
        ASSERT_EQ (first.synths[(size_t) instrument]->getNumSounds(), tamborell::samplesPerInstrument);

        for (int slot = 0; slot < tamborell::samplesPerInstrument; ++slot)
        {
            SCOPED_TRACE (juce::String (tamborell::sampleStem (instrument)) + juce::String (slot));
            const auto& a = soundOf (first, instrument, slot);
            const auto& b = soundOf (second, instrument, slot);
            const auto alone = decodedAlone (instrument, slot);
            // A failed decode gives null, which must stop the test before the comparisons below
            // dereference it.
            ASSERT_NE (alone, nullptr);

            // Equal addresses prove sharing; equal contents would also pass with two copies.
            EXPECT_EQ (a.data.getReadPointer (0), b.data.getReadPointer (0));
            EXPECT_EQ (a.recording, b.recording);
            ASSERT_EQ (a.length, alone->length);
            ASSERT_GT (a.length, 0);
            EXPECT_EQ (a.sourceSampleRate, alone->sourceSampleRate);
            ASSERT_EQ (a.data.getNumSamples(), alone->data.getNumSamples());
            ASSERT_EQ (a.data.getNumChannels(), alone->data.getNumChannels());

            // Bit for bit, the four samples of silence past the end included.
            EXPECT_EQ (std::memcmp (a.data.getReadPointer (0), alone->data.getReadPointer (0),
                                    sizeof (float) * (size_t) (a.length + 4)), 0);

            // The memcmp only shows that both copies agree. This shows that the tail is really
            // zero: for a length of 1000, samples 1000 to 1003.
            for (int i = a.length; i < a.length + 4; ++i)
                EXPECT_EQ (a.data.getSample (0, i), 0.0f);
        }
    }
}

TEST (SharedRecordings, DecodedOnceForThreadsThatAskAtOnceAndFreedWithTheLastHolder)
{
    std::shared_ptr<const tamborell::SharedRecordings> a, b;
    std::thread first ([&] { a = tamborell::SharedRecordings::getInstance(); });
    std::thread second ([&] { b = tamborell::SharedRecordings::getInstance(); });
    // Each thread writes its own pointer, and joining both before the first read keeps the test
    // free of a data race.
    first.join();
    second.join();

    // Checked first because two null pointers would also compare equal.
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (a, b);
    EXPECT_GT (a->getDecodedBytes(), (size_t) 7'000'000); // sixty recordings of about a second each

    // A sound keeps its own recording alive, not the whole set.
    const QuillmereVortel::ClapSound::Ptr kept (new QuillmereVortel::ClapSound ("kept", a->get (0, 0)));
    // Weak pointers watch without keeping anything alive. Recording (1, 0) is one that the kept
    // sound does not use, so it should go when the set goes.
    const std::weak_ptr<const tamborell::SharedRecordings> set (a);
    const std::weak_ptr<const QuillmereVortel::DecodedRecording> recording (a->get (1, 0));
    // Both pointers are owners, so the set can expire only after the second reset.
    a.reset();
    b.reset();

    EXPECT_TRUE (set.expired());
    EXPECT_TRUE (recording.expired());
    EXPECT_GT (kept->length, 0);
    // The sound plays straight from its recording's samples, so it has to hold that recording for
    // as long as it exists.
    EXPECT_EQ (kept->data.getReadPointer (0), kept->recording->samples.getReadPointer (0));

    // The old set has expired, so this call has to build a new one. An instrument of -1 or a slot
    // one past the last gives null.
    EXPECT_EQ (tamborell::SharedRecordings::getInstance()->get (0, 0)->length, kept->length);
    EXPECT_EQ (tamborell::SharedRecordings::getInstance()->get (-1, 0), nullptr);
    EXPECT_EQ (tamborell::SharedRecordings::getInstance()->get (0, tamborell::samplesPerInstrument), nullptr);
}

TEST (SharedRecordings, SoundsReplacedWhileAHitPlaysChangeNothingHeard)
{
    // 200 blocks of 256 are 51,200 samples, about 1.16 seconds at 44.1 kHz.
    constexpr int block = 256, blocks = 200;
    TamborellAudioProcessor replaced, untouched;
    juce::AudioBuffer<float> heard[2] { { 2, block * blocks }, { 2, block * blocks } };
    TamborellAudioProcessor* processors[] { &replaced, &untouched };

    for (int which = 0; which < 2; ++which)
    {
        auto& p = *processors[which];
        p.prepareToPlay (44100.0, block);
        // With equal seeds in both processors, the rebuilt sounds are the only difference between
        // the two renders.
        seedVoices (p);
        juce::AudioBuffer<float> buffer (2, block);

        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;

            // Hits fall in blocks 0, 40, 80, 120 and 160. The rebuild at block 20 comes 20 * 256 -
            // 17 = 5103 samples after the first hit, and the later hits start on the new sounds.
            if (b % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, tamborell::instruments[0].defaultNote, (juce::uint8) 100), 17);

            // Mid-hit, all sixty sounds are built again: the voice keeps the one it plays.
            if (which == 0 && b == 20)
                p.createSounds();

            buffer.clear();
            p.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                heard[which].copyFrom (ch, b * block, buffer, ch, 0, block);
        }
    }

    // Two silent renders would match as well, so the reference must be audible first.
    EXPECT_GT (heard[1].getRMSLevel (0, 0, block * blocks), 0.01f);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (heard[0].getReadPointer (ch), heard[1].getReadPointer (ch), sizeof (float) * (size_t) (block * blocks)), 0);
}
