/*
 * Answers lookups of built-in recordings and their name stems from two constant arrays that share
 * one instrument index. A returned entry holds only a pointer and a size, so the audio bytes are
 * not copied.
 */
#include "EmbeddedSamples.h"
#include "TamborellSamples.h"

namespace tamborell
{
    namespace
    {
       // Token pasting makes both names from one word: SAMPLE (bongo3) gives tamborell_bongo3_wav
       // and tamborell_bongo3_wavSize, so a misspelt recording fails to compile.
       #define SAMPLE(name) EmbeddedSample { TamborellSamples::tamborell_##name##_wav, TamborellSamples::tamborell_##name##_wavSize }

        // Rows must follow the order of the instruments array; a row or entry left out would still
        // compile, as a null pointer with size 0.
        const EmbeddedSample table[numInstruments][samplesPerInstrument] {
        { SAMPLE (bassdrum1), SAMPLE (bassdrum2), SAMPLE (bassdrum3), SAMPLE (bassdrum4), SAMPLE (bassdrum5),
          SAMPLE (bassdrum6), SAMPLE (bassdrum7), SAMPLE (bassdrum8), SAMPLE (bassdrum9), SAMPLE (bassdrum10) },
        { SAMPLE (congalow1), SAMPLE (congalow2), SAMPLE (congalow3), SAMPLE (congalow4), SAMPLE (congalow5),
          SAMPLE (congalow6), SAMPLE (congalow7), SAMPLE (congalow8), SAMPLE (congalow9), SAMPLE (congalow10) },
        { SAMPLE (congahigh1), SAMPLE (congahigh2), SAMPLE (congahigh3), SAMPLE (congahigh4), SAMPLE (congahigh5),
          SAMPLE (congahigh6), SAMPLE (congahigh7), SAMPLE (congahigh8), SAMPLE (congahigh9), SAMPLE (congahigh10) },
        { SAMPLE (bongo1), SAMPLE (bongo2), SAMPLE (bongo3), SAMPLE (bongo4), SAMPLE (bongo5),
          SAMPLE (bongo6), SAMPLE (bongo7), SAMPLE (bongo8), SAMPLE (bongo9), SAMPLE (bongo10) },
        { SAMPLE (claves1), SAMPLE (claves2), SAMPLE (claves3), SAMPLE (claves4), SAMPLE (claves5),
          SAMPLE (claves6), SAMPLE (claves7), SAMPLE (claves8), SAMPLE (claves9), SAMPLE (claves10) },
        { SAMPLE (maracas1), SAMPLE (maracas2), SAMPLE (maracas3), SAMPLE (maracas4), SAMPLE (maracas5),
          SAMPLE (maracas6), SAMPLE (maracas7), SAMPLE (maracas8), SAMPLE (maracas9), SAMPLE (maracas10) },
        };

       #undef SAMPLE

        const char* const stems[numInstruments] { "bassdrum", "congalow", "congahigh", "bongo", "claves", "maracas" };
    }

    const char* sampleStem (int instrument)
    {
        return stems[instrument];
    }

    // Slots count from 0 while recording names count from 1: instrument 1, slot 2 gives congalow3.
    // Neither index is checked, so callers keep them within 0 to 5 and 0 to 9.
    EmbeddedSample embeddedSample (int instrument, int slot)
    {
        return table[instrument][slot];
    }
}
