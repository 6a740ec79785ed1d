// The plug-in's look-and-feel: its colours, the two embedded Open Sans faces (with a system font
// for Japanese, Korean and Chinese label text), and the drawing of popup menus, text and toggle
// buttons, tick boxes, tooltips, combo-box text and the resize corner. It is set on the editor and
// on menus, never installed as the toolkit's default look-and-feel.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vortel
{
    class VortelLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        VortelLookAndFeel();
        ~VortelLookAndFeel() override = default;

        // The embedded faces, made once per process and shared by every instance.
        static juce::Typeface::Ptr getRegularTypeface();
        static juce::Typeface::Ptr getBoldTypeface();

        // The script of the first Japanese (1), Korean (2) or Chinese (3) code point of the text,
        // or 0 when it has none.
        static int detectCjkScript (const juce::String& text);

        // A system font for the script's characters, at the given font's size and spacing.
        static juce::Font getCjkFallbackFont (const juce::Font& font, int script);

        // The name of the family that getCjkFallbackFont uses for a script on this system.
        static juce::String getCjkFallbackTypefaceName (int script);

        static juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

        //==============================================================================
        int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool isHighlighted, bool isDown) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                          bool ticked, bool isEnabled, bool isHighlighted, bool isDown) override;

        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                                bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                const juce::String& text, const juce::String& shortcutKeyText,
                                const juce::Drawable* icon, const juce::Colour* textColour) override;
        void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& name) override;
        juce::Font getPopupMenuFont() override;
        void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
        int getDefaultMenuBarHeight() override;
        juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
        int getPopupMenuBorderSize() override;

        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                           int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
        juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

        juce::Font getLabelFont (juce::Label&) override;

        juce::Font getSliderPopupFont (juce::Slider&) override;

        void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
        void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    private:
        // How much a highlighted menu item's background is darkened.
        const float highlightDarkening = 0.06f;
        // Opacity of the menu panel and its highlight; also the shortcut text's horizontal scale.
        const float menuOpacity = 1.0f;
        // Vertical nudge of a ticked menu item's dot, in pixels.
        const float tickOffset = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortelLookAndFeel)
    };
}
