// The options menu against the processor and the settings files: its items in order, the ticks
// that read back what each switch wrote, the skin steps reaching the skin store, the GUI sizes,
// and the plug-in state through the clipboard, hostile texts included.
#include "EditorFixture.h"
#include "engine/MakerSettingsKeys.h"
#include "engine/SafeFile.h"
#include "tests/RecordingMessageBoxes.h"
#include <cmath>
#include <cstdlib>

using namespace tamborell::test;
using Window = TamborellPluginWindow;

namespace
{
    // The returned pointer refers to an item held by the menu, not a copy, so use it before that
    // menu is built again.
    const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int itemId)
    {
        // The iterator descends into sub-menus, so items inside Skin or GUI Size are found by id
        // alone. An entry that merely opens a sub-menu is passed over, whatever id it carries.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == itemId && it.getItem().subMenu == nullptr)
                return &it.getItem();

        return nullptr;
    }

    /** Builds the menu as a click on the options button does and chooses one item. */
    void choose (Window& window, int itemId)
    {
        // Building first makes the item and its action come from the current state. The menu is
        // not shown: the action is called directly and has returned by the time this helper does.
        window.buildOptionsMenu();
        const auto* item = findItem (window.optionsMenu, itemId);
        // A failed ASSERT leaves just this helper, not the test that called it, so the caller
        // carries on with its next line.
        ASSERT_NE (item, nullptr) << itemId;
        ASSERT_NE (item->action, nullptr);
        item->action();
    }

    // Rebuilds the menu on each call, so the tick reflects the processor at that moment and not an
    // earlier build.
    bool isTicked (Window& window, int itemId)
    {
        window.buildOptionsMenu();
        const auto* item = findItem (window.optionsMenu, itemId);
        // ASSERT needs a void function, so this one uses EXPECT and guards the null itself. A
        // missing item returns false but still fails the test, so EXPECT_FALSE on the result
        // cannot hide it.
        EXPECT_NE (item, nullptr) << itemId;
        return item != nullptr && item->isTicked;
    }

    /** A key of the maker-wide file as the file holds it now, or "missing". */
    juce::String storedMakerValue (TamborellAudioProcessor& p, const char* key)
    {
        // Parses the file from disk instead of asking the settings object, so a value held just in
        // memory does not count. A file that is absent or does not parse gives null, and so
        // "missing".
        const auto xml = juce::parseXML (juce::File (p.settings.getCompanySettingsFile()));
        return xml != nullptr && xml->hasAttribute (key) ? xml->getStringAttribute (key) : juce::String ("missing");
    }

    constexpr int driveIndex = TamborellAudioProcessor::driveIndex;
}

TEST (OptionsMenuTest, ItemsComeInOrderEachWithAnAction)
{
    OpenEditor open;
    auto& window = open.window();
    window.buildOptionsMenu();

    juce::StringArray topLevel;

    for (juce::PopupMenu::MenuItemIterator it (window.optionsMenu, false); it.next();)
    {
        const auto& item = it.getItem();
        // Each entry becomes one token: "-" for a separator, the text in brackets for a sub-menu,
        // otherwise the id. One string comparison then covers order, grouping and ids together.
        topLevel.add (item.isSeparator ? "-" : item.subMenu != nullptr ? "[" + item.text + "]" : juce::String (item.itemID));
        EXPECT_TRUE (item.isEnabled);
        EXPECT_TRUE (item.isSeparator || item.subMenu != nullptr || item.action != nullptr) << item.text;
    }

    EXPECT_EQ (topLevel.joinIntoString (" "), "1 - [Plug-in State] - 4 5 - 6 [Skin] [GUI Size] - 8 9");

    // The sub-menus hold the copy and paste items, 13 steps each of brightness and contrast and
    // Reset, and the three sizes, each with its own id.
    juce::StringArray brightnessTexts;

    // Item ids run on from the first one in step order, so id minus firstBrightnessItem is the
    // index into skinSteps(); contrast works the same way.
    for (size_t i = 0; i < Window::skinSteps().size(); ++i)
    {
        const auto* brightness = findItem (window.optionsMenu, Window::firstBrightnessItem + (int) i);
        ASSERT_NE (brightness, nullptr);
        ASSERT_NE (findItem (window.optionsMenu, Window::firstContrastItem + (int) i), nullptr);
        brightnessTexts.add (brightness->text);
    }

    EXPECT_EQ (brightnessTexts.joinIntoString (" "), "-30% -25% -20% -15% -10% -5% 0% +5% +10% +15% +20% +25% +30%");

    // The casts give the braced list one element type; the sums with + 1 and + 2 are already int.
    for (const int id : { (int) Window::copyStateItem, (int) Window::pasteStateItem, (int) Window::resetSkinItem,
                          (int) Window::firstGuiSizeItem, Window::firstGuiSizeItem + 1, Window::firstGuiSizeItem + 2 })
        EXPECT_NE (findItem (window.optionsMenu, id), nullptr) << id;

    // With no maker-wide file, notifications are on and the GPU off; the skin sits at 0%.
    EXPECT_TRUE (isTicked (window, Window::notificationsItem));
    EXPECT_FALSE (isTicked (window, Window::gpuAccelerationItem));
    EXPECT_FALSE (isTicked (window, Window::leftHandedMouseItem));
    // The steps start at -30% and rise by 5, so index 6 is -30 + 6 x 5 = 0%.
    EXPECT_TRUE (isTicked (window, Window::firstBrightnessItem + 6));
    EXPECT_TRUE (isTicked (window, Window::firstContrastItem + 6));
    EXPECT_TRUE (isTicked (window, Window::firstGuiSizeItem + 1));
}

