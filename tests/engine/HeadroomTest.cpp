// Headroom at the defaults: a new instance playing its own pattern with the host stays below
// full scale, so that a fixed-point bounce of it never clips.
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
    class Transport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    /** The largest sample of either channel over `bars` bars of the default pattern at 120 BPM, from a
        new instance whose rotation of takes has first been moved on by `skippedTakes` notes. */
    float peakOfDefaultPattern (double rate, int skippedTakes, int bars)
    {
        constexpr int block = 512;
        constexpr double bpm = 120.0;
        Transport transport;
        TamborellAudioProcessor p;
        p.setPlayHead (&transport);
        p.prepareToPlay (rate, block);
        transport.info.setBpm (bpm);
        transport.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        transport.info.setPpqPosition (0.0);

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;

        // Every note-on moves each instrument's rotation on, even one that no instrument answers to.
        for (int i = 0; i < skippedTakes; ++i)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 0, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 0), 1);
            p.processBlock (buffer, midi);
        }

        transport.info.setIsPlaying (true);
        const auto total = (int) std::ceil (bars * 4 * 60.0 / bpm * rate);
        auto peak = 0.0f;

        for (int start = 0; start < total; start += block)
        {
            midi.clear();
            p.processBlock (buffer, midi);
            peak = juce::jmax (peak, buffer.getMagnitude (0, block));
            transport.info.setPpqPosition (*transport.info.getPpqPosition() + block * bpm / (60.0 * rate));
        }

        return peak;
    }
}

TEST (HeadroomTest, DefaultPatternPeaksBelowMinusOneDecibel)
{
    // Ten bars pass every even step of the rotation (the pattern's 68 notes a cycle move it by 8);
    // one skipped take adds the odd ones. Each instance draws its own random gains.
    const auto ceiling = juce::Decibels::decibelsToGain (-1.0f);

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto skippedTakes : { 0, 1, 4, 7 })
        {
            const auto peak = peakOfDefaultPattern (rate, skippedTakes, 10);
            EXPECT_GT (peak, 0.1f) << rate << " Hz: the pattern does not play";
            EXPECT_LE (peak, ceiling) << rate << " Hz, " << skippedTakes << " takes skipped: peak "
                                      << juce::Decibels::gainToDecibels (peak) << " dBFS";
        }
    }
}
