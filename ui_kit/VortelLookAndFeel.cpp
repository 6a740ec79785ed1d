/*
 * Gives JUCE controls their colours, fonts and drawing. The constructor loads a colour table into
 * the look-and-feel, and the drawing methods read it back through findColour, so most colour
 * changes start in that table. Text is set in two embedded typefaces built on first use, and label
 * text containing Japanese, Korean or Chinese characters goes to a system family chosen once per
 * process. Some methods depend on each other: tooltips are measured and drawn from the same layout
 * helper, and a combo box's menu takes its row height from the label that positionComboBoxText has
 * already sized.
 */
#include "VortelLookAndFeel.h"
#include "TamborellFonts.h"

#include <array>

namespace vortel
{
    namespace
    {
        // Building the font from a typeface rather than a family name ties it to the embedded
        // data, with no name lookup that the system's fonts could change. The kerning is a
        // proportion of the height: 0.01 at height 16 adds 0.16 of a pixel per character.
        juce::Font embeddedFont (juce::Typeface::Ptr face, float height, float extraKerning = 0.0f)
        {
            return juce::Font (face).withHeight (height).withExtraKerningFactor (extraKerning);
        }

        // Shared by popup menus and tooltips.
        juce::Font menuFont()
        {
            return embeddedFont (VortelLookAndFeel::getRegularTypeface(), 16.0f, 0.01f);
        }

        // Turns an opacity of 0 to 1 into an alpha byte, rounding down: 0.5 gives 127 and 1.0
        // gives 255. The clamp comes before the narrowing cast, so 1.2, which makes 306, ends at
        // 255 instead of wrapping round to 50.
        juce::uint8 alphaFor (float opacity)
        {
            return (juce::uint8) juce::jlimit (0, 255, (int) (opacity * 255.0f));
        }

        // Both ends belong to the range.
        bool isInRange (juce::uint32 c, juce::uint32 first, juce::uint32 last)
        {
            return c >= first && c <= last;
        }

        // The first name of each list is the family the product asks for; the others are the
        // families a Linux system usually carries for the same script, since the toolkit matches
        // family names exactly and would otherwise find no glyphs at all.
        juce::String firstInstalledFamily (std::initializer_list<const char*> names)
        {
            const auto installed = juce::Font::findAllTypefaceNames();

            // The order of the list decides, not the order of the installed fonts, so the
            // preferred family has to stay in front.
            for (auto* name : names)
                if (installed.contains (name))
                    return name;

            // With no match the first name is returned although it is not installed;
            // getCjkFallbackFont copes with that. The list must hold at least one name, because
            // this reads its first element.
            return *names.begin();
        }
    }

