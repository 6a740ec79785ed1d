#include "VortelButton.h"
#include "ParameterMenu.h"

namespace vortel
{
    namespace
    {
        // The lock badge sits over the control's top-left corner.
        constexpr int badgeOffset = 2;
        constexpr int badgeSize = 13;

        // How long a non-toggling button keeps showing its down picture after the release.
        constexpr int pressFlashMs = 80;

        // Wheel movements smaller than this are ignored.
        constexpr float wheelThreshold = 0.01f;
    }

    VortelButton::VortelButton()
        : lockImage (ParameterMenu::createLockBadgeImage())
    {
        lockBadge.setImagePlacement (juce::RectanglePlacement::centred);
        menu.setLookAndFeel (&getLookAndFeel());
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    //==============================================================================
    void VortelButton::setButtonImages (const juce::Image& normal, const juce::Image& down, float opacity)
    {
        imageOpacity = opacity;
        setImages (true, true, true,
                   normal, opacity, juce::Colour(),
                   juce::Image(), opacity, juce::Colour(),
                   down, opacity, juce::Colour(),
                   0.0f);

        imageWidth = normal.isValid() ? normal.getWidth() : 0;
        imageHeight = normal.isValid() ? normal.getHeight() : 0;
    }

    void VortelButton::setupImageButton (const juce::Image& normal, const juce::Image& down, int x, int y,
                                         juce::Button::Listener* listener)
    {
        setBounds (x, y, 50, 50);
        setButtonImages (normal, down, 1.0f);

        if (listener != nullptr)
            addListener (listener); // the listener list ignores one that is already there

        setTriggeredOnMouseDown (true);
    }

    void VortelButton::setupParameterButton (juce::AudioProcessorParameter* newParameter,
                                             const juce::Image& normal, const juce::Image& down)
    {
        // The bound button's place in the top bar; the caller may move it afterwards.
        setBounds (869, 25, 50, 50);
        setButtonImages (normal, down, 1.0f);
        setClickingTogglesState (true);
        setTriggeredOnMouseDown (true);

        if (newParameter != nullptr)
        {
            setLockable (true);
            parameter = newParameter;
            setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
            setTitle (parameter->getName (50));
        }
        else
        {
            parameter = nullptr;
        }

        if (imageScale != 2 && imageScale != 3)
            imageScale = 1;

        setBounds (getX(), getY(), imageWidth / imageScale, imageHeight / imageScale);
        menu.setLookAndFeel (&getLookAndFeel());
    }

    void VortelButton::setLockable (bool shouldBeLockable)
    {
        lockable = shouldBeLockable;

        if (! lockable)
        {
            locked = true;
            lockBadge.setVisible (false);
            return;
        }

        if (auto* parent = getParentComponent())
        {
            parent->addChildComponent (lockBadge);
            lockBadge.setBounds (getX() + badgeOffset, getY() + badgeOffset, badgeSize, badgeSize);
        }
        else
        {
            addChildComponent (lockBadge);
            lockBadge.setBounds (badgeOffset, badgeOffset, badgeSize, badgeSize);
        }

        lockBadge.setImage (lockImage, juce::RectanglePlacement::centred);
        lockBadge.setInterceptsMouseClicks (false, false);
        lockBadge.setAlwaysOnTop (true);
    }

    void VortelButton::setLocked (bool shouldBeLocked)
    {
        locked = lockable ? shouldBeLocked : true;

        if (lockable)
        {
            lockBadge.setVisible (locked);
            lockBadge.toFront (false);
            visibilityChanged();
        }
    }

    void VortelButton::updateFromParameter()
    {
        // An unchanged state is not set again, so a refresh tick repaints nothing.
        if (parameter != nullptr)
            setToggleState (parameter->getValue() > 0.5f, juce::dontSendNotification);
    }

    //==============================================================================
    void VortelButton::buildContextMenu()
    {
        // The toolkit does not report a new parent's look-and-feel, so the menu takes the
        // button's current one each time; with the kit's it opens inside the plug-in window.
        menu.clear();
        menu.setLookAndFeel (&getLookAndFeel());
        const auto iconColour = findColour (juce::Label::textColourId);

        if (midiLearnable)
        {
            if (lockable)
            {
                ParameterMenu::addLockSubMenu (menu, locked, iconColour);
                menu.addSeparator();
            }

            juce::PopupMenu learnMenu;

            if (learnState == 0)
            {
                learnMenu.addItem (ParameterMenu::learnItem, juce::translate ("Learn..."));
            }
            else if (learnState == 1)
            {
                learnMenu.addItem (ParameterMenu::learnItem, juce::translate ("Learning..."), false);
                learnMenu.addItem (ParameterMenu::stopLearningItem, juce::translate ("Stop Learning"));
            }
            else if (learnState == 2)
            {
                learnMenu.addItem (ParameterMenu::removeLearnedItem,
                                   juce::translate ("Remove CC") + "(" + juce::String (learnedCC) + ")");
            }

            menu.addSubMenu (juce::translate ("MIDI Learn"), learnMenu);
            menu.addSeparator();
        }
        else if (lockable)
        {
            ParameterMenu::addLockItems (menu, locked, iconColour);
        }
    }

    void VortelButton::handleMenuResult (int itemId)
    {
        switch (itemId)
        {
            case ParameterMenu::lockItem:          setLocked (true); break;
            case ParameterMenu::unlockItem:        setLocked (false); break;
            case ParameterMenu::learnItem:         learnState = 1; break;
            case ParameterMenu::stopLearningItem:
            case ParameterMenu::removeLearnedItem: learnState = 0; break;
            default:                               break;
        }

        const auto message = ParameterMenu::actionMessageFor (itemId);

        if (message.isNotEmpty())
            sendActionMessage (message);
    }

    juce::Image VortelButton::getCurrentImage() const
    {
        return getToggleState() ? getDownImage() : getNormalImage();
    }

    //==============================================================================
    juce::ModifierKeys VortelButton::readModifiers (const juce::MouseEvent& e, bool exchangeButtons) const
    {
        // The keys of the moment, the buttons of the event: on X the real-time buttons are asked
        // of the server when the event is handled, and a quick click may be released by then.
        auto mods = juce::ModifierKeys::getCurrentModifiersRealtime().withoutMouseButtons()
                        .withFlags (e.mods.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);

        if (exchangeButtons && swapMouseButtons && (mods.isLeftButtonDown() || mods.isRightButtonDown()))
            mods = mods.withoutMouseButtons().withFlags (mods.isRightButtonDown() ? juce::ModifierKeys::leftButtonModifier
                                                                                 : juce::ModifierKeys::rightButtonModifier);

        return mods;
    }

    void VortelButton::mouseDown (const juce::MouseEvent& e)
    {
        const auto mods = readModifiers (e, true);

        if (! mods.isRightButtonDown() && ! mods.isCtrlDown())
        {
            // A new press keeps the flash on: the last release's countdown must not end it.
            stopTimer();

            if (! getClickingTogglesState())
                setToggleState (true, juce::dontSendNotification);

            juce::ImageButton::mouseDown (e);
            return;
        }

        if (lockable || midiLearnable)
        {
            buildContextMenu();
            ParameterMenu::showAtMouse (menu, *this, [this] (int itemId) { handleMenuResult (itemId); });
        }
    }

    void VortelButton::mouseUp (const juce::MouseEvent& e)
    {
        // The buttons exchanged as on the press: for a left-handed user the main button is the
        // right one, and its release ends the flash.
        const auto mods = readModifiers (e, true);

        if (! mods.isRightButtonDown() && ! mods.isCtrlDown() && ! getClickingTogglesState())
        {
            pressFlashEnd = juce::Time::getMillisecondCounter() + (juce::uint32) pressFlashMs;
            startTimer (pressFlashMs);
        }

        juce::ImageButton::mouseUp (e);
    }

    void VortelButton::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
    {
        // Up or left switches on, down or right switches off; a change runs the click handling.
        // A push button acts only when pressed: a scroll over it must not clear or randomize.
        if (! getClickingTogglesState())
            return;

        if (wheel.deltaY > wheelThreshold || wheel.deltaX < -wheelThreshold)
            setToggleState (true, juce::sendNotificationSync);
        else if (wheel.deltaY < -wheelThreshold || wheel.deltaX > wheelThreshold)
            setToggleState (false, juce::sendNotificationSync);
    }

    void VortelButton::visibilityChanged()
    {
        juce::ImageButton::visibilityChanged(); // a hidden button lets go of its pressed state
        lockBadge.setVisible (isVisible() && lockable && locked);
    }

    void VortelButton::lookAndFeelChanged()
    {
        menu.setLookAndFeel (&getLookAndFeel());
    }

    void VortelButton::timerCallback()
    {
        // The difference as a signed number stays right when the counter wraps around.
        const auto remaining = (int) (pressFlashEnd - juce::Time::getMillisecondCounter());

        if (remaining > 0)
        {
            startTimer (remaining);
            return;
        }

        setToggleState (false, juce::dontSendNotification);
        stopTimer();
    }

    void VortelButton::paintButton (juce::Graphics& g, bool, bool)
    {
        // The toolkit's image button picks its picture from the press as well; this one shows the
        // toggle state only, so it draws the picture itself, fitted to the button as set up.
        auto image = getCurrentImage();

        if (! image.isValid() || getWidth() <= 0 || getHeight() <= 0)
            return;

        const auto fitted = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                .appliedTo (image.getBounds().toFloat(), getLocalBounds().toFloat())
                                .toNearestInt();

        getLookAndFeel().drawImageButton (g, &image, fitted.getX(), fitted.getY(), fitted.getWidth(), fitted.getHeight(),
                                          juce::Colour(), imageOpacity, *this);
    }
}
