// A processor as a host plays it: the default pattern running under a transport that plays at
// 120 BPM in 4/4 and moves on by one block per call, at 44.1 kHz in 256-sample stereo blocks,
// with Drive at 0.5 and Reverb at 1.0 and every instrument sounding.
#pragma once

#include "engine/TamborellAudioProcessor.h"

class PlayingProcessor
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 256;
    static constexpr double bpm = 120.0;

    PlayingProcessor()
    {
        transport.info.setIsPlaying (true);
        transport.info.setBpm (bpm);
        transport.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        transport.info.setPpqPosition (0.0);

        processor.setPlayHead (&transport);
        processor.prepareToPlay (sampleRate, blockSize);

        for (int i = 0; i < tamborell::numInstruments; ++i)
            processor.params[(size_t) TamborellAudioProcessor::parameterIndex (i, TamborellAudioProcessor::muteControl)]->setValueNotifyingHost (0.0f);

        processor.params[TamborellAudioProcessor::driveIndex]->setValueNotifyingHost (0.5f);
        processor.params[TamborellAudioProcessor::reverbIndex]->setValueNotifyingHost (1.0f);
    }

    /** One block of the pattern, left in `buffer`. */
    void renderBlock() noexcept
    {
        midi.clear();
        processor.processBlock (buffer, midi);
        ppq += blockSize * bpm / (60.0 * sampleRate);
        transport.info.setPpqPosition (ppq);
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

                for (int i = 0; i < blockSize; ++i)
                    sumOfSquares += (double) samples[i] * (double) samples[i];
            }
        }

        return std::sqrt (sumOfSquares / (2.0 * blockSize * juce::jmax (1, numBlocks)));
    }

private:
    class Transport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    // Built before the processor and gone after it, so the processor never sees a dangling play head.
    Transport transport;

public:
    TamborellAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };

private:
    juce::MidiBuffer midi;
    double ppq = 0.0;
};
