/*
 * Paints the still picture that lies behind the window's controls: panel, wooden cheeks, header
 * rail, printed scales, recesses and the step grid's empty sockets. renderBackground runs the
 * drawing functions from back to front on one Canvas, so later parts cover earlier ones and cast
 * their shadows on them. Small helpers for captions, recesses, engraved lines and screws give the
 * parts one common light from the top left. Positions come partly from fixed numbers here and
 * partly from shared layout values such as columnCentres and the seq and top rectangles, so the
 * picture lines up with whatever else is placed by those values.
 */
#include "Pictures.h"
#include "Raster.h"

#include <cmath>

namespace skin
{
    namespace
    {
        // The layout below is in these window units. The cheeks take 12 at each side, which leaves
        // the panel from x 12 to 903.
        constexpr int windowWidth = 915, windowHeight = 585;
        constexpr float cheekWidth = 12.0f;
        constexpr float railBottom = 64.0f;
        constexpr float deckTop = 344.0f;
        // Spans x 756 to 896 and y 70 to 392, so its top lies 6 below the rail. The rules and
        // hairlines that run towards it stop at 744 or 746 to leave a gap.
        const juce::Rectangle<float> effectsPlate { 756.0f, 70.0f, 140.0f, 322.0f };
        const juce::Rectangle<float> sequencerWell { 16.0f, 404.0f, 883.0f, 171.0f };

        constexpr float pi = juce::MathConstants<float>::pi;

        //==============================================================================
        /** Silkscreened text: ink on the panel with a faint shadow that keeps it legible on the grain. */
        void caption (juce::Graphics& g, const juce::String& text, const juce::Font& f, juce::Colour ink,
                      float x, float baseline, juce::Justification just = juce::Justification::horizontallyCentred)
        {
            // The shadow goes down first, one unit lower, so the ink covers most of it. Both
            // positions are rounded to whole units because drawSingleLineText takes integers. What
            // x means depends on just: the middle of the text by default, otherwise its left or
            // right end.
            g.setFont (f);
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.drawSingleLineText (text, juce::roundToInt (x), juce::roundToInt (baseline) + 1, just);
            g.setColour (ink);
            g.drawSingleLineText (text, juce::roundToInt (x), juce::roundToInt (baseline), just);
        }

        // Gives callers the outline as a path, since the canvas shadows and fillPath work on paths
        // and must share the same shape.
        juce::Path roundedRect (juce::Rectangle<float> r, float corner)
        {
            juce::Path p;
            p.addRoundedRectangle (r, corner);
            return p;
        }

        /** A hairline cut into the panel: a dark line with a lit lower (or right) edge. */
        void engravedLine (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b)
        {
            // The longer extent decides the direction. A column divider has no width, so its lit
            // line moves one unit right; the line above the deck has no height, so its lit line
            // moves one unit down.
            const auto vertical = std::abs (b.x - a.x) < std::abs (b.y - a.y);
            const juce::Point<float> lit = vertical ? juce::Point<float> (1.0f, 0.0f) : juce::Point<float> (0.0f, 1.0f);
            g.setColour (juce::Colour (0x1cfff0d8));
            g.drawLine ({ a + lit, b + lit }, 1.0f);
            // The dark cut is drawn after the lit edge so that it stays crisp where the two meet.
            g.setColour (juce::Colour (0xa0000000));
            g.drawLine ({ a, b }, 1.0f);
        }

        /** A shallow recess: darker floor, shadow under its upper-left rim, light on its lower-right lip. */
        void recess (Canvas& canvas, juce::Rectangle<float> area, float corner, juce::Colour floor, float depth = 1.0f)
        {
            auto& g = canvas.g();
            const auto shape = roundedRect (area, corner);
            // The light lip is half a unit larger than the recess and shifted down and right. The
            // floor is filled over it next, so only the part outside the shape remains visible.
            g.setColour (juce::Colour (0x24fff2dc));
            g.drawRoundedRectangle (area.expanded (0.5f).translated (0.4f, 0.6f), corner + 0.5f, 1.0f);
            g.setColour (floor);
            g.fillPath (shape);
            // depth scales the shadow's offset and softness together: 0.7 gives an offset of 0.84
            // by 1.26, and 1.6 gives 1.92 by 2.88. The shadow must follow the floor fill, which
            // would otherwise hide it.
            canvas.innerShadow (shape, { 1.2f * depth, 1.8f * depth }, 1.6f * depth, juce::Colours::black.withAlpha (0.85f));
            g.setColour (juce::Colour (0x90000000));
            g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
        }

        /** A hex-socket screw, lit from the top left. */
        void screw (Canvas& canvas, juce::Point<float> c, float r)
        {
            auto& g = canvas.g();
            juce::Path head;
            head.addEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
            canvas.shadow (head, { 0.6f, 1.0f }, 0.9f, juce::Colours::black.withAlpha (0.8f));
            g.setGradientFill (litGradient (head.getBounds(), juce::Colour (0xff8e877d), juce::Colour (0xff2e2a26)));
            g.fillPath (head);
            // The edge takes its colours in the opposite order to the face, dark first and light
            // second, so it reads as a bevel turned away from the face.
            g.setGradientFill (litGradient (head.getBounds(), juce::Colour (0xff1a1715), juce::Colour (0xff6c655c)));
            g.strokePath (head, juce::PathStrokeType (0.6f));
            juce::Path hex;
            // The socket's radius is just under half the head's. Starting at pi / 6 puts a flat
            // side at the top instead of a corner.
            hex.addPolygon (c, 6, r * 0.48f, pi / 6.0f);
            g.setColour (juce::Colour (0xff12100e));
            g.fillPath (hex);
            g.setColour (juce::Colour (0x40fff4e0));
            // A faint light copy of the outline, moved down and right, marks the socket's far lip
            // and makes it look sunk.
            g.strokePath (hex, juce::PathStrokeType (0.4f), juce::AffineTransform::translation (0.3f, 0.4f));
        }

