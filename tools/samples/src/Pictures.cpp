/*
 * Draws an instrument's sheet: a log-frequency spectrogram of one chosen take on top, a measured
 * pitch track over it where the instrument asks for one, and below it the waveforms of all takes
 * passed in, on a common time scale. instrumentSheet fixes the layout and hands each drawing
 * method its rectangle in pixels. The spectrogram, its grid and the pitch dots agree only because
 * they use the same rectangle, frequency limits and take length.
 */
#include "Pictures.h"

#include <algorithm>
#include <cmath>

namespace SampleGen
{
    namespace
    {
        constexpr Colour background { 18, 18, 24 };
        constexpr Colour axisText { 200, 200, 210 };
        constexpr Colour gridLine { 70, 70, 82 };
        constexpr Colour waveColour { 110, 200, 170 };
        constexpr double floorDb = -90.0;

        /** Dark to bright through purple, red and orange: quiet parts recede, loud partials stand out. */
        Colour heat (double x)
        {
            static constexpr double stops[][3] = { { 0, 0, 4 }, { 60, 15, 110 }, { 180, 50, 90 }, { 250, 140, 30 }, { 252, 250, 190 } };
            // Spreads 0 to 1 over the four gaps between the five stops. The index is held at 3 so
            // that x = 1 blends fully into the last stop instead of reading past it; x = 0.5
            // becomes 2.0 and gives the middle colour exactly.
            x = std::clamp (x, 0.0, 1.0) * 4.0;
            const auto i = std::min (3, static_cast<int> (x));
            const auto f = x - i;
            const auto mix = [&] (int c)
            { return static_cast<std::uint8_t> (std::lround (stops[i][c] + (stops[i + 1][c] - stops[i][c]) * f)); };
            return { mix (0), mix (1), mix (2) };
        }

        std::string frequencyLabel (double hz)
        {
            // Fractions are cut off, which suits the 1, 2, 5 grid: 2000 becomes "2K" and 500 stays
            // "500", but 1500 would read "1K".
            if (hz >= 1000.0)
                return std::to_string (static_cast<int> (hz / 1000.0)) + "K";

            return std::to_string (static_cast<int> (hz));
        }

        double framesToSeconds (int frames)
        {
            return static_cast<double> (frames) / sampleRate;
        }
    } // namespace

