// The six instruments in the order every per-instrument array, grid row, key list and
// parameter group of the engine uses.
#pragma once

#include <array>

namespace tamborell
{
    inline constexpr int numInstruments = 6;
    inline constexpr int numSteps = 32;

    // The notes that start and stop the sequencer until the user maps others.
    inline constexpr int defaultStartNote = 72, defaultStopNote = 74;

    struct InstrumentInfo
    {
        const char* displayName; // "Bass Drum": parameter names and menus
        const char* keyPrefix;   // "BassDrum": state, pattern and settings keys
        int defaultNote;
    };

    inline constexpr std::array<InstrumentInfo, numInstruments> instruments {{
        { "Bass Drum", "BassDrum", 60 },
        { "Conga Low", "CongaLow", 62 },
        { "Conga High", "CongaHigh", 64 },
        { "Bongo", "Bongo", 65 },
        { "Claves", "Claves", 67 },
        { "Maracas", "Maracas", 69 },
    }};
}
