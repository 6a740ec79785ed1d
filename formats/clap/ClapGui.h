// The editor embedded in the host's X11 window. The host sizes the window in physical pixels;
// the editor works in JUCE's logical ones, scaled by the host's factor over what JUCE already
// applies for the display.
#pragma once

#include "ClapMessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <clap/ext/gui.h>

#include <atomic>

namespace tamborell::clap
{
    class ClapGui
    {
    public:
        /** Makes no host call once hostGone is set. */
        ClapGui (juce::AudioProcessor&, const clap_host&, ClapMessageLoop&, const std::atomic<bool>& hostGone);
        ~ClapGui();

        static bool isApiSupported (const char* api, bool isFloating) noexcept;

        bool create (const char* api, bool isFloating);
        void destroy();
        bool isCreated() const noexcept      { return holder != nullptr; }

        bool setScale (double scale);
        bool getSize (uint32_t* width, uint32_t* height);
        bool canResize();
        bool getResizeHints (clap_gui_resize_hints* hints);
        bool adjustSize (uint32_t* width, uint32_t* height);
        bool setSize (uint32_t width, uint32_t height);
        bool setParent (const clap_window* window);
        bool show();
        bool hide();

    private:
        class EditorHolder;

        bool requestHostResize (uint32_t physicalWidth, uint32_t physicalHeight);

        juce::AudioProcessor& processor;
        const clap_host& host;
        const clap_host_gui* hostGui = nullptr;
        ClapMessageLoop& messageLoop;
        const std::atomic<bool>& hostGone;
        std::unique_ptr<EditorHolder> holder;
        double hostScale = 1.0;

        JUCE_DECLARE_NON_COPYABLE (ClapGui)
    };
}
