// The about box: a light panel in the middle of the plug-in window with the product's logo, name,
// version, the teams behind it and a notice line. It fades in when shown and out on a click
// beside the logo. Clicking the logo again and again brings up a speech bubble whose text
// changes at a few click counts; a click on the bubble hides it.
#pragma once

#include "ui_kit/VortelBubble.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class AboutWindow : public juce::Component
{
public:
    static constexpr int panelWidth = 240, panelHeight = 300;

    AboutWindow();
    ~AboutWindow() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Fades the overlay in with the click counts at zero and the bubble hidden. */
    void showAnimated();

    /** "Version 1.7.0 (build ...)": the version line's text. */
    static juce::String versionText();

    juce::Rectangle<int> getPanelBounds() const { return { panelX, panelY, panelWidth, panelHeight }; }

    /** Where a click counts as one on the logo, in the overlay's coordinates; edges included. */
    bool isInLogoZone (juce::Point<int>) const;

    std::unique_ptr<juce::Drawable> logo;
    juce::Label productLabel, versionLabel;
    juce::Label dspCodeLabel, designLabel, qaLabel;
    juce::Label dspCodeNameLabel, designNameLabel, qaNameLabel;
    juce::Label noticeLabel;
    vortel::VortelBubble bubble { 0.99f };
    juce::ComponentAnimator animator;

    int closeClicks = 0, closeClicksNeeded = 1;
    int logoClicks = 0;

private:
    void layoutPanel();
    void logoClicked();

    int panelX = 1, panelY = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
