/*
 * Shows warnings and OK/Cancel questions without blocking, and runs a follow-up once the answer
 * arrives. Both public functions build JUCE options and pass them through one helper, which wraps
 * the follow-up in checks on the answer and on the asking component before giving it to the
 * current presenter. That presenter is a file-wide pointer which a scoped object can redirect for
 * its lifetime, so the pointer is shared state for the message thread. The default presenter
 * places an alert window inside the asking component's top-level window.
 */
#include "MessageBoxes.h"

namespace vortel
{
    namespace
    {
        // The dark panel and light text of the window's own overlays.
        void dressLikeThePanels (juce::AlertWindow& box)
        {
            box.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xFF20201F));
            box.setColour (juce::AlertWindow::textColourId, juce::Colour (0xFFD2D3D4));
            box.setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xFF46494C));

            // The look-and-feel has already added the buttons as children when the box is created,
            // so they have to be found and recoloured one by one; the window's own colour ids
            // don't reach them.
            for (auto* child : box.getChildren())
            {
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                {
                    button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF46494C));
                    button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFD9DDE4));
                }
            }
        }

        struct AlertWindowPresenter final : MessageBoxPresenter
        {
            void present (const juce::MessageBoxOptions& options, std::function<void (int)> onAnswer) override
            {
                auto* owner = options.getAssociatedComponent();
                auto* host = owner != nullptr ? owner->getTopLevelComponent() : nullptr;

                // JUCE owns the callback and deletes it after its one call.
                auto* callback = juce::ModalCallbackFunction::create (std::move (onAnswer));

                // A component without a parent is its own top-level component, so host is null
                // only when there is no owner at all. JUCE then shows the box in a window of its
                // own.
                if (host == nullptr)
                {
                    juce::AlertWindow::showAsync (options, callback);
                    return;
                }

                // Inside the plug-in's window, as its menus are: a window of its own on the
                // desktop may sit behind the host's or never see a click, depending on the host.
                std::unique_ptr<juce::AlertWindow> box (owner->getLookAndFeel().createAlertWindow (
                    options.getTitle(), options.getMessage(), options.getButtonText (0), options.getButtonText (1),
                    options.getButtonText (2), options.getIconType(), options.getNumButtons(), owner));

                host->addAndMakeVisible (*box); // takes it off the desktop
                dressLikeThePanels (*box);

                // Drawn at the owner's scale, in the middle of the host.
                const auto scale = juce::Component::getApproximateScaleFactorForComponent (owner)
                                 / juce::Component::getApproximateScaleFactorForComponent (host);
                // The transform scales about the host's origin, so the position is given in
                // unscaled units. With a scale of 1.5, a host 900 wide and a box 400 wide, x is
                // 900 / 3 - 200 = 100; on screen the box then runs from 150 to 750, with 150 left
                // on both sides.
                box->setTransform (juce::AffineTransform::scale (scale));
                box->setTopLeftPosition (juce::roundToInt (host->getWidth() / (2.0f * scale) - box->getWidth() / 2.0f),
                                         juce::roundToInt (host->getHeight() / (2.0f * scale) - box->getHeight() / 2.0f));
                box->setAlwaysOnTop (true);
                box->toFront (true);
                // From here the modal state owns the box: the last argument deletes it when it is
                // dismissed, so the unique_ptr must let go first.
                box.release()->enterModalState (true, callback, true);
            }
        };

        AlertWindowPresenter alertWindowPresenter;
        // Set only by ScopedMessageBoxPresenter, and read at the moment a box is shown. A box
        // already on screen keeps the presenter it started with.
        MessageBoxPresenter* currentPresenter = &alertWindowPresenter;

        void present (juce::Component* owner, const juce::MessageBoxOptions& options,
                      std::function<void()> followUp, bool onlyOnOk)
        {
            JUCE_ASSERT_MESSAGE_THREAD

            // The answer may come long after the asking window is gone: it checks first.
            juce::Component::SafePointer<juce::Component> safeOwner (owner);

            currentPresenter->present (options.withAssociatedComponent (owner),
                                       [safeOwner, followUp = std::move (followUp), onlyOnOk] (int result)
                                       {
                                           // A question drops its follow-up on 0. A warning passes
                                           // onlyOnOk as false, so any way of closing it counts.
                                           if (onlyOnOk && result == 0)
                                               return;

                                           // A null owner gives a null safe pointer as well, so a
                                           // box shown without an owner never runs its follow-up.
                                           if (safeOwner == nullptr || followUp == nullptr)
                                               return;

                                           followUp();
                                       });
        }
    }

    ScopedMessageBoxPresenter::ScopedMessageBoxPresenter (MessageBoxPresenter& presenter)
        : previous (currentPresenter)
    {
        // Nested scopes work because each one remembers the presenter it found; they must end in
        // the reverse order of their creation.
        currentPresenter = &presenter;
    }

    ScopedMessageBoxPresenter::~ScopedMessageBoxPresenter()
    {
        currentPresenter = previous;
    }

    void showAlertMessage (juce::Component* owner, const juce::String& title, const juce::String& message,
                           std::function<void()> onClosed)
    {
        present (owner,
                 juce::MessageBoxOptions()
                     .withIconType (juce::MessageBoxIconType::WarningIcon)
                     .withTitle (title)
                     .withMessage (message)
                     .withButton (TRANS ("OK")),
                 std::move (onClosed), false);
    }

    void showOkCancelQuestion (juce::Component* owner, const juce::String& title, const juce::String& message,
                               std::function<void()> onOk)
    {
        present (owner,
                 juce::MessageBoxOptions()
                     .withIconType (juce::MessageBoxIconType::QuestionIcon)
                     .withTitle (title)
                     .withMessage (message)
                     .withButton (TRANS ("OK"))
                     .withButton (TRANS ("Cancel")),
                 std::move (onOk), true);
    }

    juce::String shortenedForMessage (const juce::String& name)
    {
        if (name.length() <= maxNameLength)
            return name;

        // One character is kept back for the ellipsis: a name of 100 characters becomes its first
        // 79, less any trailing spaces, plus the ellipsis, so at most 80.
        return name.substring (0, maxNameLength - 1).trimEnd() + juce::String::charToString ((juce::juce_wchar) 0x2026);
    }
}
