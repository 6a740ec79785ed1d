/*
 * Builds nine icons as SVG text. Each drawing function returns a juce::Path on a 100 by 100 square
 * with y pointing down, some by turning or joining others' shapes. document() turns such a path
 * into SVG commands, and browserIcons() pairs the text with a file name and keeps the list after
 * the first call. The SVG fills by the even-odd rule, so a shape inside another becomes a hole and
 * solid shapes must not overlap.
 */
#include "Pictures.h"

#include <cmath>

namespace skin
{
    namespace
    {
        constexpr float size = 100.0f;

        // Rounds to thousandths and drops needless zeros to keep the text short: 7.25 becomes
        // "7.250", then "7.25". The scaled value passes through an int, so v must stay within
        // about two million.
        juce::String svgNumber (float v)
        {
            auto s = juce::String (juce::roundToInt (v * 1000.0f) / 1000.0, 3);

            // Without this test a plain "100" would shrink to "1". Zeros go first, as "50.000"
            // must become "50." before its point is last.
            if (s.containsChar ('.'))
                s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

            return s == "-0" ? juce::String ("0") : s;
        }

        /** One black even-odd path on a 100 x 100 view box, so that the browser can recolour it. */
        juce::String document (const juce::Path& path)
        {
            juce::String d;
            juce::Path::Iterator it (path);

            while (it.next())
            {
                // The iterator gives control points first and the end point last, the order SVG
                // expects. Capital letters mean absolute coordinates.
                switch (it.elementType)
                {
                    case juce::Path::Iterator::startNewSubPath: d << "M" << svgNumber (it.x1) << " " << svgNumber (it.y1); break;
                    case juce::Path::Iterator::lineTo:          d << "L" << svgNumber (it.x1) << " " << svgNumber (it.y1); break;
                    case juce::Path::Iterator::quadraticTo:     d << "Q" << svgNumber (it.x1) << " " << svgNumber (it.y1) << " "
                                                                  << svgNumber (it.x2) << " " << svgNumber (it.y2); break;
                    case juce::Path::Iterator::cubicTo:         d << "C" << svgNumber (it.x1) << " " << svgNumber (it.y1) << " "
                                                                  << svgNumber (it.x2) << " " << svgNumber (it.y2) << " "
                                                                  << svgNumber (it.x3) << " " << svgNumber (it.y3); break;
                    case juce::Path::Iterator::closePath:       d << "Z"; break;
                    default: break;
                }
            }

            return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\"><path fill=\"#000000\" fill-rule=\"evenodd\" d=\""
                 + d + "\"/></svg>\n";
        }

        /** An arrow pointing up: a head and a shaft with rounded foot, as one outline. */
        juce::Path upArrow (float tipY, float baseY, float footY)
        {
            // Symmetrical about x = 50, so a half turn about (50, 50) keeps it centred. tipY <
            // baseY < footY - 6 must hold, or the outline folds over itself: the last 6 units are
            // the rounded foot.
            juce::Path p;
            p.startNewSubPath (50.0f, tipY);
            p.lineTo (76.0f, baseY);
            p.lineTo (58.0f, baseY);
            p.lineTo (58.0f, footY - 6.0f);
            p.quadraticTo (58.0f, footY, 50.0f, footY);
            p.quadraticTo (42.0f, footY, 42.0f, footY - 6.0f);
            p.lineTo (42.0f, baseY);
            p.lineTo (24.0f, baseY);
            p.closeSubPath();
            return p;
        }

        // Covers y from 70 to 88. An arrow above it must end before 70, or the even-odd fill
        // punches out the shared part.
        juce::Path tray()
        {
            juce::Path p;
            p.addRoundedRectangle (10.0f, 70.0f, 80.0f, 18.0f, 7.0f);
            return p;
        }

        // With y pointing down a positive angle turns clockwise: a quarter turn sends (x, y) to
        // (100 - y, x).
        juce::Path turned (juce::Path p, float radians)
        {
            p.applyTransform (juce::AffineTransform::rotation (radians, 50.0f, 50.0f));
            return p;
        }

