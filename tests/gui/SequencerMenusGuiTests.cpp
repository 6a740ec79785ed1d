// The sequencer section as a user works it in a host: the tempo menu and what the audio does
// with its choice, saving and loading a pattern through the pattern menu and the name window with
// its overwrite question and refused names, copy and paste of rows, a built-in rhythm, the top
// bar's randomizer, and Solo. Checks read what the host sees (state, parameters, audio), the
// files on disk and the screen.
#include "GuiDriver.h"
#include "GuiTestSupport.h"
#include "HostedState.h"
#include "HostWindow.h"
#include "HostedPlugin.h"
#include "PluginPaths.h"
#include "PreparedPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace tamborell::testhost;
using namespace tamborell::gui;

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int numInstruments = 6, clavesRow = 4;
    constexpr int bypassIndex = 27;

    const char* const rowKeys[] = { "BassDrum", "CongaLow", "CongaHigh", "Bongo", "Claves", "Maracas" };

    // The two invisible menu buttons over the labels, and the top bar's randomizer.
    const juce::Point<float> patternsButton { 202.0f, 385.0f }, tempoButton { 301.0f, 385.0f };
    const juce::Point<float> randomizerButton { 626.0f, 34.0f };

    // Menus: 24-pixel items and separators of a tenth of that inside a 2-pixel border, scaled
    // with the window.
    constexpr int menuBorder = 2, menuItemHeight = 24, menuSeparatorHeight = menuItemHeight / 10;

    // The pattern menu's rows, separators counted before each.
    struct MenuRow { int index, separatorsBefore; };
    constexpr MenuRow savePatternRow { 0, 0 }, loadPatternRow { 1, 0 }, builtInRow { 3, 1 }, copyFromRow { 4, 2 }, pasteToRow { 5, 2 };

    juce::File patternsFolder() { return juce::File ("~/Documents/Quillmere/Presets/Tamborell/Patterns"); }

    void setState (HostedPlugin& plugin, const juce::XmlElement& state)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        const auto* data = static_cast<const uint8_t*> (block.getData());
        plugin.setState (std::vector<uint8_t> (data, data + block.getSize()));
    }

    /** Row r of the state's grid, as 32 characters: "x" for a step that is on. */
    juce::String gridRow (const juce::XmlElement& state, int row)
    {
        juce::String steps;

        for (int s = 0; s < 32; ++s)
            steps << (state.getBoolAttribute (juce::String (rowKeys[row]) + "Step" + juce::String (s)) ? "x" : ".");

        return steps;
    }

    double median (std::vector<int> values)
    {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }

    juce::File screenshotNamed (const juce::String& suffix)
    {
        return GuiDriver::screenshotFolder().getChildFile (suffix);
    }

    //==============================================================================
    class SequencerMenusGuiTest : public testing::TestWithParam<std::string>
    {
    protected:
        void SetUp() override   { patternsFolder().deleteRecursively(); }

        void TearDown() override
        {
            plugin.reset();
            GuiDriver::pump (50);
            patternsFolder().deleteRecursively();
        }

        bool loadAndOpen()
        {
            plugin = loadPrepared (GetParam(), sampleRate, blockSize);

            if (plugin == nullptr || ! openFollowed (*plugin, driver))
                return false;

            editorArea = toScreen (driver.getMapping(), { 0.0f, 0.0f, (float) designWidth, (float) designHeight });
            return true;
        }

        int scaled (int designPixels) const { return (int) std::lround (designPixels * driver.getMapping().scale); }

        /** Clicks a menu button and returns the menu's area on the screen once it shows. */
        juce::Rectangle<int> openMenu (juce::Point<float> button, const juce::String& name)
        {
            driver.moveTo (button.translated (0.0f, 30.0f));
            GuiDriver::pump (100);
            const auto before = driver.screenshot (name + "-closed");
            driver.click (button);
            const auto shown = shotOnceChanged (driver, name, before, editorArea);
            menuShot = shown;
            // Below the button, or above it where the window ends too soon.
            const auto buttonRow = toScreen (driver.getMapping(), { 0.0f, button.y - 10.0f, (float) designWidth, 20.0f });
            const auto below = changedArea (before, shown, editorArea.withTop (buttonRow.getBottom()));
            return below.isEmpty() ? changedArea (before, shown, editorArea.withBottom (buttonRow.getY())) : below;
        }

        juce::Point<int> rowCentre (juce::Rectangle<int> menu, MenuRow row) const
        {
            return { menu.getX() + scaled (40),
                     menu.getY() + scaled (menuBorder + row.index * menuItemHeight + row.separatorsBefore * menuSeparatorHeight + menuItemHeight / 2) };
        }

        /** Moves onto a menu row, waits until it shows highlighted and clicks it as a hand does. */
        bool chooseRow (juce::Rectangle<int> menu, MenuRow row, const Screenshot& shown)
        {
            const auto centre = rowCentre (menu, row);
            driver.moveToScreen ({ menu.getX() + scaled (10), centre.y });
            driver.moveToScreen (centre);
            const auto highlight = juce::Rectangle<int> (menu.getX() + scaled (6), centre.y - scaled (6), menu.getWidth() - scaled (12), scaled (12));

            const auto highlighted = GuiDriver::waitUntil ([&]
            {
                const auto now = driver.screenshot ("highlight");
                return differingShare (shown, now, highlight) > 0.2;
            }, 3000);

            driver.xdotool ({ "mousedown", "1" });
            GuiDriver::pump (100);
            driver.xdotool ({ "mouseup", "1" });
            GuiDriver::pump (300);
            return highlighted;
        }

        /** Opens the sub-menu of a row and returns its area. */
        juce::Rectangle<int> openSubMenu (juce::Rectangle<int> menu, MenuRow row, const juce::String& name)
        {
            const auto centre = rowCentre (menu, row);
            driver.moveToScreen ({ menu.getX() + scaled (10), centre.y });
            driver.moveToScreen (centre);
            const auto shown = shotOnceChanged (driver, name, menuShot, editorArea.withLeft (menu.getRight()));
            const auto area = changedArea (menuShot, shown, editorArea.withLeft (menu.getRight()));
            menuShot = shown;

            // Into the sub-menu along the row, so that no other row of the menu is crossed.
            driver.moveToScreen ({ area.getX() + scaled (10), centre.y });
            GuiDriver::pump (200);
            return area;
        }

        /** Pattern menu, then a row of one of its sub-menus. */
        bool choosePatternSubItem (MenuRow parent, int item, const juce::String& name)
        {
            const auto menu = openMenu (patternsButton, name + "-menu");

            if (menu.isEmpty())
                return false;

            const auto sub = openSubMenu (menu, parent, name + "-submenu");

            if (sub.isEmpty())
                return false;

            return chooseRow (sub, { item, 0 }, menuShot);
        }

        /** "Save Pattern", a typed name and Return, as the user saves. */
        void savePatternAs (const juce::String& name)
        {
            const auto menu = openMenu (patternsButton, "save-menu");
            ASSERT_FALSE (menu.isEmpty()) << "no pattern menu";
            ASSERT_TRUE (chooseRow (menu, savePatternRow, menuShot)) << "\"Save Pattern\" never highlighted";
            GuiDriver::pump (300);
            driver.click ({ 457.0f, 288.0f }); // into the name field of the centred panel
            driver.type (name);
            driver.key ("Return");
            GuiDriver::pump (500);
        }

        /** Renders the claves, hit on every fourth step, with the host playing at 120 BPM, and
            returns the samples between successive hits. */
        std::vector<int> clavesIntervals (int numSamples)
        {
            auto state = stateOf (*plugin);

            for (int r = 0; r < numInstruments; ++r)
                for (int s = 0; s < 32; ++s)
                    state->setAttribute (juce::String (rowKeys[r]) + "Step" + juce::String (s), r == clavesRow && s % 4 == 0 ? 1 : 0);

            state->setAttribute ("SequencerPower", 1);
            setState (*plugin, *state);

            Transport transport;
            transport.playing = true;
            transport.bpm = 120.0;
            juce::AudioBuffer<float> block (plugin->getNumOutputChannels(), blockSize);
            std::vector<int> hits;
            int silent = 1000;

            for (int start = 0; start < numSamples; start += blockSize)
            {
                juce::MidiBuffer midi;
                block.clear();
                plugin->process (block, midi, {}, transport);

                for (int i = 0; i < blockSize; ++i)
                {
                    bool sounds = false;

                    for (int ch = 0; ch < block.getNumChannels(); ++ch)
                        sounds = sounds || block.getSample (ch, i) != 0.0f;

                    if (sounds && silent >= 1000)
                        hits.push_back (start + i);

                    silent = sounds ? 0 : silent + 1;
                }

                transport.samplePosition += blockSize;
                transport.ppqPosition += blockSize * transport.bpm / (60.0 * sampleRate);
            }

            std::vector<int> intervals;

            for (size_t i = 1; i < hits.size(); ++i)
                intervals.push_back (hits[i] - hits[i - 1]);

            return intervals;
        }

        /** The message box that opened since the screenshot, as its area on the screen. */
        juce::Rectangle<int> findBox (const Screenshot& before, const juce::String& name)
        {
            GuiDriver::pump (400);
            boxShot = driver.screenshot (name);
            return changedArea (before, boxShot, editorArea);
        }

        /** Clicks a button of a message box: its buttons stand 37 pixels above its bottom edge,
            OK left of the middle and Cancel right of it, or OK alone in the middle. */
        void clickBoxButton (juce::Rectangle<int> box, int offsetFromCentre)
        {
            const juce::Point<int> target { box.getCentreX() + offsetFromCentre, box.getBottom() - 37 };
            driver.moveToScreen (target.translated (0, -20));
            driver.moveToScreen (target);
            GuiDriver::pump (150);
            driver.xdotool ({ "mousedown", "1" });
            GuiDriver::pump (100);
            driver.xdotool ({ "mouseup", "1" });
            GuiDriver::pump (500);
        }

        std::unique_ptr<HostedPlugin> plugin;
        GuiDriver driver;
        juce::Rectangle<int> editorArea;
        Screenshot boxShot;
        Screenshot menuShot;
    };

    //==============================================================================
    TEST_P (SequencerMenusGuiTest, TheTempoMenuListsElevenValuesAndOneEighthTripletsSpaceTheHitsByTwoThirds)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto straight = clavesIntervals ((int) (sampleRate * 6));
        ASSERT_GE (straight.size(), 2u);

        const auto labelArea = toScreen (driver.getMapping(), { 259.0f, 377.0f, 85.0f, 14.0f });
        const auto labelBefore = driver.screenshot ("label-before");

        const auto menu = openMenu (tempoButton, "tempo-menu");
        ASSERT_FALSE (menu.isEmpty()) << "no tempo menu; see " << menuShot.file.getFullPathName();
        EXPECT_NEAR ((menu.getHeight() - scaled (2 * menuBorder)) / (double) scaled (menuItemHeight), 11.0, 0.2)
            << "see " << menuShot.file.getFullPathName();

        // The tick: the left margin of "1/8" holds drawn pixels that no other row's margin has.
        const auto inkInMargin = [&] (int row)
        {
            const auto centre = rowCentre (menu, { row, 0 });
            const auto margin = juce::Rectangle<int> (menu.getX() + scaled (3), centre.y - scaled (6), scaled (18), scaled (12));
            const auto background = menuShot.atScreen ({ menu.getRight() - scaled (6), centre.y });
            int ink = 0;

            for (int y = margin.getY(); y < margin.getBottom(); ++y)
                for (int x = margin.getX(); x < margin.getRight(); ++x)
                    if (channelDistance (menuShot.atScreen ({ x, y }), background) > 60)
                        ++ink;

            return ink;
        };

        for (int row = 0; row < 11; ++row)
        {
            if (row == 5)
                EXPECT_GT (inkInMargin (row), 8) << "\"1/8\" is not ticked; see " << menuShot.file.getFullPathName();
            else
                EXPECT_LT (inkInMargin (row), 3) << "row " << row << " is ticked; see " << menuShot.file.getFullPathName();
        }

        ASSERT_TRUE (chooseRow (menu, { 6, 0 }, menuShot)) << "\"1/8T\" never highlighted";
        GuiDriver::pump (300);
        const auto labelAfter = driver.screenshot ("label-after");
        EXPECT_GT (differingShare (labelBefore, labelAfter, labelArea), 0.02) << "the label did not change; see " << labelAfter.file.getFullPathName();

        const auto state = stateOf (*plugin);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getIntAttribute ("CurrentRate"), 3);
        EXPECT_EQ (state->getIntAttribute ("StepperTriplet"), 1);

        // Four steps of 1/8 are a second at 120 BPM; of 1/8T two thirds of a second.
        // A take starts up to a dozen samples after its note, so single gaps vary by that much.
        const auto triplets = clavesIntervals ((int) (sampleRate * 6));
        ASSERT_GE (triplets.size(), 3u);
        EXPECT_NEAR (median (straight), sampleRate, 15.0);
        EXPECT_NEAR (median (triplets), sampleRate * 2.0 / 3.0, 15.0);
    }

    TEST_P (SequencerMenusGuiTest, ASavedPatternLoadsBackExactlyAndAnOverwriteCanBeCancelled)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto file = patternsFolder().getChildFile ("Groove 1.ptr");

        // A pattern of our own: the claves on odd steps, 24 steps, 1/16.
        auto state = stateOf (*plugin);
        ASSERT_NE (state, nullptr);

        for (int s = 0; s < 32; ++s)
            state->setAttribute ("ClavesStep" + juce::String (s), s % 2);

        state->setAttribute ("SequencerSteps", 24);
        state->setAttribute ("CurrentRate", 4);
        setState (*plugin, *state);

        savePatternAs ("Groove 1");
        ASSERT_TRUE (file.existsAsFile()) << "nothing saved; see " << screenshotNamed ("").getFullPathName();
        const auto saved = file.loadFileAsString();
        const auto shotAfterSave = driver.screenshot ("saved");

        // Something else in the grid, then the pattern back from the menu.
        auto other = stateOf (*plugin);

        for (int s = 0; s < 32; ++s)
            other->setAttribute ("ClavesStep" + juce::String (s), 1);

        other->setAttribute ("SequencerSteps", 7);
        other->setAttribute ("CurrentRate", 1);
        setState (*plugin, *other);

        ASSERT_TRUE (choosePatternSubItem (loadPatternRow, 0, "load")) << "\"Groove 1\" never highlighted";
        const auto loaded = stateOf (*plugin);
        const auto pattern = juce::parseXML (file);
        ASSERT_NE (pattern, nullptr);

        for (int i = 0; i < pattern->getNumAttributes(); ++i)
            EXPECT_EQ (loaded->getStringAttribute (pattern->getAttributeName (i)), pattern->getAttributeValue (i)) << pattern->getAttributeName (i);

        EXPECT_EQ (pattern->getNumAttributes(), 195);
        EXPECT_EQ (loaded->getIntAttribute ("SequencerSteps"), 24);

        // Saving the same name asks first; Cancel leaves the file as it was.
        auto changed = stateOf (*plugin);
        changed->setAttribute ("BassDrumStep1", 1);
        setState (*plugin, *changed);
        GuiDriver::pump (200);
        const auto beforeQuestion = driver.screenshot ("before-question");
        savePatternAs ("Groove 1");
        const auto question = findBox (beforeQuestion, "overwrite-question");
        ASSERT_GT (question.getWidth(), 200) << "no question; see " << boxShot.file.getFullPathName();
        EXPECT_GT (question.getHeight(), 80) << "see " << boxShot.file.getFullPathName();
        clickBoxButton (question, 37); // Cancel
        EXPECT_EQ (file.loadFileAsString(), saved);
        const auto afterCancel = driver.screenshot ("after-cancel");
        EXPECT_LT (differingShare (beforeQuestion, afterCancel, question), 0.02)
            << "the question or the name window is still open; see " << afterCancel.file.getFullPathName();

        // A name that climbs out of the folder writes nothing anywhere; once the warning is
        // answered the name window is back with the text.
        savePatternAs ("../evil");
        const auto warning = findBox (afterCancel, "refused");
        ASSERT_GT (warning.getWidth(), 200) << "no warning; see " << boxShot.file.getFullPathName();
        clickBoxButton (warning, 0); // OK
        const auto stillOpen = driver.screenshot ("name-window-still-open");
        EXPECT_GT (differingShare (afterCancel, stillOpen, toScreen (driver.getMapping(), { 342.0f, 238.0f, 230.0f, 108.0f })), 0.3)
            << "the name window closed; see " << stillOpen.file.getFullPathName();
        EXPECT_EQ (juce::File ("~").findChildFiles (juce::File::findFiles, true, "*evil*").size(), 0);
        EXPECT_EQ (patternsFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 1);

        // A click on the dimmed area closes it.
        driver.click ({ 60.0f, 560.0f });
        GuiDriver::pump (300);
        EXPECT_LT (differingShare (afterCancel, driver.screenshot ("closed"), toScreen (driver.getMapping(), { 342.0f, 238.0f, 230.0f, 108.0f })), 0.02);
    }

    TEST_P (SequencerMenusGuiTest, LoadingASixteenStepPatternShowsSixteenColumnsWithItsCellsAndSixteenNumbersLit)
    {
        // A pattern the default one is far from: the bongo on every third step, the claves on
        // the last, everything else off, 16 steps. Written before the editor lists the folder.
        const auto inPattern = [] (int row, int step) { return (row == 3 && step % 3 == 0) || (row == clavesRow && step == 15); };
        juce::XmlElement pattern ("Pattern");

        for (int s = 0; s < 32; ++s)
            for (int r = 0; r < numInstruments; ++r)
                pattern.setAttribute (juce::String (rowKeys[r]) + "Step" + juce::String (s), inPattern (r, s) ? 1 : 0);

        pattern.setAttribute ("SequencerSteps", 16);
        pattern.setAttribute ("StepperTriplet", 0);
        pattern.setAttribute ("CurrentRate", 3);
        ASSERT_TRUE (patternsFolder().createDirectory());
        ASSERT_TRUE (pattern.writeTo (patternsFolder().getChildFile ("Sixteen.ptr")));

        ASSERT_TRUE (loadAndOpen());
        ASSERT_TRUE (choosePatternSubItem (loadPatternRow, 0, "load-sixteen")) << "\"Sixteen\" never highlighted";
        GuiDriver::pump (300);
        const auto shot = driver.screenshot ("sixteen-loaded");
        const auto& mapping = driver.getMapping();

        // How far a design area of the screen is from a skin picture drawn there: the mean of the
        // largest channel difference over the picture's opaque pixels.
        const auto distance = [&] (juce::Rectangle<int> area, const juce::Image& picture, juce::Point<int> origin)
        {
            double sum = 0.0;
            int counted = 0;

            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                    if (const auto expected = picture.getPixelAt (origin.x + x, origin.y + y); expected.getAlpha() == 255)
                    {
                        sum += channelDistance (expected, shot.atDesign (mapping, area.getPosition().toFloat() + juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f)));
                        ++counted;
                    }

            return counted == 0 ? 1000.0 : sum / counted;
        };

        const auto skin = [] (const juce::String& name) { return juce::PNGImageFormat::loadFrom (juce::File (TAMBORELL_SKIN_DIR).getChildFile (name)); };
        const auto background = skin ("00-background.png");
        const auto see = "; see " + shot.file.getFullPathName();

        for (int column = 0; column < 32; ++column)
        {
            const auto set = juce::String (column % 8 >= 4 ? "b" : "a");
            const auto on = skin ("step-" + set + "-on.png"), off = skin ("step-" + set + "-off.png");

            for (int row = 0; row < numInstruments; ++row)
            {
                const juce::Rectangle<int> cell (150 + 20 * column, 532 - 20 * row, 19, 19);

                if (column < 16)
                {
                    const auto& expected = inPattern (row, column) ? on : off;
                    const auto& other = inPattern (row, column) ? off : on;
                    EXPECT_LT (distance (cell, expected, {}), 4.0) << "row " << row << ", column " << column << see;
                    EXPECT_GT (distance (cell, other, {}), 20.0) << "row " << row << ", column " << column << see;
                }
                else
                {
                    // A hidden column shows the skin's empty socket.
                    EXPECT_LT (distance (cell, background, cell.getPosition()), 4.0) << "row " << row << ", column " << column << see;
                }
            }

            // The numbers 1 to 16 lit, the rest dark, judged inside the cursor's frame.
            const auto number = juce::String (column + 1).paddedLeft ('0', 2);
            const juce::Rectangle<int> count (150 + 20 * column + 5, 417, 9, 8);
            const auto lit = distance (count, skin ("count-" + number + "-on.png"), { 5, 4 });
            const auto dark = distance (count, skin ("count-" + number + "-off.png"), { 5, 4 });
            EXPECT_EQ (lit < dark, column < 16) << "number " << column + 1 << see;
        }

        const auto state = stateOf (*plugin);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getIntAttribute ("SequencerSteps"), 16);
        EXPECT_EQ (gridRow (*state, 3), "x..x..x..x..x..x..x..x..x..x..x.");
    }

    TEST_P (SequencerMenusGuiTest, CopyFromTheBassDrumAndPasteToTheClavesMakesTheRowsMatch)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto before = stateOf (*plugin);
        ASSERT_NE (gridRow (*before, 0), gridRow (*before, clavesRow)) << "the default pattern already matches";

        ASSERT_TRUE (choosePatternSubItem (copyFromRow, 0, "copy")) << "\"Bass Drum\" never highlighted";
        ASSERT_TRUE (choosePatternSubItem (pasteToRow, clavesRow, "paste")) << "\"Claves\" never highlighted";

        const auto after = stateOf (*plugin);
        EXPECT_EQ (gridRow (*after, clavesRow), gridRow (*before, 0));
        EXPECT_EQ (gridRow (*after, 0), gridRow (*before, 0));
        EXPECT_EQ (gridRow (*after, 1), gridRow (*before, 1));
    }

    TEST_P (SequencerMenusGuiTest, RumbaFromTheBuiltInPatternsSetsItsGridOverThirtyTwoSteps)
    {
        ASSERT_TRUE (loadAndOpen());
        auto state = stateOf (*plugin);
        state->setAttribute ("SequencerSteps", 12);
        setState (*plugin, *state);

        ASSERT_TRUE (choosePatternSubItem (builtInRow, 0, "rumba")) << "\"Rumba\" never highlighted";
        driver.screenshot ("after-rumba");

        const auto after = stateOf (*plugin);
        EXPECT_EQ (gridRow (*after, 0), "x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.");
        EXPECT_EQ (gridRow (*after, 1), "......xx......xx......xx......xx");
        EXPECT_EQ (gridRow (*after, 2), "x..x....x..x....x..x....x..x....");
        EXPECT_EQ (gridRow (*after, 3), "................................");
        EXPECT_EQ (gridRow (*after, 4), "x..x..x...x.x...x..x..x...x.x...");
        EXPECT_EQ (gridRow (*after, 5), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
        EXPECT_EQ (after->getIntAttribute ("SequencerSteps"), 32);
        EXPECT_EQ (after->getIntAttribute ("CurrentRate"), state->getIntAttribute ("CurrentRate"));
    }

    TEST_P (SequencerMenusGuiTest, TheRandomizerPutsEveryKnobOnAHundredthAndLeavesMuteAndBypass)
    {
        ASSERT_TRUE (loadAndOpen());
        plugin->setParameterValue (7, 1.0f); // the conga high muted
        std::vector<float> initial;

        for (int i = 0; i < 28; ++i)
            initial.push_back (plugin->getParameterValue (i));

        for (int click = 0; click < 3; ++click)
        {
            driver.click (randomizerButton);
            GuiDriver::pump (300);

            for (int i = 0; i < 28; ++i)
            {
                const auto v = plugin->getParameterValue (i);

                if (i == bypassIndex)
                    EXPECT_EQ (v, 0.0f) << "Bypass";
                else if (i < 24 && i % 4 == 3)
                    EXPECT_EQ (v, i == 7 ? 1.0f : 0.0f) << "Mute " << i;
                else
                    EXPECT_NEAR (v * 100.0f, std::round (v * 100.0f), 1e-3f) << i << ": " << v;
            }
        }

        // The 21 knobs' parameters took new values (a draw may repeat a value now and then).
        int moved = 0;

        for (int i = 0; i < 27; ++i)
            if ((i % 4 != 3 || i >= 24) && plugin->getParameterValue (i) != initial[(size_t) i])
                ++moved;

        EXPECT_GE (moved, 18);
        driver.screenshot ("randomized");
    }

    TEST_P (SequencerMenusGuiTest, SoloOnOneRowLightsTheOtherMuteButtonsAndMovesNoMuteParameter)
    {
        ASSERT_TRUE (loadAndOpen());
        const auto muteOn = juce::PNGImageFormat::loadFrom (juce::File (TAMBORELL_SKIN_DIR).getChildFile ("26-mute-on.png"));
        const auto muteOff = juce::PNGImageFormat::loadFrom (juce::File (TAMBORELL_SKIN_DIR).getChildFile ("27-mute-off.png"));
        ASSERT_TRUE (muteOn.isValid() && muteOff.isValid());

        // How far a Mute button on screen is from a picture, over its whole area.
        const auto distanceTo = [&] (const Screenshot& shot, int row, const juce::Image& picture)
        {
            const auto y = row == 5 ? 436 : 535 - 20 * row;
            long total = 0;

            for (int py = 0; py < picture.getHeight(); ++py)
                for (int px = 0; px < picture.getWidth(); ++px)
                    total += channelDistance (shot.atDesign (driver.getMapping(), { 101.0f + px + 0.5f, (float) y + py + 0.5f }),
                                              picture.getPixelAt (px, py));

            return total;
        };

        driver.click ({ 131.0f, 482.0f }); // the bongo's Solo
        GuiDriver::pump (300);
        const auto soloed = driver.screenshot ("bongo-solo");

        for (int row = 0; row < numInstruments; ++row)
        {
            const auto lit = distanceTo (soloed, row, muteOn) < distanceTo (soloed, row, muteOff);
            EXPECT_EQ (lit, row != 3) << "row " << row << "; see " << soloed.file.getFullPathName();
            EXPECT_EQ (plugin->getParameterValue (4 * row + 3), 0.0f) << "row " << row;
        }

        driver.click ({ 131.0f, 482.0f });
        GuiDriver::pump (300);
        const auto released = driver.screenshot ("solo-off");

        for (int row = 0; row < numInstruments; ++row)
            EXPECT_LT (distanceTo (released, row, muteOff), distanceTo (released, row, muteOn)) << "row " << row;
    }

    INSTANTIATE_TEST_SUITE_P (Formats, SequencerMenusGuiTest, testing::ValuesIn (builtFormats()), formatName);
}
