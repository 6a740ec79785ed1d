// The VST2 interface through the free fst header set. fst declares the speaker list of
// VstSpeakerArrangement as a flexible array, while the plug-in wrapper allocates and fills
// eight entries; this header gives the struct its eight entries so nothing writes past it.
#pragma once

#define VstSpeakerArrangement VstSpeakerArrangement_fstFlexible
#include <pluginterfaces/fst/aeffect.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
