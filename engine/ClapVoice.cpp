#include "ClapVoice.h"
#include "ClapSound.h"

namespace QuillmereVortel
{
    ClapVoice::ClapVoice()
    {
        envelope.setTargetRatios (0.0001f, 0.0001f);
        envelope.setAttackRate (0.0f);
        envelope.setDecayRate (1.0f);
        envelope.setSustainLevel (1.0f);
        envelope.setReleaseRate (220500.0f); // five seconds at the voice's base rate, at every rate

        level.setTarget (1.0f);
        level.reset (playbackRate);
        pan.setTarget (1.0f);
        pan.reset (playbackRate);
    }

    bool ClapVoice::canPlaySound (juce::SynthesiserSound* sound)
    {
        return dynamic_cast<ClapSound*> (sound) != nullptr;
    }

    void ClapVoice::setPitch (float value) noexcept
    {
        pitchOffset.store (value * 24.0f - 12.0f, std::memory_order_relaxed);
        pendingPitchUpdate.store (0, std::memory_order_release); // after the offset it announces
    }

    void ClapVoice::startNote (int midiNoteNumber, float newVelocity, juce::SynthesiserSound* s, int)
    {
        auto* sound = static_cast<ClapSound*> (s);
        rootNote = sound->getNote();
        sourceRate = sound->sourceSampleRate;
        note = midiNoteNumber;
        velocity = newVelocity; // kept, but a hit's level does not follow it

        gain = 0.89f + random.nextFloat() * randomGainDepth * 0.42f;

        envelope.reset();
        envelope.start();

        // A new hit starts at the instrument's level and pan as they are now, not gliding from
        // where an earlier hit left the voice.
        level.setTarget (levelTarget.load (std::memory_order_relaxed));
        level.reset (playbackRate);
        pan.setTarget (panTarget.load (std::memory_order_relaxed));
        pan.reset (playbackRate);

        readPosition = 0.0;
        pendingPitchUpdate.store (-1, std::memory_order_relaxed); // this start takes the pitch as it is
        updatePitchRatio();
    }

    void ClapVoice::updatePitchRatio() noexcept
    {
        auto pitch = (float) note + pitchOffset.load (std::memory_order_relaxed) + (2.0f * random.nextFloat() - 1.0f) * 0.02f;

        if (pitch <= 0.0f)
            pitch = 1.0f;
        else if (pitch >= 127.0f)
            pitch = 127.0f;

        pitchRatio = std::pow (2.0, (pitch - (float) rootNote) / 12.0) * sourceRate / playbackRate;
    }

    void ClapVoice::stopNote (float, bool)
    {
        if (envelope.getState() != AdsrEnvelope::State::idle)
            envelope.release();

        released = true;
    }

    void ClapVoice::setCurrentPlaybackSampleRate (double newRate)
    {
        juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
        playbackRate = newRate > 0.0 ? newRate : 44100.0;
        level.setTarget (levelTarget.load (std::memory_order_relaxed));
        level.reset (playbackRate);
        pan.setTarget (panTarget.load (std::memory_order_relaxed));
        pan.reset (playbackRate);
    }

    void ClapVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
    {
        level.setTarget (levelTarget.load (std::memory_order_relaxed));
        pan.setTarget (panTarget.load (std::memory_order_relaxed));

        if (auto* sound = static_cast<ClapSound*> (getCurrentlyPlayingSound().get()))
        {
            Span span { output.getWritePointer (0),
                        output.getNumChannels() == 2 ? output.getWritePointer (1) : nullptr,
                        sound->data.getNumChannels() > 0 ? sound->data.getReadPointer (0) : nullptr,
                        sound->length, startSample, startSample + numSamples };

            const auto stillPlaying = span.source != nullptr && level.isSettled() && pan.isSettled()
                                        ? renderSettled (span)
                                        : renderGliding (span);

            if (! stillPlaying)
                return; // the recording ended: the voice is free and the block is over for it
        }

        finishBlock();
    }

