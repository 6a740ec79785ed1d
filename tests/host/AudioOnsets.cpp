/*
 * Walks the audio sample by sample across all channels and lists where sound follows enough exact
 * silence.
 */
#include "AudioOnsets.h"

namespace tamborell::testhost
{
    std::vector<int> onsets (const juce::AudioBuffer<float>& audio, int minimumSilence)
    {
        std::vector<int> found;
        // Starting at the full minimum lets a hit at sample 0 count.
        int silent = minimumSilence;

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            bool sounds = false;

            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                sounds = sounds || audio.getSample (ch, i) != 0.0f;

            if (sounds && silent >= minimumSilence)
                found.push_back (i);

            silent = sounds ? 0 : silent + 1;
        }

        return found;
    }
}
