// The VST2 interface through the free fst header set, with two kinds of mend.
//
// fst declares the speaker list of VstSpeakerArrangement as a flexible array, while the plug-in
// wrapper allocates and fills eight entries; this header gives the struct its eight entries so
// nothing writes past it.
//
// fst also gives the names it has no number for a placeholder far outside the interface (or 0,
// for flags), so a plug-in built on it would answer hosts under numbers no host sends and report
// its pins as inactive mono. Each such name the wrapper uses is set aside while fst is read and
// declared again here with the number every VST 2.4 host speaks.
#pragma once

#define VstSpeakerArrangement VstSpeakerArrangement_fstFlexible

#define effSetBypass effSetBypass_fstPlaceholder
#define effGetTailSize effGetTailSize_fstPlaceholder
#define effKeysRequired effKeysRequired_fstPlaceholder
#define effGetNumMidiInputChannels effGetNumMidiInputChannels_fstPlaceholder
#define effGetNumMidiOutputChannels effGetNumMidiOutputChannels_fstPlaceholder
#define audioMasterIOChanged audioMasterIOChanged_fstPlaceholder
#define audioMasterUpdateDisplay audioMasterUpdateDisplay_fstPlaceholder
#define kVstPinIsActive kVstPinIsActive_fstPlaceholder
#define kVstPinIsStereo kVstPinIsStereo_fstPlaceholder
#define kVstPinUseSpeaker kVstPinUseSpeaker_fstPlaceholder

#include <pluginterfaces/fst/aeffect.h>

#undef VstSpeakerArrangement
#undef effSetBypass
#undef effGetTailSize
#undef effKeysRequired
#undef effGetNumMidiInputChannels
#undef effGetNumMidiOutputChannels
#undef audioMasterIOChanged
#undef audioMasterUpdateDisplay
#undef kVstPinIsActive
#undef kVstPinIsStereo
#undef kVstPinUseSpeaker

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

// Plug-in opcodes: what the host asks of the plug-in. Typed as fst's own opcodes are, for code
// that holds them in its variables.
constexpr auto effSetBypass = static_cast<t_fstPluginOpcode> (44);
constexpr auto effGetTailSize = static_cast<t_fstPluginOpcode> (52);
constexpr auto effKeysRequired = static_cast<t_fstPluginOpcode> (57);
constexpr auto effGetNumMidiInputChannels = static_cast<t_fstPluginOpcode> (78);
constexpr auto effGetNumMidiOutputChannels = static_cast<t_fstPluginOpcode> (79);

// Host opcodes: what the plug-in tells the host.
constexpr auto audioMasterIOChanged = static_cast<AudioMasterOpcodesX> (13);
constexpr auto audioMasterUpdateDisplay = static_cast<AudioMasterOpcodesX> (42);

// VstPinProperties::flags
enum
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,  // the first of a stereo pair
    kVstPinUseSpeaker = 1 << 2 // arrangementType is valid
};
