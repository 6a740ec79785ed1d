#include "TamborellAudioProcessor.h"
#include "editor/TamborellProcessorEditor.h"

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

    struct ParameterDefinition
    {
        juce::String name;
        float defaultValue;
    };

    std::vector<ParameterDefinition> parameterDefinitions()
    {
        std::vector<ParameterDefinition> defs;

        for (const auto& instrument : tamborell::instruments)
        {
            const juce::String prefix (instrument.displayName);
            defs.push_back ({ prefix + " Volume", 1.0f });
            defs.push_back ({ prefix + " Pan", 0.5f });
            defs.push_back ({ prefix + " Pitch", 0.5f });
            defs.push_back ({ prefix + " Mute", 0.0f });
        }

        defs.push_back ({ "Drive", 0.0f });
        defs.push_back ({ "Reverb", 0.0f });
        defs.push_back ({ "Master Gain", 0.71f });
        defs.push_back ({ "Bypass", 0.0f });
        return defs;
    }
}

//==============================================================================
TamborellAudioProcessor::TamborellAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    presetName = "(Init)";
    setBypassed (false);

    for (int i = 0; i < tamborell::numInstruments; ++i)
    {
        instrumentNotes[(size_t) i] = tamborell::instruments[(size_t) i].defaultNote;
        arpeggiator.notes[(size_t) i] = tamborell::instruments[(size_t) i].defaultNote;
        mutes[(size_t) i] = false;
    }

    startNote = 72;
    stopNote = 74;
    startWithKey = false;
    detectNoteOff = false;
    arpReset = true;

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

    const auto defs = parameterDefinitions();
    jassert (defs.size() == (size_t) numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        auto* parameter = new VortelParameter (i, defs[(size_t) i].defaultValue, defs[(size_t) i].name, this);
        params[(size_t) i] = parameter;
        addParameter (parameter);
    }

    loadInitPreset();
}

TamborellAudioProcessor::~TamborellAudioProcessor()
{
    arpeggiator.removeChangeListener (this);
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
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
    blockSize = maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock : 256;

    monoWorkBuffer.setSize (2, blockSize, false, false, true);
    reverbBuffer.setSize (2, blockSize, false, false, true);

    masterGain.setTarget (masterGainTarget.load (std::memory_order_relaxed));
    masterGain.reset (sampleRate);

    drive.prepare (sampleRate);
    reverbAmount.setTarget (reverbAmountTarget.load (std::memory_order_relaxed));
    reverbAmount.reset (sampleRate);

    for (auto index : { driveIndex, reverbIndex })
        params[(size_t) index]->setValue (params[(size_t) index]->getValue());

    updateStepLength (4, 4);
    arpeggiator.setTiming (tempo, stepLength, sampleRate);

    if (arpReset)
        arpeggiator.reset();
}

void TamborellAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) TAMBORELL_NONBLOCKING
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    auto numerator = 4, denominator = 4;
    auto hostTempo = 120.0;

    if (auto* playHead = getPlayHead())
    {
        if (const auto position = playHead->getPosition())
        {
            if (const auto bpm = position->getBpm())
                hostTempo = *bpm;

            if (const auto signature = position->getTimeSignature())
            {
                numerator = signature->numerator;
                denominator = signature->denominator;
            }
        }
    }

    // A tempo that can't time a step (below 1, absurdly high, not a number) counts as 120.
    tempo = hostTempo >= 1.0 && hostTempo <= 10000.0 ? hostTempo : 120.0;
    updateStepLength (numerator, denominator);

    masterGain.setTarget (masterGainTarget.load (std::memory_order_relaxed));
    reverbAmount.setTarget (reverbAmountTarget.load (std::memory_order_relaxed));

    if (! isBypassed())
    {
        const auto numSamples = buffer.getNumSamples();
        const auto numChannels = juce::jmin (2, buffer.getNumChannels());

        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = masterGain.next();

            for (int ch = 0; ch < numChannels; ++ch)
                buffer.getWritePointer (ch)[i] *= gain;
        }

        drive.process (buffer, numSamples);
    }

    midi.clear();
}

void TamborellAudioProcessor::updateStepLength (int numerator, int denominator) noexcept
{
    if (numerator < 1)   numerator = 4;
    if (denominator < 1) denominator = 4;

    const bool triplet = tripletMode;

    switch (rateIndex.load())
    {
        case 0:  stepLength = (double) numerator / (double) denominator; break;
        case 1:  stepLength = triplet ? 1.0 / 3.0 : 0.5; break;
        case 2:  stepLength = triplet ? 1.0 / 6.0 : 0.25; break;
        case 3:  stepLength = triplet ? 1.0 / 12.0 : 0.125; break;
        case 4:  stepLength = triplet ? 1.0 / 24.0 : 0.0625; break;
        case 5:  stepLength = triplet ? 1.0 / 48.0 : 0.03125; break;
        default: stepLength = 0.25; break;
    }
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
