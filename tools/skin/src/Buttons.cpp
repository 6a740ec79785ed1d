/*
 * Paints the panel's keys, the padlock badge, the step cells, the count plates and the step cursor
 * as images. renderButton() picks a painter by role; the key painters lay down drawKey(), then any
 * warm light, then a legend built as a filled path by one of the small shape functions. Each
 * public painter works on a Canvas of its own and keeps nothing between calls. Order matters
 * throughout: shadows and glows go down before the shapes that cover them, bevels and highlights
 * after, and canvas.render() comes last.
 */
#include "Pictures.h"
#include "Raster.h"

#include <cmath>

namespace skin
{
    namespace
    {
        constexpr float pi = juce::MathConstants<float>::pi;

        // The lamp colour of a lit mute key; the other keys here use amber.
        const juce::Colour muteLit { 0xffff6a30 };

        /** A key cap of the panel. Off, it stands up from its bed; on, it is pressed in and lit from
            behind in `lamp`, which also tints its face. */
        void drawKey (Canvas& canvas, juce::Rectangle<float> area, float corner, bool on, juce::Colour lamp, bool litFace)
        {
            auto& g = canvas.g();
            juce::Path shape;
            shape.addRoundedRectangle (area, corner);

            // A pressed key stands lower, so its shadow shrinks: the offset falls from 0.9 to
            // 0.405 and the figure after it from 1.2 to 0.925.
            const auto pressed = on ? 0.45f : 1.0f;
            canvas.shadow (shape, { 0.0f, 0.9f * pressed }, 0.7f + 0.5f * pressed, juce::Colours::black.withAlpha (0.9f));

            // With litFace the whole face glows, brightest a fifth of the height above its centre.
            // Without it a pressed key just turns darker, and the legend and any lamp on it carry
            // the light.
            if (on && litFace)
            {
                juce::ColourGradient face (lamp.brighter (0.35f), area.getCentreX(), area.getCentreY() - area.getHeight() * 0.2f,
                                           lamp.darker (0.55f), area.getRight(), area.getBottom(), true);
                g.setGradientFill (face);
            }
            else
            {
                const auto top = on ? juce::Colour (0xff2f2b27) : juce::Colour (0xff4a453f);
                const auto bottom = on ? juce::Colour (0xff1c1a17) : juce::Colour (0xff24211d);
                g.setGradientFill (juce::ColourGradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false));
            }

            g.fillPath (shape);

            // A satin sheen over the upper half of the face.
            juce::Path upper;
            // Inset by 1, so its corner radius is 1 less to stay parallel with the key's edge; the
            // floor of 0.5 matters for corners under 1.5. The gradient is already clear at the
            // key's centre line, which hides the lower edge.
            upper.addRoundedRectangle (area.reduced (1.0f).withHeight (area.getHeight() * 0.5f), juce::jmax (0.5f, corner - 1.0f));
            g.setGradientFill (juce::ColourGradient (juce::Colour (on ? 0x18ffffff : 0x22ffffff), 0.0f, area.getY(),
                                                     juce::Colour (0x00ffffff), 0.0f, area.getCentreY(), false));
            g.fillPath (upper);

            // Bevel: light on the upper left edge, shade on the lower right.
            g.setGradientFill (litGradient (area, juce::Colour (on ? 0x50fff4e0 : 0x90fff4e0), juce::Colour (0x90000000)));
            // A stroke lies half on each side of its line. Shrinking the outline by 0.8 in both
            // directions moves it in by 0.4, half the stroke, so the bevel ends at the key's edge
            // instead of spilling over it.
            g.strokePath (juce::Path (shape), juce::PathStrokeType (0.8f),
                          juce::AffineTransform::scale ((area.getWidth() - 0.8f) / area.getWidth(), (area.getHeight() - 0.8f) / area.getHeight(),
                                                        area.getCentreX(), area.getCentreY()));
        }

