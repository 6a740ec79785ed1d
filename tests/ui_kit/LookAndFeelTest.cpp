// The kit's look-and-feel and small panels as a user meets them: the faces text is drawn in,
// where menus and tooltips open, and the colours of drawn controls at known pixels.
#include "tests/MessagePump.h"
#include <gtest/gtest.h>

#include "ui_kit/LoadingOverlay.h"
#include "ui_kit/VortelBubble.h"
#include "ui_kit/VortelLookAndFeel.h"

namespace
{
    using tamborell::test::deliverPendingMessages;

    using vortel::VortelLookAndFeel;

    // Unpremultiplied ARGB of one pixel.
    juce::uint32 pixel (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getARGB();
    }

    // Colours compared per channel, allowing for the last bit of blending.
    ::testing::AssertionResult coloursClose (juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        // The channels are widened to int before the subtraction, so 0 - 1 is -1 and counts as a
        // difference of 1 instead of wrapping round.
        const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

        if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
            && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionSuccess();

        // Prints both colours with their alpha, as a mismatch in alpha alone also fails the
        // comparison.
        return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
    }

    juce::Image drawInto (int w, int h, const std::function<void (juce::Graphics&)>& draw)
    {
        // The image starts out transparent, so an alpha of 0 afterwards means that the drawing
        // left that pixel alone.
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    class LookAndFeelTest : public ::testing::Test
    {
    protected:
        VortelLookAndFeel lookAndFeel;
    };

    //==============================================================================
    TEST_F (LookAndFeelTest, TextIsSetInTheEmbeddedFaces)
    {
        const auto regular = VortelLookAndFeel::getRegularTypeface();
        const auto bold = VortelLookAndFeel::getBoldTypeface();

        ASSERT_NE (regular, nullptr);
        ASSERT_NE (bold, nullptr);
        EXPECT_EQ (regular->getName(), "Open Sans");
        EXPECT_EQ (regular->getStyle(), "Regular");
        EXPECT_EQ (bold->getStyle(), "Bold");
        // Compares the pointers, not the names. The tests below rely on this identity when they
        // check which face a font uses.
        EXPECT_EQ (VortelLookAndFeel::getRegularTypeface(), regular) << "made once per process";

        juce::TextButton button;
        juce::ComboBox box;
        juce::Slider slider;

        // The identity of the typeface is checked because a font that merely carries the same name
        // could resolve to an installed copy.
        EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefacePtr(), regular);
        EXPECT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 16.0f);
        EXPECT_EQ (lookAndFeel.getTextButtonFont (button, 40).getTypefacePtr(), regular);
        EXPECT_EQ (lookAndFeel.getTextButtonFont (button, 40).getHeight(), 16.0f);
        EXPECT_EQ (lookAndFeel.getComboBoxFont (box).getTypefacePtr(), regular);
        EXPECT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 14.0f);
        // This font is known by JUCE's generic sans-serif name and not by a typeface of its own.
        // The next test shows that the look-and-feel resolves that name to the embedded faces.
        EXPECT_EQ (lookAndFeel.getSliderPopupFont (slider).getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

        // The tooltip text is laid out in the menu font.
        const auto layout = VortelLookAndFeel::layoutTooltipText ("Tip", juce::Colours::black);
        ASSERT_GT (layout.getNumLines(), 0);
        EXPECT_EQ (layout.getLine (0).runs[0]->font.getTypefacePtr(), regular);
    }

    TEST_F (LookAndFeelTest, TypefaceLookupPicksTheBoldFaceOnlyForExactlyBold)
    {
        const auto regular = VortelLookAndFeel::getRegularTypeface();
        const auto bold = VortelLookAndFeel::getBoldTypeface();
        const auto sans = juce::Font::getDefaultSansSerifFontName();

        // The style is a set of bits, and bold with italic contains the bold bit. Such a font
        // still gets the regular face, so the choice compares the whole style with bold and
        // doesn't test the bit.
        const struct
        {
            juce::String name;
            int style;
            juce::Typeface::Ptr expected;
        } cases[] = {
            { sans, juce::Font::plain, regular },
            { sans, juce::Font::bold, bold },
            { "VortelKnob", juce::Font::bold, bold },
            { "VortelKnob", juce::Font::bold | juce::Font::italic, regular },
            { "VortelKnob", juce::Font::italic, regular },
            { "Open Sans", juce::Font::bold, bold },
        };

        for (const auto& c : cases)
            EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (c.name, 14.0f, c.style)), c.expected)
                << c.name << " style " << c.style;

        // A name that isn't one of the embedded ones goes to the normal lookup. The checks say
        // just what the result is not, so the test doesn't depend on which face that lookup finds.
        const auto other = lookAndFeel.getTypefaceForFont (juce::Font ("DejaVu Sans", 14.0f, juce::Font::plain));
        EXPECT_NE (other, regular);
        EXPECT_NE (other, bold);
    }

    TEST_F (LookAndFeelTest, LabelFonts)
    {
        const auto regular = VortelLookAndFeel::getRegularTypeface();
        const auto bold = VortelLookAndFeel::getBoldTypeface();

        juce::Label plain ("plain", "Kick");
        plain.setFont (juce::Font (20.0f));
        const auto plainFont = lookAndFeel.getLabelFont (plain);
        EXPECT_EQ (plainFont.getTypefacePtr(), regular);
        // Points are compared, not pixel heights. The same height in two faces gives different
        // point sizes, so when the face is replaced the height may have to change to keep the text
        // equally large.
        EXPECT_NEAR (plainFont.getHeightInPoints(), juce::Font (20.0f).getHeightInPoints(), 0.01f);

        // Text already set in an embedded face stays in it (a combo box's own label, for one).
        juce::Label embedded ("embedded", "Kick");
        embedded.setFont (juce::Font (regular).withHeight (14.0f));
        EXPECT_EQ (lookAndFeel.getLabelFont (embedded).getTypefacePtr(), regular);

        // The first argument is the component's name, the second its text. The name "pluginName"
        // is what selects the bold face at a height of 27.
        juce::Label name ("pluginName", "Tamborell");
        const auto nameFont = lookAndFeel.getLabelFont (name);
        EXPECT_EQ (nameFont.getTypefacePtr(), bold);
        EXPECT_EQ (nameFont.getHeight(), 27.0f);

        juce::Label own ("ignoreFont", "Kick");
        own.setFont (juce::Font ("DejaVu Serif", 11.0f, juce::Font::italic));
        // The name "ignoreFont" turns the replacement off: the label's font comes back unchanged,
        // with its own family, height and style.
        EXPECT_EQ (lookAndFeel.getLabelFont (own), own.getFont());
    }

    TEST_F (LookAndFeelTest, FirstCjkCodePointDecidesTheScript)
    {
        const struct
        {
            // The texts are written as UTF-8 bytes, which keeps the source plain ASCII. One
            // literal is split before the "d" because d is a hex digit and would otherwise be read
            // as part of the escape in front of it.
            const char* utf8;
            // As the rows show, 0 stands for no CJK text, 1 for Japanese kana, 2 for Korean and 3
            // for ideographs. Kanji followed by kana therefore gives 3 although the text is
            // Japanese, while Western letters in front are skipped.
            int script;
        } cases[] = {
            { "Snare", 0 },
            { "", 0 },
            { "Caf\xc3\xa9 \xc5\x81\xc3\xb3" "d\xc5\xba", 0 },                       // Latin with accents
            { "Kit \xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0", 1 },                        // Western, then katakana
            { "\xe3\x81\x82", 1 },                                                    // hiragana
            { "\xe3\x87\xb0", 1 },                                                    // small katakana extension
            { "\xe5\xa4\xaa\xe9\xbc\x93\xe3\x81\xae\xe9\x9f\xb3", 3 },                // kanji first, then kana
            { "\xeb\x93\x9c\xeb\x9f\xbc", 2 },                                        // Hangul syllables
            { "\xe1\x84\x80", 2 },                                                    // Hangul jamo
            { "\xe3\x84\xb1", 2 },                                                    // compatibility jamo
            { "\xe9\xbc\x93", 3 },                                                    // CJK ideograph
            { "\xe3\x90\x80", 3 },                                                    // extension A
            { "\xef\xa4\x80", 3 },                                                    // compatibility ideograph
            { "x\xf0\xa0\x80\x80", 3 },                                               // U+20000, beyond the BMP
            { "\xf0\xb2\x8e\xaf", 3 },                                                // U+323AF, last of the range
            { "\xf0\xb2\x8e\xb0", 0 },                                                // U+323B0, just past it
        };

        for (const auto& c : cases)
            EXPECT_EQ (VortelLookAndFeel::detectCjkScript (juce::String::fromUTF8 (c.utf8)), c.script) << c.utf8;
    }

    TEST_F (LookAndFeelTest, CjkLabelsGetTheSystemFallbackFont)
    {
        // Carries the name that otherwise selects the bold face, so that this label tests which of
        // the two rules comes first.
        juce::Label japanese ("pluginName", juce::String::fromUTF8 ("Kit \xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0"));
        juce::Label kanjiFirst ("label", juce::String::fromUTF8 ("\xe5\xa4\xaa\xe9\xbc\x93\xe3\x81\xae"));
        juce::Label korean ("label", juce::String::fromUTF8 ("\xeb\x93\x9c\xeb\x9f\xbc"));

        // An unusual height and kerning on all three labels, so the checks below can show that
        // both survive the change of font.
        for (auto* label : { &japanese, &kanjiFirst, &korean })
            label->setFont (juce::Font (18.0f).withExtraKerningFactor (0.05f));

        const auto japaneseFont = lookAndFeel.getLabelFont (japanese);
        const auto kanjiFont = lookAndFeel.getLabelFont (kanjiFirst);
        const auto koreanFont = lookAndFeel.getLabelFont (korean);

        // The CJK text wins over the "pluginName" bold face.
        EXPECT_EQ (japaneseFont.getTypefaceName(), VortelLookAndFeel::getCjkFallbackTypefaceName (1));
        // This text is Japanese but starts with a kanji, so it gets the family for script 3, the
        // same way the detection above decides.
        EXPECT_EQ (kanjiFont.getTypefaceName(), VortelLookAndFeel::getCjkFallbackTypefaceName (3));
        EXPECT_EQ (koreanFont.getTypefaceName(), VortelLookAndFeel::getCjkFallbackTypefaceName (2));

        for (const auto& font : { japaneseFont, kanjiFont, koreanFont })
        {
            EXPECT_NE (font.getTypefaceName(), "Open Sans");
            EXPECT_FLOAT_EQ (font.getHeight(), 18.0f);
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.05f);
        }

        // Each script asks for a family of its own unless the system has a single font for all.
        const auto names = juce::Font::findAllTypefaceNames();

        for (auto script : { 1, 2, 3 })
        {
            const auto family = VortelLookAndFeel::getCjkFallbackTypefaceName (script);
            EXPECT_TRUE (family == "Hiragino Sans" || family == "Apple SD Gothic Neo" || family == "PingFang SC"
                         || names.contains (family))
                << family << " is neither the asked-for family nor installed";
        }
    }

    //==============================================================================
    TEST_F (LookAndFeelTest, TooltipsOpenOnTheSideFacingTheMiddleAndStayInside)
    {
        const juce::String tip ("Volume of the kick");
        // Lays out the text with the function the look-and-feel offers for it, so the expected
        // sizes follow the font's real metrics and aren't fixed numbers.
        const auto layout = VortelLookAndFeel::layoutTooltipText (tip, juce::Colours::black);
        // The margins are added before the fraction is cut off: a layout 100.6 wide gives 118.6
        // and so 118. Truncating first could give a different result for margins that aren't whole
        // numbers.
        const auto tw = (int) (layout.getWidth() + 18.0f), th = (int) (layout.getHeight() + 9.0f);
        // The area doesn't start at the origin, so a calculation that forgets its offset would put
        // the middle at (400, 300) and fail.
        const juce::Rectangle<int> area (100, 50, 800, 600); // centre (500, 350)

        // Each axis is decided on its own. Towards the right the offset is 24, towards the left it
        // is the tip's width and 12 more; vertically it is 6 below, or the tip's height and 6 more
        // above. For the pointer at (200, 100) this gives (224, 106), and (890, 60) opens to the
        // left but still below.
        const struct
        {
            juce::Point<int> mouse;
            juce::Rectangle<int> expected;
        } cases[] = {
            { { 200, 100 }, { 224, 106, tw, th } },           // upper left: right of and below the pointer
            { { 500, 350 }, { 524, 356, tw, th } },           // on the centre counts as the upper left
            { { 501, 351 }, { 501 - tw - 12, 351 - th - 6, tw, th } },
            { { 880, 600 }, { 880 - tw - 12, 600 - th - 6, tw, th } },
            { { 890, 60 }, { 890 - tw - 12, 66, tw, th } },    // far right: to the left of the pointer
            { { 110, 640 }, { 134, 640 - th - 6, tw, th } },
        };

        for (const auto& c : cases)
        {
            const auto bounds = lookAndFeel.getTooltipBounds (tip, c.mouse, area);
            EXPECT_EQ (bounds, c.expected) << c.mouse.toString();
            EXPECT_TRUE (area.contains (bounds)) << c.mouse.toString();
        }

        // A long tip near the right edge of a small area is pushed back in and cut to the area.
        const juce::Rectangle<int> small (0, 0, 160, 300);
        const auto longTip = juce::String::repeatedString ("Randomize every row of the pattern each time the cycle ends. ", 4);
        // The pointer at x = 150 lies right of the middle at 80, so the tip would open to the left
        // and start far outside. It ends at x = 0 with the full width of 160.
        const auto pushed = lookAndFeel.getTooltipBounds (longTip, { 150, 20 }, small);
        EXPECT_TRUE (small.contains (pushed)) << pushed.toString();
        EXPECT_EQ (pushed.getX(), 0);
        EXPECT_EQ (pushed.getWidth(), 160);
    }

    TEST_F (LookAndFeelTest, MenusOpenInsideTheirTargetsParent)
    {
        juce::Component window, control, optionsParent;
        window.addAndMakeVisible (control);

        // The menu goes into the parent of the target, not into the target, whose small bounds
        // would clip it.
        EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&control)), &window);

        // Without a parent there is nothing to open in, so the parent named in the options is used
        // next. When that is missing too the result is null, which JUCE takes as a menu window on
        // the desktop.
        juce::Component orphan;
        EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&orphan)
                                                                     .withParentComponent (&optionsParent)),
                   &optionsParent);
        EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&orphan)), nullptr);

        // A real menu becomes a child of the window rather than a desktop window of its own.
        window.setLookAndFeel (&lookAndFeel);
        window.setBounds (0, 0, 400, 300);
        control.setBounds (20, 20, 80, 24);

        // Both counts are taken beforehand and compared as differences, so the test doesn't depend
        // on what else is open or on the children already there.
        const auto desktopWindows = juce::Desktop::getInstance().getNumComponents();
        const auto children = window.getNumChildComponents();

        juce::PopupMenu menu;
        // The menu isn't a component in the window and doesn't inherit from it, so it is given the
        // look-and-feel separately.
        menu.setLookAndFeel (&lookAndFeel);
        menu.addItem (1, "Copy");
        menu.addItem (2, "Paste");
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&control));

        // The menu window is created within the call above, so it can be counted before any
        // message is delivered.
        EXPECT_EQ (window.getNumChildComponents(), children + 1);
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows);

        juce::PopupMenu::dismissAllActiveMenus();
        // The dismissed menu window goes away through the message loop; before this call it could
        // still be among the children.
        deliverPendingMessages();
        EXPECT_EQ (window.getNumChildComponents(), children);

        window.setLookAndFeel (nullptr);
    }

    TEST_F (LookAndFeelTest, ComboBoxesShowOnlyTheirText)
    {
        juce::ComboBox box;
        box.setLookAndFeel (&lookAndFeel);
        // The size is set after the look-and-feel, so the label is laid out by the one under test.
        box.setSize (120, 24);

        // The combo box's label is its first child. The cast gives null if it is something else,
        // and the assertion stops the test before it is used.
        auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        // No room is kept for an arrow: the label has the box's full width of 120. Its height is
        // 24 less one pixel above and one below.
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 120, 22));
        EXPECT_EQ (label->getFont().getTypefacePtr(), VortelLookAndFeel::getRegularTypeface());

        const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box, *label);
        EXPECT_EQ (options.getTargetComponent(), &box);
        EXPECT_EQ (options.getMinimumWidth(), 120);
        // The menu's items take the height of the label, 22, and the menu is at least as wide as
        // the box.
        EXPECT_EQ (options.getStandardItemHeight(), 22);

        // Nothing chosen, nothing to show: no background, frame or arrow.
        const auto snapshot = box.createComponentSnapshot (box.getLocalBounds());
        // The check inside asserts, so the first stray pixel ends the test instead of reporting up
        // to 120 * 24 = 2880 failures.
        for (int y = 0; y < snapshot.getHeight(); ++y)
            for (int x = 0; x < snapshot.getWidth(); ++x)
                ASSERT_EQ (snapshot.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

        box.setLookAndFeel (nullptr);
    }

    //==============================================================================
    TEST_F (LookAndFeelTest, TickBoxIsARingWithADotWhenTicked)
    {
        juce::ToggleButton toggle ("Reset");
        toggle.setLookAndFeel (&lookAndFeel);
        toggle.setSize (100, 20);

        // Height 20: the box is 15.4 wide at (4, 2.3); its ring and dot are centred on (7.4, 10.5).
        const auto off = toggle.createComponentSnapshot (toggle.getLocalBounds());
        // Changed without a notification, as the state is needed here for the second picture
        // alone.
        toggle.setToggleState (true, juce::dontSendNotification);
        const auto on = toggle.createComponentSnapshot (toggle.getLocalBounds());

        // The pixel that contains the centre (7.4, 10.5). It lies wholly inside the dot, so the
        // colour must match exactly.
        EXPECT_EQ (pixel (on, 7, 10), 0xff202020u) << "the dot";
        EXPECT_EQ (off.getPixelAt (7, 10).getAlpha(), 0) << "no dot when not ticked";
        EXPECT_EQ (on.getPixelAt (7, 7).getAlpha(), 0) << "a gap between dot and ring";

        for (const auto* image : { &on, &off })
        {
            // The ring is a thin curve, so its pixels are partly covered. The alpha is merely
            // required to be above 100, and the colour is compared after being made opaque, with a
            // wider tolerance for the precision lost at partial coverage.
            const auto ring = image->getPixelAt (7, 5);
            EXPECT_GT (ring.getAlpha(), 100) << "the ring's top";
            EXPECT_TRUE (coloursClose (ring.withAlpha ((juce::uint8) 255), juce::Colour (0xff202020), 4));
            EXPECT_EQ (image->getPixelAt (0, 10).getAlpha(), 0) << "left of the ring";
        }

        toggle.setLookAndFeel (nullptr);
    }

    TEST_F (LookAndFeelTest, TextButtonTextKeepsItsColourWhenToggled)
    {
        juce::TextButton button ("Save");
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (80, 28);
        // Gives the ticked state the same background as the normal one. A difference between the
        // two pictures can then come from the text alone.
        button.setColour (juce::TextButton::buttonOnColourId, lookAndFeel.findColour (juce::TextButton::buttonColourId));

        const auto off = button.createComponentSnapshot (button.getLocalBounds());
        button.setToggleState (true, juce::dontSendNotification);
        const auto on = button.createComponentSnapshot (button.getLocalBounds());

        // Two buttons without any text would be equal as well, so the pixels near the text colour
        // are counted to prove that it was drawn.
        int textPixels = 0;

        for (int y = 0; y < on.getHeight(); ++y)
            for (int x = 0; x < on.getWidth(); ++x)
            {
                ASSERT_EQ (pixel (on, x, y), pixel (off, x, y)) << x << ", " << y;
                // The tolerance of 24 takes in the slightly blended pixels at the edges of the
                // strokes, but not the background.
                textPixels += coloursClose (on.getPixelAt (x, y), juce::Colour (0xff202020), 24) ? 1 : 0;
            }

        EXPECT_GT (textPixels, 10) << "the text is drawn in the on colour";
        button.setLookAndFeel (nullptr);
    }

    TEST_F (LookAndFeelTest, MenuItemHighlightAndTick)
    {
        // The flags after the area are separator, active, highlighted, ticked and submenu, so this
        // is a highlighted, ticked item.
        const auto highlighted = drawInto (200, 24, [this] (juce::Graphics& g)
                                           { lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, true, true, false,
                                                                            "Lock", {}, nullptr, nullptr); });

        // 0xd2 darkened by 0.06 is 0xc6; the tick dot sits at (14, 8), 6 across, in the highlighted text colour.
        EXPECT_EQ (pixel (highlighted, 150, 12), 0xffc6c6c6u);
        EXPECT_EQ (pixel (highlighted, 16, 11), 0xff151515u);

        // With an icon the item shows the icon and no dot.
        juce::DrawableRectangle icon;
        // A plain red square stands out from the greys of the item, so one pixel is enough to tell
        // the icon from the dot.
        icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
        icon.setFill (juce::Colours::red);

        const auto withIcon = drawInto (200, 24, [this, &icon] (juce::Graphics& g)
                                        { lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, true, false,
                                                                         "Lock", {}, &icon, nullptr); });
        // The same pixel as for the dot above. The item is still ticked, so red here shows that
        // the icon takes the dot's place.
        EXPECT_EQ (pixel (withIcon, 16, 11), 0xffff0000u);
        EXPECT_EQ (withIcon.getPixelAt (150, 12).getAlpha(), 0) << "no highlight";

        const auto separator = drawInto (200, 9, [this] (juce::Graphics& g)
                                         { lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 9 }, true, true, false, false, false,
                                                                          {}, {}, nullptr, nullptr); });
        // An item 9 high has its middle row at y = 4. The line is one pixel thick and mostly
        // transparent, with an alpha of 0x4c, or 76 of 255.
        EXPECT_TRUE (coloursClose (separator.getPixelAt (100, 4), juce::Colour (0x4c202020)));
        EXPECT_EQ (separator.getPixelAt (100, 3).getAlpha(), 0);
        EXPECT_EQ (separator.getPixelAt (3, 4).getAlpha(), 0) << "inset from the sides";
    }

    TEST_F (LookAndFeelTest, ResizeCornerLightsOnlyUnderThePointer)
    {
        // Returns a fresh picture for each pair of states, so no pixel is left over from the
        // drawing before.
        const auto draw = [this] (bool over, bool dragging)
        {
            return drawInto (20, 20, [=] (juce::Graphics& g) { lookAndFeel.drawCornerResizer (g, 20, 20, over, dragging); });
        };

        // (14, 14) lies where the bracket's two bars meet; (5, 5) lies inside the bracket's hollow.
        EXPECT_EQ (pixel (draw (true, false), 14, 14), 0xffd3d3d3u);
        // The colour is the same as when lit, but its alpha drops from 255 to 0x4c. The dragging
        // flag without the pointer over the corner doesn't change that.
        EXPECT_TRUE (coloursClose (draw (false, false).getPixelAt (14, 14), juce::Colour (0x4cd3d3d3)));
        EXPECT_TRUE (coloursClose (draw (false, true).getPixelAt (14, 14), juce::Colour (0x4cd3d3d3))) << "dragging keeps it dim";
        // Checked in the lit state, where a filled hollow would be easiest to see.
        EXPECT_EQ (draw (true, false).getPixelAt (5, 5).getAlpha(), 0);
    }

    //==============================================================================
    TEST (LoadingOverlayTest, CoversTheWindowWithDimmedFramedCaption)
    {
        juce::Component window;
        window.setSize (300, 200);

        vortel::LoadingOverlay overlay;
        overlay.setAlwaysOnTop (true);
        // addChildComponent() doesn't make the child visible, so the overlay starts hidden, as the
        // first snapshot needs.
        window.addChildComponent (overlay);
        overlay.setBounds (window.getLocalBounds());

        const auto hidden = window.createComponentSnapshot (window.getLocalBounds());
        // The window paints nothing of its own, so any alpha found in it comes from the overlay.
        EXPECT_EQ (hidden.getPixelAt (150, 150).getAlpha(), 0) << "hidden, it draws nothing";

        overlay.setVisible (true);
        const auto shown = window.createComponentSnapshot (window.getLocalBounds());

        // The veil everywhere, including the corners outside the frame; the frame's first dash
        // runs from (7, 7) to (19, 7), five pixels thick, then a gap of twelve.
        for (auto [x, y] : { std::pair { 0, 0 }, { 299, 199 }, { 150, 150 }, { 25, 7 } })
            EXPECT_TRUE (coloursClose (shown.getPixelAt (x, y), juce::Colour (0x8cc9c9c9))) << x << ", " << y;

        // The points lie on dashes of the top, right and left sides. (12, 5) also checks the
        // thickness: a line five pixels thick centred on y = 7 reaches from 4.5 to 9.5. The point
        // (25, 7) in the list above falls into the gap from 19 to 31.
        for (auto [x, y] : { std::pair { 12, 7 }, { 12, 5 }, { 292, 12 }, { 7, 190 } })
            EXPECT_TRUE (coloursClose (shown.getPixelAt (x, y), juce::Colour (0xff3d3d3d))) << x << ", " << y;

        overlay.setVisible (false);
        EXPECT_EQ (window.createComponentSnapshot (window.getLocalBounds()).getPixelAt (150, 150).getAlpha(), 0);
    }

    TEST (LoadingOverlayTest, DotsCycleAndCarryOnAfterHiding)
    {
        vortel::LoadingOverlay overlay;
        overlay.setSize (300, 200);
        EXPECT_TRUE (overlay.getDots().isEmpty());

        // The cycle has four states, the empty one included. The fifth entry shows that it starts
        // again and leaves one dot for the check after hiding.
        const char* const cycle[] = { ".", "..", "...", "", "." };

        for (auto* expected : cycle)
        {
            // Called directly instead of waiting for the timer. No messages are pumped in this
            // test, so a running timer can't add ticks between the calls.
            overlay.timerCallback();
            EXPECT_EQ (overlay.getDots(), expected);
        }

        overlay.setVisible (false);
        overlay.setVisible (true);
        overlay.timerCallback();
        // One dot was showing before the overlay was hidden, so the next tick has to give two. A
        // reset would give one.
        EXPECT_EQ (overlay.getDots(), "..") << "not reset by hiding";

        // The dots show right of the caption's end, 50 pixels right of the centre, clear of the frame.
        const auto countInk = [&overlay]
        {
            const auto image = overlay.createComponentSnapshot ({ 200, 75, 80, 50 });
            int ink = 0;
            // The veil's light grey 0xc9 has a brightness of 201 / 255 = 0.79, so pixels below 0.5
            // belong to the dots. The overlay covers the whole region; a transparent pixel would
            // have a brightness of 0 and be counted as ink.
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    ink += image.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
            return ink;
        };

        // The text is ".." here; the ticks below move it to "..." and then to the empty state,
        // each time before the ink is counted.
        const auto twoDots = countInk();
        overlay.timerCallback();
        const auto threeDots = countInk();
        overlay.timerCallback();

        EXPECT_GT (twoDots, 0);
        EXPECT_GT (threeDots, twoDots);
        // No ink without dots also proves that the caption and the frame stay out of the counted
        // region, so the two counts above measured the dots alone.
        EXPECT_EQ (countInk(), 0);
    }

    //==============================================================================
    class BubbleTest : public ::testing::Test, private juce::ChangeListener
    {
    protected:
        void SetUp() override
        {
            window.setLookAndFeel (&lookAndFeel);
            window.setSize (240, 300);
            // Added without being shown, so the tests see the visibility the bubble has from its
            // construction.
            window.addChildComponent (bubble);
            bubble.setBounds (15, 78, 210, 38);
            bubble.addChangeListener (this);
        }

        void TearDown() override
        {
            // The fixture is itself the listener, so it is removed from the broadcaster before
            // either of them is destroyed.
            bubble.removeChangeListener (this);
            window.setLookAndFeel (nullptr);
        }

        // JUCE delivers change messages through the message loop and can merge several into one
        // callback. The test therefore delivers messages after each fade before it reads the
        // count.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++dismissals; }

        // The bubble is declared after the window and the look-and-feel it uses, so it is
        // destroyed before them.
        VortelLookAndFeel lookAndFeel;
        juce::Component window;
        vortel::VortelBubble bubble { 0.99f };
        int dismissals = 0;
    };

    TEST_F (BubbleTest, StartsHiddenAndFadesOutOnceOnClickOrCall)
    {
        EXPECT_FALSE (bubble.isVisible());
        EXPECT_EQ (bubble.getAlpha(), 0.0f);
        EXPECT_TRUE (bubble.isAlwaysOnTop());

        bubble.fadeOut();
        deliverPendingMessages();
        EXPECT_EQ (dismissals, 0) << "never faded in: nothing happens";

        // Puts the bubble directly into the state a finished fade-in leaves, opaque and visible,
        // so no animation has to run.
        bubble.setAlpha (1.0f);
        bubble.setVisible (true);

        const auto click = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                             &bubble, &bubble, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
        // A click on the bubble has to dismiss it in the same way as a call to fadeOut().
        bubble.mouseDown (click);
        deliverPendingMessages();
        EXPECT_FALSE (bubble.isVisible());
        EXPECT_EQ (dismissals, 1);

        // Only a proxy faded, so a second call hides again and reports again.
        EXPECT_EQ (bubble.getAlpha(), 1.0f);
        // The bubble is hidden now, just as it was at the first call, but this time its alpha is 1
        // and not 0. The alpha decides whether the call does something, not the visibility.
        bubble.fadeOut();
        deliverPendingMessages();
        EXPECT_FALSE (bubble.isVisible());
        EXPECT_EQ (dismissals, 2);
    }

    TEST_F (BubbleTest, PaintsARoundedBoxWithItsText)
    {
        bubble.setAlpha (1.0f);
        bubble.setVisible (true);
        // A fixed size, so the text fits on one line in the box of 210 by 38 and crosses its
        // middle row.
        bubble.setFont (juce::Font (14.0f));
        bubble.setText ("You are uncommonly curious!");

        const auto image = bubble.createComponentSnapshot (bubble.getLocalBounds());

        // Four pixels in from the left edge at half height: inside the box but before the text
        // starts. The fill is slightly transparent, with an alpha of 0xf2, or 242 of 255.
        EXPECT_TRUE (coloursClose (image.getPixelAt (4, 19), juce::Colour (0xf2d2d2d2))) << "the fill";
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "a rounded corner";

        int textPixels = 0;
        // Scans the single row at half the height of 38. The fill has a brightness of 210 / 255 =
        // 0.82, far above the limit of 0.3. A transparent pixel reads as 0 and would count as
        // text, so the row is kept away from the rounded corners.
        for (int x = 0; x < image.getWidth(); ++x)
            textPixels += image.getPixelAt (x, 19).getBrightness() < 0.3f ? 1 : 0;

        EXPECT_GT (textPixels, 5) << "the dark text across the middle";
    }
}