TEST (OptionsMenuTest, EachSwitchWritesItsOneKeyAndItsTickReadsItBack)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;

    // Notifications: off, then on again, under the key the start check reads.
    choose (window, Window::notificationsItem);
    // No message loop runs between the choice and this check, so the switch has to write the file
    // before its action returns.
    EXPECT_EQ (storedMakerValue (p, tamborell::makerKeys::notifications), "0");
    EXPECT_FALSE (isTicked (window, Window::notificationsItem));
    EXPECT_FALSE (p.notifications.areSwitchedOn());

    choose (window, Window::notificationsItem);
    EXPECT_EQ (storedMakerValue (p, tamborell::makerKeys::notifications), "1");
    EXPECT_TRUE (isTicked (window, Window::notificationsItem));
    EXPECT_TRUE (p.notifications.areSwitchedOn());

    // Left-handed mouse: the knobs and Bypass swap their buttons, the row buttons do not; a new
    // instance starts with what was stored.
    choose (window, Window::leftHandedMouseItem);
    EXPECT_EQ (storedMakerValue (p, tamborell::makerKeys::leftHandedMouse), "1");
    EXPECT_TRUE (isTicked (window, Window::leftHandedMouseItem));

    for (auto* knob : window.knobs)
        EXPECT_TRUE (knob->swapMouseButtons);

    EXPECT_TRUE (window.bypassButton.swapMouseButtons);
    EXPECT_FALSE (window.muteButtons[0].swapMouseButtons);
    EXPECT_TRUE (TamborellAudioProcessor().leftHandedMouse);

    choose (window, Window::leftHandedMouseItem);
    // Switching off stores "0" and keeps the key; removing it would read back as "missing".
    EXPECT_EQ (storedMakerValue (p, tamborell::makerKeys::leftHandedMouse), "0");
    EXPECT_FALSE (isTicked (window, Window::leftHandedMouseItem));
    EXPECT_FALSE (window.knobs.getFirst()->swapMouseButtons);

    // GPU acceleration: attached to this window, then detached.
    choose (window, Window::gpuAccelerationItem);
    EXPECT_EQ (storedMakerValue (p, tamborell::makerKeys::accelerateGui), "1");
    // The context's target component shows whether it is attached: this window while acceleration
    // is on, null once it is off.
    EXPECT_EQ (window.openGLContext.getTargetComponent(), &window);
    EXPECT_TRUE (isTicked (window, Window::gpuAccelerationItem));

    choose (window, Window::gpuAccelerationItem);
    EXPECT_EQ (storedMakerValue (p, tamborell::makerKeys::accelerateGui), "0");
    EXPECT_EQ (window.openGLContext.getTargetComponent(), nullptr);
    EXPECT_FALSE (isTicked (window, Window::gpuAccelerationItem));
}

TEST (OptionsMenuTest, ASwitchThatCannotBeSavedIsReported)
{
    RecordingMessageBoxes boxes;
    OpenEditor open;
    auto& window = open.window();
    const auto file = juce::File (open.processor.settings.getCompanySettingsFile());

    // A folder where the file should be: nothing can replace it.
    file.deleteFile();
    // The file has to go first, because a directory cannot be created where a file of that name
    // exists.
    ASSERT_TRUE (file.createDirectory());

    choose (window, Window::notificationsItem);
    // Exactly one box for one failed save. ASSERT also stops the test before boxes[0] is read from
    // an empty list.
    ASSERT_EQ (boxes.boxes.size(), 1u);
    EXPECT_TRUE (boxes.boxes[0].message().contains ("could not be saved"));
    EXPECT_TRUE (file.isDirectory());
}

