#include "FolderReveal.h"
#include "DesktopOpener.h"

namespace tamborell::platform
{
    bool revealFolder (const juce::File& folder)
    {
        // An absolute path: the opener never mistakes it for an option or an address.
        return folder.isDirectory() && startDesktopOpener (folder.getFullPathName());
    }

    bool revealInFolder (const juce::File& item)
    {
        return item.exists() && revealFolder (item.getParentDirectory());
    }
}