        //==============================================================================
        void drawPanel (Canvas& canvas)
        {
            // Powder-coated warm charcoal: a broad fall-off from the top-left light, fine grain and faint
            // horizontal brushing so the panel never reads as a flat fill.
            const juce::Rectangle<float> area (cheekWidth, 0.0f, (float) windowWidth - 2.0f * cheekWidth, (float) windowHeight);
            juce::Path shape;
            shape.addRectangle (area);

            // The function gives the colour for a point from its position alone, so the texture is
            // computed and comes out the same at each rendering.
            canvas.fillShaded (shape, [] (float x, float y)
            {
                // At the bottom right corner, x 903 and y 585 give 901 / 900, just over 1, so the
                // limit is needed there. The smaller weight on x makes the panel darken mostly
                // downwards.
                const auto t = juce::jlimit (0.0f, 1.0f, (x * 0.35f + y) / 900.0f);
                const auto base = colours::panelLight.interpolatedWith (colours::panelDark, t);
                // Grain changes every half unit in both directions. Taking 0.5 off each noise
                // centres it, so the texture lightens and darkens the base instead of shifting it.
                const auto grain = hashNoise ((int) std::floor (x * 2.0f), (int) std::floor (y * 2.0f), 3) - 0.5f;
                // Stretching y by 14 makes the noise change much faster down the panel than across
                // it, which draws it out into horizontal streaks.
                const auto brush = valueNoise (x, y * 14.0f, 40.0f, 9) - 0.5f;
                const auto cloud = fractalNoise (x, y, 160.0f, 21, 3) - 0.5f;
                // Broad clouding weighs the most and brushing the least. If the noises run from 0
                // to 1, the sum stays within 0.0375 either way, so the texture is a change of
                // brightness below four percent.
                const auto d = 0.022f * grain + 0.018f * brush + 0.035f * cloud;
                return base.withMultipliedBrightness (1.0f + d);
            });
        }

        // Paints one side cheek from its left edge x0. left picks the shadow, the grain and the
        // side on which the seam to the panel lies. The shadow comes first, so the wood then
        // covers the part that falls on the cheek itself.
        void drawCheek (Canvas& canvas, float x0, bool left)
        {
            auto& g = canvas.g();
            const juce::Rectangle<float> area (x0, 0.0f, cheekWidth, (float) windowHeight);
            juce::Path shape;
            shape.addRectangle (area);

            // The cheek stands proud of the panel and throws a shadow onto it, away from the light.
            if (left)
                canvas.shadow (shape, { 2.2f, 0.0f }, 2.4f, juce::Colours::black.withAlpha (0.8f));
            else
                canvas.shadow (shape, { -1.0f, 0.0f }, 1.2f, juce::Colours::black.withAlpha (0.55f));

            // Walnut: long wavy grain, darker late-wood lines, a few pores.
            canvas.fillShaded (shape, [x0, left] (float x, float y)
            {
                // Position across the cheek, from 0 to 12, so the pattern and the rounding don't
                // depend on which side of the window this is.
                const auto u = x - x0;
                // Shifts the rings sideways along the height: a slow sine that repeats about every
                // 609 units, plus irregular drift. The right cheek has another phase and another
                // noise pattern, so the two don't look like copies.
                const auto wave = 3.0f * std::sin (y / 97.0f + (left ? 0.0f : 2.1f)) + 5.0f * (fractalNoise (u, y, 120.0f, left ? 31 : 47, 3) - 0.5f);
                const auto rings = 0.5f + 0.5f * std::sin ((u + wave) * 1.9f + fractalNoise (u, y * 0.08f, 6.0f, 5) * 4.0f);
                // The sixth power keeps only the peaks of the rings: 0.9 becomes about 0.53 but
                // 0.5 only about 0.016. The dark lines come out thin with wide light wood between
                // them.
                const auto late = std::pow (rings, 6.0f);
                // Cells are a third of a unit wide and about 1.4 tall, so a pore is a short
                // upright fleck. The high threshold keeps pores rare.
                const auto pore = hashNoise ((int) std::floor (u * 3.0f), (int) std::floor (y * 0.7f), left ? 13 : 17) > 0.985f ? 0.25f : 0.0f;
                // The lighter wood is mixed in first, strongest between the rings, and the dark
                // lines and pores go over it.
                auto c = colours::walnut.interpolatedWith (colours::walnutLight, 0.45f * (1.0f - rings))
                                        .interpolatedWith (colours::walnutDark, juce::jlimit (0.0f, 1.0f, 0.6f * late + pore));

                // Rounded edges: the face facing the light is lit, the far face falls into shade.
                const auto across = u / cheekWidth;
                // Zero at both edges and 1 in the middle, which gives the cheek its rounded
                // section.
                const auto roundness = std::sin (across * pi);
                // Brightness is 0.72 at the left edge, about 1.01 in the middle and 0.54 at the
                // right edge. The next line takes away up to 12 percent more towards the bottom.
                auto light = 0.72f + 0.38f * roundness - 0.18f * across;
                light *= 1.0f - 0.12f * (y / (float) windowHeight);
                return c.withMultipliedBrightness (light);
            });

            // Satin finish: a long soft highlight running down the cheek.
            juce::ColourGradient sheen (juce::Colour (0x00ffffff), x0 + 2.0f, 0.0f, juce::Colour (0x00ffffff), x0 + 9.0f, 0.0f, false);
            // Both ends of the gradient are transparent, and the peak lies at x0 + 4.45, left of
            // the middle at 6, towards the light. Outside the two ends the gradient stays
            // transparent, so filling the whole cheek adds no hard edge.
            sheen.addColour (0.35, juce::Colour (0x26fff2e0));
            g.setGradientFill (sheen);
            g.fillRect (area);
            g.setColour (juce::Colour (0xa0000000));
            // A dark seam 0.8 wide where the cheek meets the panel: x 11.2 to 12 on the left, and
            // 903 to 903.8 on the right.
            g.fillRect (juce::Rectangle<float> (left ? x0 + cheekWidth - 0.8f : x0, 0.0f, 0.8f, (float) windowHeight));
        }