TEST (OptionsMenuTest, SkinStepsAndResetReachTheSkinStore)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;

    const auto storeHas = [&] (float brightness, float contrast)
    {
        // Waits until the store holds both values and the veil is down, pumping messages
        // meanwhile. Both values are read from the same images object, so they belong to one
        // build. The floats are compared exactly, so pass the very constants the steps use.
        return pumpMessagesUntil ([&]
        {
            const auto images = p.sharedData->getImages();
            return images->brightness == brightness && images->contrast == contrast && ! window.loadingOverlay.isVisible();
        }, 20000.0);
    };

    // Each round goes from (0, 0) to (value, 0) to (value, value) and back to (0, 0). For the +10%
    // step that is (0.1, 0), (0.1, 0.1), (0, 0). The reset at the end is what lets the next round
    // expect a contrast of 0 after its brightness step.
    for (size_t i = 0; i < Window::skinSteps().size(); ++i)
    {
        const auto value = Window::skinSteps()[i].value;
        SCOPED_TRACE (Window::skinSteps()[i].text);

        choose (window, Window::firstBrightnessItem + (int) i);
        EXPECT_EQ (p.brightness, value);
        EXPECT_TRUE (isTicked (window, Window::firstBrightnessItem + (int) i));
        EXPECT_TRUE (storeHas (value, 0.0f));

        choose (window, Window::firstContrastItem + (int) i);
        EXPECT_EQ (p.contrast, value);
        EXPECT_TRUE (isTicked (window, Window::firstContrastItem + (int) i));
        EXPECT_TRUE (storeHas (value, value));

        choose (window, Window::resetSkinItem);
        EXPECT_TRUE (storeHas (0.0f, 0.0f));
        EXPECT_TRUE (isTicked (window, Window::firstBrightnessItem + 6));
        EXPECT_TRUE (isTicked (window, Window::firstContrastItem + 6));
    }

    // A step stays in the settings for the next instance; a value of no step ticks nothing.
    choose (window, Window::firstBrightnessItem + 8);
    // Index 8 is -30 + 8 x 5 = +10%, hence 0.1. The new processor below is built after the choice
    // and so has to get the value from the settings.
    EXPECT_TRUE (storeHas (0.1f, 0.0f));
    EXPECT_EQ (TamborellAudioProcessor().brightness, 0.1f);

    // 0.12 lies between the +10% and +15% steps. A tick needs a matching step, not the nearest
    // one.
    p.brightness = 0.12f;

    for (size_t i = 0; i < Window::skinSteps().size(); ++i)
        EXPECT_FALSE (isTicked (window, Window::firstBrightnessItem + (int) i));
}

TEST (OptionsMenuTest, GuiSizeSetsTheEditorsScaleAndTicksItsBand)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;

    struct Case { int item; float scale; int width, height; };
    // Widths are truncated: 915 x 1.25 = 1143.75 gives 1143 and 915 x 0.75 = 686.25 gives 686. The
    // height 439 is not the truncated 585 x 0.75 = 438.75; it fits the width, as 686 x 585 / 915 =
    // 438.59 rounds to 439.
    const Case cases[] = {
        { Window::firstGuiSizeItem + 2, 1.25f, 1143, 731 },
        { Window::firstGuiSizeItem + 0, 0.75f, 686, 439 },
        { Window::firstGuiSizeItem + 1, 1.0f, 915, 585 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        choose (window, c.item);
        EXPECT_EQ (open.editor->getWidth(), c.width);
        EXPECT_EQ (open.editor->getHeight(), c.height);
        // The transform carries the scale that was chosen, not one worked back from the truncated
        // width, which would be 686 / 915 = 0.7497 for 0.75.
        EXPECT_FLOAT_EQ (window.getTransform().mat00, c.scale);

        for (int size = 0; size < 3; ++size)
            EXPECT_EQ (isTicked (window, Window::firstGuiSizeItem + size), Window::firstGuiSizeItem + size == c.item);

        // The next instance opens at the size chosen.
        const auto stored = TamborellAudioProcessor().uiScale.load();
        // The small addition keeps truncation from losing a pixel if the stored scale comes back a
        // hair low: 0.9999999999 x 915 would otherwise give 914, not 915.
        EXPECT_EQ ((int) (915 * stored + 1.0e-6), c.width);
    }

    // Scales from a resize corner tick the size of their band.
    for (const auto& [scale, item] : { std::pair { 0.5, 0 }, { 0.98, 0 }, { 1.005, 1 }, { 1.02, 2 }, { 2.0, 2 } })
    {
        p.uiScale = scale;
        // The middle size has a narrow band: 0.98 still ticks the smallest, 1.005 the middle one,
        // and 1.02 already the largest.
        EXPECT_TRUE (isTicked (window, Window::firstGuiSizeItem + item)) << scale;
    }
}

