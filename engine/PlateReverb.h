// The reverb behind the "Reverb" send: a band-limited input feeds two early-reflection
// multi-tap lines and, through a pre-delay and four diffusers, a figure-eight plate tank whose
// signed taps make a decorrelated stereo tail. Its lines are allocated when the rate is set, each
// as long as its longest delay at that rate. Once its input has stayed silent and its tail has died
// away, it rests: it gives silence at almost no cost until the input returns.
#pragma once

#include "ReverbLines.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <vector>

class PlateReverb
{
public:
    /** The nine controls, each set with a value from 0 to 1. */
    enum Parameter
    {
        damping = 0,     // high-frequency loss in the tank: 0 bright, 1 dark
        decayDiffusion,  // gain of the first allpass in each half of the tank
        bandwidth,       // cutoff of the input low-pass
        decay,           // feedback between the tank's halves
        preDelay,        // up to 200 ms before the tank
        size,            // scales every tank line; clears the tank
        outputGain,      // multiplies the output
        mix,             // dry 0 to wet 1
        balance,         // early reflections 0 to tank 1 in the wet signal
        numParameters
    };

    /** The product's plate, which every instance starts with: mostly bright, a medium
        hall-sized tank, a third wet. In Parameter order. */
    static constexpr float productDefaults[numParameters] = { 0.1f, 0.4f, 0.8f, 0.4f, 0.0f, 0.5f, 1.0f, 0.35f, 0.75f };

    PlateReverb();

    /** Sets the audio rate and a control interval of one millisecond at that rate, sizes every
        line for the longest delay it can take at that rate (allocating when that changes) and
        clears the plate as reset() does. Never while a block is being processed. */
    void setSampleRate (double newSampleRate);

    /** How many samples pass between updates of the filter coefficients. */
    void setControlInterval (int samples) noexcept;

    /** Re-lengths every line for the sample rate and size, and clears the lines, the filters
        and the tank's feedback. Never allocates; not while a block is being processed. */
    void reset() noexcept;

    /** Stores a control (values outside 0..1 are clamped, NaN is ignored). It takes effect from
        the next block; a size change clears and re-lengths the tank then. Any thread. */
    void setParameter (int index, float value) noexcept;

    /** Processes two channels; input and output may be the same buffer. Audio thread. */
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                  int numSamples) noexcept;

    /** Whether the plate is resting: its input has been silent for longer than its tail, and what
        its lines and filters still hold lies below restingLevel, so it gives out silence. */
    bool isResting() const noexcept { return resting; }

    /** Lets the plate rest once its tail has died away (the default), or keeps it running at
        full cost whatever its input, for comparisons. Not while a block is being processed. */
    void setRestsWhenSilent (bool shouldRest) noexcept;

    /** What the lines hold, in bytes. */
    size_t getLineBytes() const noexcept { return storage.size() * sizeof (float); }

    /** The level below which what the lines and filters hold counts as silence. The filters'
        denormal guard holds them at a few times 1e-22 at most, so the tail never reaches the
        float floor itself; from a tail at this level, resting and resuming give what running on
        would have within about 1e-19, except where the pre-delay is shortened while new sound is
        in its line: the line stood still while resting, so the jump lands on other samples. */
    static constexpr float restingLevel = 1.0e-18f;

    // How the controls map to the values the reverb glides to.
    static float cutoffForValue (float value) noexcept { return value * 18400.0f + 100.0f; }
    static float dampingCutoffForValue (float value) noexcept { return cutoffForValue (1.0f - value); }
    static float decayForValue (float value) noexcept { return 0.005f + 0.7995f * value; }
    static float sizeForValue (float value) noexcept { return value * 0.95f + 0.05f; }
    static float preDelaySamplesForValue (float value, float sampleRate) noexcept { return value * 200.0f * sampleRate / 1000.0f; }

    /** The gain of the second allpass in each half of the tank follows the decay. */
    static float decayDiffusion2ForDecay (float decayFactor) noexcept
    {
        return juce::jlimit (0.25f, 0.5f, decayFactor + 0.15f);
    }

