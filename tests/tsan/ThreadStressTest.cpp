// A host's threads all at once: an audio thread renders blocks under the callback lock as JUCE's
// wrappers do, with controllers that complete learn requests; the message thread saves and loads
// presets, loads patterns, raises and withdraws MIDI-learn requests, removes learned controllers,
// presses the play button and moves knobs, and delivers its messages; a host thread saves and
// restores the state and automates parameters. Built with -fsanitize=thread, the first data race
// ends the run with a report.
#include "engine/TamborellAudioProcessor.h"
#include "tests/host/TemporaryHome.h"
#include "tests/MessagePump.h"
#include <iostream>
#include <thread>

namespace
{
    // The audio thread advances the position between blocks, and both fields are atomic so that a
    // query from another thread is no data race in the transport itself. They are loaded
    // separately, so a reader may pair a new play flag with an older position.
    class MovingTransport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing.load());
            info.setBpm (120.0);
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setPpqPosition (ppq.load());
            return info;
        }

        std::atomic<bool> playing { true };
        std::atomic<double> ppq { 0.0 };
    };

    // What JUCE's VST3 and VST2 wrappers do around each block.
    void renderAsWrapper (TamborellAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        // The lock is held for the whole block, so code that takes the callback lock waits until
        // the block is done.
        const juce::ScopedLock lock (processor.getCallbackLock());

        // JUCE changes the suspended flag under this same lock, so it cannot flip halfway through
        // a block. A suspended block gives silence and leaves the MIDI unread.
        if (processor.isSuspended())
            buffer.clear();
        else
            processor.processBlock (buffer, midi);
    }

    // The block counter is a plain long because this thread alone writes it while running;
    // runStress reads it after the join.
    void audioThread (TamborellAudioProcessor& processor, MovingTransport& transport, const std::atomic<bool>& stop, long& blocks)
    {
        constexpr int blockSize = 128;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Space is reserved up front so that adding the few events of a block does not allocate
        // inside the loop.
        midi.ensureSize (4096);
        // The fixed seed repeats the same draws in each run; how the threads interleave still
        // varies.
        juce::Random random (7);

        while (! stop)
        {
            midi.clear();

            // About one block in four carries a controller from 0 to 7, which is what can complete
            // a pending learn request.
            if (random.nextInt (4) == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, random.nextInt (8), random.nextInt (128)), random.nextInt (blockSize));

            if (random.nextInt (8) == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, tamborell::instruments[(size_t) random.nextInt (6)].defaultNote, (juce::uint8) 100), 0);

            // Restores two channels of 128 samples in case the block changed the buffer, while
            // keeping its allocation. The samples are not cleared.
            buffer.setSize (2, blockSize, false, false, true);
            renderAsWrapper (processor, buffer, midi);

            if (random.nextInt (500) == 0)
                transport.playing = ! transport.playing;

            // 128 samples at 120 BPM and 44100 Hz are 15360 / 2646000, about 0.0058 quarter notes.
            // The position also advances while the transport reports that it is stopped. Load and
            // store are separate steps, which loses nothing with a single writer.
            transport.ppq = transport.ppq + blockSize * 120.0 / (60.0 * 44100.0);
            ++blocks;
        }
    }

    // Each round saves the state, automates one parameter and then restores the state from before
    // that change, so reads and writes of the whole state keep overlapping with the other two
    // threads.
    void hostThread (TamborellAudioProcessor& processor, const std::atomic<bool>& stop, long& roundTrips)
    {
        juce::Random random (11);
        juce::MemoryBlock saved;

        while (! stop)
        {
            processor.getStateInformation (saved);
            processor.params[(size_t) random.nextInt (TamborellAudioProcessor::numParameters - 1)]->setValueNotifyingHost (random.nextFloat());
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            ++roundTrips;
        }
    }

    // Runs one of nine equally likely actions. The last parameter index is never drawn, here or in
    // the host thread.
    void messageThreadStep (TamborellAudioProcessor& processor, juce::Random& random, const juce::XmlElement& preset,
                            const juce::File& presetFile, const juce::File& pattern)
    {
        auto& map = processor.midiLearn;
        const auto parameter = random.nextInt (TamborellAudioProcessor::numParameters - 1);

        switch (random.nextInt (9))
        {
            case 0: processor.applyStateXml (&preset, true); break;
            // The file is written and read back in one step, so the load finds a preset that this
            // thread has just finished saving.
            case 7: processor.savePresetFile (presetFile); processor.loadPresetFile (presetFile); break;
            case 1: processor.loadPatternFile (pattern.getFullPathName()); break;
            case 2: map.learnRequest = parameter; break;

            case 3:
            {
                auto expected = parameter;
                // Withdraws the request only if it is still for this parameter. With 5 pending and
                // 7 drawn, the exchange fails and 5 stays; a plain store of -1 could wipe out a
                // request that had changed in the meantime.
                map.learnRequest.compare_exchange_strong (expected, -1);
                break;
            }

            // -1 in place of a controller number takes the learned controller away from the
            // parameter.
            case 4: map.assign (parameter, -1); break;

            case 5:
            {
                // The play button, as the window answers it.
                const auto playing = ! processor.sequencerPlaying;

                if (processor.arpReset)
                    processor.sequencerRestartRequested = true;

                processor.sequencerPlaying = playing;
                processor.keyHeld = false;
                processor.startedByKey = true;

                // Starting also switches the sequencer's power on; stopping leaves the power as it
                // is.
                if (playing)
                    processor.sequencerPower = true;

                break;
            }

            case 6:
            {
                // A knob drag and a click on a step of the grid.
                auto* knob = processor.params[(size_t) parameter];
                knob->beginChangeGesture();
                knob->setValueNotifyingHost (random.nextFloat());
                knob->endChangeGesture();
                // Row 3 is the random row set up in runStress, so a click can fall on a step that
                // the audio thread is re-drawing.
                auto& step = processor.arpeggiator.grid[(size_t) random.nextInt (6)][(size_t) random.nextInt (32)];
                step = ! step;
                break;
            }

            // A draw of 8 lands here.
            default:
                map.saveIfChanged();
                map.notifyHostOfMovedParameters();
                break;
        }
    }

    int runStress (double seconds)
    {
        // Declared first and so destroyed last: the temporary home has to outlast the toolkit and
        // the processor.
        const tamborell::testhost::TemporaryHome home ("tamborell-tsan");
        const juce::ScopedJuceInitialiser_GUI juce;

        TamborellAudioProcessor processor;
        MovingTransport transport;
        processor.setPlayHead (&transport);
        processor.prepareToPlay (44100.0, 128);

        // A random row, so that the audio thread re-draws grid steps while the others read them.
        processor.arpeggiator.randomRows[3] = true;

        // Preset and pattern are made before the other threads start; afterwards the preset is
        // only read.
        const auto preset = processor.createStateXml();
        const auto pattern = juce::File (home.getPath().string()).getChildFile ("Pattern.ptr");
        pattern.replaceWithText (processor.createPatternXml()->toString());
        const auto presetFile = juce::File (home.getPath().string()).getChildFile ("Preset.qmp");

        std::atomic<bool> stop { false };
        long blocks = 0, roundTrips = 0, steps = 0;
        std::thread audio ([&] { audioThread (processor, transport, stop, blocks); });
        std::thread host ([&] { hostThread (processor, stop, roundTrips); });

        juce::Random random (5);
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

        while (juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            messageThreadStep (processor, random, *preset, presetFile, pattern);
            // Work posted to the message thread runs here, between two steps, as it would in a
            // host's message loop.
            tamborell::test::deliverPendingMessages();
            ++steps;
        }

        stop = true;
        // The joins order the threads' last writes before the reads below, so the plain counters
        // need no atomics.
        audio.join();
        host.join();
        tamborell::test::deliverPendingMessages();
        // The transport is declared after the processor and destroyed before it, so the processor
        // must let go of its pointer first.
        processor.setPlayHead (nullptr);

        std::cout << blocks << " blocks, " << roundTrips << " state round trips and " << steps
                  << " message-thread steps without a data race\n";
        // Fails if either thread never completed a round, since such a run would have tested
        // nothing.
        return blocks > 0 && roundTrips > 0 ? 0 : 1;
    }

    int unsynchronisedCounter = 0;

    // Tests the build, not the plug-in: two threads increment a plain int with nothing to order
    // them, which an active sanitizer reports. Getting as far as the message therefore counts as
    // failure.
    int raceOnPurpose()
    {
        std::thread other ([] { ++unsynchronisedCounter; });
        ++unsynchronisedCounter;
        other.join();
        std::cout << "the race went unnoticed: the sanitizer is not active\n";
        return 1;
    }
}

int main (int argc, char** argv)
{
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.contains ("--canary"))
        return raceOnPurpose();

    // Without the option the run lasts 5 seconds. If it is the last argument, the index past the
    // end yields an empty string, which reads as 0 seconds.
    const auto secondsIndex = args.indexOf ("--seconds");
    return runStress (secondsIndex >= 0 ? args[secondsIndex + 1].getDoubleValue() : 5.0);
}