TEST (OptionsMenuTest, SettingsAndAboutItemsOpenTheirWindows)
{
    OpenEditor open;
    auto& window = open.window();

    choose (window, Window::settingsItem);
    // The settings window has to be visible as soon as the action returns, whereas the about
    // window below is given up to five seconds of message loop.
    EXPECT_TRUE (window.settingsWindow.isVisible());
    window.settingsWindow.setVisible (false);

    choose (window, Window::aboutItem);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return window.aboutWindow.isVisible(); }, 5000.0));
}

TEST (OptionsMenuTest, CopyThenPasteRoundTripsTheState)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;

    p.params[(size_t) driveIndex]->setValueNotifyingHost (0.75f);
    p.arpeggiator.grid[2][7] = true;
    p.setStepCount (12);
    p.setRate (1, true);
    choose (window, Window::copyStateItem);
    ASSERT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("Tamborell_SETTINGS"));

    // Every value copied above is changed to something else, so a paste that did nothing would
    // fail each check below.
    p.params[(size_t) driveIndex]->setValueNotifyingHost (0.25f);
    p.arpeggiator.grid[2][7] = false;
    p.setStepCount (20);
    p.setRate (4, false);

    choose (window, Window::pasteStateItem);
    // 0.75 is exact in binary, so equality holds without a tolerance.
    EXPECT_EQ (p.params[(size_t) driveIndex]->getValue(), 0.75f);
    EXPECT_TRUE (p.arpeggiator.grid[2][7]);
    EXPECT_EQ (p.stepCount, 12);
    // The step count is checked in both the processor and the arpeggiator, since the paste has to
    // bring both to 12.
    EXPECT_EQ (p.arpeggiator.getNumSteps(), 12);
    EXPECT_EQ (p.rateIndex, 1);
    EXPECT_TRUE (p.tripletMode);

    // The window's knob follows within a refresh.
    EXPECT_TRUE (pumpMessagesUntil ([&]
    {
        // Finds the knob through its parameter, so its place in the list does not matter. Without
        // such a knob the predicate stays false and the wait times out.
        for (auto* knob : window.knobs)
            if (knob->getParameter() == p.params[(size_t) driveIndex])
                return std::abs (knob->getValue() - 0.75) < 1.0e-6;

        return false;
    }, 2000.0));
}

