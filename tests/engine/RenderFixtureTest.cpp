// The engine's whole output against a recording of it, so that work on its speed can show that
// the sound has not moved: a few bars of the default pattern with Drive and Reverb up, and a storm
// of MIDI notes on every instrument followed by the reverb's tail and one late hit, at 44.1 and
// 96 kHz. The recordings are 24-bit FLAC of a quarter of the output (the storm peaks well above
// full scale), which keeps each sample within 4.8e-7 of what was rendered.
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
    constexpr float tolerance = 1.0e-6f;
    constexpr float storedScale = 0.25f;                // keeps the 24-bit recording clear of full scale
    constexpr float storageStep = 1.0f / 8388608.0f / storedScale; // one step of it, in output terms

    class Transport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    enum class Scene { defaultPattern, midiStorm };

    struct Case
    {
        Scene scene;
        double rate;

        juce::String fileName() const
        {
            return juce::String (scene == Scene::defaultPattern ? "render-pattern-" : "render-storm-")
                   + juce::String ((int) rate) + ".flac";
        }
    };

    const Case cases[] = { { Scene::defaultPattern, 44100.0 }, { Scene::defaultPattern, 96000.0 },
                           { Scene::midiStorm, 44100.0 },      { Scene::midiStorm, 96000.0 } };

    juce::File fixtureFile (const Case& c)
    {
        return juce::File (TAMBORELL_ENGINE_TEST_DATA).getChildFile (c.fileName());
    }

    // What a fresh instance renders for the case, in 256-sample blocks, with every voice's random
    // draws fixed.
    juce::AudioBuffer<float> render (const Case& c)
    {
        constexpr int block = 256;
        constexpr double bpm = 120.0;
        Transport transport;
        TamborellAudioProcessor p;
        p.setPlayHead (&transport);
        p.prepareToPlay (c.rate, block);

        juce::int64 seed = 1;

        for (auto& synth : p.synths)
            synth->forEachVoice ([&seed] (QuillmereVortel::ClapVoice& v) { v.setRandomSeed (seed++); });

        for (int i = 0; i < tamborell::numInstruments; ++i)
            p.params[(size_t) TamborellAudioProcessor::parameterIndex (i, TamborellAudioProcessor::muteControl)]->setValueNotifyingHost (0.0f);

        p.params[TamborellAudioProcessor::driveIndex]->setValueNotifyingHost (0.5f);
        p.params[TamborellAudioProcessor::reverbIndex]->setValueNotifyingHost (1.0f);

        transport.info.setBpm (bpm);
        transport.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        transport.info.setPpqPosition (0.0);
        transport.info.setIsPlaying (c.scene == Scene::defaultPattern);

        // Two bars of the pattern; or 0.75 s of notes, the tail, and a hit at 3 s.
        const auto seconds = c.scene == Scene::defaultPattern ? 4.0 : 3.5;
        const auto total = (int) (seconds * c.rate) / block * block;
        const auto stormEnd = (int) (0.75 * c.rate), lateHit = (int) (3.0 * c.rate);

        juce::AudioBuffer<float> out (2, total);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        juce::Random notes (42);

        for (int start = 0; start < total; start += block)
        {
            midi.clear();

            if (c.scene == Scene::midiStorm)
            {
                for (int e = notes.nextInt (9); start < stormEnd && --e >= 0;)
                {
                    const auto& instrument = tamborell::instruments[(size_t) notes.nextInt (tamborell::numInstruments)];
                    const auto at = notes.nextInt (block);
                    midi.addEvent (juce::MidiMessage::noteOn (1, instrument.defaultNote, (juce::uint8) (1 + notes.nextInt (127))), at);
                    midi.addEvent (juce::MidiMessage::noteOff (1, instrument.defaultNote), juce::jmin (block - 1, at + notes.nextInt (64)));
                }

                if (lateHit >= start && lateHit < start + block)
                    midi.addEvent (juce::MidiMessage::noteOn (1, tamborell::instruments[1].defaultNote, (juce::uint8) 100), lateHit - start);
            }

            p.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, buffer, ch, 0, block);

            transport.info.setPpqPosition (*transport.info.getPpqPosition() + block * bpm / (60.0 * c.rate));
        }

        return out;
    }

    bool write (const juce::AudioBuffer<float>& audio, const Case& c)
    {
        juce::AudioBuffer<float> scaled (audio);
        scaled.applyGain (storedScale);
        fixtureFile (c).deleteFile();
        std::unique_ptr<juce::OutputStream> stream (fixtureFile (c).createOutputStream());
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), c.rate, 2, 24, {}, 8));

        if (writer == nullptr)
            return false;

        stream.release(); // the writer owns it now
        return writer->writeFromAudioSampleBuffer (scaled, 0, scaled.getNumSamples());
    }

    std::optional<juce::AudioBuffer<float>> read (const Case& c)
    {
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (fixtureFile (c).createInputStream().release(), true));

        if (reader == nullptr || reader->numChannels != 2)
            return std::nullopt;

        juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        audio.applyGain (1.0f / storedScale);
        return audio;
    }
}

TEST (RenderFixture, OutputMatchesTheRecording)
{
    // Set this only when a change to the sound is meant, and say why where the recordings are committed.
    if (std::getenv ("TAMBORELL_WRITE_RENDER_FIXTURES") != nullptr)
    {
        for (const auto& c : cases)
        {
            const auto audio = render (c);
            ASSERT_LT (audio.getMagnitude (0, audio.getNumSamples()) * storedScale, 1.0f) << c.fileName();
            ASSERT_TRUE (write (audio, c)) << c.fileName();
        }

        GTEST_SKIP() << "wrote the recordings into " << TAMBORELL_ENGINE_TEST_DATA;
    }

    for (const auto& c : cases)
    {
        const auto expected = read (c);
        ASSERT_TRUE (expected.has_value()) << "missing or damaged " << fixtureFile (c).getFullPathName();

        const auto actual = render (c);
        ASSERT_EQ (actual.getNumSamples(), expected->getNumSamples()) << c.fileName();
        ASSERT_GT (actual.getRMSLevel (0, 0, actual.getNumSamples()), 0.01f) << c.fileName();

        auto worst = 0.0f;
        int worstAt = 0, worstChannel = 0;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < actual.getNumSamples(); ++i)
                if (const auto error = std::abs (actual.getSample (ch, i) - expected->getSample (ch, i)); error > worst)
                    std::tie (worst, worstAt, worstChannel) = std::tie (error, i, ch);

        EXPECT_LE (worst, tolerance + storageStep)
            << c.fileName() << ": channel " << worstChannel << ", sample " << worstAt << " is "
            << actual.getSample (worstChannel, worstAt) << ", recorded " << expected->getSample (worstChannel, worstAt);
        RecordProperty ("worst_error_" + c.fileName().upToFirstOccurrenceOf (".", false, false).toStdString(), juce::String (worst, 9).toStdString());
    }
}

TEST (RenderFixture, RendersAreRepeatable)
{
    // The recordings mean something only if the same case gives the same samples every time.
    const auto first = render (cases[2]), second = render (cases[2]);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < first.getNumSamples(); ++i)
            ASSERT_EQ (first.getSample (ch, i), second.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}
