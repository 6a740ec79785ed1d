// The editor's size and scale, and the skin rebuild seen from the window.
#include "EditorFixture.h"
#include <limits>

using namespace tamborell::test;

TEST (Editor, OpensAtTheStoredScaleWithTheWindowTransformed)
{
    struct Case { double stored; int width, height; double scale; };

    // Sizes are the truncated products; a scale the settings could not hold falls back to 1. A
    // scale saved from a width the user dragged to opens at that width, its height as the resize
    // corner made it (915 x 1165 / 915 is a hair below 1165 in doubles).
    for (const auto& c : { Case { 1.25, 1143, 731, 1.25 }, Case { 1.0, 915, 585, 1.0 },
                           Case { 0.5, 457, 292, 0.5 }, Case { 2.0, 1830, 1170, 2.0 },
                           Case { 1165.0 / 915.0, 1165, 745, 1165.0 / 915.0 },
                           Case { 458.0 / 915.0, 458, 293, 458.0 / 915.0 }, Case { 916.0 / 915.0, 916, 586, 916.0 / 915.0 },
                           Case { std::numeric_limits<double>::quiet_NaN(), 915, 585, 1.0 } })
    {
        OpenEditor open ([&] (TamborellAudioProcessor& p) { p.uiScale = c.stored; });

        EXPECT_EQ (open.editor->getWidth(), c.width) << c.stored;
        EXPECT_EQ (open.editor->getHeight(), c.height) << c.stored;
        EXPECT_DOUBLE_EQ (open.processor.uiScale, c.scale) << c.stored;

        // The window keeps its design size; only its transform scales it.
        EXPECT_EQ (open.window().getBounds(), juce::Rectangle<int> (0, 0, 915, 585));
        const auto corner = juce::Point<float> (915.0f, 585.0f).transformedBy (open.window().getTransform());
        EXPECT_NEAR (corner.x, 915.0 * c.scale, 1e-3);
        EXPECT_NEAR (corner.y, 585.0 * c.scale, 1e-3);
    }
}

TEST (Editor, AHostsSizeIsConstrainedAndTheScaleClamped)
{
    struct Case { int askedWidth, askedHeight, width, height; };

    for (const auto& c : { Case { 1, 1, 457, 292 }, Case { 300, 192, 457, 292 }, Case { 10000, 10000, 1830, 1170 },
                           Case { 2000, 1279, 1830, 1170 }, Case { 1830, 1170, 1830, 1170 } })
    {
        OpenEditor open;
        auto& editor = *open.editor;

        // What the format wrappers do with a host's size: the constrainer decides.
        editor.getConstrainer()->setBoundsForComponent (&editor, { 0, 0, c.askedWidth, c.askedHeight },
                                                        false, false, true, true);

        EXPECT_EQ (editor.getWidth(), c.width) << c.askedWidth;
        EXPECT_EQ (editor.getHeight(), c.height) << c.askedWidth;
        EXPECT_GE (open.processor.uiScale, 0.5);
        EXPECT_LE (open.processor.uiScale, 2.0);
        EXPECT_NEAR (open.processor.uiScale, juce::jlimit (0.5, 2.0, c.width / 915.0), 1e-9);
    }

    // A wrapper that sets a size directly still gets a scale inside the limits.
    OpenEditor open;
    open.editor->setSize (100, 64);
    EXPECT_DOUBLE_EQ (open.processor.uiScale, 0.5);
    open.editor->setSize (5000, 3197);
    EXPECT_DOUBLE_EQ (open.processor.uiScale, 2.0);
}

TEST (Editor, SavesTheScaleAfterAResizeAndNotOnAQuickClose)
{
    const auto settingsFile = [] { return juce::File (VortelSettings().getProductSettingsFile()); };

    {
        OpenEditor open;
        pumpMessagesFor (1700); // the save that follows opening
        open.editor->setSize (1143, 731);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return settingsFile().loadFileAsString().contains ("1.249"); }, 3000))
            << settingsFile().loadFileAsString();

        // Closed before its countdown ends: nothing is written then, the scale stays in the processor.
        open.editor->setSize (1372, 877);
        open.editor.reset();
        pumpMessagesFor (1700);
        EXPECT_FALSE (settingsFile().loadFileAsString().contains ("1.499"));
        EXPECT_NEAR (open.processor.uiScale, 1372 / 915.0, 1e-9);
    }
}

