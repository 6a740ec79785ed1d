#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/*  The skin's one visual idea, in numbers: a warm charcoal hardware panel between walnut cheeks,
    lit from the top left, with ivory silkscreen captions and amber as the only light that a control
    gives off. Every picture takes its colours, fonts and positions from here, so the background's
    captions and scales line up with the knobs and buttons that the window lays over them.
*/
namespace skin
{
    //==============================================================================
    namespace colours
    {
        const juce::Colour panelLight   { 0xff37322d };
        const juce::Colour panel        { 0xff2c2824 };
        const juce::Colour panelDark    { 0xff201d1a };
        const juce::Colour railLight    { 0xff24211e };
        const juce::Colour rail         { 0xff1a1816 };
        const juce::Colour recess       { 0xff141211 };
        const juce::Colour recessDeep   { 0xff0c0b0a };
        const juce::Colour ivory        { 0xffe9dfcb };
        const juce::Colour ivoryDim     { 0xffa89f90 };
        const juce::Colour ivoryFaint   { 0xff6f685e };
        const juce::Colour amber        { 0xffffa928 };
        const juce::Colour amberHot     { 0xffffe2a6 };
        const juce::Colour amberDeep    { 0xffd9720b };
        const juce::Colour walnut       { 0xff4a2f1f };
        const juce::Colour walnutDark   { 0xff2a190f };
        const juce::Colour walnutLight  { 0xff6e4a30 };
    }

    //==============================================================================
    enum class Face
    {
        regular,
        semibold,
        bold,
        extraBold
    };

    /** Loads the Open Sans faces once; call before any drawing. Returns false if a face is missing. */
    bool loadFonts (const juce::File& folder);

    /** A font of the given face whose em square is emPixels high, with extra letter spacing. */
    juce::Font font (Face face, float emPixels, float tracking = 0.0f);

    //==============================================================================
    /** Where the window puts a knob and which of the three looks it has. */
    enum class KnobKind
    {
        volume,     // rotary, lit from the minimum
        pan,        // horizontal slide, lit from the centre
        pitch,      // rotary, lit from the centre
        effect,     // rotary, lit from the minimum
        master      // the larger rotary, lit from the minimum
    };

    struct KnobPlace
    {
        int index;              // skin image index
        const char* fileName;   // role part of the file name
        KnobKind kind;
        int x, y;               // top-left of the knob in the window
        int width, frameHeight;
        float centreX;          // where the knob's axis lies in the window
        float centreY;
    };

    constexpr int numFrames = 65;

    /** The 21 filmstrips in image order. */
    const std::array<KnobPlace, 21>& knobPlaces();

    /** The x of each instrument column's axis, in instrument order. */
    constexpr std::array<float, 6> columnCentres { 98.5f, 218.5f, 339.5f, 458.5f, 578.5f, 698.5f };
    constexpr float effectsCentreX = 815.5f;

    extern const char* const instrumentNames[6];

    //==============================================================================
    /** Radii of the rotary knobs: the lit ring, the rubber skirt and the metal cap. */
    struct RotaryGeometry
    {
        float ring, skirt, cap;
    };

    RotaryGeometry rotaryGeometry (KnobKind kind);

    /** The angle of a rotary's travel, radians clockwise from twelve o'clock. */
    constexpr float rotaryStart = -2.35619449f;
    constexpr float rotaryEnd   =  2.35619449f;

    /** The pan slide's thumb travels this far either side of its centre. */
    constexpr float panTravel = 33.0f;
    constexpr float panTrackY = 14.0f;      // within the 37-pixel frame

    //==============================================================================
    /** The buttons that the window places, with their images' indices. */
    struct ButtonPair
    {
        int onIndex, offIndex;
        const char* role;
        int width, height;
    };

    const std::array<ButtonPair, 7>& buttonPairs();

    /** Window positions of the sequencer section's controls. */
    namespace seq
    {
        const juce::Rectangle<int> power   { 24, 365, 64, 41 };
        const juce::Rectangle<int> play    { 96, 365, 41, 41 };
        const juce::Rectangle<int> dragMidi { 356, 366, 52, 34 };
        const juce::Rectangle<int> patternsButton { 160, 375, 85, 20 };
        const juce::Rectangle<int> tempoButton { 259, 375, 85, 20 };

        constexpr int gridX = 148, gridY = 410;
        constexpr int stepBarX = 146, stepBarY = 413;

        /** The top of grid row r (0 is the bass drum, at the bottom). */
        constexpr int rowTop (int row) { return gridY + 122 - 20 * row; }
        constexpr int cellLeft (int column) { return gridX + 2 + 20 * column; }
        constexpr int countLeft (int number) { return stepBarX + 4 + 20 * (number - 1); }

        constexpr int muteX = 101, soloX = 123, cycleX = 801, randomizeX = 831, clearX = 862;
        constexpr int rowButtonY (int row) { return 535 - 20 * row; }
        constexpr int muteY (int row) { return row == 5 ? 436 : rowButtonY (row); }
    }

    /** Window positions of the top bar. */
    namespace top
    {
        const juce::Rectangle<int> logo     { 28, 25, 230, 46 };
        const juce::Rectangle<int> boxLeft  { 321, 21, 322, 29 };
        const juce::Rectangle<int> boxRight { 804, 21, 92, 29 };
    }
}
