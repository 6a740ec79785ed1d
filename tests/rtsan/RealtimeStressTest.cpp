// A host's audio thread, as hostile as a host can be: random MIDI (notes, controllers,
// all-notes-off storms), parameter moves from the audio thread, tempo and position jumps, odd
// block sizes, bypass switching. Built with -fsanitize=realtime, the run aborts on the first
// allocation, lock or system call inside processBlock.
#include "engine/TamborellAudioProcessor.h"
#include "tests/host/TemporaryHome.h"
#include <iostream>

namespace
{
    class HostileTransport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return info; }

        void shuffle (juce::Random& random)
        {
            const double tempos[] = { 120.0, 0.0, -5.0, 1e9, 33.3, 300.0, std::numeric_limits<double>::quiet_NaN() };
            info.setBpm (tempos[random.nextInt (7)]);
            info.setIsPlaying (random.nextInt (4) != 0);
            info.setPpqPosition (random.nextInt (10) == 0 ? -4.0 : random.nextDouble() * 64.0);
            info.setTimeSignature (TimeSignature { random.nextInt (9) - 1, 1 << random.nextInt (4) });
        }

        void advance (int numSamples, double sampleRate)
        {
            const auto bpm = info.getBpm().orFallback (120.0);
            info.setPpqPosition (info.getPpqPosition().orFallback (0.0) + numSamples * bpm / (60.0 * sampleRate));
        }

    private:
        PositionInfo info;
    };

    void addRandomMidi (juce::MidiBuffer& midi, juce::Random& random, int numSamples)
    {
        const auto count = random.nextInt (10) == 0 ? 2000 : random.nextInt (8);

        for (int i = 0; i < count; ++i)
        {
            const auto position = random.nextInt (juce::jmax (1, numSamples));
            const auto kind = random.nextInt (5);
            juce::uint8 bytes[3] = { 0, (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (128) };

            if (kind == 0)      bytes[0] = (juce::uint8) (0x80 + random.nextInt (16));       // note off
            else if (kind < 3)  bytes[0] = (juce::uint8) (0x90 + random.nextInt (16));       // note on, any number
            else if (kind == 3) { bytes[0] = 0xB0; bytes[1] = random.nextBool() ? 120 : 123; } // all notes off
            else                bytes[0] = (juce::uint8) (0xB0 + random.nextInt (16));       // controller

            midi.addEvent (bytes, 3, position);
        }
    }

    // One block as a real-time host thread runs it, with a parameter move on the same thread
    // (as a learned controller makes one), all marked non-blocking.
    void renderOneBlock (TamborellAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                         int parameter, float value) TAMBORELL_NONBLOCKING
    {
        processor.params[(size_t) parameter]->setValue (value);
        processor.processBlock (buffer, midi);
    }

    void allocateInsideTheCallback() TAMBORELL_NONBLOCKING
    {
        auto* volatile leaked = new std::vector<int> (1000);
        delete leaked;
    }

    int runStress (double seconds)
    {
        // The learned controllers below are written to the MIDI-learn file: never a user's own.
        const tamborell::testhost::TemporaryHome home ("tamborell-rtsan");
        juce::ScopedJuceInitialiser_GUI juce;
        juce::Random random (20261230);
        TamborellAudioProcessor processor;
        HostileTransport transport;
        processor.setPlayHead (&transport);

        // Learned controllers, so that the random controllers move parameters on the audio thread,
        // and a pending learn request for the first one that comes.
        for (int p = 0; p < TamborellAudioProcessor::numParameters; ++p)
            processor.midiLearn.assign (p, p);

        processor.midiLearn.learnRequest = 27;

        const double rates[] = { 44100.0, 48000.0, 96000.0, 0.0 };
        const int blockSizes[] = { 1, 2, 17, 64, 256, 1024, 4096 };
        constexpr int largestBlock = 4096;

        juce::AudioBuffer<float> stereo (2, largestBlock), mono (1, largestBlock);
        juce::MidiBuffer midi;
        midi.ensureSize (64 * 1024);

        const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        long blocks = 0;

        while (juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            // Set-up that a host does off the audio thread.
            const auto rate = rates[random.nextInt (4)];
            processor.prepareToPlay (rate, largestBlock);

            for (int run = 0; run < 200; ++run)
            {
                const auto numSamples = blockSizes[random.nextInt (7)];
                auto& buffer = random.nextInt (4) == 0 ? mono : stereo;
                buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);

                midi.clear();
                addRandomMidi (midi, random, numSamples);

                if (random.nextInt (8) == 0)
                    transport.shuffle (random);

                const auto parameter = random.nextInt (TamborellAudioProcessor::numParameters);
                const float hostileValues[] = { random.nextFloat(), -1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN() };
                renderOneBlock (processor, buffer, midi, parameter, hostileValues[random.nextInt (4)]);

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < numSamples; ++i)
                        if (! std::isfinite (buffer.getSample (ch, i)))
                        {
                            std::cerr << "non-finite output after " << blocks << " blocks\n";
                            return 1;
                        }

                transport.advance (numSamples, juce::jmax (1.0, rate));
                ++blocks;
            }
        }

        std::cout << blocks << " blocks rendered without a real-time violation\n";
        return 0;
    }
}

int main (int argc, char** argv)
{
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.contains ("--canary"))
    {
        allocateInsideTheCallback();
        std::cout << "the allocation went unnoticed: the sanitizer is not active\n";
        return 1;
    }

    const auto secondsIndex = args.indexOf ("--seconds");
    return runStress (secondsIndex >= 0 ? args[secondsIndex + 1].getDoubleValue() : 5.0);
}