        /** The lamp's light spread over a pressed key's face. */
        void warmSpill (Canvas& canvas, juce::Rectangle<float> key, juce::Point<float> at, float radius)
        {
            auto& g = canvas.g();
            // Restores the graphics state on return, so the clip set next does not cut the legend
            // and lens drawn afterwards. Call this after drawKey(), whose face would cover the
            // light.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (key.reduced (1.0f).toNearestInt());
            juce::ColourGradient spill (colours::amber.withAlpha (0.16f), at, colours::amber.withAlpha (0.0f), at.translated (radius, 0.0f), true);
            g.setGradientFill (spill);
            g.fillRoundedRectangle (key.reduced (1.0f), 4.0f);
        }

        /** Draws an icon path in the state's ink: dim ivory when off, the lamp's colour with a halo when on. */
        void drawLegend (Canvas& canvas, const juce::Path& legend, bool on, juce::Colour lamp, bool onLitFace)
        {
            auto& g = canvas.g();

            // On a glowing face the ink is dark, over a pale copy half a unit lower that makes it
            // look cut in. onLitFace must match the litFace given to drawKey(), or dark ink lands
            // on a dark face. It has no effect when the key is off.
            if (on && onLitFace)
            {
                g.setColour (juce::Colour (0x60fff0d0));
                g.fillPath (legend, juce::AffineTransform::translation (0.0f, 0.5f));
                g.setColour (juce::Colour (0xff2a1606));
                g.fillPath (legend);
                return;
            }

            if (on)
            {
                canvas.shadow (legend, {}, 1.8f, lamp.withAlpha (0.9f));
                g.setColour (lamp);
                g.fillPath (legend);
                // A hotter core, shrunk to 94 percent about the legend's centre, leaves a thin rim
                // in the lamp's own colour.
                g.setColour (colours::amberHot.withAlpha (0.6f));
                g.fillPath (legend, juce::AffineTransform::scale (0.94f, 0.94f, legend.getBounds().getCentreX(), legend.getBounds().getCentreY()));
                return;
            }

            // The dark copy slightly below lifts the dim legend off the face.
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillPath (legend, juce::AffineTransform::translation (0.0f, 0.7f));
            g.setColour (colours::ivoryDim);
            g.fillPath (legend);
        }

