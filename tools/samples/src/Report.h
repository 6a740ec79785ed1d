#pragma once

#include "Analysis.h"
#include "Instruments.h"

#include <string>
#include <vector>

namespace SampleGen
{
    /** What the report shows for one take. */
    struct TakeRow
    {
        std::string stroke;
        double force = 0.0;
        TakeAnalysis analysis;
        double closestSimilarity = 0.0; // the largest similarity of its start to another take's
        int closestTake = 0;             // which take that is, from 1
    };

    /** Writes the sample set's analysis as Markdown: a summary per instrument, then every take. */
    class Report
    {
    public:
        static std::string markdown (const std::vector<InstrumentInfo>& instruments, const std::vector<std::vector<TakeRow>>& rows);
    };
} // namespace SampleGen
