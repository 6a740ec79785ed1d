#pragma once

#include <string>
#include <vector>

namespace SampleGen
{
    constexpr double sampleRate = 44100.0;
    constexpr int numTakes = 10;

    /** Where a take played at full force peaks (dBFS), before its instrument's own level in the kit.
        The plug-in plays its takes at about unity gain, and up to four instruments meet on a step of
        its default pattern: this leaves that pattern room below full scale.
    */
    constexpr double kitLevelDb = -6.5;

    /** The range every take's peak must lie in: the instruments' levels about the kit's, and the
        2.5 dB between a soft hit and a hard one. */
    constexpr double lowestPeakDb = kitLevelDb - 4.5, highestPeakDb = kitLevelDb + 1.0;

    /** What the generator and its analysis need to know about one instrument. */
    struct InstrumentInfo
    {
        std::string stem;                       // file and resource names are built from it
        std::string name;                       // for the documents
        std::vector<int> lengths;               // frames of each take, within the instrument's range
        int minLength, maxLength;               // the range every take must lie in
        double bandLow, bandHigh;               // where the analysis looks for the fundamental (Hz)
        double expectedLow, expectedHigh;       // where that fundamental has to be for the drum to be right
        double spectrogramLow, spectrogramHigh; // frequency range of the pictures (Hz)
        double spectrogramCycles;               // window length in periods: fewer show a fast glide better
        bool pitched;                           // false for the maracas: a noise with resonances, not a pitch
        bool tracksPitch;                       // whether the pictures and the report follow the pitch over time
        double levelDb;                         // its hardest hit against the kit's level: the balance of the kit
    };

    /** One synthesised take before it is quantised. */
    struct Take
    {
        std::vector<double> samples;   // normalised, DC-free, faded to silence at the end
        std::string stroke;            // how it was played ("open", "slap", "muted"), empty where there is one way
        double force = 0.0;            // 0.55 (soft) to 1 (hard): sets the brightness and the peak level
        double peakDb = 0.0;           // the level the take was normalised to (dBFS)
        double tailBeforeFadeDb = 0.0; // peak of the last 10 ms before the end fade, to prove the decay is natural
    };

    /** The six instruments, in the plug-in's instrument order. */
    const std::vector<InstrumentInfo>& getInstruments();

    /** Synthesises take 0 to 9 of an instrument; the same arguments always give the same samples. */
    Take synthesiseTake (int instrument, int take);
} // namespace SampleGen
