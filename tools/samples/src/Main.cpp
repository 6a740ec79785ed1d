// Synthesises the plug-in's sixty drum samples, checks them, and writes their analysis and pictures.
//
//     tamborell-samples --samples <folder for the WAV files> --docs <folder for samples.md and the PNGs>
//                       [--inspect <folder>]   (a spectrogram of every take, for tuning the models)

#include "Analysis.h"
#include "Instruments.h"
#include "Pictures.h"
#include "Random.h"
#include "Report.h"
#include "WavWriter.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace SampleGen;

namespace
{
    // Folder names as typed on the command line. An empty string means the option was not given,
    // which is allowed for inspectFolder alone.
    struct Options
    {
        std::string samplesFolder, docsFolder, inspectFolder;
    };

    // Reads the arguments as name and value pairs in any order; when a name is repeated, the last
    // value wins. An unknown name ends the parse with false.
    bool parseOptions (int argc, char** argv, Options& options)
    {
        // The bound i + 1 < argc keeps argv[i + 1] inside the array, so a name without a value is
        // not looked at here but left to the parity test below.
        for (int i = 1; i + 1 < argc; i += 2)
        {
            const std::string name = argv[i];

            if (name == "--samples")
                options.samplesFolder = argv[i + 1];
            else if (name == "--docs")
                options.docsFolder = argv[i + 1];
            else if (name == "--inspect")
                options.inspectFolder = argv[i + 1];
            else
                return false;
        }

        // argc counts the program's own name, so complete pairs make it odd: "--samples a --docs
        // b" gives 5, and a trailing "--inspect" with no folder gives 6 and is refused.
        return argc % 2 == 1 && !options.samplesFolder.empty() && !options.docsFolder.empty();
    }

    /** Everything a take must satisfy to be shipped; each failure is described in one line. */
    std::vector<std::string> checkTake (const InstrumentInfo& info, const Take& take, const TakeAnalysis& a)
    {
        std::vector<std::string> problems;
        // Appends one line made of the message and the measured value. The checks below don't stop
        // at the first failure, so one take can report several; snprintf cuts a line that would
        // exceed the buffer.
        const auto fail = [&problems] (const std::string& what, double value)
        {
            char text[160];
            std::snprintf (text, sizeof (text), "%s (%.6g)", what.c_str(), value);
            problems.push_back (text);
        };

        // The limits themselves are accepted, here and in the two range checks that follow.
        if (a.length < info.minLength || a.length > info.maxLength)
            fail ("length outside its range", a.length);

        if (a.fundamental < info.expectedLow || a.fundamental > info.expectedHigh)
            fail ("fundamental outside the instrument's range", a.fundamental);

        if (a.peakDb < lowestPeakDb || a.peakDb > highestPeakDb)
            fail ("peak outside the kit's range (dBFS)", a.peakDb);

        // dither moves a peak by far less than this; more means the level was not applied
        if (std::abs (a.peakDb - take.peakDb) > 0.01)
            fail ("peak not at the take's level (dBFS)", a.peakDb);

        // -60 dBFS is a thousandth of full scale. This is measured on the finished take, after its
        // end fade.
        if (a.tailDb > -60.0)
            fail ("last 10 ms not below -60 dBFS", a.tailDb);

        // The fade alone could bring a take that was cut too early under the limit above, so the
        // level before the fade is held to a bound of its own, about 0.003 of full scale.
        if (take.tailBeforeFadeDb > -50.0)
            fail ("still sounding when the end fade starts (dBFS)", take.tailBeforeFadeDb);

        // The mean has to stay under a ten-thousandth of full scale, which is -80 dB.
        if (std::abs (a.meanOfFullScale) >= 1.0e-4)
            fail ("DC offset", a.meanOfFullScale);

        // seeds in a gourd sound mostly above 3 kHz
        if (! info.pitched && a.centroid <= 3000.0)
            fail ("centroid of the shaker not above 3 kHz", a.centroid);

        return problems;
    }

    // Turns the integer samples back into fractions of full scale, so that analysis, comparison
    // and pictures work on the values that go into the WAV file and not on the synthesiser's
    // unrounded output.
    std::vector<double> toDouble (const std::vector<std::int32_t>& quantised)
    {
        std::vector<double> out;
        out.reserve (quantised.size());

        for (const auto v : quantised)
            out.push_back (v / WavWriter::fullScale);

        return out;
    }
} // namespace