        // Two separate bars would overlap in the middle, and the even-odd fill would leave that
        // square empty. The arms span 14 to e + 4 = 86 and are 2a = 16 thick, matching minus().
        juce::Path plus()
        {
            // A cross of two bars with rounded ends, drawn as one outline.
            const float a = 8.0f, r = 14.0f, e = 82.0f;
            juce::Path p;
            p.startNewSubPath (50.0f - a, r + a);
            p.quadraticTo (50.0f - a, r, 50.0f, r);
            p.quadraticTo (50.0f + a, r, 50.0f + a, r + a);
            p.lineTo (50.0f + a, 50.0f - a);
            p.lineTo (e - a, 50.0f - a);
            p.quadraticTo (e + 4.0f, 50.0f - a, e + 4.0f, 50.0f);
            p.quadraticTo (e + 4.0f, 50.0f + a, e - a, 50.0f + a);
            p.lineTo (50.0f + a, 50.0f + a);
            p.lineTo (50.0f + a, e - a);
            p.quadraticTo (50.0f + a, e + 4.0f, 50.0f, e + 4.0f);
            p.quadraticTo (50.0f - a, e + 4.0f, 50.0f - a, e - a);
            p.lineTo (50.0f - a, 50.0f + a);
            p.lineTo (r + a, 50.0f + a);
            p.quadraticTo (r, 50.0f + a, r, 50.0f);
            p.quadraticTo (r, 50.0f - a, r + a, 50.0f - a);
            p.lineTo (50.0f - a, 50.0f - a);
            p.closeSubPath();
            return p;
        }

        juce::Path minus()
        {
            juce::Path p;
            p.addRoundedRectangle (14.0f, 42.0f, 72.0f, 16.0f, 8.0f);
            return p;
        }

        juce::Path exportArrow()
        {
            auto p = tray();
            p.addPath (upArrow (6.0f, 32.0f, 62.0f));
            return p;
        }

        juce::Path assignArrow()
        {
            // The export arrow turned a quarter clockwise: out of a tray on the left, to the right.
            return turned (exportArrow(), juce::MathConstants<float>::halfPi);
        }

        juce::Path importArrow()
        {
            // Down into the tray: the arrow turned half a turn and lifted.
            auto arrow = turned (upArrow (6.0f, 32.0f, 62.0f), juce::MathConstants<float>::pi);
            // The half turn puts the tip at y = 94 and the foot at 38. Lifting by 30 brings them
            // to 64 and 8, leaving 6 units above the tray.
            arrow.applyTransform (juce::AffineTransform::translation (0.0f, -30.0f));
            auto p = tray();
            p.addPath (arrow);
            return p;
        }

        juce::Path deleteBin()
        {
            juce::Path p;

            // The handle, open at the bottom where it meets the lid.
            p.startNewSubPath (37.0f, 17.0f);
            p.lineTo (37.0f, 10.0f);
            p.quadraticTo (37.0f, 5.0f, 42.0f, 5.0f);
            p.lineTo (58.0f, 5.0f);
            p.quadraticTo (63.0f, 5.0f, 63.0f, 10.0f);
            p.lineTo (63.0f, 17.0f);
            p.lineTo (56.0f, 17.0f);
            p.lineTo (56.0f, 11.0f);
            p.lineTo (44.0f, 11.0f);
            p.lineTo (44.0f, 17.0f);
            p.closeSubPath();

            p.addRoundedRectangle (10.0f, 17.0f, 80.0f, 12.0f, 5.0f);

            // The body tapers a little, with three slots cut through it.
            p.startNewSubPath (18.0f, 34.0f);
            p.lineTo (82.0f, 34.0f);
            p.lineTo (77.0f, 89.0f);
            p.quadraticTo (76.5f, 95.0f, 70.0f, 95.0f);
            p.lineTo (30.0f, 95.0f);
            p.quadraticTo (23.5f, 95.0f, 23.0f, 89.0f);
            p.closeSubPath();

            // The slots lie wholly inside the body, so the even-odd fill leaves them open. Being 6
            // wide, the one at 47 is centred on x = 50.
            for (auto x : { 33.0f, 47.0f, 61.0f })
                p.addRoundedRectangle (x, 43.0f, 6.0f, 42.0f, 3.0f);

            return p;
        }

        juce::Path folder()
        {
            // A folder with its tab, the front flap marked off by a slot below the back's top edge.
            juce::Path p;
            p.startNewSubPath (10.0f, 25.0f);
            p.quadraticTo (10.0f, 18.0f, 17.0f, 18.0f);
            p.lineTo (38.0f, 18.0f);
            p.quadraticTo (42.0f, 18.0f, 45.0f, 22.0f);
            p.lineTo (49.0f, 28.0f);
            p.lineTo (83.0f, 28.0f);
            p.quadraticTo (90.0f, 28.0f, 90.0f, 35.0f);
            p.lineTo (90.0f, 79.0f);
            p.quadraticTo (90.0f, 86.0f, 83.0f, 86.0f);
            p.lineTo (17.0f, 86.0f);
            p.quadraticTo (10.0f, 86.0f, 10.0f, 79.0f);
            p.closeSubPath();

            p.addRoundedRectangle (16.0f, 38.0f, 68.0f, 4.0f, 2.0f);
            return p;
        }

