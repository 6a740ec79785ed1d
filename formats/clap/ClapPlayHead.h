// The host's transport as JUCE's play head. The audio thread alone updates and reads it: it takes
// the transport of each process call and moves the position on through the chunks of a long block.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <clap/events.h>

namespace tamborell::clap
{
    class ClapPlayHead : public juce::AudioPlayHead
    {
    public:
        void setSampleRate (double newSampleRate) noexcept;

        /** Takes the transport at the start of a block; null means a free-running host. */
        void setTransport (const clap_event_transport* transport) noexcept;

        /** Moves the position on by the samples just rendered, as the host would have reported it. */
        void advance (int numSamples) noexcept;

        juce::Optional<PositionInfo> getPosition() const override;

    private:
        PositionInfo info;
        bool hasTransport = false;
        double sampleRate = 44100.0;
        double tempoIncrementPerSample = 0.0;
    };
}