        //==============================================================================
        void drawMakerLine (juce::Graphics& g, float x, float baseline)
        {
            // The nib starts 8.2 above the baseline and is 9.4 tall, so its point hangs 1.2 below
            // the line of the text. The name begins 9 units to the right of x, clear of the nib's
            // 6.2 width.
            const auto quill = makerQuill ({ x, baseline - 8.2f, 6.2f, 9.4f });
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillPath (quill, juce::AffineTransform::translation (0.0f, 0.8f));
            g.setColour (colours::amber.withMultipliedBrightness (0.9f));
            g.fillPath (quill);
            caption (g, "QUILLMERE", font (Face::semibold, 7.6f, 0.34f), colours::ivoryDim, x + 9.0f, baseline,
                     juce::Justification::left);
        }

        // Paints the header across the top between the cheeks, with the logo, two beds, the
        // printed tag lines and four screws. It runs after the instrument strips and the effects
        // plate, so its lower shadow falls on what they have painted.
        void drawRail (Canvas& canvas)
        {
            auto& g = canvas.g();
            const juce::Rectangle<float> area (cheekWidth, 0.0f, (float) windowWidth - 2.0f * cheekWidth, railBottom);
            juce::Path shape;
            shape.addRectangle (area);

            // A darker anodised header plate, brushed along its length, standing on the panel.
            canvas.shadow (shape, { 0.0f, 2.0f }, 2.6f, juce::Colours::black.withAlpha (0.75f));
            // Both noises are long in x and short in y, which makes the brushing run along the
            // rail. Cells of the finer one are 4 units wide and a quarter unit tall.
            canvas.fillShaded (shape, [] (float x, float y)
            {
                const auto t = juce::jlimit (0.0f, 1.0f, y / railBottom);
                const auto base = colours::railLight.interpolatedWith (colours::rail, t);
                const auto brush = valueNoise (x, y * 10.0f, 55.0f, 41) - 0.5f;
                const auto fine = hashNoise ((int) std::floor (x * 0.25f), (int) std::floor (y * 4.0f), 43) - 0.5f;
                return base.withMultipliedBrightness (1.0f + 0.05f * brush + 0.03f * fine);
            });

            // The lower edge is a light line from 62.5 to 63.3 with a dark one directly beneath it
            // down to 64, like a bevel and its underside.
            g.setColour (juce::Colour (0x30fff2dc));
            g.fillRect (juce::Rectangle<float> (area.getX(), railBottom - 1.5f, area.getWidth(), 0.8f));
            g.setColour (juce::Colour (0xff0a0908));
            g.fillRect (juce::Rectangle<float> (area.getX(), railBottom - 0.7f, area.getWidth(), 0.7f));

            // The product's emblem and wordmark where the window's logo button lies, and the maker's name.
            drawProductLogo (g, top::logo.toFloat());

            // The two preset and utility boxes sit in shallow beds so they look fitted, not floating.
            for (auto box : { top::boxLeft, top::boxRight })
                recess (canvas, box.toFloat().expanded (2.0f), 5.0f, juce::Colour (0xff121110), 0.7f);

            // Between the boxes: what the instrument is.
            const auto tagX = ((float) top::boxLeft.getRight() + (float) top::boxRight.getX()) * 0.5f;
            // Both lines are centred on the gap between the two boxes, so they follow if the boxes
            // move.
            caption (g, "LATIN PERCUSSION", font (Face::semibold, 7.4f, 0.24f), colours::ivoryFaint, tagX, 34.0f);
            // The text holds UTF-8 bytes beyond ASCII, so it has to go through CharPointer_UTF8; a
            // juce::String made from a plain char pointer expects ASCII.
            caption (g, juce::String (juce::CharPointer_UTF8 ("SIX VOICES  \xc2\xb7  32 STEPS")), font (Face::regular, 7.0f, 0.18f), colours::ivoryFaint.withMultipliedBrightness (0.85f), tagX, 45.0f);

            screw (canvas, { 21.0f, 11.0f }, 3.6f);
            screw (canvas, { 893.5f, 11.0f }, 3.6f);
            screw (canvas, { 309.0f, 35.5f }, 3.6f);
            screw (canvas, { 795.0f, 35.5f }, 3.6f);
        }

