// Where hits start in rendered audio, for checking when a hosted plug-in played its steps.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

namespace tamborell::testhost
{
    /** The samples where sound starts after at least minimumSilence samples of exact silence. */
    std::vector<int> onsets (const juce::AudioBuffer<float>& audio, int minimumSilence = 256);
}