    // Computes each row on its own, by correlating the take with a windowed tone of that row's
    // frequency at every column. The time axis spans the whole take. It needs lowHz above 0, and w
    // and h above 1, because of the divisions by w - 1 and h - 1.
    void Pictures::drawSpectrogram (Image& image, int x, int y, int w, int h, const std::vector<double>& samples, double lowHz, double highHz, double cycles)
    {
        constexpr int minWindow = 512, maxWindow = 8192;
        const auto length = static_cast<int> (samples.size());

        for (int row = 0; row < h; ++row)
        {
            // Row 0 is highHz and the last row lowHz, with equal frequency ratios between rows:
            // from 50 to 5000 Hz, the middle of the picture is 500 Hz.
            const auto f = lowHz * std::pow (highHz / lowHz, 1.0 - static_cast<double> (row) / (h - 1));
            // The clamp bounds both the blur in time and the cost. With 20 cycles at 44,100 Hz, a
            // 100 Hz row would want 8820 samples and gets 8192, while a 10 kHz row would want 88
            // and gets 512.
            const auto window = std::clamp (static_cast<int> (cycles * sampleRate / f), minWindow, maxWindow);

            // Blackman-windowed complex exponential (its low sidelobes keep loud partials from smearing
            // down the picture), scaled so a full-scale sine reads 0 dB
            std::vector<double> kernelRe ((size_t) window), kernelIm ((size_t) window);
            auto windowSum = 0.0;

            for (int n = 0; n < window; ++n)
            {
                const auto phase = 2.0 * M_PI * (n + 0.5) / window;
                const auto blackman = 0.42 - 0.5 * std::cos (phase) + 0.08 * std::cos (2.0 * phase);
                windowSum += blackman;
                kernelRe[(size_t) n] = blackman * std::cos (2.0 * M_PI * f * n / sampleRate);
                kernelIm[(size_t) n] = -blackman * std::sin (2.0 * M_PI * f * n / sampleRate);
            }

            for (int column = 0; column < w; ++column)
            {
                const auto centre = static_cast<int> (static_cast<double> (column) / (w - 1) * length);
                const auto first = centre - window / 2;
                auto re = 0.0, im = 0.0;

                // Window samples that fall before the start or after the end of the take are
                // skipped and so count as silence. windowSum is not reduced for them, so the first
                // and last columns read lower than a full window would.
                for (int n = std::max (0, -first); n < window && first + n < length; ++n)
                {
                    const auto s = samples[(size_t) (first + n)];
                    re += s * kernelRe[(size_t) n];
                    im += s * kernelIm[(size_t) n];
                }

                // A full-scale sine correlates to half the window's sum, hence the factor 2. The
                // tiny addend keeps the logarithm finite in silence, at -240 dB.
                const auto level = 20.0 * std::log10 (2.0 * std::sqrt (re * re + im * im) / windowSum + 1.0e-12);
                // Maps -90 dB to 0 and 0 dB to 1, so -45 dB lands at 0.5; heat clamps whatever
                // lies outside.
                image.setPixel (x + column, y + row, heat ((level - floorDb) / -floorDb));
            }
        }

        // frequency grid: 1, 2, 5 in each decade
        for (auto decade = 1.0; decade < highHz; decade *= 10.0)
        {
            for (const auto step : { 1.0, 2.0, 5.0 })
            {
                const auto hz = decade * step;

                if (hz < lowHz || hz > highHz)
                    continue;

                // The inverse of the row-to-frequency formula above. drawPitchTrack uses the same
                // expression, so a change to the axis has to be made in all three places.
                const auto row = static_cast<int> (std::lround ((1.0 - std::log (hz / lowHz) / std::log (highHz / lowHz)) * (h - 1)));

                // Every fourth pixel only, so that the spectrogram stays visible under the line.
                for (int column = 0; column < w; column += 4)
                    image.setPixel (x + column, y + row, gridLine);

                const auto label = frequencyLabel (hz);
                image.drawText (x - 6 - Image::textWidth (label), y + row - 3, label, axisText);
            }
        }

        // time ticks every 100 ms, or 50 ms for the short takes
        const auto seconds = framesToSeconds (length);
        const auto tickMs = seconds < 0.6 ? 50 : 100;

        for (int ms = 0; ms <= static_cast<int> (seconds * 1000.0); ms += tickMs)
        {
            const auto column = static_cast<int> (std::lround (ms / 1000.0 / seconds * (w - 1)));
            image.fillRect (x + column, y + h, 1, 4, axisText);
            const auto label = std::to_string (ms);
            image.drawText (x + column - Image::textWidth (label) / 2, y + h + 7, label, axisText);
        }
    }

    // The length is the frame count of the take shown in the spectrogram; with another value the
    // dots would drift along the time axis.
    void Pictures::drawPitchTrack (Image& image, int x, int y, int w, int h, const std::vector<PitchPoint>& track, int length, double lowHz, double highHz)
    {
        for (const auto& point : track)
        {
            const auto column = static_cast<int> (std::lround (point.seconds * sampleRate / length * (w - 1)));
            const auto row = static_cast<int> (std::lround ((1.0 - std::log (point.hz / lowHz) / std::log (highHz / lowHz)) * (h - 1)));

            // Pitches above or below the picture's range are dropped, not moved to its edge.
            if (row >= 0 && row < h)
                image.fillRect (x + column - 1, y + row - 1, 3, 3, { 120, 230, 255 });
        }
    }

    void Pictures::drawWaveform (Image& image, int x, int y, int w, int h, const std::vector<double>& samples, int framesShown)
    {
        const auto middle = y + h / 2;
        image.fillRect (x, y, w, h, { 28, 28, 36 });
        image.fillRect (x, middle, w, 1, gridLine);

        for (int column = 0; column < w; ++column)
        {
            // A column's end is computed just like the next column's start, so no frame is skipped
            // or counted twice. With fewer frames than columns some ranges are empty and draw a
            // single pixel on the middle line.
            const auto first = static_cast<size_t> (static_cast<double> (column) / w * framesShown);
            const auto last = static_cast<size_t> (static_cast<double> (column + 1) / w * framesShown);

            // A take shorter than framesShown ends here and leaves the rest of its strip as the
            // bare middle line.
            if (first >= samples.size())
                break;

            // Starting from zero makes each bar touch the middle line, even where all samples of a
            // column have the same sign.
            auto low = 0.0, high = 0.0;

            for (auto i = first; i < std::min (last, samples.size()); ++i)
            {
                low = std::min (low, samples[i]);
                high = std::max (high, samples[i]);
            }

            // The - 1 keeps full scale inside the strip: for a height of 64, a sample of 1.0
            // reaches 31 pixels up from the middle at 32.
            const auto top = middle - static_cast<int> (std::lround (high * (h / 2 - 1)));
            const auto bottom = middle - static_cast<int> (std::lround (low * (h / 2 - 1)));
            image.fillRect (x + column, top, 1, std::max (1, bottom - top + 1), waveColour);
        }
    }

