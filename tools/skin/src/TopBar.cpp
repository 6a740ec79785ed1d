/*
 * Draws the top bar's icons as vector shapes and renders them into images, in a normal and a
 * pressed look. The shape functions take a box or a centre in image pixels and return one path
 * meant to be filled, so lines become outlines first and openings depend on the winding rule.
 * renderTopBarImage maps an index to a shape, a size and a look, which iconImage paints. The sizes
 * and the index order in topBarImages and in that switch are separate copies and must agree.
 */
#include "Pictures.h"
#include "Raster.h"

#include <cmath>

namespace skin
{
    namespace
    {
        constexpr float pi = juce::MathConstants<float>::pi;

        const juce::Colour ink { 0xffc4bcae };

        // Converts a line into the outline of its stroke, because iconImage only fills paths. Ends
        // and joints are rounded, so the result reaches half the thickness beyond the line's
        // points.
        juce::Path strokeOf (const juce::Path& line, float thickness)
        {
            juce::Path out;
            juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (out, line);
            return out;
        }

        // The box bounds the line before stroking, so the drawn shape reaches 1.6 pixels past it.
        // For the box 14, 7.5, 14, 8 pointing up, the line runs from (14, 15.5) over the tip (21,
        // 7.5) to (28, 15.5).
        juce::Path chevron (juce::Rectangle<float> a, bool up)
        {
            juce::Path p;
            const auto y0 = up ? a.getBottom() : a.getY(), y1 = up ? a.getY() : a.getBottom();
            p.startNewSubPath (a.getX(), y0);
            p.lineTo (a.getCentreX(), y1);
            p.lineTo (a.getRight(), y0);
            return strokeOf (p, 3.2f);
        }

        juce::Path floppy (juce::Rectangle<float> a)
        {
            // A disk: the body with a clipped corner, the shutter and the label as openings.
            juce::Path body;
            const auto cut = a.getWidth() * 0.22f;
            body.startNewSubPath (a.getX(), a.getY());
            body.lineTo (a.getRight() - cut, a.getY());
            body.lineTo (a.getRight(), a.getY() + cut);
            body.lineTo (a.getRight(), a.getBottom());
            body.lineTo (a.getX(), a.getBottom());
            body.closeSubPath();
            // Rounded before the openings are added, so this radius touches the outline alone.
            body = body.createPathWithRoundedCorners (2.5f);
            const auto w = a.getWidth(), h = a.getHeight();
            body.addRoundedRectangle (a.getX() + w * 0.22f, a.getY() + h * 0.0f + 3.0f, w * 0.46f, h * 0.26f, 1.0f);
            body.addRoundedRectangle (a.getX() + w * 0.16f, a.getY() + h * 0.52f, w * 0.68f, h * 0.36f, 1.5f);
            // With even-odd filling, a part inside one other part is an opening and a part inside
            // two is solid again. The small rectangle added next lies inside the shutter, which
            // lies inside the body, so it is drawn solid.
            body.setUsingNonZeroWinding (false);
            juce::Path hole;
            hole.addRectangle (a.getX() + w * 0.52f, a.getY() + 4.2f, w * 0.1f, h * 0.17f);
            body.addPath (hole);
            return body;
        }

        juce::Path bin (juce::Rectangle<float> a)
        {
            juce::Path p;
            const auto w = a.getWidth(), h = a.getHeight();
            // Lid and handle.
            p.addRoundedRectangle (a.getX(), a.getY() + h * 0.12f, w, h * 0.11f, 1.2f);
            p.addRoundedRectangle (a.getX() + w * 0.34f, a.getY(), w * 0.32f, h * 0.16f, 1.2f);
            // The can, narrowing toward its foot, with three slots.
            juce::Path can;
            can.startNewSubPath (a.getX() + w * 0.08f, a.getY() + h * 0.28f);
            can.lineTo (a.getRight() - w * 0.08f, a.getY() + h * 0.28f);
            can.lineTo (a.getRight() - w * 0.16f, a.getBottom());
            can.lineTo (a.getX() + w * 0.16f, a.getBottom());
            can.closeSubPath();
            can = can.createPathWithRoundedCorners (2.0f);
            p.addPath (can);
            juce::Path slots;

            for (int i = 0; i < 3; ++i)
            {
                // The slots are centred at 33, 50 and 67 percent of the width, which is 7.3, 11
                // and 14.7 pixels into a box 22 wide.
                const auto x = a.getX() + w * (0.33f + 0.17f * (float) i);
                slots.addRoundedRectangle (x - 1.1f, a.getY() + h * 0.4f, 2.2f, h * 0.48f, 1.1f);
            }

            p.addPath (slots);
            // Even-odd filling cuts the slots out of the can; under non-zero winding they would be
            // filled over.
            p.setUsingNonZeroWinding (false);
            return p;
        }

