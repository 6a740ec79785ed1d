// The MIDI drag area in an open window: a press writes the file before anything else happens,
// a drag hands over only the file that press wrote, once, and never while a drag runs; a write
// that fails starts no drag and says so. And the file URI the desktop's drag is given.
#include "EditorFixture.h"
#include "tests/RecordingMessageBoxes.h"

using namespace tamborell::test;

namespace
{
    juce::MouseEvent eventAt (juce::Component& c, juce::Point<int> position)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), juce::ModifierKeys::currentModifiers,
                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, juce::Point<float> (10.0f, 10.0f), now, 1, true };
    }

    juce::File midiFile() { return juce::File ("~/Documents/Quillmere/Temp/Tamborell.mid"); }

    /** Stands in for the desktop's drag: records each start and keeps the drag running until
        the test ends it. */
    struct RecordedDrags
    {
        explicit RecordedDrags (DragDropMidi& area)
        {
            area.startDrag = [this] (const juce::File& file, std::function<void()> whenDone)
            {
                files.push_back (file);
                end = std::move (whenDone);
                return true;
            };
        }

        std::vector<juce::File> files;
        std::function<void()> end;
    };

    struct DragOutTest : public ::testing::Test
    {
        DragOutTest() { juce::File ("~/Documents/Quillmere").deleteRecursively(); }
        ~DragOutTest() override { juce::File ("~/Documents/Quillmere").deleteRecursively(); }
    };
}

TEST_F (DragOutTest, APressWritesTheFileAtOnceAndOneDragHandsItOver)
{
    OpenEditor open;
    auto& area = open.window().dragDropMidi;
    EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (356, 366, 52, 34));
    EXPECT_EQ (area.getParentComponent(), &open.window());

    RecordedDrags drags (area);

    // A drag before any press has nothing of its own to hand over, even with an old file there.
    ASSERT_TRUE (midiFile().create());
    area.mouseDrag (eventAt (area, { 20, 20 }));
    EXPECT_TRUE (drags.files.empty());

    ASSERT_TRUE (open.processor.sequencerPower.load());
    area.mouseDown (eventAt (area, { 10, 10 }));

    // Written before the press returns, no message loop needed; the sequencer and its button off.
    EXPECT_GT (midiFile().getSize(), 14);
    EXPECT_FALSE (open.processor.sequencerPower.load());
    EXPECT_FALSE (open.window().powerButton.getToggleState());

    for (int i = 0; i < 5; ++i)
        area.mouseDrag (eventAt (area, { 20 + i, 20 }));

    ASSERT_EQ (drags.files.size(), 1u);
    EXPECT_EQ (drags.files[0], midiFile());
    EXPECT_TRUE (area.isDragging());

    // Once it ended, the same press does not drag again; the next press does.
    drags.end();
    EXPECT_FALSE (area.isDragging());
    area.mouseDrag (eventAt (area, { 30, 20 }));
    EXPECT_EQ (drags.files.size(), 1u);

    area.mouseDown (eventAt (area, { 10, 10 }));
    area.mouseDrag (eventAt (area, { 31, 20 }));
    EXPECT_EQ (drags.files.size(), 2u);

    // A press while that drag still runs writes the file again but starts no second drag.
    area.mouseDown (eventAt (area, { 10, 10 }));
    area.mouseDrag (eventAt (area, { 32, 20 }));
    EXPECT_EQ (drags.files.size(), 2u);
    EXPECT_TRUE (area.isDragging());
}

TEST_F (DragOutTest, AFailedWriteStartsNoDragAndSaysSo)
{
    OpenEditor open;
    RecordingMessageBoxes boxes;
    auto& area = open.window().dragDropMidi;
    RecordedDrags drags (area);

    ASSERT_TRUE (midiFile().createDirectory());
    area.mouseDown (eventAt (area, { 10, 10 }));
    area.mouseDrag (eventAt (area, { 20, 20 }));

    EXPECT_TRUE (drags.files.empty());
    EXPECT_FALSE (area.isDragging());
    EXPECT_TRUE (midiFile().isDirectory());
    ASSERT_EQ (boxes.boxes.size(), 1u);
    EXPECT_EQ (boxes.boxes[0].title(), "MIDI Drag Out");

    // Once the folder is gone, the next press writes and drags.
    ASSERT_TRUE (midiFile().deleteRecursively());
    area.mouseDown (eventAt (area, { 10, 10 }));
    area.mouseDrag (eventAt (area, { 20, 20 }));
    EXPECT_EQ (drags.files.size(), 1u);
    EXPECT_EQ (boxes.boxes.size(), 1u);
}

TEST (DragOutUriTest, EveryByteButUnreservedOnesAndSlashesIsPercentEncoded)
{
    struct Case { const char* path; const char* uri; };

    const Case cases[] = {
        { "/home/user/Documents/Quillmere/Temp/Tamborell.mid", "file:///home/user/Documents/Quillmere/Temp/Tamborell.mid" },
        { "/home/a user/100% loud/Tamborell.mid", "file:///home/a%20user/100%25%20loud/Tamborell.mid" },
        { "/srv/#1?x=y&z;/A-b_c.d~e", "file:///srv/%231%3Fx%3Dy%26z%3B/A-b_c.d~e" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DragDropMidi::fileUri (juce::File (c.path)), c.uri);

    // Beyond ASCII, each UTF-8 byte of its own.
    EXPECT_EQ (DragDropMidi::fileUri (juce::File (juce::String::fromUTF8 ("/tmp/Caf\xc3\xa9"))), "file:///tmp/Caf%C3%A9");
}