        juce::Path moon()
        {
            // A crescent: the disc about (50, 50) less a disc about the shadow's centre, built from
            // the two arcs between the points where the circles cross.
            const juce::Point<float> c { 50.0f, 52.0f }, s { 67.0f, 36.0f };
            const float r = 38.0f, q = 31.0f;
            // The circles must cross, r - q < d < r + q, or the square root below gets a negative
            // number. Here 7 < 23.3 < 69.
            const auto d = c.getDistanceFrom (s);
            // Distance from c to the chord through both crossings: (1444 - 961 + 545) / 46.7 =
            // 22.0. Half the chord is then h = sqrt (1444 - 485), about 31.0.
            const auto a = (r * r - q * q + d * d) / (2.0f * d);
            const auto h = std::sqrt (r * r - a * a);
            const auto along = (s - c) / d;
            const juce::Point<float> across { -along.y, along.x };
            const auto mid = c + along * a;
            const auto p1 = mid + across * h, p2 = mid - across * h;

            const auto angleOf = [] (juce::Point<float> centre, juce::Point<float> p)
            {
                return std::atan2 (p.x - centre.x, centre.y - p.y); // JUCE's angles: clockwise from 12 o'clock
            };

            juce::Path p;
            auto a1 = angleOf (c, p1), a2 = angleOf (c, p2);

            // The lit edge: the long way round the large disc, away from the shadow.
            while (a2 < a1)
                a2 += juce::MathConstants<float>::twoPi;

            // Here a1 is 1.77 and a2 is now 6.15, a clockwise sweep of 4.38, so nothing changes. A
            // sweep under half a turn would be reversed to get the longer arc.
            if (a2 - a1 < juce::MathConstants<float>::pi)
                a2 -= juce::MathConstants<float>::twoPi;

            p.addCentredArc (c.x, c.y, r, r, 0.0f, a1, a2, true);

            // The inner edge: the short way round the shadow's disc, back to the start.
            auto b2 = angleOf (s, p2), b1 = angleOf (s, p1);

            while (b1 < b2)
                b1 += juce::MathConstants<float>::twoPi;

            // b1 - b2 is 2.43 + 0.80 = 3.23, just over half a turn, so b1 drops to -3.85 and the
            // arc runs anticlockwise on the side facing c. The short way faces c while a < d, here
            // 22.0 < 23.3; check this when moving a centre or changing a radius.
            if (b1 - b2 > juce::MathConstants<float>::pi)
                b1 -= juce::MathConstants<float>::twoPi;

            p.addCentredArc (s.x, s.y, q, q, 0.0f, b2, b1, false);
            p.closeSubPath();
            return p;
        }

        juce::Path sun()
        {
            juce::Path p;
            p.addEllipse (31.0f, 31.0f, 38.0f, 38.0f);

            // Each ray starts upright and is turned by k eighths of a circle, so rounding does not
            // build up. Its inner end at y = 21 stays 10 clear of the disc.
            for (int k = 0; k < 8; ++k)
            {
                juce::Path ray;
                ray.addRoundedRectangle (46.0f, 3.0f, 8.0f, 18.0f, 4.0f);
                ray.applyTransform (juce::AffineTransform::rotation ((float) k * juce::MathConstants<float>::pi / 4.0f, 50.0f, 50.0f));
                p.addPath (ray);
            }

            return p;
        }
    }

    const juce::Array<BrowserIcon>& browserIcons()
    {
        // Built once, on the first call, with other threads made to wait by C++. Later calls
        // return the same array, so the reference stays valid until program exit.
        static const auto icons = []
        {
            juce::Array<BrowserIcon> list;
            list.add ({ "browser-plus.svg", document (plus()) });
            list.add ({ "browser-minus.svg", document (minus()) });
            list.add ({ "browser-assign.svg", document (assignArrow()) });
            list.add ({ "browser-import.svg", document (importArrow()) });
            list.add ({ "browser-export.svg", document (exportArrow()) });
            list.add ({ "browser-delete.svg", document (deleteBin()) });
            list.add ({ "browser-folder.svg", document (folder()) });
            list.add ({ "browser-moon.svg", document (moon()) });
            list.add ({ "browser-sun.svg", document (sun()) });
            return list;
        }();

        return icons;
    }
}
