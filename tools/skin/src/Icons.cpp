#include "Pictures.h"

#include <cmath>

namespace skin
{
    namespace
    {
        /** Writes SVG path data with exact arcs; numbers to three decimals, trailing zeros dropped. */
        class SvgPath
        {
        public:
            SvgPath& move (double x, double y)  { return command ("M", { x, y }); }
            SvgPath& line (double x, double y)  { return command ("L", { x, y }); }
            SvgPath& close()                    { data << "Z"; return *this; }

            SvgPath& arc (double r, bool large, bool clockwise, double x, double y)
            {
                data << "A" << number (r) << " " << number (r) << " 0 " << (large ? "1 " : "0 ") << (clockwise ? "1 " : "0 ")
                     << number (x) << " " << number (y);
                return *this;
            }

            /** A whole circle as two half arcs; counter-clockwise circles cut holes in clockwise shapes. */
            SvgPath& circle (double cx, double cy, double r, bool clockwise)
            {
                move (cx - r, cy);
                arc (r, false, clockwise, cx + r, cy);
                arc (r, false, clockwise, cx - r, cy);
                return close();
            }

            /** A rectangle with rounded corners, drawn clockwise (or the other way for a hole). */
            SvgPath& roundedRect (double x, double y, double w, double h, double r, bool clockwise)
            {
                if (clockwise)
                {
                    move (x + r, y).line (x + w - r, y).arc (r, false, true, x + w, y + r)
                        .line (x + w, y + h - r).arc (r, false, true, x + w - r, y + h)
                        .line (x + r, y + h).arc (r, false, true, x, y + h - r)
                        .line (x, y + r).arc (r, false, true, x + r, y);
                }
                else
                {
                    move (x + r, y).arc (r, false, false, x, y + r)
                        .line (x, y + h - r).arc (r, false, false, x + r, y + h)
                        .line (x + w - r, y + h).arc (r, false, false, x + w, y + h - r)
                        .line (x + w, y + r).arc (r, false, false, x + w - r, y);
                }

                return close();
            }

            juce::String toString() const { return data; }

            static juce::String number (double v)
            {
                auto s = juce::String (juce::roundToInt (v * 1000.0) / 1000.0, 3);

                if (s.containsChar ('.'))
                    s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

                return s == "-0" ? juce::String ("0") : s;
            }

        private:
            SvgPath& command (const char* c, std::initializer_list<double> values)
            {
                data << c;
                auto first = true;

                for (auto v : values)
                {
                    if (! first)
                        data << " ";

                    data << number (v);
                    first = false;
                }

                return *this;
            }

            juce::String data;
        };

        juce::String document (int width, int height, const SvgPath& path)
        {
            return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + juce::String (width) + " " + juce::String (height)
                 + "\"><path fill=\"#000000\" fill-rule=\"evenodd\" d=\"" + path.toString() + "\"/></svg>\n";
        }

        /** The padlock's body with its rounded corners, from the top edge at x = 40 clockwise; the
            caller has drawn the shackle up to the body's top edge on the right. */
        void padlockBody (SvgPath& p)
        {
            p.line (408, 256).arc (40, false, true, 448, 296)
             .line (448, 472).arc (40, false, true, 408, 512)
             .line (40, 512).arc (40, false, true, 0, 472)
             .line (0, 296).arc (40, false, true, 40, 256)
             .close();
        }

        void keyhole (SvgPath& p)
        {
            // A round head and a slot with a rounded foot, counter-clockwise so it cuts through the body.
            const auto meet = 368.0 + std::sqrt (36.0 * 36.0 - 14.0 * 14.0);
            p.move (238, meet).arc (36, true, false, 210, meet)
             .line (210, 434).arc (14, false, false, 238, 434)
             .close();
        }