    VortelLookAndFeel::VortelLookAndFeel()
    {
        setUsingNativeAlertWindows (true);

        // Values are ARGB with alpha in the top byte, so 0x00000000 is fully transparent and
        // 0x80d2d2d2 is about half opaque. Ids left out keep what LookAndFeel_V4 gave them; the
        // tooltip outline used in drawTooltip is one. The transparent popup background does not
        // decide how the menu panel looks, since drawPopupMenuBackground fills it with the
        // highlighted background colour.
        static constexpr std::pair<int, juce::uint32> colourTable[] = {
            { juce::PopupMenu::backgroundColourId, 0x00000000 },
            { juce::PopupMenu::textColourId, 0xff202020 },
            { juce::PopupMenu::highlightedBackgroundColourId, 0xffd2d2d2 },
            { juce::PopupMenu::highlightedTextColourId, 0xff151515 },
            { juce::PopupMenu::headerTextColourId, 0xff202020 },
            { juce::Label::textColourId, 0xff202020 },
            { juce::Label::textWhenEditingColourId, 0xff202020 },
            { juce::ComboBox::textColourId, 0xffd2d2d2 },
            { juce::ComboBox::arrowColourId, 0xffd2d2d2 },
            { juce::BubbleComponent::backgroundColourId, 0xf2d2d2d2 },
            { juce::BubbleComponent::outlineColourId, 0x73969696 },
            { juce::TooltipWindow::backgroundColourId, 0xffd2d2d2 },
            { juce::TooltipWindow::textColourId, 0xff202020 },
            { juce::TextButton::buttonColourId, 0x80d2d2d2 },
            { juce::TextButton::buttonOnColourId, 0xff3b3b3b },
            { juce::TextButton::textColourOffId, 0xff000000 },
            { juce::TextButton::textColourOnId, 0xff202020 },
            { juce::ToggleButton::textColourId, 0xff202020 },
            { juce::ToggleButton::tickColourId, 0xff202020 },
            { juce::TextEditor::backgroundColourId, 0x00000000 },
            { juce::TextEditor::textColourId, 0xff202020 },
            { juce::TextEditor::outlineColourId, 0x00000000 },
            { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
            { juce::TextEditor::highlightColourId, 0xffa1a1a1 },
            { juce::TextEditor::highlightedTextColourId, 0xff181818 },
            { juce::CaretComponent::caretColourId, 0xff535353 },
            { juce::ScrollBar::thumbColourId, 0xffa1a1a1 },
            { juce::ListBox::backgroundColourId, 0x00000000 },
            { juce::ListBox::textColourId, 0xff202020 },
            { juce::Slider::thumbColourId, 0xff788593 },
            { juce::Slider::trackColourId, 0xff35495e },
            { juce::Slider::backgroundColourId, 0xff18191a },
        };

        // Runs after the base constructor has set its own scheme, so these entries replace the
        // base values.
        for (const auto& [id, argb] : colourTable)
            setColour (id, juce::Colour (argb));
    }

    //==============================================================================
    juce::Typeface::Ptr VortelLookAndFeel::getRegularTypeface()
    {
        // A function-local static is created on the first call, and C++ guarantees that happens
        // once even if two threads arrive together. Later calls hand out another reference to the
        // same face.
        static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (TamborellFonts::OpenSansRegular_ttf,
                                                                                         (size_t) TamborellFonts::OpenSansRegular_ttfSize);
        return face;
    }

    juce::Typeface::Ptr VortelLookAndFeel::getBoldTypeface()
    {
        static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (TamborellFonts::OpenSansBold_ttf,
                                                                                         (size_t) TamborellFonts::OpenSansBold_ttfSize);
        return face;
    }

    // The scan stops at the first code point that falls in one of the ranges. They do not overlap,
    // so position in the text decides and not the order of the tests: Latin letters followed by
    // Hangul give 2, and a Han character followed by kana gives 3.
    int VortelLookAndFeel::detectCjkScript (const juce::String& text)
    {
        // The loop header has no step; getAndAdvance in the body moves the pointer, one whole code
        // point at a time.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = (juce::uint32) p.getAndAdvance();

            // Hiragana and Katakana, then the Katakana phonetic extensions.
            if (isInRange (c, 0x3040, 0x30ff) || isInRange (c, 0x31f0, 0x31ff))
                return 1;

            // Hangul Jamo, the compatibility Jamo and the precomposed syllables.
            if (isInRange (c, 0x1100, 0x11ff) || isInRange (c, 0x3130, 0x318f) || isInRange (c, 0xac00, 0xd7af))
                return 2;

            // Han ideographs: extension A, the main block, the compatibility block and the
            // supplementary extensions. The last range lies above 0xffff, which is why whole code
            // points are compared and not 16-bit units.
            if (isInRange (c, 0x3400, 0x4dbf) || isInRange (c, 0x4e00, 0x9fff)
                || isInRange (c, 0xf900, 0xfaff) || isInRange (c, 0x20000, 0x323af))
                return 3;
        }

        return 0;
    }

