#include "TamborellAudioProcessor.h"
#include "EmbeddedSamples.h"
#include "editor/TamborellProcessorEditor.h"
#include <optional>

#if JUCE_INTEL && JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
#endif

namespace
{
    // The first 16 steps of each row; the constructor copies them to steps 16 to 31.
    constexpr std::array<std::initializer_list<int>, tamborell::numInstruments> defaultPattern {{
        { 0, 2, 4, 6, 8, 10, 12, 14 },  // bass drum
        { 4, 12 },                      // conga low
        { 0, 8, 11 },                   // conga high
        {},                             // bongo
        { 0, 3, 6, 10, 12 },            // claves
        { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, // maracas
    }};

    struct ControlDefinition
    {
        const char* name;
        float defaultValue;
    };

    // In the order of the layout: an instrument's controls, then the master section's.
    constexpr ControlDefinition instrumentControls[] = { { "Volume", 1.0f }, { "Pan", 0.5f }, { "Pitch", 0.5f }, { "Mute", 0.0f } };
    constexpr ControlDefinition masterControls[] = { { "Drive", 0.0f }, { "Reverb", 0.0f }, { "Master Gain", 0.71f }, { "Bypass", 0.0f } };

    static_assert ((int) std::size (instrumentControls) == TamborellAudioProcessor::controlsPerInstrument);
    static_assert (TamborellAudioProcessor::driveIndex + (int) std::size (masterControls) == TamborellAudioProcessor::numParameters);

    const ControlDefinition& controlOf (int index)
    {
        jassert (juce::isPositiveAndBelow (index, TamborellAudioProcessor::numParameters));

        if (TamborellAudioProcessor::instrumentOf (index) >= 0)
            return instrumentControls[index % TamborellAudioProcessor::controlsPerInstrument];

        return masterControls[juce::jlimit (0, (int) std::size (masterControls) - 1, index - TamborellAudioProcessor::driveIndex)];
    }

    /** A store the window or another thread reads, made only when the value changes: every
        chunk would otherwise pay for a full memory fence on fields that stay as they are. */
    template <typename T>
    void storeIfChanged (std::atomic<T>& field, T value) noexcept
    {
        if (field.load (std::memory_order_relaxed) != value)
            field.store (value);
    }

    /** Denormal numbers flushed to zero for the whole block: the status register is read once,
        and written (and set back afterwards) only where the host left them on. */
    class DenormalsFlushed
    {
    public:
       #if JUCE_INTEL && JUCE_USE_SSE_INTRINSICS
        DenormalsFlushed() noexcept : saved (_mm_getcsr())
        {
            if ((saved & flushBits) != flushBits)
                _mm_setcsr (saved | flushBits);
        }

        ~DenormalsFlushed()
        {
            if ((saved & flushBits) != flushBits)
                _mm_setcsr (saved);
        }

    private:
        static constexpr unsigned int flushBits = 0x8040; // flush to zero, denormals are zero
        const unsigned int saved;
       #else
        DenormalsFlushed() noexcept
        {
            if (! juce::FloatVectorOperations::areDenormalsDisabled())
                noDenormals.emplace();
        }

    private:
        std::optional<juce::ScopedNoDenormals> noDenormals;
       #endif

        JUCE_DECLARE_NON_COPYABLE (DenormalsFlushed)
    };

    // A settled gain or amount is the same number on every sample: these loops run several
    // samples at a time. Like the voices, Drive and the plate around them, they take
    // eight at a time where the processor has AVX2: a load that spans stores of another width,
    // just made, waits for them to reach the cache, which in a short block costs more than the
    // arithmetic. The same operations either way, so the same samples.
   #if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__)
    __attribute__ ((target_clones ("avx2", "default")))
   #endif
    void applyGain (float* __restrict left, float* __restrict right, float gain, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= gain;
            right[i] *= gain;
        }
    }

   #if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__)
    __attribute__ ((target_clones ("avx2", "default")))
   #endif
    void addScaled (float* __restrict left, float* __restrict right, const float* __restrict wetLeft,
                    const float* __restrict wetRight, float amount, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] += amount * wetLeft[i];
            right[i] += amount * wetRight[i];
        }
    }
}

juce::String TamborellAudioProcessor::parameterName (int index)
{
    const juce::String control (controlOf (index).name);

    if (const auto instrument = instrumentOf (index); instrument >= 0)
        return juce::String (tamborell::instruments[(size_t) instrument].displayName) + " " + control;

    return control;
}

