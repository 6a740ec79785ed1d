#pragma once

#include <complex>
#include <vector>

namespace SampleGen
{
    /** Two takes of an instrument count as one recording played twice when their first
        similaritySeconds correlate above similarityLimit, one moved against the other by up to
        similarityLagSeconds: a take played a moment later is still the same take. */
    constexpr double similaritySeconds = 0.1;
    constexpr double similarityLimit = 0.98;
    constexpr double similarityLagSeconds = 0.001;

    /** The measurements the documents show for each take. */
    struct TakeAnalysis
    {
        double fundamental = 0.0;     // strongest spectrum peak in the instrument's band (Hz)
        double centroid = 0.0;        // magnitude-weighted mean frequency of the whole take (Hz)
        double decayTo40Ms = 0.0;     // from the envelope's peak to its last time 40 dB below it (ms)
        double peakDb = 0.0;          // largest sample (dBFS)
        double meanOfFullScale = 0.0; // DC, as a fraction of full scale
        double tailDb = 0.0;          // largest sample of the last 10 ms (dBFS)
        int length = 0;               // frames
        double earlyPitch = 0.0;      // pitch 5 to 25 ms after the peak (Hz), where a pitch track is asked for
        double latePitch = 0.0;       // pitch 150 to 300 ms after the peak (Hz)
    };

    /** One reading of a pitch track: a period measured between two rising zero crossings. */
    struct PitchPoint
    {
        double seconds = 0.0;
        double hz = 0.0;
    };

    /** Where and how the analysis looks for an instrument's fundamental. */
    struct AnalysisSettings
    {
        double bandLow = 0.0, bandHigh = 0.0; // Hz
        bool pitched = true;     // false: no pitch, report the strongest band of a 1/6-octave smoothed spectrum
        bool trackPitch = false; // measure the pitch early and late in the take
    };

    /** Measures a take from the samples that are actually written (after quantising). */
    class Analysis
    {
    public:
        static TakeAnalysis analyse (const std::vector<double>& samples, double sampleRate, const AnalysisSettings& settings);

        /** In-place radix-2 FFT; the size must be a power of two. */
        static void fft (std::vector<std::complex<double>>& data);

        /** The pitch of the lowest partial over time: zero crossings of the take low-passed just above
            the partial, kept while it is within 40 dB of its loudest. Shows a drum's pitch glide.
        */
        static std::vector<PitchPoint> pitchTrack (const std::vector<double>& samples, double sampleRate, double lowPassHz);

        /** Median pitch of the track between two times after the take's peak, or 0 if none. */
        static double medianPitch (const std::vector<PitchPoint>& track, double fromSeconds, double toSeconds);

        /** How alike two takes start: the largest size of the normalised correlation of their first
            'frames' samples, one moved against the other by up to 'maxLag' frames. 1 for copies (a copy
            upside down or a moment later sounds the same), near 0 for unrelated sounds.
        */
        static double similarity (const std::vector<double>& a, const std::vector<double>& b, int frames, int maxLag);

        /** RMS over a short centred window: the envelope the decay time is read from. */
        static std::vector<double> smoothedEnvelope (const std::vector<double>& samples, int windowFrames);
    };
} // namespace SampleGen