        //==============================================================================
        /** Printed scale marks around a rotary: eleven ticks, the ends and (for a centred control) the middle longer. */
        void rotaryScale (juce::Graphics& g, juce::Point<float> c, const RotaryGeometry& geo, bool bipolar)
        {
            for (int i = 0; i <= 10; ++i)
            {
                // Ten equal steps from rotaryStart to rotaryEnd, both ends included, so tick 5 is
                // exactly the middle of the travel.
                const auto a = rotaryStart + (rotaryEnd - rotaryStart) * (float) i / 10.0f;
                const auto major = i == 0 || i == 10 || (bipolar && i == 5);
                // Ticks begin 4 units outside the ring. Long ones are 4 units long and short ones
                // 2.2.
                const auto inner = geo.ring + 4.0f, outer = geo.ring + (major ? 8.0f : 6.2f);
                const juce::Line<float> tick (c.getPointOnCircumference (inner, a), c.getPointOnCircumference (outer, a));
                g.setColour (juce::Colours::black.withAlpha (0.5f));
                g.drawLine (tick, major ? 1.5f : 1.1f);
                g.setColour (major ? colours::ivoryDim : colours::ivoryFaint);
                // The ink is thinner than the black line beneath it and sits 0.4 higher, which
                // leaves a thin shadow along the lower side.
                g.drawLine ({ tick.getStart().translated (0.0f, -0.4f), tick.getEnd().translated (0.0f, -0.4f) }, major ? 1.2f : 0.9f);
            }
        }

        void rotaryCaption (juce::Graphics& g, const juce::String& text, juce::Point<float> c, const RotaryGeometry& geo)
        {
            // The caption sits in the open foot of the scale, under the knob.
            caption (g, text, font (Face::bold, 8.2f, 0.16f), colours::ivory, c.x, c.y + geo.ring + 7.0f);
        }

        // Labels the two ends of a scale. Each mark starts from the point on the scale's circle at
        // that end, then moves 3 units outwards and 8 down to stay clear of the end tick.
        void rotarySideMarks (juce::Graphics& g, juce::Point<float> c, const RotaryGeometry& geo, const juce::String& low, const juce::String& high)
        {
            const auto f = font (Face::semibold, 6.8f);
            const auto lowAt = c.getPointOnCircumference (geo.ring + 7.0f, rotaryStart);
            const auto highAt = c.getPointOnCircumference (geo.ring + 7.0f, rotaryEnd);
            caption (g, low, f, colours::ivoryDim, lowAt.x - 3.0f, lowAt.y + 8.0f);
            caption (g, high, f, colours::ivoryDim, highAt.x + 3.0f, highAt.y + 8.0f);
        }

        // Prints the scale for a horizontal pan control centred on cx, with y as the middle of its
        // track. The nine ticks span panTravel to each side, and the ends and the centre are
        // longer.
        void panScale (juce::Graphics& g, float cx, float y)
        {
            for (int i = -4; i <= 4; ++i)
            {
                const auto x = cx + panTravel * (float) i / 4.0f;
                const auto major = i == 0 || std::abs (i) == 4;
                const auto len = major ? 3.2f : 2.0f;
                g.setColour (major ? colours::ivoryDim : colours::ivoryFaint);
                // The half unit centres the tick on x. The upper and lower ticks stay 7.6 away
                // from y, leaving a clear band 15.2 high for the track, and the longer ones grow
                // outwards from it.
                g.fillRect (juce::Rectangle<float> (x - 0.5f, y - 7.6f - len, 1.0f, len));
                g.fillRect (juce::Rectangle<float> (x - 0.5f, y + 7.6f, 1.0f, len));
            }

            const auto f = font (Face::bold, 7.0f);
            caption (g, "L", f, colours::ivoryDim, cx - panTravel - 12.0f, y + 2.5f);
            caption (g, "R", f, colours::ivoryDim, cx + panTravel + 12.0f, y + 2.5f);
            caption (g, "PAN", font (Face::bold, 8.2f, 0.16f), colours::ivory, cx, y + 20.0f);
        }

