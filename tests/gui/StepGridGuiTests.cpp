// The step grid and the step-count bar as a musician works them in a host, with the real pointer:
// what the cells and numbers show, clicks and drags that switch steps or set the pattern's length,
// and what the host then hears; and the step cursor following the audio while the host plays.
// Every check reads the screen, the plug-in's state as a host stores it, or the rendered audio.
#include "GuiDriver.h"
#include "GuiTestSupport.h"
#include "HostedState.h"
#include "AudioOnsets.h"
#include "HostWindow.h"
#include "HostedPlugin.h"
#include "PluginPaths.h"
#include "PreparedPlugin.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace tamborell::testhost;
using namespace tamborell::gui;

namespace
{
    constexpr int numRows = 6, numColumns = 32;
    constexpr int bongo = 3; // silent in the default pattern
    constexpr const char* rowKeys[numRows] { "BassDrum", "CongaLow", "CongaHigh", "Bongo", "Claves", "Maracas" };

    constexpr double sampleRate = 44100.0, bpm = 120.0;
    constexpr int blockSize = 512;

    // At 120 BPM and the default rate of 1/8, a step is an eighth note: 11025 samples.
    constexpr double samplesPerStep = 60.0 / bpm / 2.0 * sampleRate;

    // A take's sound starts up to this many samples after its note.
    constexpr double takeLead = 12.0;

    // The first 16 steps of the default pattern, repeated in steps 16 to 31.
    const std::array<std::vector<int>, numRows> defaultPattern {{
        { 0, 2, 4, 6, 8, 10, 12, 14 }, { 4, 12 }, { 0, 8, 11 }, {}, { 0, 3, 6, 10, 12 },
        { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 },
    }};

    bool inDefaultPattern (int row, int column)
    {
        const auto& steps = defaultPattern[(size_t) row];
        return std::find (steps.begin(), steps.end(), column % 16) != steps.end();
    }

    // Window design coordinates of the cells, the numbers and the cursor.
    juce::Rectangle<int> cellArea (int row, int column)  { return { 150 + 20 * column, 532 - 20 * row, 19, 19 }; }
    juce::Rectangle<int> countArea (int n)               { return { 150 + 20 * (n - 1), 413, 19, 16 }; }
    juce::Rectangle<int> cursorArea (int step)           { return { 149 + 20 * step, 413, 21, 16 }; }
    juce::Point<float> centreOf (juce::Rectangle<int> r) { return r.toFloat().getCentre(); }

    juce::Image skinPicture (const juce::String& fileName)
    {
        return juce::PNGImageFormat::loadFrom (juce::File (TAMBORELL_SKIN_DIR).getChildFile (fileName));
    }

    juce::String cellPicture (int column, bool on)
    {
        return juce::String ("step-") + (column % 8 >= 4 ? "b" : "a") + (on ? "-on.png" : "-off.png");
    }

    juce::String countPicture (int n, bool on)
    {
        return "count-" + juce::String (n).paddedLeft ('0', 2) + (on ? "-on.png" : "-off.png");
    }

    /** How far an area of the screen (at scale 1) is from a picture drawn there, over the
        picture's opaque pixels: the mean of the largest channel difference. */
    double distanceFromPicture (const Screenshot& shot, const DesignMapping& mapping, juce::Rectangle<int> design,
                                const juce::Image& picture, juce::Point<int> pictureOrigin = {})
    {
        double sum = 0.0;
        int counted = 0;

        for (int y = 0; y < design.getHeight(); ++y)
        {
            for (int x = 0; x < design.getWidth(); ++x)
            {
                const auto expected = picture.getPixelAt (pictureOrigin.x + x, pictureOrigin.y + y);

                if (expected.getAlpha() < 255)
                    continue;

                sum += channelDistance (expected, shot.atScreen (mapping.toScreen (design.getPosition().toFloat() + juce::Point<float> ((float) x, (float) y))));
                ++counted;
            }
        }

        return counted == 0 ? 1000.0 : sum / counted;
    }

