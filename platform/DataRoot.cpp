#include "DataRoot.h"

namespace tamborell::platform
{
    juce::File sharedDocumentsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }
}