        // Prints the name plate, pan scale, pitch scale and volume scale of each of the six
        // columns, then the lines between them. columnCentres and instrumentNames must hold at
        // least six entries. The step grid uses the same name index, so column i and row i carry
        // the same name.
        void drawInstrumentStrips (Canvas& canvas)
        {
            auto& g = canvas.g();

            for (int i = 0; i < 6; ++i)
            {
                const auto cx = columnCentres[(size_t) i];

                // The name plate of the column.
                const juce::Rectangle<float> plate (cx - 52.0f, 71.0f, 104.0f, 17.0f);
                recess (canvas, plate, 3.0f, juce::Colour (0xff171514), 0.7f);
                caption (g, juce::String (instrumentNames[i]).toUpperCase(), font (Face::bold, 8.6f, 0.2f),
                         colours::ivory, cx, 82.5f);

                panScale (g, cx, 96.0f + panTrackY);

                const auto pitchGeo = rotaryGeometry (KnobKind::pitch);
                // The scale, caption and side marks must get the same centre and geometry, or the
                // print drifts apart. Pitch passes true for a longer middle tick, since its travel
                // runs both ways from there; volume passes false.
                rotaryScale (g, { cx, 176.0f }, pitchGeo, true);
                rotaryCaption (g, "PITCH", { cx, 176.0f }, pitchGeo);
                rotarySideMarks (g, { cx, 176.0f }, pitchGeo, juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")), "+");

                const auto volumeGeo = rotaryGeometry (KnobKind::volume);
                rotaryScale (g, { cx, 279.0f }, volumeGeo, false);
                rotaryCaption (g, "VOLUME", { cx, 279.0f }, volumeGeo);
            }

            // Hairlines between the columns.
            for (int i = 0; i < 5; ++i)
            {
                // Halfway between two columns, rounded and then moved by half a unit. A midpoint
                // of 143.7 becomes 144.5, so the one-unit line fills exactly 144 to 145 instead of
                // smearing over two units.
                const auto x = std::round ((columnCentres[(size_t) i] + columnCentres[(size_t) i + 1]) * 0.5f) + 0.5f;
                engravedLine (g, { x, 74.0f }, { x, 330.0f });
            }

            // Parts the strips from the sequencer deck, from x 18 to 746, which is 10 short of the
            // effects plate.
            engravedLine (g, { cheekWidth + 6.0f, deckTop + 0.5f }, { 746.0f, deckTop + 0.5f });
        }

        // Paints the effects plate with its brushed floor, two headed sections and the scales for
        // drive, reverb and master. The three scales share effectsCentreX and have no marked
        // middle.
        void drawEffects (Canvas& canvas)
        {
            auto& g = canvas.g();
            recess (canvas, effectsPlate, 6.0f, juce::Colour (0xff221f1c), 0.8f);

            // Fine brushing on the plate's floor so it reads as a metal insert.
            juce::Path floor;
            floor.addRoundedRectangle (effectsPlate.reduced (1.0f), 5.0f);
            // The brush lines run the plate's full width, so they are clipped to the rounded floor
            // to keep them out of the corners. The saved state has to be restored afterwards, or
            // the clip would cut off everything drawn later.
            g.saveState();
            g.reduceClipRegion (floor);
            // One line at every second unit, from y 72 to 388. The strength depends only on y,
            // from about 0.012 to 0.032 if the noise runs from 0 to 1, so the lines are uneven but
            // repeatable.
            for (int y = (int) effectsPlate.getY() + 2; y < (int) effectsPlate.getBottom() - 2; y += 2)
            {
                const auto v = hashNoise (y, 1, 77);
                g.setColour (juce::Colour (0xffffffff).withAlpha (0.012f + 0.02f * v));
                g.fillRect (juce::Rectangle<float> (effectsPlate.getX(), (float) y, effectsPlate.getWidth(), 0.5f));
            }
            g.restoreState();
            // The brushing has lightened the shadow that recess left at the rim, so a second one
            // goes over it.
            canvas.innerShadow (floor, { 1.0f, 1.6f }, 2.0f, juce::Colours::black.withAlpha (0.8f));

            // Draws an amber heading with a thin rule on either side, reaching to 8 units from the
            // plate's edges.
            const auto header = [&] (const char* text, float baseline)
            {
                const auto f = font (Face::bold, 7.4f, 0.3f);
                caption (g, text, f, colours::amber.withMultipliedBrightness (0.85f), effectsCentreX, baseline);
                // Half the text plus a gap of 6. A heading 48 wide gives 30, so the rules end 30
                // units left and right of the centre. Measuring with the font that draws the text
                // keeps that gap right.
                const auto half = (float) f.getStringWidthFloat (text) * 0.5f + 6.0f;
                g.setColour (colours::ivoryFaint.withAlpha (0.6f));
                g.fillRect (juce::Rectangle<float> (effectsPlate.getX() + 8.0f, baseline - 3.0f, effectsCentreX - half - effectsPlate.getX() - 8.0f, 1.0f));
                g.fillRect (juce::Rectangle<float> (effectsCentreX + half, baseline - 3.0f, effectsPlate.getRight() - 8.0f - effectsCentreX - half, 1.0f));
            };

            header ("EFFECTS", 80.0f);

            const auto fx = rotaryGeometry (KnobKind::effect);
            rotaryScale (g, { effectsCentreX, 118.0f }, fx, false);
            rotaryCaption (g, "DRIVE", { effectsCentreX, 118.0f }, fx);
            rotaryScale (g, { effectsCentreX, 220.0f }, fx, false);
            rotaryCaption (g, "REVERB", { effectsCentreX, 220.0f }, fx);

            header ("OUTPUT", 279.0f);

            const auto master = rotaryGeometry (KnobKind::master);
            rotaryScale (g, { effectsCentreX, 326.0f }, master, false);
            rotaryCaption (g, "MASTER", { effectsCentreX, 326.0f }, master);
        }

        //==============================================================================
        void drawSequencerDeck (Canvas& canvas)
        {
            auto& g = canvas.g();

            // Captions over the transport keys.
            const auto small = font (Face::bold, 7.4f, 0.22f);
            // Each caption is centred over its key by taking the key's own rectangle, while the
            // baseline of 360 is shared.
            caption (g, "POWER", small, colours::ivoryDim, (float) seq::power.getCentreX(), 360.0f);
            caption (g, "PLAY", small, colours::ivoryDim, seq::play.toFloat().getCentreX(), 360.0f);

            // Beds for the transport keys.
            recess (canvas, seq::power.toFloat().expanded (1.5f), 6.0f, juce::Colour (0xff151312), 0.6f);
            recess (canvas, seq::play.toFloat().expanded (1.5f), 6.0f, juce::Colour (0xff151312), 0.6f);

            // The pattern and tempo readouts: dark windows the labels are drawn into, each with a menu caret.
            for (auto button : { seq::patternsButton, seq::tempoButton })
            {
                // The window starts 3 left of the button, is 91 wide whatever the button's width,
                // and reaches 3 beyond it above and below. A button at x 200 gives a window from
                // 197 to 288, with the caret centred at 282.
                const auto window = button.toFloat().withX ((float) button.getX() - 3.0f).withWidth (91.0f).expanded (0.0f, 3.0f);
                recess (canvas, window, 4.0f, juce::Colour (0xff0f0e0d), 0.8f);
                juce::Path glass;
                // A faint reflection on the upper 45 percent of the window. Its gradient fades out
                // at the window's middle, just past the shape's lower edge.
                glass.addRoundedRectangle (window.reduced (1.0f).withHeight (window.getHeight() * 0.45f), 3.0f);
                g.setGradientFill (juce::ColourGradient (juce::Colour (0x0cffffff), 0.0f, window.getY(),
                                                         juce::Colour (0x00ffffff), 0.0f, window.getCentreY(), false));
                g.fillPath (glass);
                juce::Path caret;
                const auto cx = window.getRight() - 6.0f, cy = window.getCentreY() + 0.5f;
                caret.addTriangle (cx - 2.6f, cy - 1.4f, cx + 2.6f, cy - 1.4f, cx, cy + 1.8f);
                g.setColour (colours::ivoryFaint);
                g.fillPath (caret);
            }

            // The MIDI drag tile: a raised key with a socket picture and its caption.
            {
                const auto tile = seq::dragMidi.toFloat().reduced (1.0f);
                const auto shape = roundedRect (tile, 4.0f);
                canvas.shadow (shape, { 1.2f, 2.0f }, 1.8f, juce::Colours::black.withAlpha (0.75f));
                g.setGradientFill (litGradient (tile, juce::Colour (0xff46413b), juce::Colour (0xff27231f)));
                g.fillPath (shape);
                g.setGradientFill (litGradient (tile, juce::Colour (0x60fff4e0), juce::Colour (0x40000000)));
                // Inset by half the line width, with the corner radius reduced to match, so the
                // one-unit outline stays within the tile.
                g.strokePath (roundedRect (tile.reduced (0.5f), 3.5f), juce::PathStrokeType (1.0f));

                const juce::Point<float> socket (tile.getX() + 12.0f, tile.getCentreY());
                juce::Path ring;
                ring.addEllipse (socket.x - 8.0f, socket.y - 8.0f, 16.0f, 16.0f);
                g.setColour (juce::Colour (0xff141210));
                g.fillPath (ring);
                g.setColour (juce::Colour (0xff8b847a));
                g.strokePath (ring, juce::PathStrokeType (1.2f));

                for (int p = 0; p < 5; ++p)
                {
                    // A DIN socket's five pins on the lower half circle, its key notch at the top.
                    const auto pin = socket.getPointOnCircumference (4.8f, pi * (0.5f + 0.25f * (float) p));
                    juce::Path dot;
                    dot.addEllipse (pin.x - 1.0f, pin.y - 1.0f, 2.0f, 2.0f);
                    g.setColour (colours::ivoryDim);
                    g.fillPath (dot);
                }

                g.setColour (juce::Colour (0xff141210));
                // Drawn after the ring in the socket's own dark colour, so it breaks the ring's
                // outline at the top and reads as the notch.
                g.fillRect (juce::Rectangle<float> (socket.x - 1.5f, socket.y - 8.4f, 3.0f, 2.2f));

                caption (g, "MIDI", font (Face::bold, 8.0f, 0.08f), colours::ivory, tile.getX() + 36.5f, tile.getCentreY() + 0.5f);
                caption (g, "DRAG", font (Face::semibold, 6.2f, 0.2f), colours::ivoryDim, tile.getX() + 36.5f, tile.getCentreY() + 9.0f);
            }

            // The section's name with a rule running to the effects plate.
            {
                const auto f = font (Face::bold, 9.0f, 0.28f);
                caption (g, "STEP SEQUENCER", f, colours::ivory, 428.0f, 388.0f, juce::Justification::left);
                // The rule starts 10 units after the measured end of the title and always ends at
                // x 744. A title 100 wide would make it run from 538 to 744. The dark line one
                // unit lower gives it an engraved look.
                const auto end = 428.0f + f.getStringWidthFloat ("STEP SEQUENCER") + 10.0f;
                g.setColour (colours::amber.withMultipliedBrightness (0.8f));
                g.fillRect (juce::Rectangle<float> (end, 384.0f, 744.0f - end, 1.0f));
                g.setColour (juce::Colours::black.withAlpha (0.5f));
                g.fillRect (juce::Rectangle<float> (end, 385.0f, 744.0f - end, 1.0f));
                caption (g, "CLICK OR DRAG TO SET STEPS", font (Face::semibold, 6.4f, 0.22f), colours::ivoryFaint, 744.0f, 397.0f,
                         juce::Justification::right);
            }

            // The well that holds the grid and its row keys.
            recess (canvas, sequencerWell, 7.0f, colours::recess, 1.6f);

            // The count bar's lane.
            {
                // One unit left of the step bar and two above it, so the lane shows as a rim
                // around the bar. It has to come after the well, whose floor fill would cover it.
                const juce::Rectangle<float> lane ((float) seq::stepBarX - 1.0f, (float) seq::stepBarY - 2.0f, 649.0f, 20.0f);
                recess (canvas, lane, 3.0f, juce::Colour (0xff0b0a09), 0.6f);
                caption (g, "STEPS", font (Face::bold, 7.0f, 0.24f), colours::ivoryFaint, 139.0f, (float) seq::stepBarY + 11.0f,
                         juce::Justification::right);
            }

            // A socket under every step: a hidden step shows an empty seat, not bare panel.
            for (int row = 0; row < 6; ++row)
            {
                for (int c = 0; c < 32; ++c)
                {
                    // Three nested squares of 19, 15 and 13 units. The half-unit shift of the
                    // inner two leaves a dark border of 2.5 at the upper left and 1.5 at the lower
                    // right, as if the socket were lit from above.
                    const juce::Rectangle<float> cell ((float) seq::cellLeft (c), (float) seq::rowTop (row), 19.0f, 19.0f);
                    g.setColour (juce::Colour (0xff0a0908));
                    g.fillRect (cell);
                    g.setColour (juce::Colour (0xff1b1917));
                    g.fillRect (cell.reduced (2.0f).translated (0.5f, 0.5f));
                    g.setColour (juce::Colour (0xff131110));
                    g.fillRect (cell.reduced (3.0f).translated (0.5f, 0.5f));
                }
            }

            // Group marks under every four steps, brighter at every bar of sixteen.
            for (int group = 0; group < 8; ++group)
            {
                // Group 1 covers cells 4 to 7, and the mark is inset by one unit at each end of
                // those cells.
                const auto x0 = (float) seq::cellLeft (group * 4) + 1.0f, x1 = (float) seq::cellLeft (group * 4 + 3) + 18.0f;
                // The cells are 19 tall, so the mark lies 4 units below the first row. It is drawn
                // under that row only.
                const auto y = (float) seq::rowTop (0) + 23.0f;
                // Groups 0 and 4 are the amber ones, the groups that begin with step 1 and step
                // 17.
                g.setColour (group % 4 == 0 ? colours::amber.withMultipliedBrightness (0.7f) : colours::ivoryFaint.withAlpha (0.7f));
                g.fillRect (juce::Rectangle<float> (x0, y, x1 - x0, 1.0f));
                // A short upright at the left end points to the group's first step.
                g.fillRect (juce::Rectangle<float> (x0, y - 2.0f, 1.0f, 2.0f));
            }

            // Row names, and seats for the row keys.
            const auto rowFont = font (Face::semibold, 8.8f, 0.04f);

            for (int row = 0; row < 6; ++row)
            {
                // Half of the 19-unit cell, so the name lines up with the middle of its row. The
                // text is right-aligned and ends at x 95.
                const auto centre = (float) seq::rowTop (row) + 9.5f;
                caption (g, instrumentNames[row], rowFont, colours::ivoryDim, 95.0f, centre + 3.2f, juce::Justification::right);

                // A seat is one unit larger than its key on each side, so a dark rim shows around
                // a key of the given size.
                const auto seat = [&] (int x, int y, int w, int h)
                {
                    g.setColour (juce::Colour (0xff070606));
                    g.fillRoundedRectangle (juce::Rectangle<float> ((float) x - 1.0f, (float) y - 1.0f, (float) w + 2.0f, (float) h + 2.0f), 2.5f);
                };

                // The sizes differ from key to key and must follow the keys themselves, or the rim
                // turns uneven. The first seat takes its height from muteY, the others from
                // rowButtonY.
                seat (seq::muteX, seq::muteY (row), 16, 14);
                seat (seq::soloX, seq::rowButtonY (row), 16, 14);
                seat (seq::cycleX, seq::rowButtonY (row), 21, 13);
                seat (seq::randomizeX, seq::rowButtonY (row), 23, 14);
                seat (seq::clearX, seq::rowButtonY (row), 20, 13);
            }

            // Hairlines that part the row keys from the grid.
            for (auto x : { 144.5f, 796.5f })
            {
                g.setColour (juce::Colour (0xff050404));
                // The dark line fills x - 0.5 to x + 0.5 and the lit one the unit to its right, so
                // 144.5 gives 144 to 145 and 145 to 146.
                g.fillRect (juce::Rectangle<float> (x - 0.5f, 432.0f, 1.0f, 120.0f));
                g.setColour (juce::Colour (0x14fff0d8));
                g.fillRect (juce::Rectangle<float> (x + 0.5f, 432.0f, 1.0f, 120.0f));
            }

            screw (canvas, { 24.0f, 352.0f }, 3.4f);
        }
    }

