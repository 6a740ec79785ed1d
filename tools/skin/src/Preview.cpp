/*
 * Assembles a finished skin into one picture of the plug-in window, so that separately made images
 * can be judged together. The array passed in supplies the background, the knob strips and the
 * buttons by fixed index, while the step cells, count numbers, cursor and top-bar images are
 * rendered on the spot. Everything is painted back to front into a 915 x 585 image, and a zoom
 * above 1 resamples that image as a whole at the end. The text needs the typefaces, so loadFonts
 * has to succeed first.
 */
#include "Pictures.h"

namespace skin
{
    // Reads indexes 0 to 35: the background at 0, knob strips at 1 to 21 and button images at 22
    // to 35. The array therefore has to be filled in that order. zoom must be at least 1, because
    // it multiplies the size of the result.
    juce::Image renderPreview (const juce::Array<juce::Image>& images, bool buttonsOn, int zoom)
    {
        // The window at its design size, as the plug-in composes it: background, knobs, buttons.
        juce::Image window (juce::Image::ARGB, 915, 585, true);
        {
            juce::Graphics g (window);
            g.drawImageAt (images[0], 0, 0);

            for (const auto& knob : knobPlaces())
            {
                const auto& strip = images[knob.index];
                // Frames lie one below another, so frame 32 of an 88-pixel-high knob starts at row
                // 32 * 88 = 2816. The strip needs at least 33 frames for this cut to be complete.
                const auto frame = strip.getClippedImage ({ 0, 32 * knob.frameHeight, knob.width, knob.frameHeight });
                g.drawImageAt (frame, knob.x, knob.y);
            }

            // The first index is the "on" image and the second the "off" image, the same order as
            // in buttonPairs().
            const auto pick = [&] (int on, int off) { return images[buttonsOn ? on : off]; };
            g.drawImageAt (pick (22, 23), seq::power.getX(), seq::power.getY());
            g.drawImageAt (pick (24, 25), seq::play.getX(), seq::play.getY());

            for (int row = 0; row < 6; ++row)
            {
                // Alternate rows so one picture shows both states of every row button.
                const auto lit = buttonsOn == (row % 2 == 0);
                // With buttonsOn true, rows 0, 2 and 4 are lit; with false, rows 1, 3 and 5. The
                // two previews together show each row in both states.
                const auto state = [&] (int on, int off) { return images[lit ? on : off]; };
                g.drawImageAt (state (26, 27), seq::muteX, seq::muteY (row));
                g.drawImageAt (state (28, 29), seq::soloX, seq::rowButtonY (row));
                g.drawImageAt (state (32, 33), seq::cycleX, seq::rowButtonY (row));
                g.drawImageAt (state (30, 31), seq::randomizeX, seq::rowButtonY (row));
                g.drawImageAt (state (34, 35), seq::clearX, seq::rowButtonY (row));
            }

            // A plausible pattern in the grid and a 16-step count with the cursor on step 5.
            const juce::Image cells[2][2] { { renderStepCell (false, false), renderStepCell (false, true) },
                                            { renderStepCell (true, false), renderStepCell (true, true) } };
            const int steps = buttonsOn ? 32 : 16;

            for (int row = 0; row < 6; ++row)
            {
                for (int c = 0; c < steps; ++c)
                {
                    // Row 0 plays every fourth step and row 5 every step. The rows between light
                    // every fifth step, starting at their own number: row 2 at c = 2 gives 14 + 6
                    // = 20, divisible by 5, then again at 7 and 12.
                    const auto on = row == 0 ? (c % 4 == 0) : row == 5 ? true : ((c * 7 + row * 3) % 5 == 0);
                    // Set B colours the second half of each group of eight, so steps 4 to 7 and 12
                    // to 15 counted from zero.
                    g.drawImageAt (cells[(c % 8) >= 4][on], seq::cellLeft (c), seq::rowTop (row));
                }
            }

            // Count numbers start at 1, unlike the zero-based column c above. Those beyond the
            // pattern length are still drawn, in their off state.
            for (int n = 1; n <= 32; ++n)
                g.drawImageAt (renderStepCount (n, n <= steps), seq::countLeft (n), seq::stepBarY);

            g.drawImageAt (renderStepIndicator(), seq::stepBarX + 3 + 20 * 4, seq::stepBarY);

            // The top bar's own boxes and images, as the window draws them.
            for (auto box : { top::boxLeft, top::boxRight })
            {
                g.setColour (juce::Colour (0xff232323));
                g.fillRoundedRectangle (box.toFloat(), 3.0f);
                g.setColour (juce::Colour (0xff333535).withAlpha (0.7f));
                // Insetting by half a pixel puts the one-pixel line exactly on the outermost
                // pixels; the inset of 1.5 below puts the dark line on the next ring inwards.
                g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 3.0f, 1.0f);
                g.setColour (juce::Colour (0xff0a0a0b));
                g.drawRoundedRectangle (box.toFloat().reduced (1.5f), 2.0f, 1.0f);
            }

            // Top-bar images are made at twice their shown size, so both sides are halved here to
            // land at design size.
            const auto half = [&] (int index, int x, int y)
            {
                const auto img = renderTopBarImage (index);
                g.drawImage (img, juce::Rectangle<float> ((float) x, (float) y, (float) img.getWidth() / 2.0f, (float) img.getHeight() / 2.0f));
            };

            half (1, 323, 22);
            half (3, 323, 36);
            half (5, 547, 22);
            half (7, 579, 22);
            half (buttonsOn ? 8 : 9, 611, 22);
            half (buttonsOn ? 10 : 11, 809, 25);
            half (13, 839, 25);
            half (buttonsOn ? 15 : 14, 869, 25);

            g.setColour (juce::Colour (0xffb5bac0));
            // font() takes pixels per em and multiplies by about 1.362, so dividing first gives a
            // JUCE font height of about 14.
            g.setFont (font (Face::regular, 14.0f / 1.362f));
            g.drawText ("Patterns", juce::Rectangle<int> (159, 377, 85, 14), juce::Justification::centred);
            g.drawText ("Tempo: 1/32", juce::Rectangle<int> (259, 377, 85, 14), juce::Justification::centred);
            g.setColour (juce::Colour (0xffd2d2d2));
            g.setFont (font (Face::regular, 14.0f / 1.362f));
            g.drawText ("Latin Kit", juce::Rectangle<int> (350, 22, 190, 25), juce::Justification::centredLeft);
        }

        if (zoom == 1)
            return window;

        // Larger, as the window is drawn when the user enlarges it: one transform, smooth resampling.
        juce::Image big (juce::Image::ARGB, 915 * zoom, 585 * zoom, true);
        // The window's own drawing context has ended with its block above, so the finished pixels
        // are what gets scaled here. Zoom 2 gives 1830 x 1170.
        juce::Graphics g (big);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImageTransformed (window, juce::AffineTransform::scale ((float) zoom));
        return big;
    }
}