        /** A JUCE path written as SVG data (lines and curves as they are). */
        juce::String pathData (const juce::Path& path)
        {
            juce::String d;
            juce::Path::Iterator it (path);
            const auto n = [] (float v) { return SvgPath::number (v); };

            while (it.next())
            {
                switch (it.elementType)
                {
                    case juce::Path::Iterator::startNewSubPath: d << "M" << n (it.x1) << " " << n (it.y1); break;
                    case juce::Path::Iterator::lineTo:          d << "L" << n (it.x1) << " " << n (it.y1); break;
                    case juce::Path::Iterator::quadraticTo:     d << "Q" << n (it.x1) << " " << n (it.y1) << " " << n (it.x2) << " " << n (it.y2); break;
                    case juce::Path::Iterator::cubicTo:         d << "C" << n (it.x1) << " " << n (it.y1) << " " << n (it.x2) << " " << n (it.y2)
                                                                  << " " << n (it.x3) << " " << n (it.y3); break;
                    case juce::Path::Iterator::closePath:       d << "Z"; break;
                    default: break;
                }
            }

            return d;
        }
    }

    juce::String padlockSvg (bool closed)
    {
        SvgPath p;

        if (closed)
        {
            // Shackle seated in the body: one outline, the shackle's inner space and the keyhole cut out.
            p.move (40, 256).line (96, 256).line (96, 160).arc (128, false, true, 352, 160).line (352, 256);
            padlockBody (p);
            p.move (296, 256).line (296, 160).arc (72, false, false, 152, 160).line (152, 256).close();
        }
        else
        {
            // Shackle lifted: its right leg still in the body, the left one free above it.
            p.move (40, 256).line (296, 256).line (296, 128).arc (72, false, false, 152, 128)
             .line (152, 186).arc (28, false, true, 96, 186)
             .line (96, 128).arc (128, false, true, 352, 128).line (352, 256);
            padlockBody (p);
        }

        keyhole (p);
        return document (448, 512, p);
    }

    juce::String resizeCornerSvg()
    {
        // An L-shaped bracket in the bottom-right corner: rounded ends and outer corner, square inner corner.
        const auto r = 87.028, near = 38.430, inner = 299.514, far = 473.570;
        SvgPath p;
        p.move (inner, near + r).arc (r, false, true, far, near + r)
         .line (far, far - r).arc (r, false, true, far - r, far)
         .line (near + r, far).arc (r, false, true, near + r, inner)
         .line (inner, inner).close();
        return document (512, 512, p);
    }

    juce::String notifyDownloadSvg()
    {
        // An arrow coming down into a tray whose rim dips to receive it; two lamps at the tray's right.
        SvgPath p;
        p.move (216, 24).arc (24, false, true, 240, 0).line (272, 0).arc (24, false, true, 296, 24)
         .line (296, 216).line (400, 216).line (256, 376).line (112, 216).line (216, 216).close();
        p.move (40, 336).line (168, 336).line (256, 424).line (344, 336).line (472, 336).arc (40, false, true, 512, 376)
         .line (512, 472).arc (40, false, true, 472, 512).line (40, 512).arc (40, false, true, 0, 472)
         .line (0, 376).arc (40, false, true, 40, 336).close();
        p.circle (392, 448, 20, false);
        p.circle (448, 448, 20, false);
        return document (512, 512, p);
    }

    juce::String notifyFaceSvg()
    {
        // A plain face: a disc with two round eyes and no mouth.
        SvgPath p;
        p.circle (248, 256, 248, true);
        p.circle (168, 208, 36, false);
        p.circle (328, 208, 36, false);
        return document (496, 512, p);
    }

    juce::String notifyNewsSvg()
    {
        // A folded newspaper: the front page with a picture block and text lines, the fold to its left.
        SvgPath p;
        p.roundedRect (112, 32, 464, 448, 40, true);
        p.roundedRect (176, 96, 176, 128, 12, false);

        for (int i = 0; i < 3; ++i)
            p.roundedRect (384, 96 + 52 * i, 128, 24, 12, false);

        for (int i = 0; i < 3; ++i)
            p.roundedRect (176, 272 + 52 * i, 336, 24, 12, false);

        p.move (0, 160).line (80, 160).line (80, 432).arc (24, false, true, 56, 456)
         .arc (56, false, true, 0, 400).close();
        return document (576, 512, p);
    }

