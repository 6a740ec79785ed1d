// The names a user may give a pattern file: plain file names inside the "Patterns" folder, so
// that what the user typed can never name a file anywhere else or one that a file manager or
// another system cannot hold.
#pragma once

#include <juce_core/juce_core.h>

namespace tamborell
{
    /** Why a typed name cannot name a pattern file, or empty when it can. The name is taken as
        typed: a name of spaces is a name. */
    juce::String patternNameProblem (const juce::String& name);
}