    /** Which of the candidate pictures an area of the screen shows; -1 when none is close. */
    int pictureShown (const Screenshot& shot, const DesignMapping& mapping, juce::Rectangle<int> design,
                      const std::vector<std::pair<juce::Image, juce::Point<int>>>& candidates)
    {
        int best = -1;
        double bestDistance = 4.0; // what a screen may differ from the picture it copies

        for (size_t i = 0; i < candidates.size(); ++i)
        {
            const auto d = distanceFromPicture (shot, mapping, design, candidates[i].first, candidates[i].second);

            if (d < bestDistance)
            {
                bestDistance = d;
                best = (int) i;
            }
        }

        return best;
    }

    bool stepInState (HostedPlugin& plugin, int row, int column)
    {
        return stateAttribute (plugin, juce::String (rowKeys[row]) + "Step" + juce::String (column)).value_or ("0") == "1";
    }

    std::string describe (const std::vector<int>& values)
    {
        std::string s;

        for (auto v : values)
            s += std::to_string (v) + " (step " + std::to_string (v / samplesPerStep) + ") ";

        return s.empty() ? "none" : s;
    }

    //==============================================================================
    class StepGridTest : public testing::TestWithParam<std::string>
    {
    protected:
        void TearDown() override
        {
            plugin.reset();
            GuiDriver::pump (50);
        }

        /** Loads the plug-in, opens its editor at a fixed place and prepares it to play. */
        bool loadAndOpen()
        {
            plugin = loadPrepared (GetParam(), sampleRate, blockSize);

            return plugin != nullptr && openFollowed (*plugin, driver);
        }

        /** Mutes every instrument but one, as the host's automation would. */
        void soloInstrument (int instrument)
        {
            for (int i = 0; i < numRows; ++i)
                plugin->setParameterValue (4 * i + 3, i == instrument ? 0.0f : 1.0f);
        }

        /** The host plays from a position (in steps) for a number of steps; between blocks the
            window gets its turn. */
        juce::AudioBuffer<float> play (double fromStep, double numSteps)
        {
            Transport transport;
            transport.playing = true;
            transport.bpm = bpm;
            transport.ppqPosition = fromStep / 2.0;
            transport.samplePosition = (int64_t) std::llround (fromStep * samplesPerStep);

            const auto total = (int) std::llround (numSteps * samplesPerStep);
            juce::AudioBuffer<float> audio (2, total), block (2, blockSize);

            for (int start = 0; start < total; start += blockSize)
            {
                const auto count = std::min (blockSize, total - start);
                block.setSize (2, count, false, false, true);
                plugin->process (block, {}, {}, transport);

                for (int ch = 0; ch < 2; ++ch)
                    audio.copyFrom (ch, start, block, ch, 0, count);

                transport.samplePosition += count;
                transport.ppqPosition += count * bpm / (60.0 * sampleRate);
                plugin->idle();
            }

            return audio;
        }

        /** Waits until the state holds the step as expected. */
        bool stepBecomes (int row, int column, bool on)
        {
            return GuiDriver::waitUntil ([&] { return stepInState (*plugin, row, column) == on; }, 3000);
        }

        /** Which picture each cell shows: 1 the on picture of its set, 0 the off one, -1 neither. */
        std::array<std::array<int, numColumns>, numRows> cellsShown (const Screenshot& shot)
        {
            std::array<std::array<int, numColumns>, numRows> shown {};

            for (int row = 0; row < numRows; ++row)
                for (int column = 0; column < numColumns; ++column)
                    shown[(size_t) row][(size_t) column] = pictureShown (shot, driver.getMapping(), cellArea (row, column),
                                                                         { { cellPictures[column % 8 >= 4][0], {} },
                                                                           { cellPictures[column % 8 >= 4][1], {} } });
            return shown;
        }

        /** Which numbers the bar shows lit (1), dark (0) or neither (-1), judged on the middle of
            each number, which the cursor's frame leaves clear. */
        std::array<int, numColumns> countsShown (const Screenshot& shot)
        {
            std::array<int, numColumns> shown {};

            for (int n = 1; n <= numColumns; ++n)
                shown[(size_t) n - 1] = pictureShown (shot, driver.getMapping(), countArea (n).reduced (5, 4),
                                                      { { skinPicture (countPicture (n, false)), { 5, 4 } },
                                                        { skinPicture (countPicture (n, true)), { 5, 4 } } });
            return shown;
        }

