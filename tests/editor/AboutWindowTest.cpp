// The about box: where its panel stands, its fade in and out, the logo clicks that bring up the
// bubble and change its text, and what a click on the bubble or beside the logo does.
#include "EditorFixture.h"

using namespace tamborell::test;

namespace
{
    // A single, undragged press whose position is relative to the target. The helpers pass it
    // straight to mouseDown, so no hit test chooses the receiver; the caller does.
    juce::MouseEvent pressAt (juce::Component& target, juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &target, &target, now, position, now, 1, false };
    }

    // A press on the overlay, at a point of the overlay.
    void clickOverlay (AboutWindow& about, juce::Point<int> p)
    {
        about.mouseDown (pressAt (about, p.toFloat()));
        pumpMessagesFor (20);
    }

    // A press on the bubble reaches the bubble, then the overlay that listens to it, as the
    // toolkit delivers it.
    void clickBubble (AboutWindow& about)
    {
        const auto e = pressAt (about.bubble, { 20.0f, 10.0f });
        about.bubble.mouseDown (e);
        about.mouseDown (e);
        pumpMessagesFor (20);
    }

    // Waits up to two seconds for full opacity. Running out of time is not reported here and shows
    // only in the checks that follow.
    void showAndSettle (TamborellPluginWindow& window)
    {
        window.showAboutWindow();
        pumpMessagesUntil ([&] { return window.aboutWindow.getAlpha() == 1.0f; }, 2000);
    }

    // A bubble that is visible but still fully transparent counts as not shown.
    bool bubbleShown (const AboutWindow& about)
    {
        return about.bubble.isVisible() && about.bubble.getAlpha() > 0.0f;
    }
}

TEST (AboutWindow, FadesInOverTheWholeWindowWithItsPanelInTheMiddle)
{
    OpenEditor open;
    auto& about = open.window().aboutWindow;

    EXPECT_FALSE (about.isVisible());
    // The overlay already covers the whole window while hidden.
    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (0, 0, 915, 585));

    showAndSettle (open.window());
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (about.getAlpha(), 1.0f);
    // Centred with halves dropped: (915 - 240) / 2 = 337.5 gives 337, and (585 - 300) / 2 = 142.5
    // gives 142.
    EXPECT_EQ (about.getPanelBounds(), juce::Rectangle<int> (337, 142, 240, 300));
    EXPECT_FALSE (about.bubble.isVisible());
    EXPECT_TRUE (about.versionLabel.getText().startsWith ("Version 1.7.0 (build "));
    EXPECT_TRUE (about.versionLabel.getText().endsWith (")"));
    // The two checks above would also pass with nothing between "build " and the bracket; this one
    // asks for at least one character there.
    EXPECT_GT (about.versionLabel.getText().length(), juce::String ("Version 1.7.0 (build )").length());
    EXPECT_EQ (about.productLabel.getText(), "Tamborell");
    ASSERT_NE (about.logo, nullptr);
    EXPECT_TRUE (about.logo->getBoundsInParent().getIntersection (about.getPanelBounds()).getHeight() >= 47)
        << "the logo fills the height of its band";

    // The panel is light, the window beside it undimmed.
    const auto snapshot = open.window().createComponentSnapshot (open.window().getLocalBounds());
    keepSnapshot (snapshot, "about-window");
    // The background drawn alone gives the colour to expect beside the panel; any dimming by the
    // overlay would make the two differ.
    const auto outside = open.window().background.createComponentSnapshot ({ 50, 50, 1, 1 }).getPixelAt (0, 0);
    EXPECT_EQ (snapshot.getPixelAt (50, 50), outside);
    const auto panelPixel = snapshot.getPixelAt (337 + 6, 142 + 120);
    EXPECT_GT (panelPixel.getBrightness(), 0.75f);
}