    juce::String makerLogoSvg()
    {
        // The maker's quill nib, for the logo menu.
        const auto nib = makerQuill ({ 96.0f, 16.0f, 320.0f, 480.0f });
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 512 512\"><path fill=\"#000000\" fill-rule=\"evenodd\" d=\""
             + pathData (nib) + "\"/></svg>\n";
    }
}

namespace skin
{
    // The logo menu's pictograms for the maker's pages elsewhere: plain drawings of what each page
    // is for (talk, photos, the sky, people, films), in the same one-path style as the other icons.

    juce::String chatSvg()
    {
        // A speech bubble with its tail at the bottom left and three dots cut out of it.
        SvgPath p;
        p.move (96, 48).line (416, 48).arc (64, false, true, 480, 112)
         .line (480, 320).arc (64, false, true, 416, 384)
         .line (208, 384).line (96, 480).line (112, 384)
         .line (96, 384).arc (64, false, true, 32, 320)
         .line (32, 112).arc (64, false, true, 96, 48).close();

        for (int i = 0; i < 3; ++i)
            p.circle (160 + 96 * i, 216, 32, false);

        return document (512, 512, p);
    }

    juce::String cameraSvg()
    {
        // A camera: body with the viewfinder's hump, the lens as a ring, and a small window.
        SvgPath p;
        p.move (176, 64).line (336, 64).line (368, 128).line (448, 128).arc (48, false, true, 496, 176)
         .line (496, 400).arc (48, false, true, 448, 448)
         .line (64, 448).arc (48, false, true, 16, 400)
         .line (16, 176).arc (48, false, true, 64, 128)
         .line (144, 128).close();
        p.circle (256, 288, 120, false);
        p.circle (256, 288, 76, true);
        p.roundedRect (400, 168, 48, 32, 12, false);
        return document (512, 512, p);
    }

    juce::String sunSvg()
    {
        // The sun in a clear sky: a disc with eight rays around it.
        SvgPath p;
        p.circle (256, 256, 104, true);

        for (int i = 0; i < 8; ++i)
        {
            const auto angle = juce::MathConstants<double>::pi * i / 4.0;
            const auto c = std::cos (angle), s = std::sin (angle);
            const auto w = 22.0, r0 = 150.0, r1 = 232.0;
            // A ray as a slim quadrilateral pointing away from the centre.
            p.move (256 + c * r0 - s * w, 256 + s * r0 + c * w)
             .line (256 + c * r0 + s * w, 256 + s * r0 - c * w)
             .line (256 + c * r1 + s * w * 0.6, 256 + s * r1 - c * w * 0.6)
             .line (256 + c * r1 - s * w * 0.6, 256 + s * r1 + c * w * 0.6)
             .close();
        }

        return document (512, 512, p);
    }

    juce::String peopleSvg()
    {
        // Two people side by side, heads apart from their shoulders.
        SvgPath p;

        for (const auto cx : { 152.0, 360.0 })
        {
            p.circle (cx, 168, 64, true);
            p.move (cx - 96, 464).line (cx - 96, 368).arc (80, false, true, cx - 16, 288)
             .line (cx + 16, 288).arc (80, false, true, cx + 96, 368)
             .line (cx + 96, 464).close();
        }

        return document (512, 512, p);
    }

    juce::String screenSvg()
    {
        // A television on its stand, a play arrow on its screen.
        SvgPath p;
        p.roundedRect (16, 48, 480, 336, 40, true);
        p.roundedRect (56, 88, 400, 256, 16, false);
        p.move (216, 152).line (328, 216).line (216, 280).close();
        p.move (224, 400).line (288, 400).line (288, 424).line (364, 424).arc (24, false, true, 364, 472)
         .line (148, 472).arc (24, false, true, 148, 424).line (224, 424).close();
        return document (512, 512, p);
    }
}