        std::unique_ptr<HostedPlugin> plugin;
        GuiDriver driver;

        // [set B][on]
        const juce::Image cellPictures[2][2] { { skinPicture (cellPicture (0, false)), skinPicture (cellPicture (0, true)) },
                                               { skinPicture (cellPicture (4, false)), skinPicture (cellPicture (4, true)) } };
    };

    //==============================================================================
    TEST_P (StepGridTest, AtFirstStartTheCellsShowTheDefaultPatternInFourColours)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto shot = driver.screenshot ("first-start");
        const auto shown = cellsShown (shot);

        for (int row = 0; row < numRows; ++row)
            for (int column = 0; column < numColumns; ++column)
                EXPECT_EQ (shown[(size_t) row][(size_t) column], inDefaultPattern (row, column) ? 1 : 0)
                    << "row " << row << ", column " << column << "; see " << shot.file.getFullPathName();

        // Four colours in the middle of the cells: set A and set B, each on and off.
        const auto middle = [&] (int row, int column) { return shot.atDesign (driver.getMapping(), centreOf (cellArea (row, column))); };
        const juce::Colour colours[] { middle (bongo, 0), middle (bongo, 4), middle (0, 0), middle (0, 4) }; // A off, B off, A on, B on

        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                EXPECT_GT (channelDistance (colours[i], colours[j]), 20) << i << " and " << j << " look alike";

        EXPECT_GT (colours[0].getRed(), colours[0].getGreen() + 40) << "an unlit step is red";
        EXPECT_GT (colours[2].getGreen(), colours[0].getGreen() + 50) << "a lit step is amber";

