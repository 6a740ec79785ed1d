// The pictures of the step grid and the step-count bar, embedded in the plug-in and shared through
// JUCE's image cache by every window of the process. They are drawn in fixed colours and are not
// adjusted with the skin's brightness and contrast.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tamborell
{
    /** The embedded picture of that file name ("step-a-on.png", "count-07-off.png", ...), or an
        invalid image when there is none. */
    juce::Image stepGridImage (const juce::String& fileName);
}