    // The script numbers are those of detectCjkScript, and the array order is Japanese, Korean,
    // Chinese. A font installed while the process runs is not picked up until the next start.
    juce::String VortelLookAndFeel::getCjkFallbackTypefaceName (int script)
    {
        // The font list of the process is scanned once, so the choice is made once too.
        static const std::array<juce::String, 3> families {
            firstInstalledFamily ({ "Hiragino Sans", "Noto Sans CJK JP", "Noto Sans JP", "Source Han Sans JP",
                                    "IPAexGothic", "IPAGothic", "TakaoGothic", "VL Gothic", "Droid Sans Fallback" }),
            firstInstalledFamily ({ "Apple SD Gothic Neo", "Noto Sans CJK KR", "Noto Sans KR", "Source Han Sans KR",
                                    "NanumGothic", "UnDotum", "Droid Sans Fallback" }),
            firstInstalledFamily ({ "PingFang SC", "Noto Sans CJK SC", "Noto Sans SC", "Source Han Sans SC",
                                    "WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "AR PL UMing CN", "Droid Sans Fallback" })
        };

        // Script 1 maps to index 0, script 2 to index 1, and every other value to index 2, so the
        // index stays inside the array even for 0.
        return families[script == 1 ? 0 : (script == 2 ? 1 : 2)];
    }

    // Looks the family up by name, then rebuilds the font directly from the face that was found,
    // so that later drawing does not depend on another name lookup.
    juce::Font VortelLookAndFeel::getCjkFallbackFont (const juce::Font& font, int script)
    {
        const juce::Font named (getCjkFallbackTypefaceName (script), font.getHeight(), font.getStyleFlags());
        const auto face = named.getTypefacePtr();

        // Without such a family the font keeps its name and the toolkit substitutes glyphs.
        const auto base = (face != nullptr && face->getName().isNotEmpty()) ? juce::Font (face).withHeight (font.getHeight())
                                                                             : named;

        // Neither way of making the base font takes over horizontal scale or kerning, so both are
        // copied from the original here.
        return base.withHorizontalScale (font.getHorizontalScale())
            .withExtraKerningFactor (font.getExtraKerningFactor());
    }

    // getTooltipBounds measures with this layout and drawTooltip paints with it, so a change to
    // font, wrapping or width limit reaches both and the text keeps fitting its box. The colour
    // has no effect on the size.
    juce::TextLayout VortelLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::centred);
        s.setWordWrap (juce::AttributedString::byWord);
        s.append (text, menuFont(), colour);

        juce::TextLayout layout;
        // Lines wrap at 400 pixels at most, and the balancing narrows the layout so that a long
        // tip does not end in one very short line.
        layout.createLayoutWithBalancedLineLengths (s, 400.0f);
        return layout;
    }

