// The message boxes: what they show, and that an answer runs its follow-up only when it should
// and only while the component that asked still exists.
#include "tests/RecordingMessageBoxes.h"
#include <gtest/gtest.h>

using tamborell::test::RecordingMessageBoxes;

// Answers name a box by the order in which it was asked: 0 stands for Cancel or the close control,
// 1 for OK. A warning's follow-up runs even for 0. The second box has no follow-up, so answering
// it must not call an empty function.
TEST (MessageBoxes, AWarningHasOneButtonAndItsFollowUpRunsOnceHoweverItCloses)
{
    RecordingMessageBoxes boxes;
    juce::Component owner;
    int closed = 0;

    vortel::showAlertMessage (&owner, "Save Pattern", "The pattern could not be saved.", [&] { ++closed; });
    vortel::showAlertMessage (&owner, "Plain", "No follow-up.");

    ASSERT_EQ (boxes.boxes.size(), 2u);
    const auto& box = boxes.boxes[0];
    EXPECT_EQ (box.title(), "Save Pattern");
    EXPECT_EQ (box.message(), "The pattern could not be saved.");
    EXPECT_EQ (box.options.getIconType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (box.numButtons(), 1);
    EXPECT_EQ (box.options.getAssociatedComponent(), &owner);

    boxes.answer (0, 0); // closed with the window's close control
    boxes.answer (1, 0);
    EXPECT_EQ (closed, 1);
}

// The follow-up needs two things, the answer 1 and an owner that is still alive. Having been asked
// without an owner counts as having none, so even OK runs nothing then.
TEST (MessageBoxes, AQuestionRunsOnlyForOkAndOnlyWhileItsOwnerExists)
{
    struct Case
    {
        const char* name;
        int answer;
        bool ownerDeleted, nullOwner;
        int expectedRuns;
    };

    const Case cases[] = {
        { "OK", 1, false, false, 1 },
        { "Cancel", 0, false, false, 0 },
        { "OK after the owner was deleted", 1, true, false, 0 },
        { "OK without an owner", 1, false, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingMessageBoxes boxes;
        // Held by pointer, so that the component can be deleted between question and answer.
        auto owner = std::make_unique<juce::Component>();
        int runs = 0;

        vortel::showOkCancelQuestion (c.nullOwner ? nullptr : owner.get(), "Overwrite",
                                      "Are you sure you want to overwrite Groove 1?", [&] { ++runs; });
        ASSERT_EQ (boxes.boxes.size(), 1u);
        EXPECT_EQ (boxes.boxes[0].title(), "Overwrite");
        EXPECT_EQ (boxes.boxes[0].message(), "Are you sure you want to overwrite Groove 1?");
        EXPECT_EQ (boxes.boxes[0].options.getIconType(), juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (boxes.boxes[0].numButtons(), 2);

        if (c.ownerDeleted)
            owner.reset();

        boxes.answer (0, c.answer);
        EXPECT_EQ (runs, c.expectedRuns);
    }
}

// Answered in reverse order, OK for the second and Cancel for the first, so a shared or mixed-up
// follow-up would show in the list.
TEST (MessageBoxes, TwoQuestionsFromOneOwnerAnswerIndependently)
{
    RecordingMessageBoxes boxes;
    juce::Component owner;
    juce::StringArray ran;

    vortel::showOkCancelQuestion (&owner, "First", "1?", [&] { ran.add ("first"); });
    vortel::showOkCancelQuestion (&owner, "Second", "2?", [&] { ran.add ("second"); });

    boxes.answer (1, 1);
    boxes.answer (0, 0);
    EXPECT_EQ (ran.joinIntoString (","), "second");
}

// The limit of 80 includes the ellipsis: 80 letters stay whole, while 500 become 79 letters and
// the ellipsis.
TEST (MessageBoxes, LongNamesAreShortenedWithAnEllipsis)
{
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    EXPECT_EQ (vortel::shortenedForMessage ("Groove 1"), "Groove 1");
    EXPECT_EQ (vortel::shortenedForMessage (juce::String::repeatedString ("a", 80)), juce::String::repeatedString ("a", 80));

    const auto shortened = vortel::shortenedForMessage (juce::String::repeatedString ("b", 500));
    EXPECT_EQ (shortened.length(), 80);
    EXPECT_TRUE (shortened.endsWith (ellipsis));
}
