// One voice of an instrument: plays a recording once at a pitch ratio with linear
// interpolation, a small random gain and detune per hit, an envelope, a smoothed level and a
// constant-power pan.
#pragma once

#include "DspPrimitives.h"
#include "ReadPositions.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <atomic>
#include <limits>

namespace QuillmereVortel
{
    class ClapSound;

    class ClapVoice : public juce::SynthesiserVoice
    {
    public:
        ClapVoice();

        bool canPlaySound (juce::SynthesiserSound*) override;
        void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
        void stopNote (float velocity, bool allowTailOff) override;
        void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
        using juce::SynthesiserVoice::renderNextBlock; // the double-precision one stays visible, not hidden
        void setCurrentPlaybackSampleRate (double newRate) override;
        void pitchWheelMoved (int) override {}
        void controllerMoved (int, int) override {}

        /** The level, 0..1: the Volume value squared. Any thread; taken up at the next block. */
        void setLevel (float newLevel) noexcept { levelTarget.store (newLevel, std::memory_order_relaxed); }
        float getLevelTarget() const noexcept { return levelTarget.load (std::memory_order_relaxed); }

        /** Pan from 0 (left) to 1 (right). Any thread. */
        void setPan (float value) noexcept { panTarget.store (2.0f * value, std::memory_order_relaxed); }

        /** Pitch from 0 (an octave down) to 1 (an octave up); applies at the end of the next block. */
        void setPitch (float value) noexcept;

        /** Whether the voice holds a sound: set and cleared with its note, and read from the fields
            a span reads anyway rather than from JUCE's. */
        bool isSounding() const noexcept { return playingSound != nullptr; }

        /** Stops at once, without a release, and frees the voice. */
        void silence() noexcept;

        /** Fixes the draws of every later hit's gain and detune, so that a render can be repeated. */
        void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

        /** Renders a span of several active voices, exactly as renderNextBlock would for each in
            turn, in the order given (the order in which their samples are added). Their envelopes,
            each a chain that waits on its previous sample, are stepped together ahead of the reads,
            so that the chains of different voices overlap; the read positions need no chain. */
        static void renderTogether (ClapVoice* const* voices, int numVoices,
                                    juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

        /** How a settled voice reads its recording: eight samples at a time where the processor
            has AVX2 (the default there), four with SSE2 alone, or one at a time, the reference the
            others must match sample for sample. Not while the voice renders. */
        enum class Reads { oneAtATime, fourAtATime, eightAtATime };
        void setReads (Reads) noexcept;

        /** The most voices renderTogether takes in one call. */
        static constexpr int maxVoicesTogether = 16;

    private:
        void updatePitchRatio() noexcept;
        // Where a block's samples go and where they come from. This and the stretch below are
        // left unset until filled, so that the set-up of a short span costs nothing.
        struct Span
        {
            float* left;
            float* right;        // null on a mono buffer
            const float* source; // channel 0 of the recording, or null
            int length;          // the recording's samples
            int readable;        // those and the silence after them, which reads may reach
            int start, end;
        };

        // Each renders a span and returns false when the recording ended and freed the voice.
        bool renderGliding (Span&) noexcept;
        bool renderSettled (Span&) noexcept;
        float interpolatedSample (const float* source) const noexcept;

        // The stretch of a chunk that renders from envelope values and read positions worked out
        // ahead: samples that stay inside the recording, every one of them audible.
        static constexpr int chunkLength = 256;

        // A voice's envelope stepped through such a stretch: its steady step, the value reached,
        // the samples done and in all.
        struct Chain
        {
            float output, base, coefficient;
            float* envelopes;
            int done, length;
        };

        struct Ahead
        {
            Chain chain;
            int unsteadySteps;  // the attack and decay samples before the steady step
            bool holds;         // sustained: every value the same, no chain to step
            bool stepped;       // the steady part's positions are all firstPosition + k * step
            double firstPosition, step;
            // Otherwise the first firstLength are, the next listedLength are listed, and the rest
            // are secondPosition + k * secondStep.
            int firstLength, listedLength;
            double secondPosition, secondStep;
            double position;    // the read position after the stretch

            /** The steady part stepped throughout: length positions from first, one step apart. */
            void stepThroughout (double first, double stepSize, int length) noexcept
            {
                stepped = true;
                firstPosition = first;
                step = stepSize;
                firstLength = length;
                listedLength = 0;
                position = first + (double) length * stepSize;
                secondPosition = position; // no second stretch, but no unset value either
                secondStep = stepSize;
            }
        };

        template <size_t K>
        static void stepTogether (Chain* const* chains, int steps) noexcept;
        static void stepChains (Chain** chains, int numChains) noexcept;

        bool spanOf (float* left, float* right, int start, int end, Span&) const noexcept;
        int safeSamplesOf (const Span&) const noexcept;
        inline bool beginAhead (const Span&, Ahead&) noexcept;
        bool planAhead (const Span&, Ahead&, int safeSamples) noexcept;
        inline void holdAhead (const Span&, Ahead&) noexcept;
        inline bool finishAhead (const Ahead&) noexcept;
        // Adds a stretch from its sample "from" on: 0, or where a pass shared with another voice ended.
        void addAhead (const Span&, const Ahead&, int from = 0) const noexcept;
        bool pairs (const Span&, const Ahead&) const noexcept;
        static void addPairAhead (const ClapVoice& first, const Span&, const Ahead&,
                                  const ClapVoice& second, const Span&, const Ahead&, int length) noexcept;

        void settlePanLaw() noexcept;
        void finishBlock() noexcept;
        bool finishRecording() noexcept;

        // The sound being played, while the voice holds it through JUCE's reference, and what a span
        // reads of it, kept in the voice so that no span counts a reference or visits the sound.
        const ClapSound* playingSound = nullptr;
        const float* playingSource = nullptr;
        int playingLength = 0, playingReadable = 0;

        juce::Random random;
        AdsrEnvelope envelope;
        double playbackRate = 44100.0;
        LinearRamp level, pan;
        // The pan law at a settled pan, kept until the pan moves (NaN: not yet worked out).
        float settledPan = std::numeric_limits<float>::quiet_NaN();
        float settledLeftGain = 0.0f, settledRightGain = 0.0f;
        std::atomic<float> levelTarget { 1.0f }, panTarget { 1.0f };
        std::atomic<float> pitchOffset { 0.0f };
        std::atomic<int> pendingPitchUpdate { -1 };
        int note = 60;
        float velocity = 0.0f;
        float gain = 1.0f;
        static constexpr float randomGainDepth = 0.1f;
        bool released = false;
        float lastEnvelope = 0.0f;
        double pitchRatio = 1.0;
        double readPosition = 0.0;
        ExactPositionSteps positionSteps; // the fixed read step kept while the range and ratio stay
        int rootNote = 60;
        double sourceRate = 44100.0;

        bool wideReads;         // eight samples at a time, where the processor has AVX2
        bool readsAhead = true; // stretches read from values worked out ahead, not one by one
        std::array<float, chunkLength> envelopeAhead;
        std::array<double, chunkLength> positionsAhead;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapVoice)
    };
}
