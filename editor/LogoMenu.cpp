// The logo's menu: the maker's web site and its pages elsewhere, each opened in the web browser.
#include "TamborellPluginWindow.h"
#include "TamborellLogoMenuIcons.h"
#include "engine/TamborellAudioProcessor.h"
#include "platform/WebPage.h"
#include "presets/MessageBoxes.h"

namespace
{
    // Each page's pictogram, in the order of webLinks().
    struct Icon
    {
        const char* data;
        int size;
    };

    // Paired with webLinks() by index alone, so a link that is moved, added or removed needs the
    // same change here, or rows show the wrong pictogram.
    const std::array<Icon, 6> icons { {
        { TamborellLogoMenuIcons::makerlogo_svg, TamborellLogoMenuIcons::makerlogo_svgSize },
        { TamborellLogoMenuIcons::linkchat_svg, TamborellLogoMenuIcons::linkchat_svgSize },
        { TamborellLogoMenuIcons::linkcamera_svg, TamborellLogoMenuIcons::linkcamera_svgSize },
        { TamborellLogoMenuIcons::linksun_svg, TamborellLogoMenuIcons::linksun_svgSize },
        { TamborellLogoMenuIcons::linkpeople_svg, TamborellLogoMenuIcons::linkpeople_svgSize },
        { TamborellLogoMenuIcons::linkscreen_svg, TamborellLogoMenuIcons::linkscreen_svgSize },
    } };

    // The menu's text colour, so the pictograms read as part of their rows.
    const juce::Colour iconColour { 0xff202020 };
}

const std::array<TamborellPluginWindow::WebLink, 6>& TamborellPluginWindow::webLinks()
{
    static const std::array<WebLink, 6> links { {
        { "www.quillmere.com",       "https://www.quillmere.com/" },
        { "Join our Discord server", "https://discord.gg/quillmere" },
        { "Follow us on Instagram",  "https://www.instagram.com/quillmere/" },
        { "Follow us on Bluesky",    "https://bsky.app/profile/quillmere.com" },
        { "Follow us on Facebook",   "https://www.facebook.com/quillmere/" },
        { "Watch us on Youtube",     "https://www.youtube.com/@quillmere" },
    } };

    return links;
}

void TamborellPluginWindow::buildLogoMenu()
{
    // Emptied first, so that building the menu again does not list the links twice.
    logoMenu.clear();
    logoMenu.setLookAndFeel (processor->lookAndFeel.get());

    for (size_t i = 0; i < webLinks().size(); ++i)
    {
        const auto& link = webLinks()[i];
        juce::PopupMenu::Item item (link.text);
        // IDs start at 1, since JUCE keeps 0 for a menu dismissed without a choice.
        item.itemID = (int) i + 1;

        // Null when the data cannot be read as an image; the row then shows its text alone.
        if (auto icon = juce::Drawable::createFromImageData (icons[i].data, (size_t) icons[i].size))
        {
            // Only parts that are exactly black change colour. This has to come before the move
            // below, which leaves icon empty.
            icon->replaceColour (juce::Colours::black, iconColour);
            item.image = std::move (icon);
        }

        // The menu is shown asynchronously, so the window may be gone by the time an item is
        // chosen; the SafePointer is then null and nothing happens. The address is captured as a
        // string of its own.
        item.action = [safeThis = juce::Component::SafePointer<TamborellPluginWindow> (this), address = juce::String (link.address)]
        {
            if (safeThis != nullptr)
                safeThis->openWebLink (address);
        };

        logoMenu.addItem (std::move (item));

        // The separator follows the first link only, setting the web site apart from the five
        // pages elsewhere.
        if (i == 0)
            logoMenu.addSeparator();
    }
}

// Shows what buildLogoMenu() last put into logoMenu, so that must have run before. The call
// returns at once, without waiting for a choice.
void TamborellPluginWindow::showLogoMenu()
{
    // Under the logo, inside the plug-in's window; each item runs its own action.
    logoMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&logoButton)
                                                      .withStandardItemHeight (24));
}

// When the browser cannot be started, the message includes the address, so the user can still open
// the page by hand.
void TamborellPluginWindow::openWebLink (const juce::String& address)
{
    if (! tamborell::platform::openWebPage (address))
        vortel::showAlertMessage (this, TRANS ("Web page"),
                                  TRANS ("The web browser could not be started to open this page:") + "\n" + address);
}
