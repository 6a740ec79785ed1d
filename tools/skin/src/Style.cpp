/*
 * Holds the skin's typefaces and its layout tables for knobs and buttons. loadFonts fills a
 * file-wide array once, and font() then builds sized fonts from it, so loading must come first.
 * The tables are constant and are built on the first call. Their index numbers are also the
 * positions in the image array that renderPreview reads, so table and array have to change
 * together.
 */
#include "Style.h"

namespace skin
{
    namespace
    {
        // Empty until loadFonts has run; font() picks an entry by the numeric value of Face.
        std::array<juce::Typeface::Ptr, 4> faces;

        // The order must follow the values of Face, because entry i is loaded into faces[i].
        const char* const faceFiles[] { "OpenSans-Regular.ttf", "OpenSans-Semibold.ttf",
                                        "OpenSans-Bold.ttf", "OpenSans-ExtraBold.ttf" };

        // Open Sans: ascender plus descender over the em square; JUCE sizes fonts by that sum.
        constexpr float openSansHeightPerEm = (2189.0f + 600.0f) / 2048.0f;
    }

    // In the same left-to-right order as the knob columns in knobPlaces().
    const char* const instrumentNames[6] { "Bass Drum", "Conga Low", "Conga High", "Bongo", "Claves", "Maracas" };

    // Stops at the first file that can't be read or made into a typeface. Faces loaded before that
    // stay in the array, so a false result means the set is incomplete and font() shouldn't be
    // used.
    bool loadFonts (const juce::File& folder)
    {
        for (size_t i = 0; i < faces.size(); ++i)
        {
            juce::MemoryBlock data;

            if (! folder.getChildFile (faceFiles[i]).loadFileAsData (data))
                return false;

            faces[i] = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

            if (faces[i] == nullptr)
                return false;
        }

        return true;
    }

    juce::Font font (Face face, float emPixels, float tracking)
    {
        juce::Font f (faces[(size_t) face]);
        // JUCE heights span ascender plus descender, not the em. An em of 10 pixels therefore
        // becomes a height of about 13.62.
        f.setHeight (emPixels * openSansHeightPerEm);
        // JUCE takes this as a proportion of the font height, so the spacing grows with the text:
        // 0.05 at height 13.62 adds about 0.68 pixels per character.
        f.setExtraKerningFactor (tracking);
        return f;
    }

    // Numbering starts at 1 because image 0 is the background. The axis in the last two columns is
    // in window pixels like the frame position, so their difference is the place inside the frame:
    // 279 - 243 = 36 for a volume knob. Pan knobs differ from the rotaries, with 110 - 96 = 14.
    // Moving a frame without its axis shifts the knob within its picture.
    const std::array<KnobPlace, 21>& knobPlaces()
    {
        // Volume and pitch rotaries turn about a point 36 pixels below the frame's top, the master
        // 40; every knob of one instrument shares its column's axis, whatever its frame width.
        static const std::array<KnobPlace, 21> places {{
            {  1, "bassdrum-volume",  KnobKind::volume,  45, 243, 104, 88, columnCentres[0], 279.0f },
            {  2, "bassdrum-pan",     KnobKind::pan,     50,  96,  97, 37, columnCentres[0], 110.0f },
            {  3, "bassdrum-pitch",   KnobKind::pitch,   54, 140,  91, 88, columnCentres[0], 176.0f },
            {  4, "congalow-volume",  KnobKind::volume, 174, 243,  89, 88, columnCentres[1], 279.0f },
            {  5, "congalow-pan",     KnobKind::pan,    169,  96, 102, 37, columnCentres[1], 110.0f },
            {  6, "congalow-pitch",   KnobKind::pitch,  174, 140,  89, 88, columnCentres[1], 176.0f },
            {  7, "congahigh-volume", KnobKind::volume, 290, 243,  94, 88, columnCentres[2], 279.0f },
            {  8, "congahigh-pan",    KnobKind::pan,    293,  96, 100, 37, columnCentres[2], 110.0f },
            {  9, "congahigh-pitch",  KnobKind::pitch,  292, 140,  94, 88, columnCentres[2], 176.0f },
            { 10, "bongo-volume",     KnobKind::volume, 411, 243,  94, 88, columnCentres[3], 279.0f },
            { 11, "bongo-pan",        KnobKind::pan,    410,  96, 101, 37, columnCentres[3], 110.0f },
            { 12, "bongo-pitch",      KnobKind::pitch,  411, 140,  92, 88, columnCentres[3], 176.0f },
            { 13, "claves-volume",    KnobKind::volume, 531, 243,  94, 88, columnCentres[4], 279.0f },
            { 14, "claves-pan",       KnobKind::pan,    528,  96, 106, 37, columnCentres[4], 110.0f },
            { 15, "claves-pitch",     KnobKind::pitch,  530, 140,  94, 88, columnCentres[4], 176.0f },
            { 16, "maracas-volume",   KnobKind::volume, 651, 243,  96, 88, columnCentres[5], 279.0f },
            { 17, "maracas-pan",      KnobKind::pan,    648,  96, 101, 37, columnCentres[5], 110.0f },
            { 18, "maracas-pitch",    KnobKind::pitch,  646, 140, 104, 88, columnCentres[5], 176.0f },
            { 19, "drive",            KnobKind::effect, 763,  82, 103, 88, effectsCentreX,   118.0f },
            { 20, "reverb",           KnobKind::effect, 764, 184, 103, 88, effectsCentreX,   220.0f },
            { 21, "master",           KnobKind::master, 764, 286, 110, 100, effectsCentreX,  326.0f },
        }};

        return places;
    }

    // Only the master gets the larger set; every other kind, pan included, falls through to the
    // common one.
    RotaryGeometry rotaryGeometry (KnobKind kind)
    {
        if (kind == KnobKind::master)
            return { 31.0f, 24.0f, 17.5f };

        return { 27.0f, 20.5f, 15.0f };
    }

    // Each entry names the "on" image first, then the "off" image. The numbers continue after the
    // last knob, 21, and renderPreview repeats them as literals, so renumbering here has to be
    // done there too.
    const std::array<ButtonPair, 7>& buttonPairs()
    {
        static const std::array<ButtonPair, 7> pairs {{
            { 22, 23, "power",     64, 41 },
            { 24, 25, "play",      41, 41 },
            { 26, 27, "mute",      16, 14 },
            { 28, 29, "solo",      16, 14 },
            { 30, 31, "randomize", 23, 14 },
            { 32, 33, "cycle",     21, 13 },
            { 34, 35, "clear",     20, 13 },
        }};

        return pairs;
    }
}