    //==============================================================================
    int VortelLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& scrollbar)
    {
        // Twice the bar's thickness, whichever way it runs: a bar 8 wide and 200 high gets a thumb
        // of at least 16.
        return 2 * juce::jmin (scrollbar.getWidth(), scrollbar.getHeight());
    }

    // Sends the default sans-serif name, the name "VortelKnob" and the embedded family to the
    // embedded faces, and any other name to the base class. The style must equal bold exactly to
    // get the bold face; bold combined with italic gets the regular one. getLabelFont calls this
    // directly to resolve a label's font.
    juce::Typeface::Ptr VortelLookAndFeel::getTypefaceForFont (const juce::Font& font)
    {
        const auto& name = font.getTypefaceName();

        // The embedded family's own name maps here too, so that text already set in the embedded
        // faces never falls to a system copy of Open Sans that may be missing or different.
        if (name == juce::Font::getDefaultSansSerifFontName() || name == "VortelKnob"
            || name == getRegularTypeface()->getName())
            return font.getStyleFlags() == juce::Font::bold ? getBoldTypeface() : getRegularTypeface();

        return LookAndFeel_V4::getTypefaceForFont (font);
    }

    //==============================================================================
    void VortelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                                  bool isHighlighted, bool isDown)
    {
        // This multiplies the alpha the colour already has. A background of alpha 128, as in the
        // table, ends near 115 when enabled and 64 when disabled.
        auto fill = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

        if (isHighlighted)
            fill = fill.darker (0.15f);

        // One pixel less than the button, with the path starting at 0.5, keeps the one-pixel
        // stroke inside the bounds: a width of 80 gives a path from 0.5 to 79.5 and a stroke from
        // 0 to 80.
        const auto w = (float) button.getWidth() - 1.0f;
        const auto h = (float) button.getHeight() - 1.0f;

        // A button one pixel wide or high, or smaller, has no area left for the path.
        if (w <= 0.0f || h <= 0.0f)
            return;

        // A corner is rounded only if neither of its two edges joins a neighbour. A button
        // connected on its left alone gets square left corners and round right ones, so a row of
        // joined buttons reads as one shape.
        const auto left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
        const auto top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

        juce::Path outline;
        outline.addRoundedRectangle (0.5f, 0.5f, w, h, 6.0f, 6.0f,
                                     ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));

        g.setColour (fill);
        g.fillPath (outline);

        // Taken from the look-and-feel and not from the button, so a text colour set on a single
        // button does not change its outline.
        auto outlineColour = findColour (juce::TextButton::textColourOffId);

        if (isDown)
            outlineColour = outlineColour.darker (0.2f);

        g.setColour (outlineColour);
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }

    // The size stays 16 whatever the button's height; drawButtonText passes the height only to
    // satisfy the signature.
    juce::Font VortelLookAndFeel::getTextButtonFont (juce::TextButton&, int)
    {
        return embeddedFont (getRegularTypeface(), 16.0f);
    }

    void VortelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
    {
        const auto font = getTextButtonFont (button, button.getHeight());
        g.setFont (font);

        // The same colour whether the button is toggled on or off.
        g.setColour (button.findColour (juce::TextButton::textColourOnId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

        // The indents shrink with the button so that small ones keep room for text. At 100 by 24
        // the vertical indent is min(4, 12) = 4 and the side indent min(16, 24 / 8 + 2) = 5, which
        // leaves 90 by 16. Text that is still too long ends in an ellipsis.
        const auto width = button.getWidth(), height = button.getHeight();
        const auto yIndent = juce::jmin (4, juce::roundToInt ((float) height * 0.5f));
        const auto leftIndent = juce::jmin (juce::roundToInt (font.getHeight()), juce::jmin (width, height) / 8 + 2);

        g.drawText (button.getButtonText(), leftIndent, yIndent, width - 2 * leftIndent, height - 2 * yIndent,
                    juce::Justification::centred, true);
    }

    void VortelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
    {
        // The table makes this colour fully transparent, so the focus rectangle shows only where
        // another colour has been set for it.
        if (button.hasKeyboardFocus (true))
        {
            g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
            g.drawRect (0, 0, button.getWidth(), button.getHeight(), 1);
        }

        // This size governs the tick box alone; the text below has its own fixed height. For a
        // button 24 high it is min(18, 14) = 14, the box is 15.4 wide, its top is at 4.3 and the
        // text starts at 15 + 5 = 20.
        const auto fontSize = juce::jmin ((float) button.getHeight() * 0.75f, 14.0f);
        const auto tickWidth = fontSize * 1.1f;

        drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                     button.getToggleState(), button.isEnabled(), isHighlighted, isDown);

        g.setColour (button.findColour (juce::ToggleButton::textColourId));
        g.setFont (embeddedFont (getRegularTypeface(), 16.0f));

        // Has to follow setColour, which would reset the opacity. Only the text is dimmed, because
        // the tick box is already drawn.
        if (! button.isEnabled())
            g.setOpacity (0.5f);

        const auto textLeft = (int) tickWidth + 5;
        g.drawFittedText (button.getButtonText(), textLeft, 0, button.getWidth() - textLeft - 2, button.getHeight(),
                          juce::Justification::centredLeft, 10);
    }

    void VortelLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                         bool ticked, bool, bool, bool)
    {
        // A round box: a thin ring, and a dot inside it when ticked.
        const auto d = w * 0.7f;
        // Centres the circle in the height given. With y = 4.3 and w = h = 15.4, d is 10.78 and
        // top is 6.61.
        const auto top = y + (h - d) * 0.5f;

        g.setColour (findColour (juce::ToggleButton::textColourId));
        g.drawEllipse (x - 2.0f, top + 0.5f, d, d, 1.0f);

        if (ticked)
        {
            // The dot is 3 pixels smaller than the ring on each side, and its offsets (+1 and
            // +3.5) are 3 more than the ring's (-2 and +0.5), which keeps the two concentric;
            // change these numbers together. A ring narrower than 6 pixels gets no dot.
            const auto dot = juce::jmax (d - 6.0f, 0.0f);
            g.setColour (findColour (juce::ToggleButton::tickColourId));
            g.fillEllipse (x + 1.0f, top + 3.5f, dot, dot);
        }
    }

    //==============================================================================
    void VortelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
    {
        // The area outside the rounded panel is left untouched, so its corners show what lies
        // behind the menu, which opens inside the plug-in window.
        const auto area = juce::Rectangle<int> (width, height).toFloat();

        // The panel and the item highlight share this base colour; drawPopupMenuItem darkens it
        // slightly so that the highlighted row stands out from the panel.
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (alphaFor (menuOpacity)));
        g.fillRoundedRectangle (area, 2.0f);

        g.setColour (juce::Colour (0x73969696));
        g.drawRoundedRectangle (area, 2.0f, 1.0f);
    }

    // A separator is drawn and returns at once. Otherwise the order is highlight, icon or tick,
    // submenu arrow, text and shortcut, with each part taking its share of the width before the
    // text gets the remainder.
    void VortelLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                               bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                               const juce::String& text, const juce::String& shortcutKeyText,
                                               const juce::Drawable* icon, const juce::Colour* textColour)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

        if (isSeparator)
        {
            // Puts a one-pixel line in the middle row: a height of 9 gives row 4, with four rows
            // above and four below. At height 0 the line's height becomes min(1, 0) = 0 and
            // nothing is painted.
            const auto rows = juce::jmax (h, 0);
            const auto top = juce::jlimit (0, rows, juce::roundToInt ((float) rows * 0.5f - 0.5f));

            g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
            g.fillRect (x + 5, y + top, juce::jmax (w - 10, 0), juce::jmin (1, rows - top));
            return;
        }

        const auto innerW = juce::jmax (w - 2, 0), innerH = juce::jmax (h - 2, 0);
        const auto font = getPopupMenuFont();

        // A colour supplied for the item beats the default, but highlighting below replaces both.
        auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

        if (isHighlighted)
        {
            g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).darker (highlightDarkening)
                             .withAlpha (alphaFor (menuOpacity)));
            g.fillRoundedRectangle (5.0f, 3.0f, (float) juce::jmax (innerW - 8, 0), (float) juce::jmax (innerH - 4, 0), 3.0f);
            colour = findColour (juce::PopupMenu::highlightedTextColourId);
        }

        // Set after the highlight, which used another colour. The tick, arrow and text all paint
        // with this setting, so the opacity that follows dims all three on an inactive item.
        g.setColour (colour);

        if (! isActive)
            g.setOpacity (0.3f);

        // A square at the left holds the icon or the tick; the text takes the rest.
        const auto side = juce::jmin (innerW, innerH);
        // For an item of 120 by 24, innerW is 118, innerH 22, side 22 and rest 96.
        auto rest = innerW - side;

        // The icon wins over the tick: an item that has both shows only its icon.
        if (icon != nullptr)
        {
            icon->drawWithin (g, juce::Rectangle<int> (x + 9, y + 5, juce::jmax (side - 8, 0), juce::jmax (innerH - 8, 0)).toFloat(),
                              juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        }
        else if (isTicked)
        {
            g.fillEllipse ((float) juce::jmax (side - 2, 0) / 2.0f + 4.0f,
                           (float) juce::jmax (innerH - 2, 0) / 2.0f - 2.0f + tickOffset,
                           6.0f, 6.0f);
        }

        if (hasSubMenu)
        {
            // The arrow scales with the font and not with the row. Its width is capped at what is
            // left and then taken off rest, so the text stops before it.
            const auto a = 0.65f * font.getAscent();
            const auto arrowWidth = juce::jmin ((int) a, rest);
            const auto ax = (float) (x + 1 + innerW - arrowWidth - 5);
            const auto cy = (float) (y + 1) + (float) innerH / 2.0f;

            juce::Path arrow;
            arrow.addTriangle (ax, cy - a / 2.0f, ax, cy + a / 2.0f, ax + 0.6f * a, cy);
            g.fillPath (arrow);

            rest -= arrowWidth;
        }

        // The 9 covers the 8-pixel gap on the left and one pixel on the right: a rest of 96 leaves
        // 87 for text. When rest is below 9 the width becomes 0, never negative.
        const juce::Rectangle<int> textArea (x + side + 8, y, rest - juce::jmin (rest, 9), innerH);

        g.setFont (font);
        g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

        // Shares the text's rectangle but is aligned to its right edge, at three quarters of the
        // height: 12 for the 16-pixel menu font.
        if (shortcutKeyText.isNotEmpty())
        {
            g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (menuOpacity));
            g.drawText (shortcutKeyText, textArea.toFloat(), juce::Justification::centredRight, true);
        }
    }

    // The text sits on the bottom of the upper 80 percent of the row, so a header 20 high keeps 4
    // pixels free between its name and the first item.
    void VortelLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& name)
    {
        g.setFont (embeddedFont (getBoldTypeface(), 16.0f));
        g.setColour (findColour (juce::PopupMenu::headerTextColourId));
        g.drawFittedText (name, area.getX() + 12, area.getY(), area.getWidth() - 16, (int) ((float) area.getHeight() * 0.8f),
                          juce::Justification::bottomLeft, 1);
    }

    // The base class also measures items with this font, so measured widths match what
    // drawPopupMenuItem paints.
    juce::Font VortelLookAndFeel::getPopupMenuFont()
    {
        return menuFont();
    }

    // The empty body replaces the base class's scroll arrows, so a menu too long for its space
    // shows none.
    void VortelLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics&, int, int, bool) {}

    int VortelLookAndFeel::getDefaultMenuBarHeight()
    {
        return 24;
    }

    juce::Component* VortelLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
    {
        // Menus open inside the window of the control that opened them, not as desktop windows.
        if (auto* target = options.getTargetComponent())
            if (auto* parent = target->getParentComponent())
                return parent;

        // Reached when there is no target or the target has no parent. The result may be null, and
        // JUCE then opens the menu as a desktop window.
        return options.getParentComponent();
    }

    int VortelLookAndFeel::getPopupMenuBorderSize()
    {
        return 2;
    }

    //==============================================================================
    void VortelLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
    {
        // No background, outline or arrow: the box's owner paints what lies behind it.
    }

    juce::Font VortelLookAndFeel::getComboBoxFont (juce::ComboBox&)
    {
        return embeddedFont (getRegularTypeface(), 14.0f, 0.01f);
    }

    // The label spans the whole width because drawComboBox paints no arrow that would need room.
    // Its height, two pixels less than the box, also becomes the menu's row height in
    // getOptionsForComboBoxPopupMenu.
    void VortelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
    {
        label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
        label.setFont (getComboBoxFont (box));
        label.repaint();
    }

    // The target lets getParentComponentForMenuOptions find where to open the menu. The label must
    // already have its bounds: a box 24 high has a label of 22 and so gets rows of 22. The menu is
    // at least as wide as the box and stays in one column.
    juce::PopupMenu::Options VortelLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
    {
        return juce::PopupMenu::Options()
            .withTargetComponent (&box)
            .withMinimumWidth (box.getWidth())
            .withMaximumNumColumns (1)
            .withStandardItemHeight (label.getHeight());
    }

    //==============================================================================
    juce::Font VortelLookAndFeel::getLabelFont (juce::Label& label)
    {
        const auto font = label.getFont();

        // Tested before the names, so even a label called "pluginName" or "ignoreFont" gets a
        // system family when its text needs one. A result of 0 means no such character and falls
        // through.
        if (const auto script = detectCjkScript (label.getText()))
            return getCjkFallbackFont (font, script);

        // These two component names act as switches: the first forces the bold title font whatever
        // font the label was given, the second keeps the label's own font untouched.
        if (label.getName() == "pluginName")
            return embeddedFont (getBoldTypeface(), 27.0f, 0.01f);

        if (label.getName() == "ignoreFont")
            return font;

        const auto face = getTypefaceForFont (font);

        // A family this system lacks resolves to an empty face: keep the font and let the toolkit substitute.
        if (face == nullptr || face->getName().isEmpty())
            return font;

        // Carries the size over in points because the ratio between a font's full height and its
        // point size differs from face to face.
        return juce::Font (face).withPointHeight (font.getHeightInPoints());
    }

    juce::Font VortelLookAndFeel::getSliderPopupFont (juce::Slider&)
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain).withExtraKerningFactor (0.01f);
    }

    //==============================================================================
    void VortelLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool)
    {
        // Parsed afresh for every paint, which the recolouring below relies on: it looks for
        // black, and a drawable kept from an earlier paint would have none left to replace.
        auto corner = juce::Drawable::createFromImageData (TamborellFonts::resizecorner_svg, (size_t) TamborellFonts::resizecorner_svgSize);

        if (corner == nullptr)
            return;

        // Leaves a margin of 2 pixels on each side, so a 16 by 16 corner draws the image at 12 by
        // 12. At 4 pixels or less there is nothing to fit into and the image keeps its own size.
        if (w - 4 > 0 && h - 4 > 0)
            corner->setTransformToFit (juce::Rectangle<int> (2, 2, w - 4, h - 4).toFloat(), juce::RectanglePlacement::stretchToFit);

        // Lit only while the pointer is over the corner; dragging alone keeps it dim.
        corner->replaceColour (juce::Colours::black, isMouseOver ? juce::Colour (0xffd3d3d3) : juce::Colour (0x4cd3d3d3));
        corner->draw (g, 1.0f);
    }

    void VortelLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) {}

    //==============================================================================
    juce::Rectangle<int> VortelLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                              juce::Rectangle<int> parentArea)
    {
        // Only the size of this layout is used, so the colour is arbitrary.
        const auto layout = layoutTooltipText (tipText, juce::Colours::black);
        // The padding is added before rounding down: a layout of 100.6 by 18.2 becomes a tooltip
        // of 118 by 27.
        const auto tw = (int) (layout.getWidth() + 18.0f);
        const auto th = (int) (layout.getHeight() + 9.0f);

        // On the side of the pointer that faces the middle of the area, where there is room.
        const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - tw - 12 : screenPos.x + 24;
        // A pointer exactly on the centre line counts as the upper or left half, so the tip goes
        // below it or to its right. In an area from 0 to 800, a 118-wide tip starts at 600 - 118 -
        // 12 = 470 for a pointer at 600, and at 224 for one at 200.
        const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - th - 6 : screenPos.y + 6;

        // Moves the tip back inside the area, and shrinks it if it is larger than the area.
        return juce::Rectangle<int> (x, y, tw, th).constrainedWithin (parentArea);
    }

    void VortelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
    {
        g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
        g.fillRoundedRectangle (juce::Rectangle<int> (width, height).toFloat(), 3.0f);

        g.setColour (findColour (juce::TooltipWindow::outlineColourId));
        // The half-pixel inset keeps the whole stroke inside the tooltip, and the jmax calls stop
        // an empty size from turning negative.
        g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), 3.0f, 1.0f);

        // The layout is centred in the full bounds, which splits the padding from getTooltipBounds
        // evenly: about 9 pixels at each side and 4.5 above and below.
        layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
            .draw (g, juce::Rectangle<int> (width, height).toFloat());
    }
}