TEST (OptionsMenuTest, HostilePastesLeaveASaneInstanceThatKeepsPlaying)
{
    OpenEditor open;
    auto& window = open.window();
    auto& p = open.processor;

    // A document of ours with Drive at 0.75, 16 steps and rate 3, and some attributes replaced.
    const auto documentWith = [&] (std::initializer_list<std::pair<const char*, juce::String>> changes)
    {
        // A separate processor supplies the document, so the one under test is not touched. Below,
        // setAttribute replaces an attribute that exists and adds one that does not, such as Pad.
        TamborellAudioProcessor source;
        source.params[(size_t) driveIndex]->setValueNotifyingHost (0.75f);
        source.setStepCount (16);
        source.setRate (3, false);
        auto document = source.createStateXml();

        for (const auto& [name, value] : changes)
            document->setAttribute (name, value);

        return tamborell::xmlFileText (*document);
    };

    const auto good = documentWith ({});
    // The document without its XML declaration, so that the doctype case can put its own
    // declaration and DOCTYPE in front.
    const auto body = good.fromFirstOccurrenceOf ("?>", false, false);

    struct Case { const char* name; juce::String text; bool applies; int steps, rate; };
    // A document that is accepted has bad fields replaced one by one: a step count of 0, 99 or x
    // becomes 32, a rate of 9 or -1 becomes 4, and Drive still arrives as 0.75. A text that is
    // refused changes nothing, so Drive 0.25, 20 steps and rate 4 from the loop's start remain.
    const Case cases[] = {
        { "steps 0",  documentWith ({ { "SequencerSteps", "0" } }),  true, 32, 3 },
        { "steps 99", documentWith ({ { "SequencerSteps", "99" } }), true, 32, 3 },
        { "steps x",  documentWith ({ { "SequencerSteps", "x" } }),  true, 32, 3 },
        { "steps 7",  documentWith ({ { "SequencerSteps", "7" } }),  true, 7, 3 },
        { "rate 9",   documentWith ({ { "CurrentRate", "9" } }),     true, 16, 4 },
        { "rate -1",  documentWith ({ { "CurrentRate", "-1" } }),    true, 16, 4 },
        { "doctype",  "<?xml version=\"1.0\"?><!DOCTYPE Tamborell_SETTINGS [<!ENTITY e \"0.75\">]>" + body, false, 20, 4 },
        { "2 MiB",    documentWith ({ { "Pad", juce::String::repeatedString ("x", 2 * 1024 * 1024) } }), false, 20, 4 },
        { "empty",    "", false, 20, 4 },
        { "cut off",  good.substring (0, good.length() / 2), false, 20, 4 },
        { "another product's", "<OTHER_SETTINGS Drive=\"1\"/>", false, 20, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        p.params[(size_t) driveIndex]->setValueNotifyingHost (0.25f);
        // 20 steps and rate 4 differ from the 16 and 3 of the good document, so applied and
        // refused pastes can be told apart. The sequencer is set running so that the paste meets
        // it in motion.
        p.setStepCount (20);
        p.setRate (4, false);
        p.sequencerPower = true;
        p.sequencerPlaying = true;
        p.startedByKey = true;

        juce::SystemClipboard::copyTextToClipboard (c.text);
        choose (window, Window::pasteStateItem);

        EXPECT_EQ (p.params[(size_t) driveIndex]->getValue(), c.applies ? 0.75f : 0.25f);
        EXPECT_EQ (p.stepCount, c.steps);
        EXPECT_EQ (p.arpeggiator.getNumSteps(), c.steps);
        EXPECT_EQ (p.rateIndex, c.rate);

        // The sequencer keeps running through the steps and the output stays finite.
        p.sequencerPower = true;
        // Set again so that the run below starts the same way whatever the paste did to these
        // flags.
        p.sequencerPlaying = true;
        p.startedByKey = true;
        juce::SortedSet<int> stepsSeen;
        bool finite = true;

        // 120 blocks of 512 samples are 61440 samples, or 1.28 seconds at 48 kHz. The set drops
        // duplicates, so its size is the number of different steps reached in that time.
        for (int block = 0; block < 120; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
            stepsSeen.add (p.arpeggiator.currentStep);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    finite = finite && std::isfinite (buffer.getSample (channel, i));
        }

        EXPECT_TRUE (finite);
        EXPECT_TRUE (p.sequencerPlaying);
        EXPECT_GE (stepsSeen.size(), 3);
    }
}

TEST (OptionsMenuTest, TheWebPageItemHandsTheMakersHttpsSiteToTheOpener)
{
    // A recording opener first on PATH: it leaves its arguments in a file.
    const auto sandbox = juce::File ("~").getNonexistentChildFile ("options-web", "");
    const auto record = sandbox.getChildFile ("opened.txt");
    const auto script = sandbox.getChildFile ("bin/xdg-open");
    ASSERT_TRUE (script.getParentDirectory().createDirectory());
    // "$*" joins all arguments with spaces and printf adds no newline, so the record equals the
    // address exactly and an extra argument would show. The last argument asks for plain line
    // feeds, as a carriage return after /bin/sh would break the interpreter line.
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s' \"$*\" > " + record.getFullPathName().quoted ('\'') + "\n", false, false, "\n"));
    ASSERT_TRUE (script.setExecutePermission (true));
    // Copied into a String because setenv may invalidate the pointer that getenv returned.
    const juce::String originalPath (std::getenv ("PATH"));
    // Placed in front so that this xdg-open is found before an installed one, with the old entries
    // kept for other commands. The ASSERTs come before this line, so one that fails returns with
    // PATH unchanged.
    setenv ("PATH", (script.getParentDirectory().getFullPathName() + ":" + originalPath).toRawUTF8(), 1);

    {
        RecordingMessageBoxes boxes;
        OpenEditor open;
        choose (open.window(), Window::webPageItem);
        // The shell creates the file before printf fills it, so existence alone is not enough; the
        // size check waits for content.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return record.existsAsFile() && record.getSize() > 0; }, 5000.0));
        EXPECT_EQ (record.loadFileAsString(), "https://www.quillmere.com/");
        EXPECT_TRUE (boxes.boxes.empty());
    }

    // PATH belongs to the whole process, so later tests would see the change. The inner scope has
    // closed the editor by now, and a failed ASSERT inside choose does not skip this line.
    setenv ("PATH", originalPath.toRawUTF8(), 1);
    sandbox.deleteRecursively();
}
