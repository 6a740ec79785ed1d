/*
 * Turns the embedded SVG icons into paths once, then scales and tints a copy of one at each paint.
 * Parsing happens at the first request for an icon, and all buttons share the result through
 * iconPaths.
 */
#include "PresetBrowserIconButton.h"
#include "TamborellBrowserIcons.h"

namespace vortel
{
    namespace
    {
        // Finds a path element only directly under the SVG's root; one nested in a group, or text
        // that does not parse, gives an empty path, and the button then paints no icon.
        juce::Path pathFromSvg (const char* data, int size)
        {
            // Each icon is one path; the drawable's own outline is what the button fills.
            if (auto svg = juce::parseXML (juce::String::fromUTF8 (data, size)))
                if (auto* element = svg->getChildByName ("path"))
                    return juce::Drawable::parseSVGPath (element->getStringAttribute ("d"));

            return {};
        }

        struct IconPaths
        {
            IconPaths()
            {
                using namespace TamborellBrowserIcons;
                // The slots follow the Icon enum by number, so reordering the enum without these
                // lines would swap icons. The sun has no enum value and is kept apart.
                paths[0] = pathFromSvg (browserplus_svg, browserplus_svgSize);
                paths[1] = pathFromSvg (browserminus_svg, browserminus_svgSize);
                paths[2] = pathFromSvg (browserassign_svg, browserassign_svgSize);
                paths[3] = pathFromSvg (browserimport_svg, browserimport_svgSize);
                paths[4] = pathFromSvg (browserexport_svg, browserexport_svgSize);
                paths[5] = pathFromSvg (browserdelete_svg, browserdelete_svgSize);
                paths[6] = pathFromSvg (browserfolder_svg, browserfolder_svgSize);
                paths[7] = pathFromSvg (browsermoon_svg, browsermoon_svgSize);
                sun = pathFromSvg (browsersun_svg, browsersun_svgSize);

                // Even-odd filling leaves inner outlines open as holes whichever way they are
                // drawn.
                for (auto& p : paths)
                    p.setUsingNonZeroWinding (false);

                sun.setUsingNonZeroWinding (false);
            }

            juce::Path paths[PresetBrowserIconButton::numIcons], sun;
        };

        const IconPaths& iconPaths()
        {
            static const IconPaths paths;
            return paths;
        }
    }

    PresetBrowserIconButton::PresetBrowserIconButton (const juce::String& name, int index, const juce::String& tooltip)
        : juce::Button (name), iconIndex (index)
    {
        setTooltip (tooltip);
    }

    juce::Path PresetBrowserIconButton::getIconPath (int index, bool on)
    {
        if (index == darkModeIcon && on)
            return iconPaths().sun;

        if (juce::isPositiveAndBelow (index, (int) numIcons))
            return iconPaths().paths[index];

        return {};
    }

    void PresetBrowserIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        const auto f = juce::jmax ((float) getWidth() - 2.0f, 0.0f), e = juce::jmax ((float) getHeight() - 2.0f, 0.0f);

        if (highlighted || down)
        {
            g.setColour (hoverColour.withAlpha (down ? 0.95f : 0.72f));
            g.fillRoundedRectangle (1.0f, 1.0f, f, e, 4.0f);
        }

        // A 24 x 24 button gives f = 22 and a box 17 wide starting at 3.5; reduced by 0.5 that
        // leaves 16 from x = 4, so the icon is scaled by 0.16.
        const juce::Rectangle<float> box (3.5f, 3.5f, juce::jmax (f - 5.0f, 0.0f), juce::jmax (e - 5.0f, 0.0f));

        if (box.isEmpty())
            return;

        // A copy, so the transform below leaves the shared path untouched.
        auto path = getIconPath (iconIndex, getToggleState());

        if (path.isEmpty())
            return;

        // The icons fill their 100 x 100 box; the small switch in the title bar keeps a margin.
        const auto area = iconIndex == darkModeIcon ? box.reduced (1.0f) : box.reduced (0.5f);
        path.applyTransform (juce::AffineTransform::scale (area.getWidth() / 100.0f, area.getHeight() / 100.0f)
                                 .translated (area.getX(), area.getY()));
        // A button that can't be used now (an import running) shows faint.
        g.setColour ((down ? downColour : normalColour).withMultipliedAlpha (isEnabled() ? 1.0f : 0.35f));
        g.fillPath (path);
    }
}
