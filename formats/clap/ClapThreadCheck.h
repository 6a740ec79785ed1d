// The host's answer to "which thread is this?", used to refuse calls that arrive on the wrong
// thread. A host without the thread-check extension is taken at its word.
#pragma once

#include <clap/ext/thread-check.h>

namespace tamborell::clap
{
    class ClapThreadCheck
    {
    public:
        void attach (const clap_host& hostToAsk) noexcept
        {
            host = &hostToAsk;
            check = static_cast<const clap_host_thread_check*> (hostToAsk.get_extension (&hostToAsk, CLAP_EXT_THREAD_CHECK));
        }

        bool isMainThread() const noexcept
        {
            return check == nullptr || check->is_main_thread == nullptr || check->is_main_thread (host);
        }

        bool isAudioThread() const noexcept
        {
            return check == nullptr || check->is_audio_thread == nullptr || check->is_audio_thread (host);
        }

    private:
        const clap_host* host = nullptr;
        const clap_host_thread_check* check = nullptr;
    };
}
