// The options menu behind the top bar's options button: the settings window, the plug-in state
// through the clipboard, the maker-wide switches, the skin's brightness and contrast, the GUI
// size, the maker's web page and the about box.
#include "TamborellPluginWindow.h"
#include "TamborellProcessorEditor.h"
#include "engine/MakerSettingsKeys.h"
#include "engine/TamborellAudioProcessor.h"
#include "presets/MessageBoxes.h"

namespace
{
    using Window = TamborellPluginWindow;

    /** An item that runs its action on this window while the window still exists. */
    juce::PopupMenu::Item makeItem (Window& window, int itemId, const juce::String& text, bool ticked,
                                    std::function<void (Window&)> action)
    {
        juce::PopupMenu::Item item (text);
        item.itemID = itemId;
        item.isTicked = ticked;
        item.action = [safeWindow = juce::Component::SafePointer<Window> (&window), action = std::move (action)]
        {
            if (safeWindow != nullptr)
                action (*safeWindow);
        };
        return item;
    }
}

const std::array<TamborellPluginWindow::SkinStep, 13>& TamborellPluginWindow::skinSteps()
{
    static const std::array<SkinStep, 13> steps { {
        { "-30%", -0.3f }, { "-25%", -0.25f }, { "-20%", -0.2f }, { "-15%", -0.15f }, { "-10%", -0.1f },
        { "-5%", -0.05f }, { "0%", 0.0f }, { "+5%", 0.05f }, { "+10%", 0.1f }, { "+15%", 0.15f },
        { "+20%", 0.2f }, { "+25%", 0.25f }, { "+30%", 0.3f },
    } };

    return steps;
}

const std::array<double, 3>& TamborellPluginWindow::guiScales()
{
    static const std::array<double, 3> scales { 0.75, 1.0, 1.25 };
    return scales;
}

void TamborellPluginWindow::buildOptionsMenu()
{
    auto* windowLookAndFeel = processor->lookAndFeel.get();
    auto& settings = processor->settings;

    optionsMenu.clear();
    optionsMenu.setLookAndFeel (windowLookAndFeel);

    optionsMenu.addItem (makeItem (*this, settingsItem, TRANS ("Settings"), false, [] (Window& w) { w.showSettingsWindow(); }));
    optionsMenu.addSeparator();

    juce::PopupMenu stateMenu;
    stateMenu.setLookAndFeel (windowLookAndFeel);
    stateMenu.addItem (makeItem (*this, copyStateItem, TRANS ("Copy to Clipboard"), false,
                                 [] (Window& w) { w.processor->copyStateToClipboard(); }));
    stateMenu.addItem (makeItem (*this, pasteStateItem, TRANS ("Paste from Clipboard"), false,
                                 [] (Window& w) { w.processor->pasteStateFromClipboard(); }));
    optionsMenu.addSubMenu (TRANS ("Plug-in State"), stateMenu);
    optionsMenu.addSeparator();

    // The maker-wide file may have been changed by another instance since this one read it.
    settings.loadCompanySettings();
    const bool notificationsOn = settings.getCompanyBool (tamborell::makerKeys::notifications, true);
    optionsMenu.addItem (makeItem (*this, notificationsItem, TRANS ("Show Notifications"), notificationsOn,
                                   [notificationsOn] (Window& w) { w.toggleNotificationsSetting (notificationsOn); }));

    optionsMenu.addItem (makeItem (*this, leftHandedMouseItem, TRANS ("Left-Handed Mouse"), processor->leftHandedMouse,
                                   [] (Window& w) { w.toggleLeftHandedMouse(); }));
    optionsMenu.addSeparator();

    const bool accelerate = settings.getCompanyBool (tamborell::makerKeys::accelerateGui, false);
    processor->accelerateGui = accelerate;
    optionsMenu.addItem (makeItem (*this, gpuAccelerationItem, TRANS ("GPU Acceleration"), accelerate,
                                   [] (Window& w) { w.toggleGpuAcceleration(); }));

    // Ticked only on an exact match: a value edited into the settings file ticks no step.
    const auto skinStepMenu = [this, windowLookAndFeel] (int firstItem, float current, void (Window::*setter) (float))
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (windowLookAndFeel);

        for (size_t i = 0; i < skinSteps().size(); ++i)
        {
            const auto step = skinSteps()[i];
            menu.addItem (makeItem (*this, firstItem + (int) i, step.text, current == step.value,
                                    [setter, value = step.value] (Window& w) { (w.*setter) (value); }));
        }

        return menu;
    };

    juce::PopupMenu skinMenu;
    skinMenu.setLookAndFeel (windowLookAndFeel);
    skinMenu.addSubMenu (TRANS ("Brightness"), skinStepMenu (firstBrightnessItem, processor->brightness, &Window::setBrightness));
    skinMenu.addSubMenu (TRANS ("Contrast"), skinStepMenu (firstContrastItem, processor->contrast, &Window::setContrast));
    skinMenu.addSeparator();
    skinMenu.addItem (makeItem (*this, resetSkinItem, TRANS ("Reset"), false, [] (Window& w) { w.resetBrightnessContrast(); }));
    optionsMenu.addSubMenu (TRANS ("Skin"), skinMenu);

    // Each size is ticked for the band of scales around it that a resize corner can give.
    const auto scale = processor->uiScale.load();
    const std::array<bool, 3> sizeTicks { 0.5 <= scale && scale < 0.99,
                                          0.99 <= scale && scale <= 1.01,
                                          1.01 < scale && scale <= 2.0 };
    const std::array<const char*, 3> sizeTexts { "75 %", "100 %", "125 %" };

    juce::PopupMenu sizeMenu;
    sizeMenu.setLookAndFeel (windowLookAndFeel);

    for (size_t i = 0; i < guiScales().size(); ++i)
        sizeMenu.addItem (makeItem (*this, firstGuiSizeItem + (int) i, sizeTexts[i], sizeTicks[i],
                                    [s = guiScales()[i]] (Window& w) { w.setGuiScale (s); }));

    optionsMenu.addSubMenu (TRANS ("GUI Size"), sizeMenu);
    optionsMenu.addSeparator();

    optionsMenu.addItem (makeItem (*this, webPageItem, TRANS ("Visit the Web Site"), false, [] (Window& w) { w.openStoredWebPage(); }));
    optionsMenu.addItem (makeItem (*this, aboutItem, TRANS ("About Tamborell"), false, [] (Window& w) { w.showAboutWindow(); }));
}

