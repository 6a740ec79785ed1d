// The keys of the switches in the maker-wide settings file, which every product of the maker
// shares. Each switch has one key, read and written under the same name, so a switch turned off
// can be turned on again.
#pragma once

namespace tamborell::makerKeys
{
    inline constexpr const char* leftHandedMouse = "QM-LHMouse";      // knobs and buttons swap the mouse buttons
    inline constexpr const char* accelerateGui = "QM-AccelerateGUI";  // the window draws through OpenGL
    inline constexpr const char* notifications = "QM-pn1";            // update notices are fetched and shown
    inline constexpr const char* darkMode = "QM-DarkMode";            // the preset browser's dark colours
}