TEST (AboutWindow, LogoClicksBringUpTheBubbleAndChangeItsTextAtFixedCounts)
{
    OpenEditor open;
    auto& about = open.window().aboutWindow;
    showAndSettle (open.window());

    const juce::Point<int> logo { 337 + 120, 142 + 30 };

    struct Step { int clicks; bool shown; const char* text; };
    // Clicks are totals since the window was shown, not additions. The pairs 3 and 4, 5 and 6, and
    // 37 and 38 stand on both sides of a change, and 60 shows that the last text stays.
    const Step steps[] = {
        { 3, false, "You are uncommonly curious!" },
        { 4, true, "You are uncommonly curious!" },
        { 5, true, "You are uncommonly curious!" },
        { 6, true, "Look behind you,\na Three-Headed Monkey!" },
        { 8, true, "Banana Hammock." },
        { 10, true, "What happens if you\nclick it 42 times?" },
        { 37, true, "What happens if you\nclick it 42 times?" },
        { 38, true, "The answer is..." },
        { 42, true, "42" },
        { 60, true, "42" },
    };

    for (const auto& step : steps)
    {
        // Ends only because each press on the logo raises logoClicks.
        while (about.logoClicks < step.clicks)
            clickOverlay (about, logo);

        // Gives the bubble's fade time to become visible; a step without a bubble is checked
        // almost at once.
        pumpMessagesFor (step.shown ? 350 : 0);
        EXPECT_EQ (bubbleShown (about), step.shown) << step.clicks;
        EXPECT_EQ (about.bubble.getText(), step.text) << step.clicks;
        EXPECT_TRUE (about.isVisible()) << step.clicks;
    }
}

TEST (AboutWindow, TheLogoBandsEdgesCountAndTheRowBelowItCloses)
{
    struct Case { juce::Point<int> at; bool logoClick; };
    // The band includes its edges: x from 337 to 577 and y from 153 to 201. The misses lie one
    // pixel below, above and to the left of it.
    const Case cases[] = {
        { { 337, 142 + 11 }, true },        { { 337 + 240, 142 + 59 }, true },
        { { 337 + 120, 142 + 60 }, false }, { { 337 + 120, 142 + 10 }, false },
        { { 336, 142 + 30 }, false },
    };

    for (const auto& c : cases)
    {
        // A new editor for each case, since a miss closes the window and a hit leaves a count
        // behind.
        OpenEditor open;
        auto& about = open.window().aboutWindow;
        showAndSettle (open.window());

        clickOverlay (about, c.at);
        EXPECT_EQ (about.logoClicks, c.logoClick ? 1 : 0) << c.at.toString();
        EXPECT_EQ (about.isVisible(), c.logoClick) << c.at.toString();
    }
}

TEST (AboutWindow, ABubbleClickHidesOnlyTheBubbleAndAnotherShowStartsAfresh)
{
    OpenEditor open;
    auto& about = open.window().aboutWindow;
    showAndSettle (open.window());

    for (int i = 0; i < 6; ++i)
        clickOverlay (about, { 337 + 120, 142 + 30 });

    pumpMessagesFor (350);
    ASSERT_TRUE (bubbleShown (about));

    clickBubble (about);
    EXPECT_FALSE (about.bubble.isVisible());
    EXPECT_TRUE (about.isVisible());
    // The overlay receives the bubble's press too, but must neither count it nor close.
    EXPECT_EQ (about.logoClicks, 6);

    // A credit line lets the click through to the overlay, which closes.
    clickOverlay (about, about.designNameLabel.getBounds().getCentre());
    EXPECT_FALSE (about.isVisible());

    showAndSettle (open.window());
    EXPECT_EQ (about.logoClicks, 0);
    EXPECT_FALSE (about.bubble.isVisible());

    // Three is the highest count without a bubble. Had the six earlier clicks been kept, this
    // would make nine and the bubble would show.
    for (int i = 0; i < 3; ++i)
        clickOverlay (about, { 337 + 120, 142 + 30 });

    pumpMessagesFor (350);
    EXPECT_FALSE (bubbleShown (about)) << "counting starts from 0 again";
}
