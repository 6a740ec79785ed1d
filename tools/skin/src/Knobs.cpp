/*
 * Draws every frame of the window's knobs and the pan slide, one picture per control value, and
 * stacks a control's frames into a filmstrip. renderKnobStrip steps the value from 0 to 1 and
 * calls renderKnobFrame, which opens a new Canvas and hands it to drawPanSlide for the pan kind or
 * to drawRotary for the others. Both painters work from back to front, so the order of their calls
 * decides what covers what: groove, light, shadows, body, then markings. They share the groove and
 * lit-line helpers, and their shading mostly takes the light from the upper left.
 */
#include "Pictures.h"
#include "Raster.h"

#include <cmath>

namespace skin
{
    namespace
    {
        constexpr float pi = juce::MathConstants<float>::pi;

        // Angles here are in radians, clockwise from twelve o'clock, as JUCE measures them for
        // both this call and addCentredArc. That shared convention is what lets a point from polar
        // land exactly on the end of a path from arc.
        juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
        {
            return centre.getPointOnCircumference (radius, angle);
        }

        juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
        {
            juce::Path p;
            // The final true starts a new sub-path at the arc's first point; without it JUCE would
            // join the arc to the empty path's origin with a stray line.
            p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
            return p;
        }

        juce::Path circle (juce::Point<float> centre, float radius)
        {
            juce::Path p;
            p.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
            return p;
        }