//==============================================================================
TamborellAudioProcessor::TamborellAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    setPresetName ("(Init)");
    setBypassed (false);
    lookAndFeel = std::make_unique<vortel::VortelLookAndFeel>();

    // Everything the audio thread writes into is sized here, once.
    prepareWorkBuffers (maxChunkSize);
    sequencerMidi.ensureSize (64 * 1024);   // every row on every step of the densest chunk
    chunkMidi.ensureSize (256 * 1024);      // thousands of host events in one block
    masterGain.reset (sampleRate);
    reverbAmount.reset (sampleRate);

    createSynths();
    shareRecordings();

    for (size_t i = 0; i < (size_t) tamborell::numInstruments; ++i)
    {
        const auto note = tamborell::instruments[i].defaultNote;
        instrumentNotes[i] = note;

        if (synths[i] != nullptr)
            synths[i]->setNote (note);

        arpeggiator.notes[i] = note;
        mutes[i] = false;
    }

    startNote = 72;
    stopNote = 74;
    startWithKey = false;
    detectNoteOff = false;
    arpReset = true;

    // The global settings replace those defaults and hold from here on.
    loadSettings();

    stepCount = tamborell::numSteps;
    rateIndex = 3;
    stepLength = 0.25;
    tripletMode = false;
    sequencerPower = true;
    sequencerPlaying = false;
    startedByKey = false;
    keyHeld = false;
    gridChanged = false;

    arpeggiator.addChangeListener (this);
    writeDefaultPattern();

    prepareReverb();

    for (int i = 0; i < PlateReverb::numParameters; ++i)
        reverb.setParameter (i, PlateReverb::productDefaults[i]);

    reverb.reset();

    for (int i = 0; i < numParameters; ++i)
    {
        auto* parameter = new VortelParameter (i, controlOf (i).defaultValue, parameterName (i), this);
        params[(size_t) i] = parameter;
        addParameter (parameter);
    }

    midiLearn.setNumParameters();
    midiLearn.loadFile();

    loadInitPreset();

    notifications.checkAndStart();
}

TamborellAudioProcessor::~TamborellAudioProcessor()
{
    arpeggiator.removeChangeListener (this);
}

void TamborellAudioProcessor::createSynths()
{
    for (auto& synth : synths)
    {
        synth = std::make_unique<QuillmereVortel::ClapSynth>();
        synth->setCurrentPlaybackSampleRate (sampleRate);
    }
}

void TamborellAudioProcessor::shareRecordings()
{
    suspendProcessing (true);
    recordings = tamborell::SharedRecordings::getInstance();
    createSounds();
}

void TamborellAudioProcessor::createSounds()
{
    const juce::ScopedLock lock (getCallbackLock());
    suspendProcessing (true);

    // New sounds answer to the note their instrument answered to, not to the sounds' default.
    std::array<int, tamborell::numInstruments> notes {};

    for (size_t i = 0; i < synths.size(); ++i)
    {
        notes[i] = 60;

        if (auto& synth = synths[i]; synth != nullptr)
        {
            if (synth->getNumSounds() > 0)
                notes[i] = static_cast<QuillmereVortel::ClapSound*> (synth->getSound (0).get())->getNote();

            synth->clearSounds();
        }
    }

    const auto allSynthsExist = std::all_of (synths.begin(), synths.end(), [] (auto& s) { return s != nullptr; });

    if (allSynthsExist)
    {
        for (int slot = 0; slot < QuillmereVortel::ClapSynth::numSlots; ++slot)
        {
            for (int instrument = 0; instrument < tamborell::numInstruments; ++instrument)
            {
                auto recording = recordings != nullptr ? recordings->get (instrument, slot) : nullptr;

                if (recording == nullptr)
                    continue;

                const auto name = juce::String (tamborell::sampleStem (instrument)) + juce::String (slot);
                synths[(size_t) instrument]->addSound (new QuillmereVortel::ClapSound (name, std::move (recording)));
            }
        }

        for (size_t i = 0; i < synths.size(); ++i)
            synths[i]->setNote (notes[i]);
    }

    suspendProcessing (false);
}

void TamborellAudioProcessor::prepareReverb()
{
    reverb.setSampleRate (sampleRate);
    reverb.reset();
}

