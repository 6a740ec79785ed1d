/*
 * Builds the Markdown page on the samples as one string: an explanation of the columns, a summary
 * table with one line per instrument, then a section with picture link and take table for each
 * instrument. The small formatting helpers turn measurements into cells and into "low to high"
 * ranges over an instrument's takes. It measures nothing itself, so the rows must arrive complete,
 * including the closest-take figures that are worked out after all takes exist.
 */
#include "Report.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace SampleGen
{
    namespace
    {
        // The pattern must consume exactly one double, since the value is passed straight to
        // snprintf; results longer than the buffer are cut.
        std::string format (const char* pattern, double value)
        {
            char text[64];
            std::snprintf (text, sizeof (text), pattern, value);
            return text;
        }

        std::string withThousands (int value)
        {
            auto digits = std::to_string (value);

            // Works from the right so that the positions still to come are not shifted by the
            // commas already inserted: 1234567 becomes 1234,567 and then 1,234,567. Three digits
            // or fewer pass unchanged. A minus sign would be counted as a digit, so this is for
            // counts only.
            for (auto at = static_cast<int> (digits.size()) - 3; at > 0; at -= 3)
                digits.insert ((size_t) at, ",");

            return digits;
        }

        /** "low to high" over the ten takes of one measurement. */
        template <typename Field>
        std::string spread (const std::vector<TakeRow>& rows, const char* pattern, Field field)
        {
            // Starts from the first row, so the list must not be empty. The field function picks
            // the measurement, which lets one loop serve every column with a decimal format.
            auto low = field (rows.front()), high = low;

            for (const auto& row : rows)
            {
                low = std::min (low, field (row));
                high = std::max (high, field (row));
            }

            return format (pattern, low) + " to " + format (pattern, high);
        }

        // Apart from spread because frame counts are integers and are written with thousands
        // separators, which a printf pattern doesn't give. It needs at least one row too.
        std::string lengthSpread (const std::vector<TakeRow>& rows)
        {
            auto shortest = rows.front().analysis.length, longest = shortest;

            for (const auto& row : rows)
            {
                shortest = std::min (shortest, row.analysis.length);
                longest = std::max (longest, row.analysis.length);
            }

            return withThousands (shortest) + " to " + withThousands (longest);
        }
    } // namespace

    // rows[i] must hold the takes of instruments[i], in take order, because file names and numbers
    // in the tables come from the positions alone.
    std::string Report::markdown (const std::vector<InstrumentInfo>& instruments, const std::vector<std::vector<TakeRow>>& rows)
    {
        std::ostringstream out;

        // The comparison length, the lag and the similarity limit are filled in from the constants
        // the checks use. Other figures, such as the sixty takes, the sample rate and the pitch
        // windows, are plain text and have to be edited by hand when the code they describe
        // changes.
        out << "# The embedded drum samples\n\n"
            << "Sixty takes, ten for each instrument, synthesised by `tools/samples` from physical models: the modes of a "
               "membrane or a bar, each with its own decay, driven by the contact force of a beater, hand or stick, with the "
               "noise of the contact itself; the maracas are a cloud of seed impacts filtered by the gourd. Every file is "
               "mono 24-bit PCM at 44,100 Hz. This page and the pictures are written by the same tool; run "
               "`tools/samples/generate` to rebuild both.\n\n"
            << "Columns:\n\n"
            << "- **Fundamental**: the strongest peak of the whole take's spectrum within the instrument's band "
               "(for the maracas, which have no pitch, the strongest band of the spectrum smoothed over 1/6 octave: the gourd's resonance).\n"
            << "- **Centroid**: the magnitude-weighted mean frequency of the whole take.\n"
            << "- **To -40 dB**: time from the peak of the 5 ms RMS envelope to the last moment it is within 40 dB of that peak.\n"
            << "- **Peak**: the largest sample, in dB relative to full scale.\n"
            << "- **Closest take**: the other take of the instrument whose first " << format ("%.0f", 1000.0 * similaritySeconds)
            << " ms correlate best with this one's, and the size of that correlation (normalised, the best over moving one take "
               "against the other by up to "
            << format ("%.0f", 1000.0 * similarityLagSeconds) << " ms): a player never hits the same way twice, so no two takes correlate above "
            << format ("%.2f", similarityLimit) << ". The summary gives the highest of the instrument.\n"
            << "- **Pitch early / late** (bass drum): the median pitch from zero crossings of the low-passed take, "
               "5 to 25 ms and 150 to 300 ms after the peak: the drop of a head that the hit has stretched.\n\n";

        out << "## Summary\n\n"
            << "| Instrument | Fundamental (Hz) | Centroid (Hz) | To -40 dB (ms) | Peak (dBFS) | Length (frames) | Closest takes |\n"
            << "|---|---|---|---|---|---|---|\n";

        for (size_t i = 0; i < instruments.size(); ++i)
        {
            const auto& r = rows[i];
            // Cells run in the order of the header above. The last one is the highest
            // closestSimilarity among the takes, the figure nearest to the limit: takes at 0.812,
            // 0.874 and 0.790 show 0.874.
            out << "| " << instruments[i].name
                << " | " << spread (r, "%.1f", [] (const TakeRow& t)
                                    { return t.analysis.fundamental; })
                << " | " << spread (r, "%.0f", [] (const TakeRow& t)
                                    { return t.analysis.centroid; })
                << " | " << spread (r, "%.0f", [] (const TakeRow& t)
                                    { return t.analysis.decayTo40Ms; })
                << " | " << spread (r, "%.2f", [] (const TakeRow& t)
                                    { return t.analysis.peakDb; })
                << " | " << lengthSpread (r)
                << " | " << format ("%.3f", std::max_element (r.begin(), r.end(), [] (const TakeRow& a, const TakeRow& b)
                                                               { return a.closestSimilarity < b.closestSimilarity; })
                                                ->closestSimilarity)
                << " |\n";
        }

        for (size_t i = 0; i < instruments.size(); ++i)
        {
            const auto& info = instruments[i];
            // One named stroke is enough to give the whole table a Stroke column. This flag and
            // tracksPitch each steer the header, the separator line and every row, and all three
            // must agree or the cells shift against their headings.
            const auto hasStrokes = std::any_of (rows[i].begin(), rows[i].end(), [] (const TakeRow& row)
                                                 { return !row.stroke.empty(); });
            // The link is relative, so the picture has to lie in the same folder as the page,
            // under the name that main gives it.
            out << "\n## " << info.name << "\n\n"
                << "![" << info.name << ": spectrogram of take 1 and the waveforms of all ten](samples-" << info.stem << ".png)\n\n"
                << "| File |" << (hasStrokes ? " Stroke |" : "") << " Force | Fundamental (Hz) | Centroid (Hz) | To -40 dB (ms) | Peak (dBFS) | Length (frames) | Closest take |"
                << (info.tracksPitch ? " Pitch early / late (Hz) |" : "") << "\n"
                << "|---|" << (hasStrokes ? "---|" : "") << "---|---|---|---|---|---|---|" << (info.tracksPitch ? "---|" : "") << "\n";

            for (size_t take = 0; take < rows[i].size(); ++take)
            {
                const auto& row = rows[i][take];
                // Repeats the naming of the WAV files in main, where numbers also start at 1. The
                // cell is left open here, as each following cell begins with its own bar.
                out << "| tamborell_" << info.stem << (take + 1) << ".wav";

                // A take without a stroke name still writes its cell, left empty, when another
                // take of the instrument has one.
                if (hasStrokes)
                    out << " | " << row.stroke;

                out << " | " << format ("%.2f", row.force)
                    << " | " << format ("%.1f", row.analysis.fundamental)
                    << " | " << format ("%.0f", row.analysis.centroid)
                    << " | " << format ("%.0f", row.analysis.decayTo40Ms)
                    << " | " << format ("%.2f", row.analysis.peakDb)
                    << " | " << withThousands (row.analysis.length)
                    << " | " << row.closestTake << ": " << format ("%.3f", row.closestSimilarity) << " |";

                // The text before this has already closed the row with a bar, so the optional last
                // cell adds only its content and a closing bar.
                if (info.tracksPitch)
                    out << " " << format ("%.1f", row.analysis.earlyPitch) << " / " << format ("%.1f", row.analysis.latePitch) << " |";

                out << "\n";
            }
        }

        return out.str();
    }
} // namespace SampleGen