        /** The lit part of a scale: a soft halo, the amber body and a hot core, like a lamp behind a slot. */
        void drawLitLine (Canvas& canvas, const juce::Path& line, float thickness, float intensity)
        {
            auto& g = canvas.g();
            // Intensity scales only the halo's opacity; the three strokes that follow look the
            // same at every value.
            canvas.glow (line, thickness + 1.0f, 2.6f, colours::amber.withAlpha (0.55f * intensity));
            g.setColour (colours::amberDeep);
            // The strokes go from widest to narrowest, each leaving a border of the one before. A
            // thickness of 2.6 gives widths of 2.6, about 1.87 and about 0.73.
            g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (colours::amber);
            g.strokePath (line, juce::PathStrokeType (thickness * 0.72f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (colours::amberHot.withAlpha (0.85f));
            g.strokePath (line, juce::PathStrokeType (thickness * 0.28f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        /** A groove cut into the panel: dark floor, shaded upper rim, catching light on its lower rim. */
        void drawGroove (Canvas& canvas, const juce::Path& line, float thickness)
        {
            auto& g = canvas.g();
            const juce::PathStrokeType lip (thickness + 1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            juce::Path lower (line);
            // The pale lip is 1.2 wider than the floor and pushed down and to the right, so once
            // the floor is drawn over it, it shows mostly along the lower edge. Drawing it after
            // the floor would cover the groove.
            lower.applyTransform (juce::AffineTransform::translation (0.35f, 0.6f));
            g.setColour (juce::Colour (0x30fff2dc));
            g.strokePath (lower, lip);
            g.setColour (colours::recessDeep);
            g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            juce::Path upper (line);
            // The near-black line is moved the opposite way and is only 0.55 of the floor's width,
            // so it darkens the upper side and leaves the rest of the floor visible.
            upper.applyTransform (juce::AffineTransform::translation (-0.25f, -0.45f));
            g.setColour (juce::Colour (0xff050404));
            g.strokePath (upper, juce::PathStrokeType (thickness * 0.55f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        /** Brushed, spun aluminium: the highlight stays put while the cap turns under it. */
        juce::Colour spunMetal (float dx, float dy, float radius, int seed)
        {
            const auto r = std::sqrt (dx * dx + dy * dy);
            const auto theta = std::atan2 (dy, dx);
            // Doubling the angle gives two opposite highlights. With y pointing down, they peak at
            // the upper left (-3/4 pi) and the lower right (pi/4) and fall to zero on the other
            // diagonal.
            const auto sheen = 0.5f * std::cos (2.0f * (theta + pi * 0.75f)) + 0.5f;
            // Runs from 1 at the upper left rim through 0 at the centre to -1 at the lower right
            // rim; at the upper left both offsets are -radius / 1.414, which makes the quotient
            // exactly 1.
            const auto lift = juce::jlimit (-1.0f, 1.0f, -(dx + dy) / (radius * 1.41421356f));
            // Rings depend on the distance alone, in steps of a sixth of a unit, while the grain
            // also varies with the angle. Adding pi to theta keeps the grain's first index from
            // going negative.
            const auto rings = hashNoise ((int) std::floor (r * 6.0f), 0, seed) - 0.5f;
            const auto grain = hashNoise ((int) std::floor ((theta + pi) * 90.0f), (int) std::floor (r * 2.0f), seed + 7) - 0.5f;
            auto v = 0.50f + 0.20f * sheen + 0.09f * lift + 0.035f * rings + 0.015f * grain;
            // The sixth power keeps the darkening near the edge: it takes 0.10 off at the rim but
            // under 0.002 at half the radius.
            v -= 0.10f * std::pow (juce::jlimit (0.0f, 1.0f, r / radius), 6.0f);
            v = juce::jlimit (0.0f, 1.0f, v);
            return juce::Colour::fromFloatRGBA (v * 0.99f, v * 0.965f, v * 0.92f, 1.0f);
        }

        void drawRotary (Canvas& canvas, const KnobPlace& knob, float value)
        {
            auto& g = canvas.g();
            const auto geo = rotaryGeometry (knob.kind);
            // The place is given in window coordinates, and subtracting the frame's own corner
            // turns the centre into a position on this canvas.
            const juce::Point<float> c (knob.centreX - (float) knob.x, knob.centreY - (float) knob.y);
            const auto bipolar = knob.kind == KnobKind::pitch;
            const auto angle = rotaryStart + (rotaryEnd - rotaryStart) * value;

            // The scale's groove and its lit part.
            const auto track = arc (c, geo.ring, rotaryStart, rotaryEnd);
            drawGroove (canvas, track, 3.6f);

            // The pitch knob lights from straight up (angle 0) towards the pointer on either side;
            // the other rotaries light from the start of the scale.
            const auto litFrom = bipolar ? 0.0f : rotaryStart;

            // At the resting position there is no arc to light, and a round-capped stroke of
            // almost no length would leave a blob, so only the lamp below is drawn.
            if (std::abs (angle - litFrom) > 0.001f)
            {
                // Pitch can turn to the left of its zero, so the ends are sorted to make the arc
                // run from the smaller angle to the larger.
                const auto lit = arc (c, geo.ring, juce::jmin (litFrom, angle), juce::jmax (litFrom, angle));
                drawLitLine (canvas, lit, 2.6f, 0.75f + 0.25f * std::abs (angle - litFrom) / (rotaryEnd - rotaryStart));
            }

            // The lamp at the pointer's end of the scale.
            const auto tip = polar (c, geo.ring, angle);
            // Drawn at every value, so the scale still shows a light at its resting position. At
            // 3.8 across, the dot stands out from the 2.6 wide lit line.
            juce::Path tipDot;
            tipDot.addEllipse (tip.x - 1.9f, tip.y - 1.9f, 3.8f, 3.8f);
            canvas.glow (tipDot, 1.0f, 2.2f, colours::amber.withAlpha (0.8f));
            g.setColour (colours::amberHot);
            g.fillPath (tipDot);

            // Shadow under the knob: a wide soft one and a tight contact one.
            const auto skirt = circle (c, geo.skirt);
            canvas.shadow (skirt, { 2.2f, 3.4f }, 3.2f, juce::Colours::black.withAlpha (0.72f));
            canvas.shadow (skirt, { 0.6f, 1.0f }, 0.9f, juce::Colours::black.withAlpha (0.8f));

            // The rubber skirt, darker to the lower right.
            g.setGradientFill (litGradient (skirt.getBounds(), juce::Colour (0xff3d3935), juce::Colour (0xff121110)));
            g.fillPath (skirt);

            // Knurled grip: fine ridges that turn with the knob.
            constexpr int ridges = 44;

            for (int i = 0; i < ridges; ++i)
            {
                // Counting from the pointer's angle makes the ridges turn with it. They stand 2 pi
                // / 44 apart, about 8.2 degrees, and each dark groove sits half a step further on,
                // midway between two ridges.
                const auto a = angle + 2.0f * pi * (float) i / (float) ridges;
                const auto facing = std::cos (a + pi * 0.25f);      // ridges facing the light are brighter
                juce::Path ridge;
                ridge.startNewSubPath (polar (c, geo.cap + 1.6f, a));
                ridge.lineTo (polar (c, geo.skirt - 0.6f, a));
                g.setColour (juce::Colour (0xffd8ccb8).withAlpha (0.05f + 0.10f * juce::jmax (0.0f, -facing)));
                g.strokePath (ridge, juce::PathStrokeType (0.55f));
                juce::Path groove;
                groove.startNewSubPath (polar (c, geo.cap + 1.6f, a + pi / (float) ridges));
                groove.lineTo (polar (c, geo.skirt - 0.6f, a + pi / (float) ridges));
                g.setColour (juce::Colours::black.withAlpha (0.35f));
                g.strokePath (groove, juce::PathStrokeType (0.55f));
            }

            // Rim of the skirt: light catches its upper left edge.
            juce::ColourGradient rim (juce::Colour (0x90fff4e0), c + juce::Point<float> (-geo.skirt, -geo.skirt) * 0.7f,
                                      juce::Colour (0x00fff4e0), c + juce::Point<float> (geo.skirt, geo.skirt) * 0.3f, false);
            g.setGradientFill (rim);
            g.strokePath (circle (c, geo.skirt - 0.5f), juce::PathStrokeType (0.9f));

            // The pointer mark on the skirt, in ivory.
            juce::Path mark;
            mark.startNewSubPath (polar (c, geo.cap + 1.8f, angle));
            mark.lineTo (polar (c, geo.skirt - 1.4f, angle));
            g.setColour (colours::ivory);
            g.strokePath (mark, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

            // The metal cap: a chamfer, the spun face and its bevel.
            const auto cap = circle (c, geo.cap);
            canvas.shadow (cap, { 0.5f, 0.9f }, 0.8f, juce::Colours::black.withAlpha (0.85f));
            // spunMetal gets the offset from the centre but not the pointer's angle; the turning
            // is shown by the ridges, the mark and the engraved line.
            canvas.fillShaded (cap, [c, r = geo.cap] (float x, float y) { return spunMetal (x - c.x, y - c.y, r, 11); });

            juce::ColourGradient bevel (juce::Colour (0xd0fffaf0), c + juce::Point<float> (-geo.cap, -geo.cap) * 0.72f,
                                        juce::Colour (0xc0201c18), c + juce::Point<float> (geo.cap, geo.cap) * 0.72f, false);
            g.setGradientFill (bevel);
            // Centring a 1.1 wide stroke 0.55 inside the cap puts its outer edge exactly on the
            // cap's edge, so the bevel does not spill onto the skirt.
            g.strokePath (circle (c, geo.cap - 0.55f), juce::PathStrokeType (1.1f));

            // The engraved pointer line on the cap.
            juce::Path line;
            line.startNewSubPath (polar (c, geo.cap * 0.22f, angle));
            line.lineTo (polar (c, geo.cap - 2.4f, angle));
            juce::Path lineLight (line);
            // A pale copy shifted down and to the right goes under the dark line, leaving a thin
            // bright sliver that makes the line look cut into the metal.
            lineLight.applyTransform (juce::AffineTransform::translation (0.3f, 0.5f));
            g.setColour (juce::Colour (0x80fffaf0));
            g.strokePath (lineLight, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (juce::Colour (0xff1d1a17));
            g.strokePath (line, juce::PathStrokeType (1.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        void drawPanSlide (Canvas& canvas, const KnobPlace& knob, float value)
        {
            auto& g = canvas.g();
            const auto cx = knob.centreX - (float) knob.x;
            const auto y = panTrackY;
            // Maps 0, 0.5 and 1 to the left end, the centre and the right end of the travel.
            // panTrackY is used as it is, already a position within the frame, unlike centreX.
            const auto thumbX = cx + (value * 2.0f - 1.0f) * panTravel;

            // The slot the thumb runs in.
            juce::Path slot;
            // The slot runs 3 units past the travel on both sides, less than the thumb's half
            // width of 6.5, so the thumb covers the slot's end when it is pushed right over.
            slot.startNewSubPath (cx - panTravel - 3.0f, y);
            slot.lineTo (cx + panTravel + 3.0f, y);
            drawGroove (canvas, slot, 4.0f);

            // Lit from the centre to the thumb.
            if (std::abs (thumbX - cx) > 0.05f)
            {
                juce::Path lit;
                lit.startNewSubPath (juce::jmin (cx, thumbX), y);
                lit.lineTo (juce::jmax (cx, thumbX), y);
                drawLitLine (canvas, lit, 2.4f, 0.8f + 0.2f * std::abs (value * 2.0f - 1.0f));
            }

            // The thumb: a small machined block with a grip and an ivory centre line.
            const juce::Rectangle<float> body (thumbX - 6.5f, y - 10.5f, 13.0f, 21.0f);
            juce::Path block;
            block.addRoundedRectangle (body, 2.6f);
            canvas.shadow (block, { 1.6f, 2.6f }, 2.4f, juce::Colours::black.withAlpha (0.75f));
            canvas.shadow (block, { 0.4f, 0.8f }, 0.7f, juce::Colours::black.withAlpha (0.8f));
            canvas.fillShaded (block, [body] (float px, float py)
            {
                // Brushed across its face, lighter toward the top like the knob caps.
                const auto t = (py - body.getY()) / body.getHeight();
                const auto brush = hashNoise ((int) std::floor (py * 8.0f), 3, 5) - 0.5f;
                const auto side = (px - body.getCentreX()) / body.getWidth();
                // Brightness falls from 0.70 at the top to 0.44 at the bottom along the middle,
                // with the left edge 0.05 lighter and the right edge 0.05 darker. The brush noise
                // depends on py alone, which makes the streaks horizontal.
                auto v = 0.70f - 0.26f * t - 0.10f * side + 0.035f * brush;
                v = juce::jlimit (0.0f, 1.0f, v);
                return juce::Colour::fromFloatRGBA (v * 0.99f, v * 0.965f, v * 0.92f, 1.0f);
            });

            // Two dished grip faces either side of the line.
            for (auto dir : { -1.0f, 1.0f })
            {
                // Each dish spans 1.8 to 5.0 units from the thumb's centre, clear of both the
                // centre line and the block's edge.
                const juce::Rectangle<float> dish (thumbX + dir * 3.4f - 1.6f, y - 7.5f, 3.2f, 15.0f);
                // Dark at the upper left and light at the lower right makes the dish look hollow;
                // the block's edge below uses the reverse and looks raised.
                juce::ColourGradient shade (juce::Colour (0x50000000), dish.getTopLeft(),
                                            juce::Colour (0x30fff8ee), dish.getBottomRight(), false);
                g.setGradientFill (shade);
                g.fillRoundedRectangle (dish, 1.4f);
            }

            juce::ColourGradient edge (juce::Colour (0xc0fffaf0), body.getTopLeft(), juce::Colour (0xb0181512), body.getBottomRight(), false);
            g.setGradientFill (edge);
            g.drawRoundedRectangle (body.reduced (0.45f), 2.2f, 0.9f);

            g.setColour (juce::Colour (0xff1d1a17));
            // The dark bar is a little larger than the ivory one drawn over it and remains as an
            // outline of about 0.35 at the sides and 0.4 at the ends.
            g.fillRect (juce::Rectangle<float> (thumbX - 0.9f, y - 8.0f, 1.8f, 16.0f));
            g.setColour (colours::ivory);
            g.fillRect (juce::Rectangle<float> (thumbX - 0.55f, y - 7.6f, 1.1f, 15.2f));
        }
    }

    // Expects a value from 0 to 1; the painters do not clamp it, so anything outside would carry
    // the pointer or thumb past its scale.
    juce::Image renderKnobFrame (const KnobPlace& knob, float value)
    {
        Canvas canvas (knob.width, knob.frameHeight);

        if (knob.kind == KnobKind::pan)
            drawPanSlide (canvas, knob, value);
        else
            drawRotary (canvas, knob, value);

        return canvas.render();
    }

    juce::Image renderKnobStrip (const KnobPlace& knob)
    {
        juce::Array<juce::Image> frames;

        // Dividing by numFrames - 1 makes the first frame exactly 0 and the last exactly 1; five
        // frames would give 0, 0.25, 0.5, 0.75 and 1. It needs at least two frames, and their
        // order in the strip is that of rising value.
        for (int k = 0; k < numFrames; ++k)
            frames.add (renderKnobFrame (knob, (float) k / (float) (numFrames - 1)));

        return stackFrames (frames);
    }
}
