// A processor as a host plays it: a transport that plays at 120 BPM in 4/4 and moves on by one
// block per call, at 44.1 kHz in stereo blocks of 256 samples (or another size), with Drive at
// 0.5, Reverb at 1.0 and every instrument sounding. It plays the default pattern, or dense MIDI:
// the host sends all six instruments' notes on every 16th note, with the sequencer switched off.
#pragma once

#include "engine/TamborellAudioProcessor.h"

class PlayingProcessor
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 256; // unless the constructor is asked for another
    static constexpr double bpm = 120.0;

    enum class Notes { defaultPattern, denseMidi };

    explicit PlayingProcessor (int samplesPerBlock = blockSize, Notes notesToPlay = Notes::defaultPattern)
        : numSamples (samplesPerBlock),
          notes (notesToPlay)
    {
        transport.info.setIsPlaying (true);
        transport.info.setBpm (bpm);
        transport.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        transport.info.setPpqPosition (0.0);
        transport.info.setTimeInSamples (0);

        processor.setPlayHead (&transport);
        processor.prepareToPlay (sampleRate, numSamples);

        for (int i = 0; i < tamborell::numInstruments; ++i)
            processor.params[(size_t) TamborellAudioProcessor::parameterIndex (i, TamborellAudioProcessor::muteControl)]->setValueNotifyingHost (0.0f);

        processor.params[TamborellAudioProcessor::driveIndex]->setValueNotifyingHost (0.5f);
        processor.params[TamborellAudioProcessor::reverbIndex]->setValueNotifyingHost (1.0f);

        // While the sequencer plays, the instruments hear only its notes.
        if (notes == Notes::denseMidi)
            processor.sequencerPower = false;

        midi.ensureSize (1024); // so that no block's notes allocate
    }

    int getBlockSize() const noexcept { return numSamples; }

    /** One block, left in `buffer`. */
    void renderBlock() noexcept
    {
        midi.clear();

        if (notes == Notes::denseMidi)
            addDenseNotes();

        processor.processBlock (buffer, midi);
        samplePosition += numSamples;
        transport.info.setPpqPosition ((double) samplePosition * bpm / (60.0 * sampleRate));
        transport.info.setTimeInSamples (samplePosition);
    }

    /** Plays `numBlocks` blocks and returns the RMS of both channels over them. */
    double renderAndMeasure (int numBlocks) noexcept
    {
        double sumOfSquares = 0.0;

        for (int b = 0; b < numBlocks; ++b)
        {
            renderBlock();

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                const auto* samples = buffer.getReadPointer (ch);

                for (int i = 0; i < numSamples; ++i)
                    sumOfSquares += (double) samples[i] * (double) samples[i];
            }
        }

        return std::sqrt (sumOfSquares / (2.0 * numSamples * juce::jmax (1, numBlocks)));
    }

private:
    class Transport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    /** Every instrument's note on at each 16th note that starts within this block, and off half
        a 16th later, as the sequencer gates its own steps. */
    void addDenseNotes() noexcept
    {
        constexpr double sixteenth = 60.0 / bpm / 4.0 * sampleRate;
        const auto blockEnd = samplePosition + numSamples;

        for (auto k = (juce::int64) std::floor ((double) samplePosition / (0.5 * sixteenth)); ; ++k)
        {
            const auto at = (juce::int64) std::ceil ((double) k * 0.5 * sixteenth);

            if (at >= blockEnd)
                break;

            if (at < samplePosition)
                continue;

            const auto isNoteOn = (k & 1) == 0;

            for (int i = 0; i < tamborell::numInstruments; ++i)
            {
                const auto note = processor.instrumentNotes[(size_t) i].load (std::memory_order_relaxed);
                midi.addEvent (isNoteOn ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                                        : juce::MidiMessage::noteOff (1, note),
                               (int) (at - samplePosition));
            }
        }
    }

    const int numSamples;
    const Notes notes;

    // Built before the processor and gone after it, so the processor never sees a dangling play head.
    Transport transport;

public:
    TamborellAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, numSamples };

private:
    juce::MidiBuffer midi;
    juce::int64 samplePosition = 0;
};
