/*
 * Converts a CLAP transport into a JUCE PositionInfo and extrapolates it while a block is rendered
 * in pieces. setTransport rebuilds the position from nothing, advance then moves it by the samples
 * of each piece, and getPosition returns its current state. The sample rate must be set before a
 * transport is taken, because both the sample position and every later step are worked out from
 * it.
 */
#include "ClapPlayHead.h"

#include <clap/fixedpoint.h>

namespace tamborell::clap
{
    namespace
    {
        // CLAP sends beats and seconds as fixed-point integers, where the factor itself stands for
        // exactly 1.0.
        double beatsFromFixed (clap_beattime t) noexcept   { return (double) t / (double) CLAP_BEATTIME_FACTOR; }
        double secondsFromFixed (clap_sectime t) noexcept  { return (double) t / (double) CLAP_SECTIME_FACTOR; }

        // A bar's length in quarter notes, or 0 when the signature can't time one.
        double barLengthInQuarters (const juce::AudioPlayHead::PositionInfo& info) noexcept
        {
            if (const auto sig = info.getTimeSignature())
                if (sig->numerator > 0 && sig->denominator > 0)
                    return 4.0 * sig->numerator / sig->denominator;

            return 0.0;
        }
    }

    void ClapPlayHead::setSampleRate (double newSampleRate) noexcept
    {
        // Other methods divide by the rate, so zero, a negative value or NaN is replaced by a
        // usable one.
        sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    }

    void ClapPlayHead::setTransport (const clap_event_transport* transport) noexcept
    {
        hasTransport = transport != nullptr;
        // Everything is cleared first, so a field whose flag is missing now reads as unknown
        // instead of keeping the last block's value.
        info = {};
        tempoIncrementPerSample = 0.0;

        if (transport == nullptr)
            return;

        const auto flags = transport->flags;

        if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 && std::isfinite (transport->tempo) && transport->tempo > 0.0)
        {
            info.setBpm (transport->tempo);

            // A ramp is only kept together with a valid tempo, since advance adds it to that
            // tempo.
            if (std::isfinite (transport->tempo_inc))
                tempoIncrementPerSample = transport->tempo_inc;
        }

        if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0 && transport->tsig_num > 0 && transport->tsig_denom > 0)
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { (int) transport->tsig_num, (int) transport->tsig_denom });

        if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
        {
            info.setPpqPosition (beatsFromFixed (transport->song_pos_beats));
            info.setPpqPositionOfLastBarStart (beatsFromFixed (transport->bar_start));
            info.setBarCount (transport->bar_number);

            if ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0)
                info.setLoopPoints (juce::AudioPlayHead::LoopPoints { beatsFromFixed (transport->loop_start_beats),
                                                                      beatsFromFixed (transport->loop_end_beats) });
        }

        if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
        {
            const auto seconds = secondsFromFixed (transport->song_pos_seconds);
            info.setTimeInSeconds (seconds);
            // Rounding avoids losing a sample to the fixed-point fraction: 1.5 s at 48000 Hz gives
            // 72000.
            info.setTimeInSamples ((int64_t) std::llround (seconds * sampleRate));
        }

        info.setIsPlaying ((flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
        info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
        info.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);
    }

    void ClapPlayHead::advance (int numSamples) noexcept
    {
        // A stopped transport stays where it is, however many samples are rendered.
        if (! hasTransport || numSamples <= 0 || ! info.getIsPlaying())
            return;

        const auto seconds = numSamples / sampleRate;

        if (const auto time = info.getTimeInSeconds())
            info.setTimeInSeconds (*time + seconds);

        if (const auto samples = info.getTimeInSamples())
            info.setTimeInSamples (*samples + numSamples);

        const auto bpm = info.getBpm();

        // Without a tempo, samples can't be turned into beats, so only the seconds and sample
        // positions have moved.
        if (! bpm.hasValue())
            return;

        if (const auto ppq = info.getPpqPosition())
        {
            // At 48000 Hz and 120 bpm, 24000 samples are 0.5 s and move the position by 0.5 * 120
            // / 60 = 1 quarter note.
            const auto newPpq = *ppq + seconds * *bpm / 60.0;
            info.setPpqPosition (newPpq);

            // Keep the bar start just behind the position as it crosses bar lines.
            const auto barLength = barLengthInQuarters (info);

            if (barLength > 0.0)
            {
                if (const auto barStart = info.getPpqPositionOfLastBarStart())
                {
                    // In 4/4 with the bar start at 8 and a new position of 12.5, floor (4.5 / 4)
                    // is 1: the bar start moves to 12 and the count goes up by one. A long step
                    // can cross several bars at once.
                    const auto barsCrossed = std::floor ((newPpq - *barStart) / barLength);

                    // The lower bound leaves the bar start alone when the position is still inside
                    // the bar or lies before it. The upper bound keeps the count's cast in range.
                    if (barsCrossed >= 1.0 && barsCrossed < 1.0e6)
                    {
                        info.setPpqPositionOfLastBarStart (*barStart + barsCrossed * barLength);

                        if (const auto bars = info.getBarCount())
                            info.setBarCount (*bars + (int64_t) barsCrossed);
                    }
                }
            }
        }

        if (tempoIncrementPerSample != 0.0)
        {
            // The ramp is applied after the position has moved, so a piece is timed with the tempo
            // at its start. 120 bpm rising by 0.001 per sample is 120.512 after 512 samples.
            const auto newBpm = *bpm + tempoIncrementPerSample * numSamples;

            if (std::isfinite (newBpm) && newBpm > 0.0)
                info.setBpm (newBpm);
        }
    }

    juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
    {
        // An empty result tells the processor that there is no transport, which differs from one
        // that is stopped at zero.
        if (! hasTransport)
            return {};

        return info;
    }
}
