/*
 * Finds an embedded picture by its exact file name and decodes it through JUCE's image cache.
 */
#include "StepGridImages.h"
#include "TamborellStepGrid.h"

namespace tamborell
{
    juce::Image stepGridImage (const juce::String& fileName)
    {
        for (int i = 0; i < TamborellStepGrid::namedResourceListSize; ++i)
        {
            const auto* resource = TamborellStepGrid::namedResourceList[i];

            // The resource list holds names turned into C++ identifiers, without characters such
            // as "-" and ".", so the comparison needs the original file name.
            if (fileName != TamborellStepGrid::getNamedResourceOriginalFilename (resource))
                continue;

            int size = 0;

            if (const auto* data = TamborellStepGrid::getNamedResource (resource, size); data != nullptr && size > 0)
                return juce::ImageCache::getFromMemory (data, size);
        }

        jassertfalse; // a picture the build did not embed
        return {};
    }
}