        juce::Path die (juce::Rectangle<float> a)
        {
            // A die showing five, tipped as if just thrown; its pips are cut through.
            const auto s = juce::jmin (a.getWidth(), a.getHeight());
            juce::Path d;
            d.addRoundedRectangle (-s * 0.5f, -s * 0.5f, s, s, s * 0.22f);
            // For a side of 24 the pips have a radius of 2.28 and the outer four sit 6 pixels from
            // the middle on both axes.
            const auto r = s * 0.095f, o = s * 0.25f;

            for (auto pt : { juce::Point<float> (-o, -o), { o, -o }, { 0.0f, 0.0f }, { -o, o }, { o, o } })
                d.addEllipse (pt.x - r, pt.y - r, r * 2.0f, r * 2.0f);

            d.setUsingNonZeroWinding (false);
            // The die is built round the origin so that this turn, about 11 degrees anticlockwise,
            // happens about its own middle. Moving it first would swing it round the image's
            // corner.
            d.applyTransform (juce::AffineTransform::rotation (-0.2f).translated (a.getCentre()));
            return d;
        }

        juce::Path bell (juce::Rectangle<float> a)
        {
            const auto w = a.getWidth(), h = a.getHeight();
            const auto x = [&] (float u) { return a.getX() + w * u; };
            const auto y = [&] (float v) { return a.getY() + h * v; };
            juce::Path p;
            p.startNewSubPath (x (0.5f), y (0.08f));
            p.cubicTo (x (0.78f), y (0.08f), x (0.82f), y (0.32f), x (0.82f), y (0.5f));
            p.cubicTo (x (0.82f), y (0.62f), x (0.88f), y (0.7f), x (0.98f), y (0.78f));
            p.lineTo (x (0.02f), y (0.78f));
            p.cubicTo (x (0.12f), y (0.7f), x (0.18f), y (0.62f), x (0.18f), y (0.5f));
            p.cubicTo (x (0.18f), y (0.32f), x (0.22f), y (0.08f), x (0.5f), y (0.08f));
            p.closeSubPath();
            p.addEllipse (x (0.5f) - w * 0.12f, y (0.82f) - w * 0.04f, w * 0.24f, w * 0.2f);
            // The path keeps the default non-zero winding, so this knob merges with the dome it
            // overlaps instead of cutting into it. Both its sides come from the width, which keeps
            // it round in a box that isn't square.
            p.addEllipse (x (0.5f) - w * 0.07f, y (0.0f), w * 0.14f, w * 0.14f);
            return p;
        }

        juce::Path gear (juce::Point<float> c, float outer)
        {
            // Eight teeth round a ring.
            juce::Path p;
            constexpr int teeth = 8;
            const auto inner = outer * 0.74f;

            for (int i = 0; i < teeth * 4; ++i)
            {
                const auto phase = i % 4;
                // A tooth takes four points, a quarter of a pitch apart: phases 1 and 2 on the
                // tip, 0 and 3 at the root. Eight teeth make a pitch of 45 degrees, so the first
                // four points lie at about -5.6, 5.6, 16.9 and 28.1 degrees clockwise from twelve
                // o'clock.
                const auto a = 2.0f * pi * ((float) (i / 4) + (float) phase * 0.25f - 0.125f) / (float) teeth;
                const auto r = (phase == 1 || phase == 2) ? outer : inner;
                const auto pt = c.getPointOnCircumference (r, a);

                if (i == 0)
                    p.startNewSubPath (pt);
                else
                    p.lineTo (pt);
            }

            p.closeSubPath();
            p = p.createPathWithRoundedCorners (1.2f);
            // The hole's radius is 0.33 of the outer one, well inside the roots at 0.74, so
            // even-odd filling leaves a closed ring.
            p.addEllipse (c.x - outer * 0.33f, c.y - outer * 0.33f, outer * 0.66f, outer * 0.66f);
            p.setUsingNonZeroWinding (false);
            return p;
        }

        juce::Path power (juce::Point<float> c, float r)
        {
            juce::Path ring;
            // Angles run clockwise from twelve o'clock, so the arc leaves a gap of 1.4 radians,
            // about 80 degrees, at the top for the bar.
            ring.addCentredArc (c.x, c.y, r, r, 0.0f, 0.7f, 2.0f * pi - 0.7f, true);
            juce::Path bar;
            bar.startNewSubPath (c.x, c.y - r - 1.0f);
            bar.lineTo (c.x, c.y - r * 0.1f);
            auto out = strokeOf (ring, 3.0f);
            out.addPath (strokeOf (bar, 3.0f));
            return out;
        }