    //==============================================================================
    juce::Path makerQuill (juce::Rectangle<float> area)
    {
        // A quill nib: round shoulders narrowing to a point, a breather hole and the slit to the tip.
        juce::Path nib;
        // x and y map fractions from 0 to 1 onto area, so the nib scales with whatever rectangle
        // it is given. The outline starts at the point at the bottom and returns to it, with
        // mirrored control points for the two sides.
        const auto x = [area] (float u) { return area.getX() + area.getWidth() * u; };
        const auto y = [area] (float v) { return area.getY() + area.getHeight() * v; };
        nib.startNewSubPath (x (0.5f), y (1.0f));
        nib.cubicTo (x (0.32f), y (0.78f), x (0.0f), y (0.55f), x (0.0f), y (0.3f));
        nib.cubicTo (x (0.0f), y (0.1f), x (0.22f), y (0.0f), x (0.5f), y (0.0f));
        nib.cubicTo (x (0.78f), y (0.0f), x (1.0f), y (0.1f), x (1.0f), y (0.3f));
        nib.cubicTo (x (1.0f), y (0.55f), x (0.68f), y (0.78f), x (0.5f), y (1.0f));
        nib.closeSubPath();

        juce::Path cut;
        const auto r = area.getWidth() * 0.14f;
        cut.addEllipse (x (0.5f) - r, y (0.36f) - r, r * 2.0f, r * 2.0f);
        // The slit starts at the centre of the hole and ends at 0.96 of the height, which leaves
        // the very tip whole.
        cut.addRectangle (x (0.5f) - area.getWidth() * 0.045f, y (0.36f), area.getWidth() * 0.09f, area.getHeight() * 0.6f);

        nib.addPath (cut);
        // Even-odd filling leaves a point empty when it lies in the nib and in one of the cut
        // shapes. With non-zero winding the hole and slit could be filled in like the rest.
        nib.setUsingNonZeroWinding (false);
        return nib;
    }