private:
    using TankAllpass = plate::TappedAllpass<3>;
    using TankDelay = plate::TappedDelay<3>;

    static constexpr int numLines = 15;

    // The block is processed in runs, each stage over a whole run before the next. A run is
    // never longer than any line nor than any tap reaches back, so what a line gives out during
    // it was written before it, and the stages' loops over plain arrays are what the compiler
    // turns into vector code.
    static constexpr int maximumRun = plate::maximumRun;

    // How many samples the filters step through between two pieces of the work that fills
    // their waits: a vector's worth.
    static constexpr int interleave = 16;

    /** A value that moves in equal steps over a block and lands on its target at the last sample. */
    struct Glide
    {
        float current = 0.0f, target = 0.0f, step = 0.0f;

        void start (float newTarget, int blockLength) noexcept
        {
            // A settled value, as most are, needs no division to stay where it is.
            target = newTarget;
            step = target == current ? 0.0f : (target - current) / (float) blockLength;
        }

        bool isSettled() const noexcept { return current == target; }
        void advance (bool isLastSample) noexcept { current = isLastSample ? target : current + step; }
    };

    /** What stays the same over a block. */
    struct BlockSettings
    {
        float gain, tankShare, earlyShare;
        bool gliding, preDelaySettled;
        int lastSample;
    };

    /** One output tap of the tank: a line, which of its taps, and how far back that reads
        (worked out when the tank is re-lengthed, not every run). */
    struct TankTap
    {
        const TankDelay* line;
        int index;
        int delay = 0;
    };

    static constexpr int numTankTaps = 14;
    static constexpr int numEarlyTaps = 6;

    // What a run reads from the lines besides their fronts: each early line's oldest sample and
    // its taps, left then right, then the tank's output taps.
    static constexpr int earlyLeftCursor = 0, earlyRightCursor = 1 + numEarlyTaps, tankCursor = 2 * (1 + numEarlyTaps);
    static constexpr int numCursors = tankCursor + numTankTaps;
    using TapArrays = std::array<const float*, (size_t) numCursors>;

    using RunSamples = std::array<float, (size_t) maximumRun>;

    /** Working arrays for one run, kept here so that process() needs no large stack frame. */
    struct Scratch
    {
        RunSamples dryLeft, dryRight;                       // the input, made finite
        RunSamples mix, decay, diffusion2;                  // the glides, sample by sample
        std::array<int, (size_t) maximumRun> preDelayLength;
        bool holdsSettledGlides = false;                    // the four above hold one value each
        RunSamples left, right;                             // after the input filters
        RunSamples dampedLeft, dampedRight;                 // after the damping filters
        RunSamples earlyLeft, earlyRight;
        std::array<float, (size_t) maximumRun + 1> preDelayed; // the tank's input before and
        RunSamples diffused;                                   // after the input allpasses
        RunSamples tankLeft, tankRight;                     // the tank's output taps, summed
        RunSamples work;
    };

    void allocateLines();
    void restartTank() noexcept;
    void updateLongestRun() noexcept;
    void placeTapCursors() noexcept;

    static int preDelayLengthFor (float samples) noexcept;
    bool tailHasDied() const noexcept;
    void rest (float* outLeft, float* outRight, int numSamples) noexcept;
    void countQuietSamples (int numSamples) noexcept;

    int planRun (int remaining, bool gliding) const noexcept;
    bool glidesWouldMoveTheFilters() const noexcept;
    void countControlSamples (int count) noexcept;

    // With GCC on x86-64 a run is built twice, every stage inlined: with AVX2 for the processors
    // that have it, whose loops then take eight samples at a time, and for any other. Both do the
    // same operations in the same order (no fused multiply-add), so both give the same samples.
    // Returns whether the run's input had sound.
   #if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__)
    __attribute__ ((target_clones ("avx2", "default"), flatten))
   #endif
    bool processRun (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                     int start, int count, const BlockSettings& block) noexcept;
    void advanceGlides (int start, int count, const BlockSettings& block) noexcept;
    void runFilters (const TapArrays& taps, int count, bool tapsBeforeWrites) noexcept;
    void runEarlyReflections (int count) noexcept;
    void runDiffusers (int count, const BlockSettings& block) noexcept;
    void runTank (int count) noexcept;
    void sumTankTaps (const TapArrays& taps, int from, int count) noexcept;
    void writeOutput (float* outLeft, float* outRight, int count, const BlockSettings& block) noexcept;

    std::vector<float> storage;

    std::array<plate::InputAllpass, 4> inputAllpasses;
    plate::UntappedAllpass l1, r1;
    TankAllpass l2, r2;
    // Input left and right, then the tank's damping left and right, filtered side by side.
    enum FilterLane { inputLeft, inputRight, dampingLeft, dampingRight };
    plate::StateVariableFilter<4> filters;
    plate::PreDelay preDelayLine;
    TankDelay ld1, ld2, rd1, rd2;
    plate::MultiTapDelay earlyLeft, earlyRight;

    // The output taps in the order they are summed: the left output's seven, then the right's.
    std::array<TankTap, (size_t) numTankTaps> tankTaps;

    // How far back the early lines' taps read before each sample's write, and the shortest
    // reach of the tank's taps: what a run may read before it writes.
    using EarlyDelays = std::array<int, (size_t) numEarlyTaps>;
    EarlyDelays earlyLeftDelays {}, earlyRightDelays {};
    int shortestTankTap = 0;

    plate::TapCursors<numCursors> tapCursors;

    float sampleRate = 44100.0f;
    int controlInterval = 44;
    int controlCounter = 0;
    int longestRun = 1;

    // Resting: the quiet samples since the input last had sound, and when to look at the tail next.
    bool resting = false, restsWhenSilent = true;
    juce::int64 quietSamples = 0, nextTailCheck = 0;
    int tailLength = 0;

    // Written by setParameter on any thread, read once per block by the audio thread.
    std::array<std::atomic<float>, numParameters> slots;
    std::atomic<bool> sizeChangePending { false };

    Glide mixGlide, bandwidthGlide, dampingGlide, preDelayGlide, decayGlide;
    float decayDiffusion2 = 0.0f;
    float leftToRight = 0.0f, rightToLeft = 0.0f;

    Scratch scratch;

    JUCE_DECLARE_NON_COPYABLE (PlateReverb)
};
