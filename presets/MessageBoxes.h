// The product's message boxes: a warning with one button and an OK/Cancel question. Both return
// at once; the answer runs its follow-up only while the component that asked still exists. The
// boxes are shown through a presenter, in the product a JUCE AlertWindow inside the asking
// component's window, which a test replaces to read the boxes and answer them without a screen.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace vortel
{
    /** Shows a box and later reports the answer: 1 for OK, 0 for Cancel or a closed box. */
    class MessageBoxPresenter
    {
    public:
        virtual ~MessageBoxPresenter() = default;
        virtual void present (const juce::MessageBoxOptions& options, std::function<void (int)> onAnswer) = 0;
    };

    /** Puts a presenter in place of the product's while it exists. Message thread. */
    class ScopedMessageBoxPresenter
    {
    public:
        explicit ScopedMessageBoxPresenter (MessageBoxPresenter& presenter);
        ~ScopedMessageBoxPresenter();

    private:
        MessageBoxPresenter* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedMessageBoxPresenter)
    };

    /** A warning with an OK button. onClosed, if set, runs once the box is closed, however it
        was closed, and only if owner still exists. */
    void showAlertMessage (juce::Component* owner, const juce::String& title, const juce::String& message,
                           std::function<void()> onClosed = {});

    /** An OK/Cancel question. onOk runs only for OK and only if owner still exists; Cancel does
        nothing. */
    void showOkCancelQuestion (juce::Component* owner, const juce::String& title, const juce::String& message,
                               std::function<void()> onOk);

    /** A name as a box shows it: at most maxNameLength characters, a longer one cut with an
        ellipsis, so that a long file name cannot push the buttons off the screen. */
    inline constexpr int maxNameLength = 80;
    juce::String shortenedForMessage (const juce::String& name);
}