    // Draws the emblem, the wordmark and the maker's line, all placed from area's top left corner;
    // its width and height are not used. The emblem is built from back to front: lugs, rim, head
    // and letter.
    void drawProductLogo (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The emblem: a drum seen from above, six lugs round an amber head, the T struck into it.
        const juce::Point<float> c (area.getX() + 19.0f, area.getY() + 17.0f);
        const auto rim = 15.0f, head = 11.6f;

        for (int i = 0; i < 6; ++i)
        {
            // The first lug is at 30 degrees and the rest follow every 60, so none stands straight
            // up.
            const auto a = pi / 6.0f + (float) i * pi / 3.0f;
            juce::Path lug;
            // The lug is made upright around the origin, from 12.4 to 17.6 above it, then rotated
            // and only then moved to the centre. The rim, drawn later with radius 15, hides its
            // inner part and lets 2.6 stick out.
            lug.addRoundedRectangle (-2.2f, -rim - 2.6f, 4.4f, 5.2f, 1.2f);
            lug.applyTransform (juce::AffineTransform::rotation (a).translated (c));
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillPath (lug, juce::AffineTransform::translation (0.5f, 0.9f));
            // The gradient uses the bounds after rotation, so the light stays in one direction
            // instead of turning with the lug.
            g.setGradientFill (litGradient (lug.getBounds(), juce::Colour (0xffe6dccb), juce::Colour (0xff6b645a)));
            g.fillPath (lug);
        }

        juce::Path rimShape;
        rimShape.addEllipse (c.x - rim, c.y - rim, rim * 2.0f, rim * 2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillPath (rimShape, juce::AffineTransform::translation (0.6f, 1.2f));
        g.setGradientFill (litGradient (rimShape.getBounds(), juce::Colour (0xffefe6d6), juce::Colour (0xff5e574e)));
        g.fillPath (rimShape);

        juce::Path headShape;
        headShape.addEllipse (c.x - head, c.y - head, head * 2.0f, head * 2.0f);
        // A radial gradient whose bright centre lies up and to the left of the middle, which makes
        // the skin look domed under the same light.
        juce::ColourGradient skin (colours::amberHot, c.x - head * 0.6f, c.y - head * 0.7f, colours::amberDeep, c.x + head, c.y + head, true);
        skin.addColour (0.45, colours::amber);
        g.setGradientFill (skin);
        g.fillPath (headShape);
        g.setColour (juce::Colour (0x80000000));
        g.strokePath (headShape, juce::PathStrokeType (0.8f));

        juce::Path tee;
        tee.addRoundedRectangle (c.x - 7.0f, c.y - 6.2f, 14.0f, 3.6f, 1.6f);
        // The stem begins 1.4 above the lower edge of the crossbar. The overlap joins the two
        // pieces without a gap from their rounded corners.
        tee.addRoundedRectangle (c.x - 1.8f, c.y - 4.0f, 3.6f, 11.5f, 1.6f);
        g.setColour (juce::Colour (0x50fff6e0));
        // The light copy goes first and slightly down and right, so the dark letter on top leaves
        // a lit edge and looks pressed in.
        g.fillPath (tee, juce::AffineTransform::translation (0.4f, 0.6f));
        g.setColour (juce::Colour (0xff2a1a0c));
        g.fillPath (tee);

        // The wordmark, embossed on the rail.
        const auto word = font (Face::extraBold, 25.0f, 0.02f);
        const auto x = area.getX() + 42.0f, baseline = area.getY() + 24.0f;
        g.setFont (word);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawSingleLineText ("Tamborell", (int) x + 1, (int) baseline + 1);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (word, "Tamborell", x, baseline);
        juce::Path text;
        // The letters become a path so that they are filled as one shape, with a gradient from 18
        // units above the baseline down to it.
        glyphs.createPath (text);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff6efe2), 0.0f, baseline - 18.0f,
                                                 juce::Colour (0xffc9bca4), 0.0f, baseline, false));
        g.fillPath (text);

        drawMakerLine (g, x + 1.0f, baseline + 13.0f);
    }

    // Renders the whole picture from nothing. The order matters: the panel fill would hide what
    // was drawn before it, the rail's shadow falls on the panel, and the cheeks come last so that
    // their shadows reach both panel and rail.
    juce::Image renderBackground()
    {
        Canvas canvas (windowWidth, windowHeight, 2);
        drawPanel (canvas);
        drawInstrumentStrips (canvas);
        drawEffects (canvas);
        drawSequencerDeck (canvas);
        drawRail (canvas);
        drawCheek (canvas, 0.0f, true);
        drawCheek (canvas, (float) windowWidth - cheekWidth, false);
        return canvas.render (false);
    }
}