    // The sample at the read position, interpolated between its two neighbours.
    inline float ClapVoice::interpolatedSample (const float* source) const noexcept
    {
        const auto i = (int) readPosition;
        const auto f = (float) (readPosition - i);
        return source[i] * (1.0f - f) + source[i + 1] * f;
    }

    bool ClapVoice::renderGliding (Span& span) noexcept
    {
        for (auto n = span.start; n < span.end; ++n)
        {
            const auto l = level.next();
            const auto p = pan.next();
            const auto e = envelope.next();
            lastEnvelope = e;

            if (e <= 0.000001f)
                continue;

            // Compared in double, so no position can wrap an int into the sample.
            if (span.source == nullptr || readPosition + 1.0 >= (double) span.length)
                return finishRecording();

            const auto s = interpolatedSample (span.source);
            const auto angle = p * 0.78539816339745f;
            const auto leftGain = fastSin (angle + 1.5707964f);
            const auto rightGain = fastSin (angle);
            const auto amplitude = e * gain * l;

            span.left[n] += leftGain * amplitude * s;

            if (span.right != nullptr)
                span.right[n] += amplitude * rightGain * s;

            readPosition += pitchRatio;

            if (readPosition >= span.length)
                return finishRecording();
        }

        return true;
    }

    bool ClapVoice::renderSettled (Span& span) noexcept
    {
        // Level and pan settled (the common case): the pan law is worked out once for the block,
        // and the products are formed in the same order as while gliding, so the sound is the same.
        const auto l = level.getTarget();
        const auto angle = pan.getTarget() * 0.78539816339745f;
        const auto leftGain = fastSin (angle + 1.5707964f);
        const auto rightGain = fastSin (angle);

        // A run of samples that certainly stays inside the recording needs no end checks; while
        // the envelope holds (a hit before its release) the amplitude is fixed as well.
        const auto safeSamples = (int) juce::jlimit (0.0, (double) (span.end - span.start),
                                                     std::floor (((double) span.length - 2.0 - readPosition) / pitchRatio) - 1.0);
        const auto runEnd = span.start + safeSamples;
        auto n = span.start;

        if (envelope.getState() == AdsrEnvelope::State::sustain && envelope.getOutput() > 0.000001f)
        {
            const auto amplitude = envelope.getOutput() * gain * l;
            const auto leftAmount = leftGain * amplitude;
            const auto rightAmount = amplitude * rightGain;
            lastEnvelope = envelope.getOutput();

            for (; n < runEnd; ++n, readPosition += pitchRatio)
            {
                const auto s = interpolatedSample (span.source);
                span.left[n] += leftAmount * s;

                if (span.right != nullptr)
                    span.right[n] += rightAmount * s;
            }
        }

        for (; n < span.end; ++n)
        {
            const auto e = envelope.next();
            lastEnvelope = e;

            if (e <= 0.000001f)
                continue;

            if (n >= runEnd && readPosition + 1.0 >= (double) span.length)
                return finishRecording();

            const auto s = interpolatedSample (span.source);
            const auto amplitude = e * gain * l;

            span.left[n] += leftGain * amplitude * s;

            if (span.right != nullptr)
                span.right[n] += amplitude * rightGain * s;

            readPosition += pitchRatio;

            if (n >= runEnd && readPosition >= span.length)
                return finishRecording();
        }

        return true;
    }

    void ClapVoice::silence() noexcept
    {
        envelope.reset();
        lastEnvelope = 0.0f;
        released = false;
        clearCurrentNote();
    }

    bool ClapVoice::finishRecording() noexcept
    {
        // Past its last sample a voice has nothing more to play: it is freed at once rather than
        // held through a release that could never be heard.
        silence();
        return false;
    }

    void ClapVoice::finishBlock() noexcept
    {
        if (pendingPitchUpdate.exchange (-1, std::memory_order_acquire) == 0)
            updatePitchRatio();

        if (released && lastEnvelope < 0.000001f)
        {
            clearCurrentNote();
            released = false;
        }
    }
}