// Returns 2 for a wrong command line, 1 for a file that can't be written or a sample set with
// problems, and 0 otherwise. A failed write ends the run at once, while failed checks are only
// counted, so that a single run reports them all.
int main (int argc, char** argv)
{
    Options options;

    if (!parseOptions (argc, argv, options))
    {
        std::fprintf (stderr, "usage: %s --samples <folder> --docs <folder> [--inspect <folder>]\n", argv[0]);
        return 2;
    }

    const auto& instruments = getInstruments();
    const WavWriter writer (static_cast<int> (sampleRate));
    std::vector<std::vector<TakeRow>> rows;
    auto numProblems = 0;

    for (size_t i = 0; i < instruments.size(); ++i)
    {
        const auto& info = instruments[i];
        std::vector<std::vector<double>> written;
        std::vector<std::string> labels;
        // Each instrument adds its row list before its takes are made, which keeps rows[i] in step
        // with instruments[i]; the report pairs the two by index.
        rows.emplace_back();

        for (int t = 0; t < numTakes; ++t)
        {
            const auto take = synthesiseTake (static_cast<int> (i), t);
            // The dither seed hashes the stem with "/dither" and the take number, as in
            // "<stem>/dither#1" for t = 0. It therefore repeats from run to run, yet differs
            // between takes and from a seed made of the stem alone.
            const auto quantised = WavWriter::quantise (take.samples, Random::seedFor (info.stem + "/dither", t + 1));
            const auto path = options.samplesFolder + "/tamborell_" + info.stem + std::to_string (t + 1) + ".wav";

            if (!writer.write (path, quantised))
            {
                std::fprintf (stderr, "cannot write %s\n", path.c_str());
                return 1;
            }

            // An empty string from verify means no complaint; any other text is printed and
            // counted, and the take is still analysed.
            if (const auto problem = writer.verify (path, quantised.size()); !problem.empty())
            {
                std::fprintf (stderr, "%s: %s\n", path.c_str(), problem.c_str());
                ++numProblems;
            }

            written.push_back (toDouble (quantised));
            const auto analysis = Analysis::analyse (written.back(), sampleRate, { info.bandLow, info.bandHigh, info.pitched, info.tracksPitch });

            for (const auto& problem : checkTake (info, take, analysis))
            {
                std::fprintf (stderr, "%s take %d: %s\n", info.stem.c_str(), t + 1, problem.c_str());
                ++numProblems;
            }

            std::printf ("%-10s %2d %-6s f0 %7.1f Hz  centroid %5.0f Hz  -40dB %4.0f ms  peak %6.2f dBFS  tail %6.1f (natural %6.1f) dBFS  %d frames  pitch %.1f -> %.1f\n",
                         info.stem.c_str(), t + 1, take.stroke.c_str(), analysis.fundamental, analysis.centroid, analysis.decayTo40Ms,
                         analysis.peakDb, analysis.tailDb, take.tailBeforeFadeDb, analysis.length, analysis.earlyPitch, analysis.latePitch);

            // The row's closestSimilarity and closestTake are filled in further down, once all
            // takes of the instrument exist to be compared.
            rows.back().push_back ({ take.stroke, take.force, analysis });
            labels.push_back (take.stroke);

            // Runs after this take's samples and label have been stored, because the sheet reads
            // both at index t. Its waveform strips show only the takes made so far: one for t = 0,
            // three for t = 2.
            if (!options.inspectFolder.empty())
            {
                const auto single = Pictures::instrumentSheet (info, written, labels, t);
                single.writePng (options.inspectFolder + "/" + info.stem + std::to_string (t + 1) + ".png");
            }
        }

        // every pair of the ten: a player never hits the same way twice
        auto& instrumentRows = rows.back();

        for (int a = 0; a < numTakes; ++a)
        {
            // Starting at a + 1 visits each pair once and never compares a take with itself: 45
            // comparisons for ten takes.
            for (int b = a + 1; b < numTakes; ++b)
            {
                const auto similarity = Analysis::similarity (written[(size_t) a], written[(size_t) b], static_cast<int> (similaritySeconds * sampleRate), static_cast<int> (similarityLagSeconds * sampleRate));

                // One similarity value serves both takes of the pair, so it is offered to each as
                // its closest match. The strict comparison keeps the earlier partner on a tie, and
                // the partner is stored counting from 1, as in the file names.
                for (const auto& [one, other] : { std::pair (a, b), std::pair (b, a) })
                {
                    if (similarity > instrumentRows[(size_t) one].closestSimilarity)
                    {
                        instrumentRows[(size_t) one].closestSimilarity = similarity;
                        instrumentRows[(size_t) one].closestTake = other + 1;
                    }
                }

                if (similarity > similarityLimit)
                {
                    std::fprintf (stderr, "%s takes %d and %d: nearly one recording (similarity %.4f)\n", info.stem.c_str(), a + 1, b + 1, similarity);
                    ++numProblems;
                }
            }
        }

        for (int t = 0; t < numTakes; ++t)
            std::printf ("%-10s %2d closest to take %2d: %.4f\n", info.stem.c_str(), t + 1, instrumentRows[(size_t) t].closestTake, instrumentRows[(size_t) t].closestSimilarity);

        // The report links this file as samples-<stem>.png and captions it as take 1, so the name
        // and the index 0 have to change together with the text there.
        const auto sheet = Pictures::instrumentSheet (info, written, labels, 0);

        if (!sheet.writePng (options.docsFolder + "/samples-" + info.stem + ".png"))
        {
            std::fprintf (stderr, "cannot write the picture of %s\n", info.stem.c_str());
            return 1;
        }
    }

    std::ofstream report (options.docsFolder + "/samples.md", std::ios::trunc);
    // A failed open already puts the stream in its fail state and turns the output into a no-op,
    // so the one test after it covers opening as well as writing.
    report << Report::markdown (instruments, rows);

    if (!report)
    {
        std::fprintf (stderr, "cannot write samples.md\n");
        return 1;
    }

    // Tested only now, so that the pictures and the report are there to look into the problems
    // with, even though the exit status is a failure.
    if (numProblems > 0)
    {
        std::fprintf (stderr, "%d problems in the sample set\n", numProblems);
        return 1;
    }

    return 0;
}
