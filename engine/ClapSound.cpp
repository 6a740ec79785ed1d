/*
 * Decodes the start of a recording into memory, then builds sounds whose buffers point into it. A
 * sound given a reader first makes its own recording, then takes the same path as one sharing.
 */
#include "ClapSound.h"

namespace QuillmereVortel
{
    DecodedRecording::DecodedRecording (juce::AudioFormatReader& source, double maxLengthSeconds)
        : sourceSampleRate (source.sampleRate)
    {
        // An empty or rateless source leaves length 0 and no samples.
        if (sourceSampleRate <= 0.0 || source.lengthInSamples <= 0)
            return;

        // At 44100 Hz with a 2 second limit, at most 88200 samples count; a source of 50000 keeps
        // 50000.
        length = (int) juce::jmin ((juce::int64) (sourceSampleRate * maxLengthSeconds), source.lengthInSamples);
        samples.setSize ((int) juce::jmin (2u, source.numChannels), length + 4);
        source.read (&samples, 0, length + 4, 0, true, true);
    }

    namespace
    {
        // A buffer that addresses the recording's own memory: no copy, and nothing to write
        // through, since the sound holds it const.
        juce::AudioBuffer<float> referTo (const DecodedRecording& recording)
        {
            const auto& samples = recording.samples;
            return { const_cast<float* const*> (samples.getArrayOfReadPointers()), samples.getNumChannels(), samples.getNumSamples() };
        }
    }

    // The recording must not be null. The later initialisers read the member, declared before
    // them, because the parameter has been moved from.
    ClapSound::ClapSound (const juce::String& soundName, std::shared_ptr<const DecodedRecording> recordingToPlay)
        : name (soundName),
          recording (std::move (recordingToPlay)),
          sourceSampleRate (recording->sourceSampleRate),
          data (referTo (*recording)),
          length (recording->length)
    {
    }

    ClapSound::ClapSound (const juce::String& soundName, juce::AudioFormatReader& source, double maxLengthSeconds)
        : ClapSound (soundName, std::make_shared<const DecodedRecording> (source, maxLengthSeconds))
    {
    }
}
