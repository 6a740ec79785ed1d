// The sixty recordings built into the plug-in, addressed by instrument and slot.
#pragma once

#include "Instrument.h"

namespace tamborell
{
    inline constexpr int samplesPerInstrument = 10;

    struct EmbeddedSample
    {
        const void* data;
        int size;
    };

    /** The stem of an instrument's recordings ("bassdrum"), which also names its sounds. */
    const char* sampleStem (int instrument);

    EmbeddedSample embeddedSample (int instrument, int slot);
}
