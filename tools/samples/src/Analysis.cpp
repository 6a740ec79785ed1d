/*
 * Measures finished takes and compares their openings, using static functions that keep no state
 * between calls. The main path takes level statistics first, then uses a zero-padded FFT for the
 * centroid and band peak, and a running RMS envelope for the decay. If asked, it also builds a
 * pitch track from zero crossings and reads two medians from it. The envelope's peak is the time
 * origin for both the decay and the pitch windows, so a change to the smoothing moves all three
 * results. The correlation measure stands apart and works on raw samples.
 */
#include "Analysis.h"

#include "Filters.h"

#include <algorithm>
#include <cmath>

namespace SampleGen
{
    void Analysis::fft (std::vector<std::complex<double>>& data)
    {
        const auto n = data.size();

        // Puts the samples into bit-reversed order, which the in-place butterflies below rely on.
        // j counts in step with i but carries from the top bit downwards: for n = 8, i = 1, 2, 3
        // gives j = 4, 2, 6. Swapping only when i < j keeps a pair from being swapped back.
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            auto bit = n >> 1;

            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;

            j ^= bit;

            if (i < j)
                std::swap (data[i], data[j]);
        }

        // Each round joins pairs of half-size transforms into one of the full size. Both inputs
        // are copied before either slot is overwritten, since the results go back into the same
        // two places.
        for (size_t size = 2; size <= n; size <<= 1)
        {
            const auto angle = -2.0 * M_PI / static_cast<double> (size);
            const std::complex<double> step (std::cos (angle), std::sin (angle));

            for (size_t start = 0; start < n; start += size)
            {
                std::complex<double> w (1.0, 0.0);

                for (size_t k = 0; k < size / 2; ++k)
                {
                    const auto even = data[start + k];
                    const auto odd = data[start + k + size / 2] * w;
                    data[start + k] = even + odd;
                    data[start + k + size / 2] = even - odd;
                    w *= step;
                }
            }
        }
    }

    std::vector<double> Analysis::smoothedEnvelope (const std::vector<double>& samples, int windowFrames)
    {
        const auto n = static_cast<int> (samples.size());
        // prefix[i] is the energy of the first i samples, so any window's sum is one subtraction
        // and the cost does not grow with the window length.
        std::vector<double> prefix ((size_t) n + 1, 0.0);

        for (int i = 0; i < n; ++i)
            prefix[(size_t) i + 1] = prefix[(size_t) i] + samples[(size_t) i] * samples[(size_t) i];

        std::vector<double> envelope ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            // The window is cut at the ends of the take and the mean divides by the frames really
            // covered. With windowFrames = 220, a middle frame averages 221 samples and frame 0
            // averages 111.
            const auto first = std::max (0, i - windowFrames / 2);
            const auto last = std::min (n, i + windowFrames / 2 + 1);
            envelope[(size_t) i] = std::sqrt (std::max (0.0, prefix[(size_t) last] - prefix[(size_t) first]) / (last - first));
        }

        return envelope;
    }

    TakeAnalysis Analysis::analyse (const std::vector<double>& samples, double sampleRate, const AnalysisSettings& settings)
    {
        TakeAnalysis result;
        result.length = static_cast<int> (samples.size());

        // The tail starts at a tiny value instead of zero, so a fully silent tail reads -240 dB
        // and not minus infinity.
        auto peak = 0.0, sum = 0.0, tailPeak = 1.0e-12;

        for (size_t i = 0; i < samples.size(); ++i)
        {
            peak = std::max (peak, std::abs (samples[i]));
            sum += samples[i];

            // Adding to i instead of subtracting from the size keeps the unsigned arithmetic from
            // wrapping when a take is shorter than 441 frames.
            if (i + 441 >= samples.size())
                tailPeak = std::max (tailPeak, std::abs (samples[i]));
        }

        result.peakDb = 20.0 * std::log10 (peak);
        result.tailDb = 20.0 * std::log10 (tailPeak);
        result.meanOfFullScale = sum / static_cast<double> (samples.size());

        // the take falls silent at both ends, so the whole of it goes in unwindowed, zero-padded
        size_t size = 1;

        // At least doubles the length and reaches the power of two that fft needs. At 44100 Hz,
        // 44100 samples give size 131072 and bins about 0.34 Hz apart.
        while (size < samples.size() * 2)
            size <<= 1;

        std::vector<std::complex<double>> spectrum (size);

        for (size_t i = 0; i < samples.size(); ++i)
            spectrum[i] = samples[i];

        fft (spectrum);

        const auto binHz = sampleRate / static_cast<double> (size);
        std::vector<double> magnitude (size / 2);
        auto weighted = 0.0, total = 0.0;

        // Bin 0 is left out so that a constant offset does not weigh on the centroid; its
        // magnitude stays 0.
        for (size_t k = 1; k < size / 2; ++k)
        {
            magnitude[k] = std::abs (spectrum[k]);
            weighted += static_cast<double> (k) * binHz * magnitude[k];
            total += magnitude[k];
        }

        result.centroid = total > 0.0 ? weighted / total : 0.0;

        // a pitched take's peak is a sharp line; noise has no line, so its spectrum is first averaged
        // over +-6 % of frequency (1/6 octave) and the strongest band of it is reported
        const auto firstBin = static_cast<size_t> (std::ceil (settings.bandLow / binHz));
        // Stopping two bins short of the half spectrum leaves a right-hand neighbour for the
        // parabola to read.
        const auto lastBin = std::min (size / 2 - 2, static_cast<size_t> (settings.bandHigh / binHz));
        auto searched = magnitude;

        if (! settings.pitched)
        {
            // Covers one bin beyond each side of the band, because the parabola may read those
            // neighbours and they must be averaged like the rest. Sums come from magnitude and go
            // to searched, so no average feeds into another. Bin 1000 averages 121 bins, 940 to
            // 1060.
            for (auto k = firstBin - 1; k <= lastBin + 1; ++k)
            {
                const auto halfWidth = static_cast<size_t> (0.06 * static_cast<double> (k));
                auto sum = 0.0;

                for (auto j = k - halfWidth; j <= std::min (k + halfWidth, size / 2 - 1); ++j)
                    sum += magnitude[j];

                searched[k] = sum / static_cast<double> (2 * halfWidth + 1);
            }
        }

        // Zero means that no bin has been chosen; if the band holds none, fundamental keeps its
        // default of 0.
        size_t bestBin = 0;

        for (auto k = firstBin; k <= lastBin; ++k)
            if (bestBin == 0 || searched[k] > searched[bestBin])
                bestBin = k;

        // a parabola through the peak bin and its neighbours, on a log scale, places it between bins
        if (bestBin > 0)
        {
            // The small addend keeps the logarithm finite for an empty bin. Logs of 1, 3 and 2
            // give an offset of 0.5 * (1 - 2) / (1 - 6 + 2), about 0.17 of a bin towards the
            // stronger neighbour, while three equal values give no offset.
            const auto a = std::log (searched[bestBin - 1] + 1.0e-30);
            const auto b = std::log (searched[bestBin] + 1.0e-30);
            const auto c = std::log (searched[bestBin + 1] + 1.0e-30);
            const auto denominator = a - 2.0 * b + c;
            const auto offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
            result.fundamental = (static_cast<double> (bestBin) + offset) * binHz;
        }

        const auto envelope = smoothedEnvelope (samples, static_cast<int> (0.005 * sampleRate));
        const auto peakAt = static_cast<size_t> (std::max_element (envelope.begin(), envelope.end()) - envelope.begin());
        const auto threshold = envelope[peakAt] * 0.01;
        auto lastAbove = peakAt;

        // Runs to the end instead of stopping at the first dip, so a later swell above the
        // threshold lengthens the decay.
        for (auto i = peakAt; i < envelope.size(); ++i)
            if (envelope[i] >= threshold)
                lastAbove = i;

        result.decayTo40Ms = 1000.0 * static_cast<double> (lastAbove - peakAt) / sampleRate;

        if (settings.trackPitch)
        {
            const auto track = pitchTrack (samples, sampleRate, settings.bandHigh);
            // Track times count from the start of the take, so the peak's time is added to both
            // windows.
            const auto peakSeconds = static_cast<double> (peakAt) / sampleRate;
            result.earlyPitch = medianPitch (track, peakSeconds + 0.005, peakSeconds + 0.025);
            result.latePitch = medianPitch (track, peakSeconds + 0.15, peakSeconds + 0.3);
        }

        return result;
    }

    double Analysis::similarity (const std::vector<double>& a, const std::vector<double>& b, int frames, int maxLag)
    {
        const auto n = static_cast<long> (std::min ({ static_cast<size_t> (frames), a.size(), b.size() }));
        auto aa = 0.0, bb = 0.0;

        for (long i = 0; i < n; ++i)
        {
            aa += a[(size_t) i] * a[(size_t) i];
            bb += b[(size_t) i] * b[(size_t) i];
        }

        // A silent window has nothing to correlate, and the division at the end would have a zero
        // divisor.
        if (aa <= 0.0 || bb <= 0.0)
            return 0.0;

        auto best = 0.0;

        // one window against the other moved by up to maxLag frames; what moves out of the window is left out
        for (long lag = -maxLag; lag <= maxLag; ++lag)
        {
            auto ab = 0.0;

            // The limits keep both i and i + lag inside the window. For n = 10, lag 3 pairs
            // a[0..6] with b[3..9], and lag -3 pairs a[3..9] with b[0..6].
            for (auto i = std::max (0L, -lag); i < std::min (n, n - lag); ++i)
                ab += a[(size_t) i] * b[(size_t) (i + lag)];

            best = std::max (best, std::abs (ab));
        }

        // Divides by the energy of the whole windows at each lag, so samples lost to the shift
        // lower the score and it cannot exceed 1 beyond rounding.
        return best / std::sqrt (aa * bb);
    }

    std::vector<PitchPoint> Analysis::pitchTrack (const std::vector<double>& samples, double sampleRate, double lowPassHz)
    {
        // fourth-order low-pass, run forwards and then backwards so the track keeps its timing
        auto filtered = samples;

        for (int pass = 0; pass < 2; ++pass)
        {
            // Fresh filters for each pass keep the forward run's memory out of the backward run. A
            // section's gain at lowPassHz equals its q, so one run gives about 0.707 there and
            // both together 0.5. The second reversal restores time order.
            auto first = Biquad::lowPass (sampleRate, lowPassHz, 0.5412);
            auto second = Biquad::lowPass (sampleRate, lowPassHz, 1.3066);

            for (auto& v : filtered)
                v = second.process (first.process (v));

            std::reverse (filtered.begin(), filtered.end());
        }

        const auto envelope = smoothedEnvelope (filtered, static_cast<int> (0.01 * sampleRate));
        const auto threshold = *std::max_element (envelope.begin(), envelope.end()) * 0.01;
        std::vector<PitchPoint> track;
        auto previousCrossing = -1.0;

        for (size_t i = 1; i < filtered.size(); ++i)
        {
            if (filtered[i - 1] < 0.0 && filtered[i] >= 0.0)
            {
                // Draws a straight line between the two samples to place the crossing: -1 followed
                // by 3 puts it a quarter of a frame after i - 1. The divisor cannot be zero, as
                // the first sample is below zero and the second is not.
                const auto crossing = static_cast<double> (i - 1) + filtered[i - 1] / (filtered[i - 1] - filtered[i]);

                if (previousCrossing >= 0.0 && envelope[i] >= threshold)
                    track.push_back ({ 0.5 * (crossing + previousCrossing) / sampleRate, sampleRate / (crossing - previousCrossing) });

                // Updated even when the reading was too quiet to keep, so the next period still
                // spans neighbouring crossings and not a gap.
                previousCrossing = crossing;
            }
        }

        return track;
    }

    double Analysis::medianPitch (const std::vector<PitchPoint>& track, double fromSeconds, double toSeconds)
    {
        std::vector<double> values;

        for (const auto& point : track)
            if (point.seconds >= fromSeconds && point.seconds <= toSeconds)
                values.push_back (point.hz);

        if (values.empty())
            return 0.0;

        std::sort (values.begin(), values.end());
        // An even count takes the upper of the two middle values: the third of four.
        return values[values.size() / 2];
    }
} // namespace SampleGen
