/*
 * Draws a centred panel inside an overlay and lays out all its content again whenever the overlay
 * is resized or shown. Labels and logo let mouse clicks through, so one handler on the overlay
 * sorts each click by position and source into logo click, bubble click or closing click.
 * Positions are kept relative to the panel and shifted by the origin that resized() computes,
 * which painting and hit testing share. The click counters last for one showing and are cleared by
 * showAnimated().
 */
#include "AboutWindow.h"
#include "PluginIdentity.h"
#include "TamborellAbout.h"

namespace
{
    // The logo sits in this band of the panel, and clicks inside it count as logo clicks.
    const juce::Rectangle<int> logoArea { 0, 11, AboutWindow::panelWidth, 48 };

    // Switching off click interception is what lets a click on the text reach the overlay's
    // mouseDown() and close the box.
    void setUp (juce::Label& label, const juce::String& text, const juce::Font& font)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setJustificationType (juce::Justification::centred);
        label.setInterceptsMouseClicks (false, false);
        label.setVisible (true);
    }

    juce::Font sans (float height, bool bold)
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, bold ? juce::Font::bold : juce::Font::plain);
    }
}

AboutWindow::AboutWindow()
{
    setAlwaysOnTop (true);

    for (auto* label : { &productLabel, &versionLabel, &dspCodeLabel, &dspCodeNameLabel, &designLabel,
                         &designNameLabel, &qaLabel, &qaNameLabel, &noticeLabel })
        addAndMakeVisible (label);

    // Added after the labels, so it appears in front of the product and version lines it overlaps.
    // It stays invisible until the fourth logo click.
    addChildComponent (bubble);
    bubble.setText ("You are uncommonly curious!");
    bubble.setFont (juce::Font (14.0f));

    // A click on the bubble reaches this overlay too, which tells it from a click beside the logo.
    bubble.addMouseListener (this, true);
}

AboutWindow::~AboutWindow()
{
    bubble.removeMouseListener (this);
}

juce::String AboutWindow::versionText()
{
    return juce::String ("Version ") + tamborell::identity::version + " (build " + TAMBORELL_BUILD_TEXT + ")";
}

void AboutWindow::resized()
{
    // An overlay 800 pixels wide gives (800 - 240) / 2 = 280. One smaller than the panel gives a
    // negative origin, and the panel is cropped on both sides.
    panelX = (getWidth() - panelWidth) / 2;
    panelY = (getHeight() - panelHeight) / 2;
    layoutPanel();
}

void AboutWindow::layoutPanel()
{
    const auto place = [this] (juce::Component& c, int x, int y, int w, int h)
    {
        c.setBounds (panelX + x, panelY + y, w, h);
    };

    // A fresh logo each time, coloured as the labels' text.
    if (logo != nullptr)
        removeChildComponent (logo.get());

    // Yields null if the data can't be read as an image; the panel then appears without a logo,
    // though its zone still counts clicks.
    logo = juce::Drawable::createFromImageData (TamborellAbout::productlogo_svg, (size_t) TamborellAbout::productlogo_svgSize);

    if (logo != nullptr)
    {
        logo->replaceColour (juce::Colours::black, findColour (juce::Label::textColourId));
        logo->setInterceptsMouseClicks (false, false);
        // The logo is a child of the overlay, not of a panel component, hence the shift by the
        // panel's origin. It is scaled to fit with its proportions kept.
        logo->setTransformToFit (logoArea.translated (panelX, panelY).toFloat(), juce::RectanglePlacement::centred);
        addAndMakeVisible (*logo);
    }

    setUp (productLabel, "Tamborell", sans (16.0f, true));
    setUp (versionLabel, versionText(), sans (12.0f, false));
    setUp (dspCodeLabel, "DSP & Code", sans (14.0f, true));
    setUp (dspCodeNameLabel, "The Quillmere Engine Team", sans (14.0f, false));
    setUp (designLabel, "Design", sans (14.0f, true));
    setUp (designNameLabel, "The Quillmere Studio", sans (14.0f, false));
    setUp (qaLabel, "QA", sans (14.0f, true));
    setUp (qaNameLabel, "The Quillmere Test Bench", sans (14.0f, false));
    setUp (noticeLabel, "Copyright 2026 Quillmere", sans (14.0f, false));

    place (productLabel, 0, 73, panelWidth, 20);
    place (versionLabel, 0, 93, panelWidth, 20);
    place (dspCodeLabel, 0, 125, panelWidth, 22);
    place (dspCodeNameLabel, 0, 141, panelWidth, 22);
    place (designLabel, 0, 170, panelWidth, 22);
    place (designNameLabel, 0, 186, panelWidth, 22);
    place (qaLabel, 0, 215, panelWidth, 22);
    place (qaNameLabel, 0, 231, panelWidth, 22);
    place (noticeLabel, 0, 267, panelWidth, 22);
    place (bubble, 15, 78, 210, 38);
}

void AboutWindow::paint (juce::Graphics& g)
{
    // Only the panel: the window around it stays visible, undimmed.
    const auto panel = getPanelBounds().toFloat();
    g.setColour (juce::Colour (0xf2d2d2d2));
    g.fillRoundedRectangle (panel, 9.0f);
    g.setColour (juce::Colour (0x73969696));
    g.drawRoundedRectangle (panel, 9.0f, 1.0f);
}

void AboutWindow::showAnimated()
{
    // Called directly because showing at an unchanged size triggers no resize; this picks up the
    // current label colour for the logo.
    resized();
    animator.fadeIn (this, 35);
    closeClicksNeeded = 1;
    logoClicks = 0;
    closeClicks = 0;
    bubble.fadeOut();
}

bool AboutWindow::isInLogoZone (juce::Point<int> p) const
{
    // With panelX at 280, x from 280 to 520 counts, both ends included.
    return p.x >= panelX + logoArea.getX() && p.x <= panelX + logoArea.getRight()
        && p.y >= panelY + logoArea.getY() && p.y <= panelY + logoArea.getBottom();
}

void AboutWindow::logoClicked()
{
    ++logoClicks;

    // Counts without a case leave the bubble as it is, so the text set at 10 stays until 38, and
    // nothing changes after 42.
    switch (logoClicks)
    {
        case 4:  bubble.animator.fadeIn (&bubble, 300); break;
        case 6:  bubble.setText ("Look behind you,\na Three-Headed Monkey!"); break;
        case 8:  bubble.setText ("Banana Hammock."); break;
        case 10: bubble.setText ("What happens if you\nclick it 42 times?"); break;
        case 38: bubble.setText ("The answer is..."); break;
        case 42: bubble.setText ("42"); break;
        default: break;
    }
}

void AboutWindow::mouseDown (const juce::MouseEvent& e)
{
    // The event may come from the bubble, with coordinates relative to it, so it is converted
    // before the zone test.
    const auto position = e.getEventRelativeTo (this).getPosition();

    if (isInLogoZone (position))
    {
        logoClicked();
        return;
    }

    if (e.eventComponent == &bubble || bubble.isParentOf (e.eventComponent))
    {
        bubble.fadeOut();
        return;
    }

    // The click is counted even while the overlay is still fully transparent, but can't close it
    // then; the next one can.
    if (++closeClicks >= closeClicksNeeded && getAlpha() > 0.0f)
    {
        // The fade runs on a proxy snapshot, which has to be taken before the overlay is hidden
        // below. Hiding at once keeps further clicks from arriving during the 300 ms.
        if (isShowing())
            animator.animateComponent (this, getBounds(), 0.0f, 300, true, 1.0, 1.0);

        setVisible (false);
    }
}