void TamborellAudioProcessor::writeDefaultPattern()
{
    for (size_t row = 0; row < defaultPattern.size(); ++row)
    {
        for (auto& step : arpeggiator.grid[row])
            step = false;

        for (const auto step : defaultPattern[row])
        {
            arpeggiator.grid[row][(size_t) step] = true;
            arpeggiator.grid[row][(size_t) step + 16] = true;
        }
    }
}

//==============================================================================
bool TamborellAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto outputs = layouts.getMainOutputChannels();
    return layouts.getMainInputChannels() == 0 && (outputs == 1 || outputs == 2);
}

void TamborellAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // A rate no audio interface runs at is taken for a host's mistake.
    sampleRate = newSampleRate >= 1000.0 && newSampleRate <= 1.0e6 ? newSampleRate : 44100.0;
    blockSize = maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock : 256;

    for (auto& synth : synths)
        if (synth != nullptr)
            synth->setCurrentPlaybackSampleRate (sampleRate);

    masterGain.setTarget (masterGainTarget.load (std::memory_order_relaxed));
    masterGain.reset (sampleRate);

    drive.prepare (sampleRate);
    prepareReverb();
    reverb.reset();
    reverbAmount.setTarget (reverbAmountTarget.load (std::memory_order_relaxed));
    reverbAmount.reset (sampleRate);

    for (auto index : { driveIndex, reverbIndex })
        params[(size_t) index]->setValue (params[(size_t) index]->getValue());

    updateStepLength (4, 4);
    arpeggiator.setTiming (tempo, stepLength, sampleRate);

    if (arpReset)
        arpeggiator.reset();
}

void TamborellAudioProcessor::processBlock (juce::AudioBuffer<float>& hostBuffer, juce::MidiBuffer& midi) TAMBORELL_NONBLOCKING
{
    // JUCE's VST3 wrapper renders into a scratch buffer sized to the block the host announced,
    // even when the host then sends a longer one: only the announced length is ours to write.
    auto numSamples = hostBuffer.getNumSamples();

    if (wrapperType == wrapperType_VST3)
        numSamples = juce::jlimit (0, juce::jmax (0, getBlockSize()), numSamples);

    const DenormalsFlushed denormalsFlushed;

    // Transport: a host without a play head, or without a position, counts as stopped at
    // 120 BPM in 4/4 at position 0.
    Transport transport;

    if (auto* host = getPlayHead())
    {
        if (const auto position = host->getPosition())
        {
            if (const auto bpm = position->getBpm())
                transport.tempo = *bpm;

            // A signature beyond any score's would make steps shorter than a sample.
            if (const auto signature = position->getTimeSignature())
            {
                transport.numerator = juce::jlimit (0, 64, signature->numerator);
                transport.denominator = juce::jlimit (0, 64, signature->denominator);
            }

            transport.playing = position->getIsPlaying();

            if (const auto ppq = position->getPpqPosition(); ppq && std::isfinite (*ppq))
                transport.position = *ppq;
            else if (const auto samples = position->getTimeInSamples())
                transport.position = (double) *samples / sampleRate * juce::jlimit (1.0, 1000.0, transport.tempo) / 60.0;
        }
    }

    // A tempo that can't time a step counts as 120; one beyond any real song is held at 1000,
    // which keeps a step longer than a few samples.
    transport.tempo = ! (transport.tempo >= 1.0) ? 120.0 : juce::jmin (transport.tempo, 1000.0);

    // A block that one chunk holds, with every event inside it, is rendered with the host's MIDI
    // as it came; otherwise each chunk gets a copy of its own events.
    const auto hostMidiFits = numSamples <= maxChunkSize
                           && (midi.isEmpty() || (midi.getFirstEventTime() >= 0 && midi.getLastEventTime() < numSamples));

    // A block that is one chunk, all of it ours to write, is rendered where it lies.
    if (hostMidiFits && numSamples == hostBuffer.getNumSamples())
    {
        if (numSamples > 0)
            processChunk (hostBuffer, midi, transport);

        midi.clear();
        return;
    }

    // Blocks of any length are rendered in chunks that the work buffers, sized once, always
    // hold: nothing is allocated however long a block the host sends.
    for (int start = 0; start < numSamples; start += maxChunkSize)
    {
        const auto length = juce::jmin (maxChunkSize, numSamples - start);
        juce::AudioBuffer<float> chunk (hostBuffer.getArrayOfWritePointers(), hostBuffer.getNumChannels(), start, length);

        if (! hostMidiFits)
        {
            // Events before the block or past its end (or past what VST3 lets us write) are kept
            // at its first or last sample: a note-off or a stop note is never lost.
            chunkMidi.clear();

            for (const auto metadata : midi)
            {
                const auto position = juce::jlimit (0, juce::jmax (0, numSamples - 1), metadata.samplePosition);

                if (position >= start && position < start + length)
                    chunkMidi.addEvent (metadata.data, metadata.numBytes, position - start);
            }
        }

        processChunk (chunk, hostMidiFits ? midi : chunkMidi, transport);

        transport.position += length * transport.tempo / (60.0 * sampleRate);
    }

    midi.clear(); // the plug-in emits no MIDI
}

void TamborellAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const Transport& transport) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    buffer.clear();
    sequencerMidi.clear();

    // Learned controllers: a controller message completes a pending learn request and moves its
    // parameter. The messages stay in the buffer for the instruments (all-notes-off among them).
    for (const auto metadata : midi)
        if (metadata.numBytes >= 3 && (metadata.data[0] & 0xf0) == 0xb0)
            midiLearn.handleController (metadata.data[1], metadata.data[2]);

    storeIfChanged (tempo, transport.tempo);
    updateStepLength (transport.numerator, transport.denominator);
    const auto hostPlaying = transport.playing;
    const auto hostPosition = transport.position;

    const bool wasPlaying = sequencerPlaying;

    // The window's play button asks for a fresh start; the clock is the audio thread's alone.
    // The request is set before the playing flag, so a run it starts never plays a chunk from the
    // old position.
    if (sequencerRestartRequested.load (std::memory_order_acquire) && sequencerRestartRequested.exchange (false))
        arpeggiator.reset();

    if (! hostPlaying)
    {
        const bool keepsRunning = wasPlaying && (startedByKey || (startWithKey && ! keyHeld));

        if (wasPlaying && ! keepsRunning)
            stopSequencer (0);

        // A run that outlives a stopped host runs free from here: following a position that no
        // longer moves would replay the same step every block.
        if (keepsRunning)
            startedByKey = true;

        if (! keepsRunning)
        {
            arpeggiator.running = false;

            if (arpReset)
                arpeggiator.reset();
        }
    }

    int position = 0;

    if (sequencerPower)
    {
        arpeggiator.setTiming (tempo, stepLength, sampleRate);

        if (! startWithKey && hostPlaying)
        {
            storeIfChanged (sequencerPlaying, true);
            storeIfChanged (startedByKey, false);
            storeIfChanged (keyHeld, false);
        }

        if (startWithKey)
        {
            const int start = startNote, stop = stopNote;

            for (const auto metadata : midi)
            {
                if (metadata.numBytes < 3)
                    continue;

                advanceSequencer (position, metadata.samplePosition, numSamples, hostPosition);

                const auto status = metadata.data[0] & 0xf0;
                const auto note = metadata.data[1];
                const auto isNoteOn = status == 0x90 && metadata.data[2] > 0;
                const auto isNoteOff = status == 0x80 || (status == 0x90 && metadata.data[2] == 0);

                if (isNoteOn && note == start)
                {
                    sequencerPlaying = true;
                    startedByKey = ! hostPlaying;
                    keyHeld = true;
                }

                if (isNoteOn && note == stop)
                    stopSequencer (juce::jlimit (0, numSamples, metadata.samplePosition));

                if (isNoteOff && note == start && detectNoteOff)
                    stopSequencer (juce::jlimit (0, numSamples, metadata.samplePosition));
            }
        }

        advanceSequencer (position, numSamples, numSamples, hostPosition);
    }
    else
    {
        if (wasPlaying)
            arpeggiator.stopAll (sequencerMidi, 0);

        storeIfChanged (arpeggiator.running, false);
        storeIfChanged (sequencerPlaying, false);
        storeIfChanged (startedByKey, false);
        storeIfChanged (keyHeld, false);
    }

    // While the sequencer plays, the instruments hear only its notes.
    const bool sequencerOwnsMidi = wasPlaying || sequencerPlaying || ! sequencerMidi.isEmpty();
    const auto& instrumentMidi = sequencerOwnsMidi ? sequencerMidi : midi;

    if (! isBypassed())
    {
        prepareWorkBuffers (numSamples);

        if (buffer.getNumChannels() >= 2)
        {
            renderBlock (buffer, instrumentMidi, numSamples);
        }
        else if (buffer.getNumChannels() == 1)
        {
            monoWorkBuffer.clear();
            renderBlock (monoWorkBuffer, instrumentMidi, numSamples);
            buffer.copyFrom (0, 0, monoWorkBuffer, 0, 0, numSamples); // a mono bus gets the left channel
        }
    }

}

