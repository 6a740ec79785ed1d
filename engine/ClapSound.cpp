#include "ClapSound.h"

namespace QuillmereVortel
{
    ClapSound::ClapSound (const juce::String& soundName, juce::AudioFormatReader& source, double maxLengthSeconds)
        : name (soundName),
          sourceSampleRate (source.sampleRate)
    {
        if (sourceSampleRate <= 0.0 || source.lengthInSamples <= 0)
            return;

        length = (int) juce::jmin ((juce::int64) (sourceSampleRate * maxLengthSeconds), source.lengthInSamples);
        data.setSize ((int) juce::jmin (2u, source.numChannels), length + 4);
        source.read (&data, 0, length + 4, 0, true, true);
    }
}
