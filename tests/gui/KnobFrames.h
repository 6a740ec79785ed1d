// Which filmstrip frame a knob shows on the screen, read from a screenshot against the skin's
// own picture of the knob, and the frame a value should show.
#pragma once

#include "GuiDriver.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tamborell::gui
{
    /** Where the window places a knob, one filmstrip frame in size, and its skin picture. */
    struct KnobPlace
    {
        const char* filmstrip;
        juce::Rectangle<float> area;
    };

    inline const KnobPlace driveKnob { "19-drive.png", { 763.0f, 82.0f, 103.0f, 88.0f } };

    /** Drive's index among the parameters the plug-in lists. */
    constexpr int driveIndex = 24;

    constexpr int framesPerFilmstrip = 65;

    inline juce::Image skinPicture (const char* fileName)
    {
        return juce::PNGImageFormat::loadFrom (juce::File (TAMBORELL_SKIN_DIR).getChildFile (fileName));
    }

    /** The frame the knob shows for a normalised value: only the maximum reaches the last one. */
    inline int frameForValue (float value)
    {
        return juce::jlimit (0, framesPerFilmstrip - 1, (int) std::floor ((framesPerFilmstrip - 1) * (double) value + 0.000001));
    }

    /** The filmstrip frame that a knob's area of a screenshot (at scale 1) matches best, judged on
        the frame's opaque pixels, which the window copies unchanged. */
    inline int frameShown (const Screenshot& shot, const DesignMapping& mapping, const KnobPlace& knob, const juce::Image& filmstrip)
    {
        const auto origin = mapping.toScreen (knob.area.getTopLeft());
        const auto frameHeight = filmstrip.getHeight() / framesPerFilmstrip;
        const juce::Image::BitmapData strip (filmstrip, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData screen (shot.image, juce::Image::BitmapData::readOnly);

        const auto distance = [] (juce::Colour a, juce::Colour b)
        {
            return juce::jmax (std::abs (a.getRed() - b.getRed()),
                               std::abs (a.getGreen() - b.getGreen()),
                               std::abs (a.getBlue() - b.getBlue()));
        };

        auto best = -1;
        auto bestMismatch = std::numeric_limits<long>::max();

        for (int frame = 0; frame < framesPerFilmstrip; ++frame)
        {
            long mismatch = 0;

            for (int y = 0; y < frameHeight; ++y)
            {
                for (int x = 0; x < filmstrip.getWidth(); ++x)
                {
                    const auto expected = strip.getPixelColour (x, frame * frameHeight + y);

                    if (expected.getAlpha() == 255)
                        mismatch += distance (expected, screen.getPixelColour (origin.x + x, origin.y + y));
                }
            }

            if (mismatch < bestMismatch)
            {
                bestMismatch = mismatch;
                best = frame;
            }
        }

        return best;
    }
}
