#include "VortelKnob.h"
#include "ParameterMenu.h"

namespace vortel
{
    VortelKnob::VortelKnob (const juce::String& knobName)
        : juce::Slider (knobName)
    {
        lockImage = ParameterMenu::createLockBadgeImage();
        rangeLength = getMaximum() - getMinimum();
        menu.setLookAndFeel (&getLookAndFeel());
    }

    // The bubbles leave the host as they are deleted; the badge leaves its parent with the members.
    VortelKnob::~VortelKnob() = default;

    //==============================================================================
    void VortelKnob::setupFilmstrip (juce::AudioProcessorParameter* parameterToUse, const juce::Image& filmstripImage,
                                     int numFramesInImage, int x, int y)
    {
        setParameter (parameterToUse);

        filmstrip = filmstripImage;
        numFrames = numFramesInImage;
        maxFrame = juce::jmax (0, numFrames - 1);

        if (filmstrip.isValid() && numFrames >= 1)
        {
            frameWidth = filmstrip.getWidth();
            frameHeight = filmstrip.getHeight() / numFrames;
        }
        else
        {
            frameWidth = 0;
            frameHeight = 0;
        }

        setBounds (x, y, frameWidth, frameHeight);
        repaint();
    }

    void VortelKnob::setParameter (juce::AudioProcessorParameter* parameterToUse)
    {
        jassert (parameterToUse != nullptr);
        parameter = parameterToUse;

        if (parameter == nullptr)
            return;

        setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

        lockable = false;
        locked = false;
        lockBadge.setVisible (false);

        setRange (0.0, 1.0, getStepInterval());
        rangeLength = getMaximum() - getMinimum();
        setValue ((double) parameter->getValue(), juce::dontSendNotification);
        setDoubleClickReturnValue (true, (double) parameter->getDefaultValue(), juce::ModifierKeys::altModifier);

        lockable = true;
        showLockBadge();
        visibilityChanged();
        editValueEnabled = true;

        setTitle (parameter->getName (50));
    }

    void VortelKnob::addListeners (juce::Slider::Listener* sliderListener, juce::ActionListener* actionListener)
    {
        // Slider::addListener ignores a listener that is already registered.
        if (sliderListener != nullptr)
            addListener (sliderListener);

        if (actionListener != nullptr)
            addActionListener (actionListener);
    }

    double VortelKnob::getStepInterval() const
    {
        if (parameter != nullptr && parameter->isDiscrete())
        {
            const auto steps = parameter->getNumSteps();

            if (steps > 1)
                return 1.0 / (steps - 1);
        }

        return 0.0;
    }