    // spectrogramTake counts from 0 and must be a valid index into both takes and labels; there
    // must be a label for each take.
    Image Pictures::instrumentSheet (const InstrumentInfo& info, const std::vector<std::vector<double>>& takes,
                                     const std::vector<std::string>& labels, int spectrogramTake)
    {
        constexpr int width = 960, left = 64, right = 16;
        constexpr int spectrogramTop = 44, spectrogramHeight = 300;
        constexpr int stripsTop = spectrogramTop + spectrogramHeight + 56, stripHeight = 64, stripGap = 16;
        // Room for five rows of two strips: 400 + 5 * 80 + 4 = 804 pixels. More than ten takes
        // would need a taller sheet.
        constexpr int height = stripsTop + 5 * (stripHeight + stripGap) + 4;
        const auto plotWidth = width - left - right;

        Image image (width, height, background);
        image.drawText (left, 12, info.name + " - take " + std::to_string (spectrogramTake + 1) + " " + labels[(size_t) spectrogramTake], { 255, 255, 255 }, 2);
        image.drawText (left + plotWidth - Image::textWidth ("spectrogram, dB re full scale 0 to -90"), 18, "spectrogram, dB re full scale 0 to -90", axisText);

        const auto& shown = takes[(size_t) spectrogramTake];
        drawSpectrogram (image, left, spectrogramTop, plotWidth, spectrogramHeight, shown, info.spectrogramLow, info.spectrogramHigh, info.spectrogramCycles);

        if (info.tracksPitch)
        {
            const auto track = Analysis::pitchTrack (shown, sampleRate, info.bandHigh);
            drawPitchTrack (image, left, spectrogramTop, plotWidth, spectrogramHeight, track, static_cast<int> (shown.size()), info.spectrogramLow, info.spectrogramHigh);
            image.drawText (left + 8, spectrogramTop + 8, "dots: pitch from zero crossings", { 120, 230, 255 });
        }
        image.drawText (left - 54, spectrogramTop - 12, "Hz", axisText);
        image.drawText (left + plotWidth - Image::textWidth ("time (ms)"), spectrogramTop + spectrogramHeight + 20, "time (ms)", axisText);

        // the ten takes on one time scale, so different lengths and decays compare at a glance
        auto longest = 0;

        // The longest take sets the scale of every strip, so a take half as long fills half of its
        // strip.
        for (const auto& take : takes)
            longest = std::max (longest, static_cast<int> (take.size()));

        image.drawText (left, stripsTop - 16, "waveforms of the ten takes, " + std::to_string (static_cast<int> (std::lround (framesToSeconds (longest) * 1000.0))) + " ms across", axisText);
        // Two strips and the gap between them fill the plot width: (880 - 16) / 2 = 432 pixels
        // each.
        const auto stripWidth = (plotWidth - stripGap) / 2;

        for (size_t i = 0; i < takes.size(); ++i)
        {
            // Fills the strips row by row, odd take numbers on the left: index 3, labelled 4, is
            // the right strip of the second row.
            const auto column = static_cast<int> (i % 2), row = static_cast<int> (i / 2);
            const auto sx = left + column * (stripWidth + stripGap);
            const auto sy = stripsTop + row * (stripHeight + stripGap);
            drawWaveform (image, sx, sy, stripWidth, stripHeight, takes[i], longest);
            image.drawText (sx + 4, sy + 4, std::to_string (i + 1) + " " + labels[i], axisText);
        }

        return image;
    }
} // namespace SampleGen