        // All 32 numbers lit.
        for (const auto lit : countsShown (shot))
            EXPECT_EQ (lit, 1) << "see " << shot.file.getFullPathName();
    }

    TEST_P (StepGridTest, AClickOnACellTogglesItAndTheHostHearsThatHitOrNoLonger)
    {
        ASSERT_TRUE (loadAndOpen());
        soloInstrument (bongo);
        EXPECT_TRUE (onsets (play (0.0, 8.0)).empty()) << "the bongo plays before any step is set";

        // Step 5 (the sixth column) of the bongo row.
        driver.click (centreOf (cellArea (bongo, 5)));
        ASSERT_TRUE (stepBecomes (bongo, 5, true));
        const auto lit = driver.screenshot ("lit");
        EXPECT_EQ (cellsShown (lit)[bongo][5], 1) << "see " << lit.file.getFullPathName();

        const auto heard = onsets (play (0.0, 8.0));
        ASSERT_EQ (heard.size(), 1u) << describe (heard);
        EXPECT_GE (heard[0], 5.0 * samplesPerStep - 1.0);
        EXPECT_LE (heard[0], 5.0 * samplesPerStep + takeLead);

        driver.click (centreOf (cellArea (bongo, 5)));
        ASSERT_TRUE (stepBecomes (bongo, 5, false));
        EXPECT_TRUE (onsets (play (0.0, 8.0)).empty()) << "the hit still sounds";
        const auto unlit = driver.screenshot ("unlit");
        EXPECT_EQ (cellsShown (unlit)[bongo][5], 0) << "see " << unlit.file.getFullPathName();
    }

    TEST_P (StepGridTest, ADragAlongARowFlipsEachCellItCrossesOnce)
    {
        ASSERT_TRUE (loadAndOpen());
        constexpr int claves = 4; // on at 0 3 6 10 12

        // From the middle of column 2 to the middle of column 9, five pixels at a time.
        driver.drag (centreOf (cellArea (claves, 2)), centreOf (cellArea (claves, 9)), 28);
        ASSERT_TRUE (stepBecomes (claves, 9, true));
        GuiDriver::pump (200);

        const auto shot = driver.screenshot ("dragged");
        const auto shown = cellsShown (shot);

        for (int column = 0; column < 16; ++column)
        {
            const bool flipped = column >= 2 && column <= 9;
            const bool expected = inDefaultPattern (claves, column) != flipped;
            EXPECT_EQ (stepInState (*plugin, claves, column), expected) << column;
            EXPECT_EQ (shown[claves][(size_t) column], expected ? 1 : 0) << column << "; see " << shot.file.getFullPathName();
        }

        // The rows above and below are untouched.
        for (int column = 0; column < numColumns; ++column)
        {
            EXPECT_EQ (stepInState (*plugin, claves - 1, column), inDefaultPattern (claves - 1, column)) << column;
            EXPECT_EQ (stepInState (*plugin, claves + 1, column), inDefaultPattern (claves + 1, column)) << column;
        }
    }

    TEST_P (StepGridTest, APressInAGapBetweenCellsChangesNothing)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto before = plugin->getState();
        const auto shotBefore = driver.screenshot ("before");

        // The one-pixel gaps after a lit and after an unlit cell, and between two rows.
        for (const auto point : { juce::Point<float> (169.0f, 541.0f), juce::Point<float> (189.0f, 461.0f),
                                  juce::Point<float> (175.0f, 531.0f) })
            driver.click (point);

        GuiDriver::pump (300);
        EXPECT_EQ (plugin->getState(), before) << "a press in a gap changed the state";
        const auto shotAfter = driver.screenshot ("after");
        EXPECT_EQ (cellsShown (shotAfter), cellsShown (shotBefore)) << "see " << shotAfter.file.getFullPathName();
    }

    TEST_P (StepGridTest, SixteenInTheCountBarHidesTheLastSixteenColumnsAndTheSequencerWrapsAfterSixteen)
    {
        ASSERT_TRUE (loadAndOpen());
        soloInstrument (bongo);

        // One bongo hit on the first step: with 32 steps it sounds once in 32.
        driver.click (centreOf (cellArea (bongo, 0)));
        ASSERT_TRUE (stepBecomes (bongo, 0, true));
        ASSERT_EQ (onsets (play (0.0, 32.0)).size(), 1u);

        driver.click (centreOf (countArea (16)));
        ASSERT_TRUE (GuiDriver::waitUntil ([&] { return stateAttribute (*plugin, "SequencerSteps") == juce::String ("16"); }, 3000))
            << "SequencerSteps is " << stateAttribute (*plugin, "SequencerSteps").value_or ("(none)");

        const auto shot = driver.screenshot ("sixteen");
        const auto counts = countsShown (shot);
        const auto cells = cellsShown (shot);
        const auto background = skinPicture ("00-background.png");

        for (int column = 0; column < numColumns; ++column)
        {
            EXPECT_EQ (counts[(size_t) column], column < 16 ? 1 : 0) << "number " << column + 1 << "; see " << shot.file.getFullPathName();

            // A hidden column shows the empty sockets of the skin.
            for (int row = 0; row < numRows; ++row)
            {
                if (column < 16)
                    EXPECT_GE (cells[(size_t) row][(size_t) column], 0) << row << ", " << column;
                else
                    EXPECT_LT (distanceFromPicture (shot, driver.getMapping(), cellArea (row, column), background, cellArea (row, column).getPosition()), 4.0)
                        << "row " << row << ", column " << column << "; see " << shot.file.getFullPathName();
            }
        }

        // The hits now come every 16 steps.
        const auto heard = onsets (play (0.0, 32.0));
        ASSERT_EQ (heard.size(), 2u) << describe (heard);
        EXPECT_NEAR (heard[0], 0.0, takeLead);
        EXPECT_GE (heard[1], 16.0 * samplesPerStep - 1.0);
        EXPECT_LE (heard[1], 16.0 * samplesPerStep + takeLead);

        // A press where a hidden cell lies switches nothing.
        const auto before = plugin->getState();
        driver.click (centreOf (cellArea (bongo, 20)));
        GuiDriver::pump (300);
        EXPECT_EQ (plugin->getState(), before);
    }

    TEST_P (StepGridTest, ADragInTheCountBarFromOneToEightEndsAtEight)
    {
        ASSERT_TRUE (loadAndOpen());
        driver.drag (centreOf (countArea (1)), centreOf (countArea (8)), 28);
        ASSERT_TRUE (GuiDriver::waitUntil ([&] { return stateAttribute (*plugin, "SequencerSteps") == juce::String ("8"); }, 3000))
            << "SequencerSteps is " << stateAttribute (*plugin, "SequencerSteps").value_or ("(none)");
        GuiDriver::pump (200);
        EXPECT_EQ (stateAttribute (*plugin, "SequencerSteps"), juce::String ("8"));

        const auto shot = driver.screenshot ("eight");
        const auto counts = countsShown (shot);
        const auto cells = cellsShown (shot);

        for (int column = 0; column < numColumns; ++column)
        {
            EXPECT_EQ (counts[(size_t) column], column < 8 ? 1 : 0) << "number " << column + 1 << "; see " << shot.file.getFullPathName();
            EXPECT_EQ (cells[0][(size_t) column] >= 0, column < 8) << "bass drum column " << column;
        }
    }

    TEST_P (StepGridTest, WhileTheHostPlaysTheCursorStandsOnTheStepTheAudioIsAt)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto& mapping = driver.getMapping();
        const auto toScreenArea = [&] (juce::Rectangle<int> design)
        {
            return juce::Rectangle<int> (mapping.toScreen (design.getTopLeft().toFloat()), mapping.toScreen (design.getBottomRight().toFloat()));
        };

        // The whole count bar, and the part of the screen that differs from the bar without a
        // cursor: where the cursor is, to the pixel.
        const auto bar = toScreenArea ({ 146, 413, 645, 20 });
        juce::Image clean;

        const auto cursorOn = [&] (const Screenshot& shot)
        {
            int left = bar.getRight(), right = bar.getX() - 1, top = bar.getBottom(), bottom = bar.getY() - 1;

            for (int y = bar.getY(); y < bar.getBottom(); ++y)
            {
                for (int x = bar.getX(); x < bar.getRight(); ++x)
                {
                    if (channelDistance (shot.atScreen ({ x, y }), clean.getPixelAt (x, y)) > 8)
                    {
                        left = juce::jmin (left, x);
                        right = juce::jmax (right, x);
                        top = juce::jmin (top, y);
                        bottom = juce::jmax (bottom, y);
                    }
                }
            }

            return right < left ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
        };

        // Before the host plays the cursor frames the first number. Once it has moved past the
        // next one (the frames of neighbouring steps share a column of pixels), the first
        // number's place without it completes the picture of the bar without a cursor.
        const auto first = driver.screenshot ("before");
        play (0.0, 2.5);
        GuiDriver::pump (150);
        const auto second = driver.screenshot ("step-2");
        clean = first.image.createCopy();
        {
            const auto area = toScreenArea (cursorArea (0));
            juce::Graphics g (clean);
            g.drawImage (second.image.getClippedImage (area), area.toFloat());
        }

        EXPECT_EQ (cursorOn (first), toScreenArea (cursorArea (0))) << "see " << first.file.getFullPathName();
        EXPECT_EQ (cursorOn (second), toScreenArea (cursorArea (2))) << "see " << second.file.getFullPathName();

        // The host plays on into the middle of steps 3 and 5, jumps to step 30 and plays on across
        // the end of the pattern.
        struct Stretch { double from, length; int step; };
        const Stretch stretches[] { { 2.5, 1.0, 3 }, { 3.5, 2.0, 5 }, { 30.2, 0.3, 30 },
                                    { 30.5, 1.0, 31 }, { 31.5, 1.0, 0 }, { 32.5, 1.0, 1 } };

        for (const auto& s : stretches)
        {
            SCOPED_TRACE (testing::Message() << "played to step " << s.from + s.length);
            play (s.from, s.length);
            GuiDriver::pump (150); // the refresh runs every 55 ms

            const auto shot = driver.screenshot ("step-" + juce::String (s.step) + "-at-" + juce::String (s.from + s.length));
            EXPECT_EQ (cursorOn (shot), toScreenArea (cursorArea (s.step))) << "see " << shot.file.getFullPathName();
        }
    }

    INSTANTIATE_TEST_SUITE_P (Formats, StepGridTest, testing::ValuesIn (builtFormats()), formatName);
}