void TamborellAudioProcessor::advanceSequencer (int& position, int target, int numSamples, double hostPosition) noexcept
{
    target = juce::jlimit (0, numSamples, target);

    if (sequencerPlaying && position < target)
    {
        storeIfChanged (arpeggiator.running, true);

        // A run started by key while the host was stopped, or by the play button, runs free;
        // every other run follows the host's position.
        // Most runs start at the chunk's first sample, where the offset is zero: adding 0.0
        // instead of dividing gives the same position.
        if (! startedByKey)
            arpeggiator.syncToPosition ((position == 0 ? 0.0 : position * tempo / (sampleRate * 60.0)) + hostPosition);

        arpeggiator.renderMidi (sequencerMidi, position, target - position);
        position = target;
    }
    else
    {
        position = juce::jmax (position, target);
    }
}

void TamborellAudioProcessor::stopSequencer (int samplePosition) noexcept
{
    arpeggiator.stopAll (sequencerMidi, samplePosition);
    arpeggiator.running = false;
    sequencerPlaying = false;
    startedByKey = false;
    keyHeld = false;
}

void TamborellAudioProcessor::prepareWorkBuffers (int numSamples)
{
    monoWorkBuffer.setSize (2, numSamples, false, false, true);
    reverbBuffer.setSize (2, numSamples, false, false, true);
}

void TamborellAudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numSamples) noexcept
{
    std::array<QuillmereVortel::ClapSynth*, tamborell::numInstruments> playing;
    int numPlaying = 0;

    for (size_t i = 0; i < synths.size(); ++i)
        if (synths[i] != nullptr && ! mutes[i])
            playing[(size_t) numPlaying++] = synths[i].get();

    QuillmereVortel::ClapSynth::renderTogether (playing.data(), numPlaying, buffer, midi, 0, numSamples);

    masterGain.setTarget (masterGainTarget.load (std::memory_order_relaxed));
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    if (masterGain.isSettled())
    {
        applyGain (left, right, masterGain.getTarget(), numSamples);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = masterGain.next();
            left[i] *= gain;
            right[i] *= gain;
        }
    }

    drive.process (buffer, numSamples);

    // The reverb is a send: the driven signal passes at full level, the plate's output is added
    // at the Reverb amount squared. The plate reads the driven signal where it lies.
    reverb.process (buffer, reverbBuffer, numSamples);
    reverbAmount.setTarget (reverbAmountTarget.load (std::memory_order_relaxed));
    const auto* wetLeft = reverbBuffer.getReadPointer (0);
    const auto* wetRight = reverbBuffer.getReadPointer (1);

    if (reverbAmount.isSettled())
    {
        addScaled (left, right, wetLeft, wetRight, reverbAmount.getTarget(), numSamples);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto amount = reverbAmount.next();
            left[i] += amount * wetLeft[i];
            right[i] += amount * wetRight[i];
        }
    }
}

void TamborellAudioProcessor::updateStepLength (int numerator, int denominator) noexcept
{
    if (numerator < 1)   numerator = 4;
    if (denominator < 1) denominator = 4;

    const bool triplet = tripletMode;
    double length = 0.25;

    switch (rateIndex.load())
    {
        case 0:  length = (double) numerator / (double) denominator; break;
        case 1:  length = triplet ? 1.0 / 3.0 : 0.5; break;
        case 2:  length = triplet ? 1.0 / 6.0 : 0.25; break;
        case 3:  length = triplet ? 1.0 / 12.0 : 0.125; break;
        case 4:  length = triplet ? 1.0 / 24.0 : 0.0625; break;
        case 5:  length = triplet ? 1.0 / 48.0 : 0.03125; break;
        default: break;
    }

    storeIfChanged (stepLength, length);
}

void TamborellAudioProcessor::reset()
{
    for (auto& synth : synths)
        if (synth != nullptr)
            synth->silenceChannel (0);

    reverb.reset();
}

void TamborellAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &arpeggiator)
        return;

    gridChanged = true;
    sendChangeMessage();
}

juce::AudioProcessorEditor* TamborellAudioProcessor::createEditor()
{
    return new TamborellProcessorEditor (*this);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TamborellAudioProcessor();
}