        /** A top-bar image: the icon in soft ivory, or, pressed, in amber with a faint halo on a sunken pad. */
        juce::Image iconImage (int w, int h, const juce::Path& icon, bool pressed)
        {
            Canvas canvas (w, h, 2);
            auto& g = canvas.g();

            if (pressed)
            {
                const auto pad = juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h).reduced (1.0f);
                g.setColour (juce::Colour (0xff151413));
                g.fillRoundedRectangle (pad, 5.0f);
                juce::Path padShape;
                padShape.addRoundedRectangle (pad, 5.0f);
                canvas.innerShadow (padShape, { 1.0f, 1.6f }, 1.6f, juce::Colours::black);
                // The halo goes down before the icon, so the amber fill covers its middle and the
                // glow shows only around the shape.
                canvas.shadow (icon, {}, 2.6f, colours::amber.withAlpha (0.7f));
                g.setColour (colours::amber);
                g.fillPath (icon);
            }
            else
            {
                // A dark copy 1.4 pixels lower is painted first and shows as a shadow under the
                // icon's lower edges.
                g.setColour (juce::Colours::black.withAlpha (0.7f));
                g.fillPath (icon, juce::AffineTransform::translation (0.0f, 1.4f));
                // The gradient spans the icon's own bounds, so a low chevron gets the same range
                // of shades as the tall bin.
                g.setGradientFill (juce::ColourGradient (ink.brighter (0.15f), 0.0f, icon.getBounds().getY(),
                                                         ink.darker (0.2f), 0.0f, icon.getBounds().getBottom(), false));
                g.fillPath (icon);
            }

            return canvas.render();
        }
    }

    const juce::Array<TopBarImage>& topBarImages()
    {
        static const TopBarImage table[] {
            {  0, "prev-pressed",          42, 24 }, {  1, "prev",          42, 24 },
            {  2, "next-pressed",          42, 24 }, {  3, "next",          42, 24 },
            {  4, "save-pressed",          62, 50 }, {  5, "save",          62, 50 },
            {  6, "delete-pressed",        62, 50 }, {  7, "delete",        62, 50 },
            {  8, "randomizer-pressed",    62, 50 }, {  9, "randomizer",    62, 50 },
            { 10, "notifications-pressed", 40, 40 }, { 11, "notifications", 40, 40 },
            { 12, "options-pressed",       40, 40 }, { 13, "options",       40, 40 },
            { 14, "bypass",                40, 40 }, { 15, "bypass-pressed", 40, 40 }
        };

        // Filled once, on the first call, and kept until the program ends, so the returned
        // reference stays valid between calls.
        static const auto images = [&]
        {
            juce::Array<TopBarImage> list;

            for (const auto& entry : table)
                list.add (entry);

            return list;
        }();

        return images;
    }

    // Expects an index from 0 to 15. Half the index picks the shape: 9 gives 4, the die, and is
    // odd, so it has the normal look; 6 gives 3, the bin, pressed. Both 14 and 15 reach the
    // default case.
    juce::Image renderTopBarImage (int index)
    {
        // Pairs are (pressed, normal) except bypass, which is (normal, pressed).
        const auto pressed = index == 15 || (index < 14 && index % 2 == 0);

        switch (index / 2)
        {
            case 0:  return iconImage (42, 24, chevron ({ 14.0f, 7.5f, 14.0f, 8.0f }, true), pressed);
            case 1:  return iconImage (42, 24, chevron ({ 14.0f, 8.5f, 14.0f, 8.0f }, false), pressed);
            case 2:  return iconImage (62, 50, floppy ({ 19.0f, 12.0f, 24.0f, 26.0f }), pressed);
            case 3:  return iconImage (62, 50, bin ({ 20.0f, 11.0f, 22.0f, 28.0f }), pressed);
            case 4:  return iconImage (62, 50, die ({ 19.0f, 13.0f, 24.0f, 24.0f }), pressed);
            case 5:  return iconImage (40, 40, bell ({ 9.0f, 7.0f, 22.0f, 26.0f }), pressed);
            case 6:  return iconImage (40, 40, gear ({ 20.0f, 20.0f }, 12.0f), pressed);
            default: return iconImage (40, 40, power ({ 20.0f, 21.0f }, 10.0f), pressed);
        }
    }
}