    int VortelKnob::getFrameIndex()
    {
        if (rangeLength == 0.0 || maxFrame <= 0)
            return 0;

        const auto p = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));

        // Floor rather than nearest, so that only the maximum shows the last frame; the small
        // addend keeps exact multiples of one frame's step on their own frame.
        const auto k = (int) std::floor (maxFrame * p + 0.000001);
        return juce::jlimit (0, maxFrame, k);
    }

    juce::Rectangle<float> VortelKnob::getKnobArea() const
    {
        return { 0.0f, 0.0f, (float) frameWidth, (float) frameHeight };
    }

    //==============================================================================
    bool VortelKnob::drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float)
    {
        if (! filmstrip.isValid() || numFrames < 1)
            return false;

        const juce::Rectangle<int> target ((int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight());

        if (! g.clipRegionIntersects (target) || frameWidth <= 0 || frameHeight <= 0)
            return true;

        // A view of the shared filmstrip's pixels: nothing is copied.
        const auto frame = filmstrip.getClippedImage ({ 0, getFrameIndex() * frameHeight, frameWidth, frameHeight });

        if (! g.isClipEmpty())
            g.drawImageTransformed (frame, juce::AffineTransform::scale ((float) target.getWidth() / (float) frameWidth,
                                                                         (float) target.getHeight() / (float) frameHeight)
                                               .translated ((float) target.getX(), (float) target.getY()));

        return true;
    }

    void VortelKnob::paint (juce::Graphics& g)
    {
        auto proportion = 0.0f;

        if (getMaximum() > getMinimum())
            proportion = juce::jlimit (0.0f, 1.0f, (float) valueToProportionOfLength (getValue()));

        drawKnob (g, getKnobArea(), proportion);
    }

    //==============================================================================
    void VortelKnob::showLockBadge()
    {
        if (! lockable)
            return;

        auto* badgeParent = getParentComponent();
        const auto origin = badgeParent != nullptr ? getPosition() : juce::Point<int>();

        if (badgeParent == nullptr)
            badgeParent = this;

        badgeParent->addChildComponent (lockBadge);
        lockBadge.setImage (lockImage, juce::RectanglePlacement::centred);
        lockBadge.setInterceptsMouseClicks (false, false);
        lockBadge.setAlwaysOnTop (true);
        lockBadge.setBounds (origin.x + 2, origin.y + 2, 13, 13);
    }

    void VortelKnob::setLocked (bool shouldBeLocked)
    {
        locked = shouldBeLocked;

        if (lockable)
        {
            lockBadge.setVisible (locked);
            visibilityChanged();
        }
        else
        {
            lockBadge.setVisible (false);
        }
    }

    void VortelKnob::visibilityChanged()
    {
        lockBadge.setVisible (isVisible() && lockable && locked);
    }

    void VortelKnob::lookAndFeelChanged()
    {
        juce::Slider::lookAndFeelChanged();
        menu.setLookAndFeel (&getLookAndFeel());
    }

    void VortelKnob::updateFromParameter()
    {
        if (parameter == nullptr || mouseIsDown)
            return;

        const auto value = (double) parameter->getValue();

        if (getValue() != value)
            setValue (value, juce::dontSendNotification);
    }

    void VortelKnob::dismissEditBubbleSoon()
    {
        if (editBubble != nullptr)
            editBubble->startTimer (100);
    }

    juce::String VortelKnob::getTextFromValue (double value)
    {
        if (parameter == nullptr)
            return juce::Slider::getTextFromValue (value);

        return parameter->getText ((float) value, 4);
    }

    //==============================================================================
    void VortelKnob::showContextMenu()
    {
        buildContextMenu();

        ParameterMenu::showAtMouse (menu, *this, [this] (int result) { handleMenuResult (result); });
    }

    void VortelKnob::buildContextMenu()
    {
        menu.clear();

        // A knob added to an already styled window is not told of its look-and-feel, so the menu
        // takes the one in force now.
        menu.setLookAndFeel (&getLookAndFeel());

        if (editValueEnabled)
        {
            menu.addItem (ParameterMenu::editValueItem, juce::translate ("Edit Value"));

            if (lockable)
                menu.addSeparator();
        }

        if (lockable)
            addLockMenuItems();
    }

    void VortelKnob::addLockMenuItems()
    {
        ParameterMenu::addLockSubMenu (menu, locked, findColour (juce::Label::textColourId));
    }

    void VortelKnob::handleMenuResult (int itemId)
    {
        switch (itemId)
        {
            case ParameterMenu::lockItem:       setLocked (true); break;
            case ParameterMenu::unlockItem:     setLocked (false); break;
            case ParameterMenu::editValueItem:  showEditValueBubble(); break;
            default:                            break;
        }

        const auto message = ParameterMenu::actionMessageFor (itemId);

        if (message.isNotEmpty())
            sendActionMessage (message);
    }

    //==============================================================================
    juce::ModifierKeys VortelKnob::readModifiers (const juce::MouseEvent& e, bool exchangeButtons) const
    {
        // The keys of the moment, the buttons of the event: on X the real-time buttons are asked
        // of the server when the event is handled, and a quick click may be released by then.
        auto mods = juce::ModifierKeys::getCurrentModifiersRealtime().withoutMouseButtons()
                        .withFlags (e.mods.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);

        if (exchangeButtons && swapMouseButtons)
        {
            const auto button = mods.isRightButtonDown() ? juce::ModifierKeys::leftButtonModifier
                                                         : juce::ModifierKeys::rightButtonModifier;
            mods = mods.withoutMouseButtons().withFlags (button);
        }

        return mods;
    }

    bool VortelKnob::isUsable() const
    {
        auto* parent = getParentComponent();
        return isEnabled() && (parent == nullptr || parent->isEnabled());
    }

    void VortelKnob::mouseDown (const juce::MouseEvent& e)
    {
        mouseIsDown = true;
        const auto mods = readModifiers (e, true);

        if (mods.isAltDown())
        {
            if (isUsable())
                juce::Slider::mouseDoubleClick (e);

            return;
        }

        if (mods.isShiftDown() && editValueEnabled)
        {
            showEditValueBubble();
            return;
        }

        if (mods.isRightButtonDown() && (editValueEnabled || lockable))
        {
            showContextMenu();
            return;
        }

        if (editValueEnabled && editBubble != nullptr)
            editBubble->startTimer (250);

        showBubbleKnob();
        juce::Slider::mouseDown (e);
    }

    void VortelKnob::mouseDrag (const juce::MouseEvent& e)
    {
        mouseIsDown = true;
        const auto mods = readModifiers (e, false);

        if (isUsable())
            juce::Slider::mouseDrag (e);

        // Shift moves a whole group of knobs together; only the one under the mouse would update.
        if (! mods.isShiftDown())
            showBubbleKnob();

        if (editValueEnabled && editBubble != nullptr)
            editBubble->close();
    }

    void VortelKnob::mouseUp (const juce::MouseEvent& e)
    {
        mouseIsDown = false;

        if (valueBubble != nullptr)
            valueBubble->startTimer (500);

        juce::Slider::mouseUp (e);
    }

    void VortelKnob::mouseExit (const juce::MouseEvent& e)
    {
        if (valueBubble != nullptr)
            valueBubble->startTimer (500);

        juce::Slider::mouseExit (e);
    }

    void VortelKnob::mouseDoubleClick (const juce::MouseEvent& e)
    {
        if (isUsable())
            juce::Slider::mouseDoubleClick (e);

        if (valueBubble != nullptr)
        {
            valueBubble->setValueText (getTextFromValue (getValue()));

            if (bubbleOpacity > valueBubble->getAlpha())
                valueBubble->fadeIn();

            valueBubble->startTimer (600);
        }
    }

    void VortelKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    {
        const auto bubbleExisted = valueBubble != nullptr;
        const auto step = getStepInterval();

        if (parameter != nullptr && parameter->isDiscrete() && step > 0.0)
        {
            auto delta = wheel.deltaY > 0.0f ? step : -step;

            if (wheel.isReversed)
                delta = -delta;

            // The wheel steps through the values and wraps around at either end.
            auto newValue = std::round ((getValue() + delta) / step) * step;

            if (newValue > getMaximum())
                newValue = getMinimum();
            else if (newValue < getMinimum())
                newValue = getMaximum();

            setValue (newValue, juce::sendNotificationSync);
        }
        else
        {
            // The slider hands the event to the plain component (and so to the parent) when it
            // is disabled or does not use the wheel.
            juce::Slider::mouseWheelMove (e, wheel);
        }

        if (editValueEnabled && editBubble != nullptr)
            editBubble->startTimer (150);

        showBubbleKnob();

        if (bubbleExisted)
            valueBubble->startTimer (600);
    }
}
