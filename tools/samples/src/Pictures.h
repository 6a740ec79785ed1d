#pragma once

#include "Analysis.h"
#include "Image.h"
#include "Instruments.h"

#include <string>
#include <vector>

namespace SampleGen
{
    /** The documents' pictures: a spectrogram of one take over the waveforms of all ten. */
    class Pictures
    {
    public:
        static Image instrumentSheet (const InstrumentInfo& info, const std::vector<std::vector<double>>& takes,
                                      const std::vector<std::string>& labels, int spectrogramTake);

        /** Log-frequency spectrogram; each row uses a Blackman window some periods of its own frequency
            long, so the low rows resolve a kick's pitch and the high rows a stick's attack.
        */
        static void drawSpectrogram (Image& image, int x, int y, int w, int h, const std::vector<double>& samples, double lowHz, double highHz, double cycles);

        /** Marks a measured pitch track over a spectrogram drawn with the same geometry. */
        static void drawPitchTrack (Image& image, int x, int y, int w, int h, const std::vector<PitchPoint>& track, int length, double lowHz, double highHz);

        /** Min and max per pixel column; framesShown lets takes of different lengths share a time scale. */
        static void drawWaveform (Image& image, int x, int y, int w, int h, const std::vector<double>& samples, int framesShown);
    };
} // namespace SampleGen