void TamborellPluginWindow::showOptionsMenu()
{
    // Under the button, inside the plug-in's window; each item runs its own action.
    buildOptionsMenu();
    optionsMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton)
                                                         .withStandardItemHeight (24));
}

namespace
{
    void reportUnsavedSwitch (juce::Component* window, const juce::String& file)
    {
        vortel::showAlertMessage (window, TRANS ("Options"),
                                  TRANS ("The setting could not be saved, so it lasts only until the plug-in is closed:")
                                      + "\n" + file);
    }
}

void TamborellPluginWindow::toggleNotificationsSetting (bool wasTicked)
{
    // Read again when the plug-in next starts; the same key is what the menu's tick reads.
    if (! processor->settings.writeCompanyInt (tamborell::makerKeys::notifications, wasTicked ? 0 : 1))
        reportUnsavedSwitch (this, processor->settings.getCompanySettingsFile());
}

void TamborellPluginWindow::toggleLeftHandedMouse()
{
    const bool leftHanded = ! processor->leftHandedMouse;
    processor->leftHandedMouse = leftHanded;

    // The row buttons keep their mouse buttons: only the controls bound to parameters swap.
    for (auto* knob : knobs)
        knob->swapMouseButtons = leftHanded;

    for (auto* button : parameterButtons)
        button->swapMouseButtons = leftHanded;

    if (! processor->settings.writeCompanyInt (tamborell::makerKeys::leftHandedMouse, leftHanded ? 1 : 0))
        reportUnsavedSwitch (this, processor->settings.getCompanySettingsFile());
}

void TamborellPluginWindow::toggleGpuAcceleration()
{
    const bool accelerate = ! processor->accelerateGui;
    processor->accelerateGui = accelerate;

    // Our own window, which this window detaches again when it goes; never the host's.
    if (accelerate)
        openGLContext.attachTo (*this);
    else
        openGLContext.detach();

    if (! processor->settings.writeCompanyInt (tamborell::makerKeys::accelerateGui, accelerate ? 1 : 0))
        reportUnsavedSwitch (this, processor->settings.getCompanySettingsFile());
}

void TamborellPluginWindow::setBrightness (float value)
{
    processor->brightness = value;
    processor->saveSettings();
    refreshSkinImages();
}

void TamborellPluginWindow::setContrast (float value)
{
    processor->contrast = value;
    processor->saveSettings();
    refreshSkinImages();
}

void TamborellPluginWindow::resetBrightnessContrast()
{
    processor->brightness = 0.0f;
    processor->contrast = 0.0f;
    processor->saveSettings();
    refreshSkinImages();
}

void TamborellPluginWindow::setGuiScale (double scale)
{
    // The editor keeps a scale whose size it was given, so the stored value stays exact.
    processor->uiScale = scale;
    const auto size = TamborellProcessorEditor::sizeForScale (scale);
    editor->setSize (size.x, size.y);
    processor->saveSettings();
}

void TamborellPluginWindow::openStoredWebPage()
{
    openWebLink (webLinks()[0].address);
}
