// Small per-sample building blocks of the audio path: the smoothed value that every gain, pan
// and amount control glides with, the exponential envelope of the voices and a cheap sine.
// Plain value types: no allocation, no locks; their owner serialises access.
#pragma once

#include <cmath>

/** A value that glides linearly to a new target over 10 ms. */
class LinearRamp
{
public:
    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target && ! std::isnan (newTarget))
            return;

        target = newTarget;
        countdown = rampLength;

        if (rampLength > 0)
            step = (newTarget - current) / (float) rampLength;
        else
            current = newTarget;
    }

    float next() noexcept
    {
        if (countdown <= 0)
            return target;

        if (--countdown > 0)
            current += step;
        else
            current = target;

        return current;
    }

    /** Re-times the ramp for a sample rate; a ramp in progress jumps to its target. */
    void reset (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        rampLength = (int) std::floor (newSampleRate * 0.01);
        current = target;
        countdown = -1;
    }

    float getTarget() const noexcept { return target; }

    /** No glide running: next() returns the target and changes nothing. */
    bool isSettled() const noexcept { return countdown <= 0; }
    float getCurrentValue() const noexcept { return current; }
    int getRampLength() const noexcept { return rampLength; }

private:
    double sampleRate = 44100.0;
    float current = 0.01f;
    float target = 0.01f;
    float step = 0.0f;
    int countdown = -1;
    int rampLength = 441;
};

/** An envelope whose segments are one-pole recursions aimed past their end value, so that a
    full-scale segment takes exactly its length in samples. */
class AdsrEnvelope
{
public:
    enum class State { idle, attack, decay, sustain, release };

    AdsrEnvelope() noexcept
    {
        setAttackRate (1.0f);
        setDecayRate (1.0f);
        setReleaseRate (1.0f);
    }

    void setAttackRate (float samples) noexcept
    {
        attackRate = samples;
        attackCoefficient = coefficient (samples, attackTargetRatio);
        attackBase = (1.0f + attackTargetRatio) * (1.0f - attackCoefficient);
    }

    void setDecayRate (float samples) noexcept
    {
        decayRate = samples;
        decayCoefficient = coefficient (samples, decayReleaseTargetRatio);
        decayBase = (sustainLevel - decayReleaseTargetRatio) * (1.0f - decayCoefficient);
    }

    void setReleaseRate (float samples) noexcept
    {
        releaseRate = samples;
        releaseCoefficient = coefficient (samples, decayReleaseTargetRatio);
        releaseBase = -decayReleaseTargetRatio * (1.0f - releaseCoefficient);
    }

    void setSustainLevel (float level) noexcept
    {
        sustainLevel = level;
        decayBase = (sustainLevel - decayReleaseTargetRatio) * (1.0f - decayCoefficient);
    }

    void setTargetRatios (float attackRatio, float decayReleaseRatio) noexcept
    {
        attackTargetRatio = attackRatio;
        decayReleaseTargetRatio = decayReleaseRatio;
        attackBase = (1.0f + attackTargetRatio) * (1.0f - attackCoefficient);
        decayBase = (sustainLevel - decayReleaseTargetRatio) * (1.0f - decayCoefficient);
        releaseBase = -decayReleaseTargetRatio * (1.0f - releaseCoefficient);
    }

    /** Back to idle at 0, keeping the segment settings. */
    void reset() noexcept
    {
        output = 0.0f;
        state = State::idle;
    }

    void start() noexcept
    {
        output = 0.0f;
        state = State::attack;
    }

    void release() noexcept
    {
        if (state != State::idle)
            state = State::release;
    }

    float next() noexcept
    {
        switch (state)
        {
            case State::attack:
                output = attackBase + output * attackCoefficient;
                if (output >= 1.0f)
                {
                    output = 1.0f;
                    state = State::decay;
                }
                break;

            case State::decay:
                output = decayBase + output * decayCoefficient;
                if (output <= sustainLevel)
                {
                    output = sustainLevel;
                    state = State::sustain;
                }
                break;

            case State::release:
                output = releaseBase + output * releaseCoefficient;
                if (output <= 0.0f)
                {
                    output = 0.0f;
                    state = State::idle;
                }
                break;

            case State::idle:
            case State::sustain:
                break;
        }

        return output;
    }

    State getState() const noexcept { return state; }
    float getOutput() const noexcept { return output; }

    /** The step that next() repeats while it crosses no boundary, output = base + output * coefficient:
        the release's, or the sustain's (0 and 1, which keep the output exactly). False in the attack,
        decay and idle states, which a voice steps through with next(). A caller that repeats the step
        itself hands the output back through setSteadyOutput, as long as it stayed above 0. */
    bool getSteadyStep (float& base, float& coefficient) const noexcept
    {
        if (state == State::release)
        {
            base = releaseBase;
            coefficient = releaseCoefficient;
            return true;
        }

        base = 0.0f;
        coefficient = 1.0f;
        return state == State::sustain;
    }

    void setSteadyOutput (float newOutput) noexcept { output = newOutput; }

private:
    static float coefficient (float rate, float ratio) noexcept
    {
        return rate <= 0.0f ? 0.0f : std::exp (-std::log ((1.0f + ratio) / ratio) / rate);
    }

    State state = State::idle;
    float output = 0.0f;
    float attackRate = 1.0f, decayRate = 1.0f, releaseRate = 1.0f;
    float attackCoefficient = 0.0f, decayCoefficient = 0.0f, releaseCoefficient = 0.0f;
    float sustainLevel = 1.0f;
    float attackTargetRatio = 0.01f, decayReleaseTargetRatio = 0.0001f;
    float attackBase = 0.0f, decayBase = 0.0f, releaseBase = 0.0f;
};

/** Whether the processor itself reports AVX2, as the compiler's own builds for it are chosen: the
    flags the system lists can name features an emulated processor lacks. */
inline bool processorHasAvx2() noexcept
{
   #if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
   #else
    return false;
   #endif
}

/** A cubic sine approximation, exact at 0 and pi, for the voices' pan law. */
inline float fastSin (float x) noexcept
{
    constexpr float twoPi = 6.283185f;
    constexpr float pi = 3.1415927f;
    constexpr float halfPi = 1.5707964f;
    constexpr float fourOver27 = 0.14814815f;

    if (x > twoPi || x < -twoPi)
        x = std::fmod (x, twoPi);

    if (x < 0.0f)
        x += twoPi;

    const bool reflected = x > pi;

    if (reflected)
        x = twoPi - x;

    float y;

    if (x <= halfPi)
    {
        y = x - fourOver27 * x * x * x;
    }
    else
    {
        const float b = x - pi;
        y = fourOver27 * b * b * b - b;
    }

    return reflected ? -y : y;
}