TEST (Editor, ASkinRebuildShowsTheVeilUntilTheNewImagesAreIn)
{
    OpenEditor open;
    auto& window = open.window();
    const auto before = window.background.getImage().getPixelAt (400, 300);

    open.processor.brightness = 0.3f;
    window.refreshSkinImages();
    EXPECT_TRUE (window.loadingOverlay.isVisible());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! window.loadingOverlay.isVisible(); }));

    const auto after = window.background.getImage().getPixelAt (400, 300);
    EXPECT_GT (after.getBrightness(), before.getBrightness());
    EXPECT_EQ (window.knobs.size(), 21);

    // The knobs draw the rebuilt filmstrips.
    EXPECT_TRUE (window.knobs[0]->getFilmstrip() == open.processor.sharedData->getImage (2));

    open.processor.brightness = 0.0f;
    window.refreshSkinImages();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! window.loadingOverlay.isVisible(); }));
}

TEST (Editor, ClosingMidRebuildAndTwoEditorsAtOnceAreSafe)
{
    // A window closed while its rebuild runs is never called back.
    for (int i = 0; i < 5; ++i)
    {
        OpenEditor open;
        open.processor.brightness = 0.1f * (float) i;
        open.window().refreshSkinImages();
        open.editor.reset();
    }

    pumpMessagesFor (1500);

    // Two instances, one editor each, both asking at once: both veils come down.
    OpenEditor first, second;
    first.processor.brightness = 0.2f;
    second.processor.brightness = -0.2f;
    first.window().refreshSkinImages();
    second.window().refreshSkinImages();

    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! first.window().loadingOverlay.isVisible()
                                         && ! second.window().loadingOverlay.isVisible(); }));

    second.processor.brightness = 0.0f;
    second.window().refreshSkinImages();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! second.window().loadingOverlay.isVisible(); }));
}

TEST (Editor, AStoredScaleOrSkinOutOfRangeOpensClampedAndWithoutAVeil)
{
    struct Case { const char* windowSize; const char* brightness; int width, height; };

    for (const auto& c : { Case { "50", "nan", 1830, 1170 }, Case { "-3", "0.2", 457, 292 },
                           Case { "nan", "-7", 915, 585 } })
    {
        const juce::File settingsFile (VortelSettings().getProductSettingsFile());
        settingsFile.getParentDirectory().createDirectory();
        settingsFile.replaceWithText (juce::String ("<?xml version=\"1.0\"?><Tamborell_GLOBAL_SETTINGS WindowSize=\"")
                                      + c.windowSize + "\" Brightness=\"" + c.brightness + "\"/>");

        OpenEditor open;
        EXPECT_EQ (open.editor->getWidth(), c.width) << c.windowSize;
        EXPECT_EQ (open.editor->getHeight(), c.height) << c.windowSize;
        EXPECT_TRUE (std::isfinite (open.processor.brightness.load())) << c.brightness;
        EXPECT_LE (std::abs (open.processor.brightness.load()), 0.5f) << c.brightness;
        EXPECT_FALSE (open.window().loadingOverlay.isVisible());

        settingsFile.deleteFile();
    }
}

TEST (Editor, GuiAccelerationFollowsTheFlagTheProcessorReadNotTheFileAsItStandsNow)
{
    // The processor reads the maker-wide settings when it starts; the window takes its flag from
    // there, whatever the file says by the time the window opens.
    const juce::File settingsFile (VortelSettings().getCompanySettingsFile());

    for (const bool inFile : { false, true })
    {
        settingsFile.getParentDirectory().createDirectory();
        settingsFile.replaceWithText (juce::String ("<?xml version=\"1.0\"?><QUILLMERE_GLOBAL_SETTINGS QM-AccelerateGUI=\"")
                                      + (inFile ? "1" : "0") + "\"/>");

        OpenEditor open ([&] (TamborellAudioProcessor& p) { p.accelerateGui = ! inFile; });
        EXPECT_EQ (open.window().openGLContext.getTargetComponent() == &open.window(), ! inFile) << inFile;
    }

    settingsFile.deleteFile();
}