        // Turns a line into the outline of its stroke. drawLegend() fills paths and does not
        // stroke them, so line icons have to pass through here first.
        juce::Path strokeOf (const juce::Path& line, float thickness)
        {
            juce::Path out;
            juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, line);
            return out;
        }

        // Angles run clockwise from 12 o'clock, so the ring leaves out 0.65 radians, about 37
        // degrees, on each side of the top. The bar stands in that gap, from just above the ring
        // to just short of its centre.
        juce::Path powerSymbol (juce::Point<float> c, float r, float thickness)
        {
            juce::Path ring;
            ring.addCentredArc (c.x, c.y, r, r, 0.0f, 0.65f, 2.0f * pi - 0.65f, true);
            juce::Path bar;
            bar.startNewSubPath (c.x, c.y - r - thickness * 0.3f);
            bar.lineTo (c.x, c.y - r * 0.15f);
            auto out = strokeOf (ring, thickness);
            out.addPath (strokeOf (bar, thickness));
            out.setUsingNonZeroWinding (true);
            return out;
        }

        // Takes the glyph outlines as a path, so that a letter gets the same shadow, halo and ink
        // as a drawn icon.
        juce::Path letter (const juce::String& text, juce::Rectangle<float> area, float em)
        {
            juce::GlyphArrangement glyphs;
            glyphs.addFittedText (font (Face::bold, em), text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                  juce::Justification::centred, 1);
            juce::Path p;
            glyphs.createPath (p);
            return p;
        }

        juce::Path dice (juce::Rectangle<float> area)
        {
            // A solid die showing four, its pips cut through so the key's face shows in them.
            juce::Path p;
            p.addRoundedRectangle (area, area.getWidth() * 0.2f);
            const auto pip = area.getWidth() * 0.22f;

            for (auto t : { juce::Point<float> (0.28f, 0.28f), { 0.72f, 0.28f }, { 0.28f, 0.72f }, { 0.72f, 0.72f } })
                p.addEllipse (area.getX() + area.getWidth() * t.x - pip * 0.5f, area.getY() + area.getHeight() * t.y - pip * 0.5f, pip, pip);

            // A juce::Path fills by non-zero winding by default, which would paint the pips solid.
            // Even-odd counts each pip as a second layer and leaves it open.
            p.setUsingNonZeroWinding (false);
            return p;
        }

        juce::Path cycleArrow (juce::Point<float> c, float r)
        {
            // A clockwise loop with its arrowhead at the top: the row is dealt anew at every pass.
            constexpr float from = 1.5f, to = 2.0f * pi - 0.35f;
            // The loop starts near 3 o'clock and stops 0.35 radians, about 20 degrees, before the
            // top, a sweep of some 254 degrees. The space left over takes the arrowhead.
            juce::Path loop;
            loop.addCentredArc (c.x, c.y, r, r, 0.0f, from, to, true);
            juce::Path out;
            juce::PathStrokeType (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::butt).createStrokedPath (out, loop);
            const auto end = c.getPointOnCircumference (r, to);
            const juce::Point<float> along (std::cos (to), std::sin (to));       // clockwise direction of travel
            const juce::Point<float> across (std::sin (to), -std::cos (to));     // outwards
            juce::Path head;
            // The base is centred on the loop's end, 4.4 wide across the line, and the point lies
            // 2.8 further on along the tangent. Where it covers the stroke, the non-zero fill
            // below keeps both solid.
            head.addTriangle (end + across * 2.2f, end - across * 2.2f, end + along * 2.8f);
            out.addPath (head);
            out.setUsingNonZeroWinding (true);
            return out;
        }

        // Two separate strokes; the default non-zero fill keeps the place where they cross solid.
        juce::Path cross (juce::Point<float> c, float r)
        {
            juce::Path lines;
            lines.startNewSubPath (c.x - r, c.y - r);
            lines.lineTo (c.x + r, c.y + r);
            lines.startNewSubPath (c.x + r, c.y - r);
            lines.lineTo (c.x - r, c.y + r);
            return strokeOf (lines, 1.3f);
        }

        juce::Image renderPower (bool on)
        {
            Canvas canvas (64, 41);
            auto& g = canvas.g();
            // Leaves 1 unit free above and 1.5 below, as the key's shadow falls downwards.
            const juce::Rectangle<float> key (1.0f, 1.0f, 62.0f, 38.5f);
            drawKey (canvas, key, 5.0f, on, colours::amber, false);

            // The light is centred between the symbol at x = 24 and the lens at 45, as if it came
            // from both.
            if (on)
                warmSpill (canvas, key, { 34.0f, 20.5f }, 26.0f);

            drawLegend (canvas, powerSymbol ({ 24.0f, 20.5f }, 6.6f, 2.1f), on, colours::amber, false);

            // The lamp: a round lens that glows when the sequencer runs.
            const juce::Point<float> lens (45.0f, 20.5f);
            juce::Path lensShape;
            lensShape.addEllipse (lens.x - 4.4f, lens.y - 4.4f, 8.8f, 8.8f);
            g.setColour (juce::Colour (0xff0b0a09));
            g.fillEllipse (lens.x - 5.4f, lens.y - 5.4f, 10.8f, 10.8f);

            if (on)
            {
                // Drawn after the dark ring round the lens so that the glow spreads over it, and
                // before the lens, which covers the middle.
                canvas.shadow (lensShape, {}, 2.6f, colours::amber.withAlpha (0.95f));
                g.setGradientFill (juce::ColourGradient (colours::amberHot, lens.x - 1.2f, lens.y - 1.5f, colours::amberDeep, lens.x + 4.4f, lens.y + 4.4f, true));
            }
            else
            {
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a4a2c), lens.x - 1.2f, lens.y - 1.5f, juce::Colour (0xff2a1c10), lens.x + 4.4f, lens.y + 4.4f, true));
            }

            g.fillPath (lensShape);
            g.setColour (juce::Colour (on ? 0xc0ffffff : 0x70ffffff));
            // A small reflection at the upper left, in both states, since it comes from outside
            // light and not from the lamp.
            g.fillEllipse (lens.x - 2.6f, lens.y - 3.0f, 2.2f, 1.6f);
            return canvas.render();
        }

        juce::Image renderPlay (bool on)
        {
            Canvas canvas (41, 41);
            const juce::Rectangle<float> key (1.0f, 1.0f, 39.0f, 38.5f);
            drawKey (canvas, key, 5.0f, on, colours::amber, false);

            if (on)
                warmSpill (canvas, key, key.getCentre(), 17.0f);

            // Placed by its centre of mass, not its box: (16 + 16 + 29) / 3 = 20.3 lies close to
            // the key's centre at 20.5, while the box is centred on 22.5. Centring the box would
            // make the triangle look pushed to the left.
            juce::Path triangle;
            triangle.addTriangle (16.0f, 12.5f, 16.0f, 28.5f, 29.0f, 20.5f);
            triangle = triangle.createPathWithRoundedCorners (1.6f);
            drawLegend (canvas, triangle, on, colours::amber, false);
            return canvas.render();
        }

        // Takes its size from the pair, while legends keep fixed sizes and are just centred, so a
        // much smaller key would cut into them. A role that matches none of the names gets the
        // cross and an amber lamp.
        juce::Image renderRowKey (const ButtonPair& pair, bool on)
        {
            Canvas canvas (pair.width, pair.height);
            const auto w = (float) pair.width, h = (float) pair.height;
            const juce::Rectangle<float> key (0.5f, 0.5f, w - 1.0f, h - 1.5f);
            const juce::String role (pair.role);
            const auto lamp = role == "mute" ? muteLit : colours::amber;
            drawKey (canvas, key, 2.4f, on, lamp, true);

            juce::Path legend;
            const auto c = key.getCentre().translated (0.0f, -0.2f);

            if (role == "mute")
                legend = letter ("M", key.translated (0.0f, -0.3f), 7.6f);
            else if (role == "solo")
                legend = letter ("S", key.translated (0.0f, -0.3f), 7.8f);
            else if (role == "randomize")
                legend = dice ({ c.x - 4.25f, c.y - 4.25f, 8.5f, 8.5f });
            else if (role == "cycle")
                legend = cycleArrow (c, 3.1f);
            else
                legend = cross (c, 2.5f);

            drawLegend (canvas, legend, on, lamp, true);
            return canvas.render();
        }
    }

    // Roles are matched by exact, case-sensitive text. The power and play keys have fixed sizes,
    // 64 by 41 and 41 by 41, and ignore the pair's width and height; changing those affects the
    // row keys alone.
    juce::Image renderButton (const ButtonPair& pair, bool on)
    {
        const juce::String role (pair.role);

        if (role == "power")
            return renderPower (on);

        if (role == "play")
            return renderPlay (on);

        return renderRowKey (pair, on);
    }

    juce::Image renderPadlockBadge()
    {
        // Closed padlock: slate shackle and keyhole, amber body, on a clear ground.
        Canvas canvas (64, 64);
        auto& g = canvas.g();
        const juce::Colour slate (69, 90, 100);
        const juce::Colour amberBody (255, 193, 7);

        juce::Path shackle;
        // The arc's radius of 12.5 about x = 32 meets the legs at 19.5 and 44.5, so the line has
        // no step. The legs run to y = 31, 3 units below the body's top edge, and the body painted
        // later hides their cut ends.
        shackle.startNewSubPath (19.5f, 31.0f);
        shackle.lineTo (19.5f, 21.0f);
        shackle.addCentredArc (32.0f, 21.0f, 12.5f, 12.5f, 0.0f, -pi * 0.5f, pi * 0.5f);
        shackle.lineTo (44.5f, 31.0f);
        g.setColour (slate);
        g.strokePath (shackle, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        g.setColour (slate.brighter (0.5f).withAlpha (0.6f));
        g.strokePath (shackle, juce::PathStrokeType (1.6f), juce::AffineTransform::translation (-1.6f, -1.0f));

        const juce::Rectangle<float> body (9.0f, 28.0f, 46.0f, 33.0f);
        juce::Path bodyShape;
        bodyShape.addRoundedRectangle (body, 6.0f);
        g.setGradientFill (juce::ColourGradient (amberBody.brighter (0.12f), 0.0f, body.getY(), amberBody.darker (0.18f), 0.0f, body.getBottom(), false));
        g.fillPath (bodyShape);
        g.setColour (juce::Colour (0x50ffffff));
        g.fillRoundedRectangle (body.reduced (2.5f).withHeight (4.0f), 2.0f);
        g.setColour (amberBody.darker (0.45f));
        g.strokePath (bodyShape, juce::PathStrokeType (1.2f), juce::AffineTransform::scale (0.98f, 0.97f, body.getCentreX(), body.getCentreY()));

        juce::Path keyhole;
        keyhole.addEllipse (27.5f, 37.0f, 9.0f, 9.0f);
        // Overlaps the round part by 4 units; the default non-zero fill makes one solid keyhole of
        // the two.
        keyhole.addRoundedRectangle (29.6f, 42.0f, 4.8f, 11.0f, 2.0f);
        g.setColour (slate);
        g.fillPath (keyhole);
        return canvas.render();
    }

    //==============================================================================
    // The step grid's cells are small keys seated in the well's sockets. The look changes every
    // four columns (set A, then the brighter set B), so a bar of sixteen reads as four beats: an
    // unlit step is a red lacquered key, a lit one is pressed in and glows amber from behind.
    juce::Image renderStepCell (bool setB, bool on)
    {
        Canvas canvas (19, 19);
        auto& g = canvas.g();
        const juce::Rectangle<float> key (1.0f, 1.0f, 17.0f, 17.0f);
        juce::Path shape;
        shape.addRoundedRectangle (key, 2.2f);

        if (on)
        {
            // The glow has no offset and so spreads evenly, unlike the shadow of an unlit key. Set
            // B starts from a brighter lamp and mixes in more of the hot colour, 0.45 against 0.3.
            const juce::Colour lamp (setB ? 0xffffad1b : 0xffd79012);
            canvas.shadow (shape, {}, 1.1f, lamp.withAlpha (0.55f));
            g.setGradientFill (juce::ColourGradient (lamp.interpolatedWith (colours::amberHot, setB ? 0.45f : 0.3f), 8.8f, 7.6f,
                                                     lamp.darker (0.3f), 18.0f, 18.0f, true));
            g.fillPath (shape);

            // Pressed in: the socket's rim shades the top edge of the face.
            canvas.innerShadow (shape, { 0.0f, 0.8f }, 0.8f, juce::Colour (0x70401c00));
            g.setColour (lamp.darker (0.55f));
            // 16.3 is 17 less the stroke's 0.7, which keeps the rim inside the key's edge.
            g.strokePath (shape, juce::PathStrokeType (0.7f),
                          juce::AffineTransform::scale (16.3f / 17.0f, 16.3f / 17.0f, key.getCentreX(), key.getCentreY()));
            return canvas.render();
        }

        const juce::Colour lacquer (setB ? 0xffbf3028 : 0xff9c2b25);
        canvas.shadow (shape, { 0.0f, 0.6f }, 0.6f, juce::Colours::black.withAlpha (0.85f));
        g.setGradientFill (juce::ColourGradient (lacquer.withMultipliedBrightness (0.92f), 0.0f, key.getY(),
                                                 lacquer.withMultipliedBrightness (0.58f), 0.0f, key.getBottom(), false));
        g.fillPath (shape);

        // A satin sheen over the upper half, and the bevel of a key lit from the top left.
        juce::Path upper;
        // Runs from y = 2 to 9.5, the key's centre line, where the gradient reaches full
        // clearness, so no edge shows across the face.
        upper.addRoundedRectangle (key.reduced (1.0f).withHeight (7.5f), 1.5f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x26ffffff), 0.0f, key.getY(), juce::Colour (0x00ffffff), 0.0f, key.getCentreY(), false));
        g.fillPath (upper);
        g.setGradientFill (litGradient (key, juce::Colour (0x70ffe8d8), juce::Colour (0xa0000000)));
        g.strokePath (shape, juce::PathStrokeType (0.7f),
                      juce::AffineTransform::scale (16.3f / 17.0f, 16.3f / 17.0f, key.getCentreX(), key.getCentreY()));
        return canvas.render();
    }

    // The numbers of the count bar are plates in its lane: the chosen ones stand lit, with an
    // amber lamp line under the number; the rest lie dark with a dim number.
    juce::Image renderStepCount (int number, bool on)
    {
        Canvas canvas (19, 16);
        auto& g = canvas.g();
        const juce::Rectangle<float> plate (0.5f, 0.5f, 18.0f, 15.0f);
        juce::Path shape;
        shape.addRoundedRectangle (plate, 2.0f);

        const auto top = on ? juce::Colour (0xff4d4944) : juce::Colour (0xff2d2c2b);
        const auto bottom = on ? juce::Colour (0xff383531) : juce::Colour (0xff232120);
        g.setGradientFill (juce::ColourGradient (top, 0.0f, plate.getY(), bottom, 0.0f, plate.getBottom(), false));
        g.fillPath (shape);
        g.setGradientFill (litGradient (plate, juce::Colour (on ? 0x60fff4e0 : 0x24fff4e0), juce::Colour (0x90000000)));
        g.strokePath (shape, juce::PathStrokeType (0.6f),
                      juce::AffineTransform::scale (17.4f / 18.0f, 14.4f / 15.0f, plate.getCentreX(), plate.getCentreY()));

        if (on)
        {
            // Spans x from 5.5 to 13.5, centred on the plate's middle at 9.5.
            juce::Path lamp;
            lamp.addRoundedRectangle (5.5f, 12.7f, 8.0f, 1.1f, 0.55f);
            canvas.shadow (lamp, {}, 0.8f, colours::amber.withAlpha (0.6f));
            g.setColour (colours::amberDeep.interpolatedWith (colours::amber, 0.5f));
            g.fillPath (lamp);
        }

        const auto f = font (Face::semibold, 8.6f);
        g.setFont (f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // The number sits one unit higher when lit, baseline 10 instead of 11, to make room for
        // the lamp line at 12.7. The dark copy lies one unit below in both states. The text is
        // neither wrapped nor shrunk, so the number must be short enough for the plate.
        g.drawSingleLineText (juce::String (number), 10, on ? 11 : 12, juce::Justification::horizontallyCentred);
        g.setColour (on ? colours::ivory : colours::ivoryDim.withMultipliedBrightness (0.9f));
        g.drawSingleLineText (juce::String (number), 10, on ? 10 : 11, juce::Justification::horizontallyCentred);
        return canvas.render();
    }

    // The cursor over the count bar: an amber frame round the number of the step that plays,
    // clear inside so that the number shows through.
    juce::Image renderStepIndicator()
    {
        // Two units wider than a count plate and equally high, so the frame can stand round the
        // number.
        Canvas canvas (21, 16);
        auto& g = canvas.g();
        const juce::Rectangle<float> frame (0.5f, 0.5f, 20.0f, 15.0f);
        juce::Path ring;
        ring.addRoundedRectangle (frame, 2.5f);
        ring.addRoundedRectangle (frame.reduced (1.4f), 1.5f);
        // Even-odd leaves the inner rectangle open and fills a band 1.4 wide; non-zero winding
        // would fill the whole plate and hide the number.
        ring.setUsingNonZeroWinding (false);

        juce::Path inner;
        inner.addRoundedRectangle (frame.reduced (1.4f), 1.5f);
        // With no offset the amber light falls inwards evenly from all four sides, and the ring is
        // then painted over its outer edge.
        canvas.innerShadow (inner, {}, 1.3f, colours::amber.withAlpha (0.7f));
        g.setGradientFill (juce::ColourGradient (colours::amberHot, 0.0f, 0.0f, colours::amber, 0.0f, 16.0f, false));
        g.fillPath (ring);
        return canvas.render();
    }
}
