// The gui extension: X11 embedding of the editor, forwarded to the instance's ClapGui.
#include "ClapExtensions.h"
#include "ClapGuard.h"
#include "ClapPluginInstance.h"

namespace tamborell::clap
{
    namespace
    {
        // Null means the call is refused, so callers test the result before using it. The pointer
        // is borrowed: the ClapGui belongs to the instance.
        ClapGui* guiFor (const clap_plugin* plugin) noexcept
        {
            auto* self = ClapPluginInstance::forMainThreadCall (plugin);
            return self != nullptr ? &self->getGui() : nullptr;
        }

        // The support test itself needs no instance, but a refused call still answers false. X11
        // embedded gives true; X11 floating or a null api gives false.
        bool CLAP_ABI guiIsApiSupported (const clap_plugin* plugin, const char* api, bool isFloating)
        {
            return guarded (false, [&] { return guiFor (plugin) != nullptr && ClapGui::isApiSupported (api, isFloating); });
        }

        bool CLAP_ABI guiGetPreferredApi (const clap_plugin* plugin, const char** api, bool* isFloating)
        {
            return guarded (false, [&]
            {
                // All checks come before the first write, so a false return leaves both outputs
                // untouched.
                if (guiFor (plugin) == nullptr || api == nullptr || isFloating == nullptr)
                    return false;

                *api = CLAP_WINDOW_API_X11;
                *isFloating = false;
                return true;
            });
        }

        // A repeated create succeeds and keeps the existing editor. If building the editor throws,
        // guarded turns that into false and no half-built holder is kept.
        bool CLAP_ABI guiCreate (const clap_plugin* plugin, const char* api, bool isFloating)
        {
            return guarded (false, [&]
            {
                auto* gui = guiFor (plugin);
                return gui != nullptr && gui->create (api, isFloating);
            });
        }

        void CLAP_ABI guiDestroy (const clap_plugin* plugin)
        {
            guarded ([&]
            {
                // An if rather than a returned expression, because the void form of guarded
                // asserts that the lambda returns nothing. Destroying when no editor exists does
                // nothing.
                if (auto* gui = guiFor (plugin))
                    gui->destroy();
            });
        }

        // May come before create: the factor is stored and applied once the editor exists.
        // Non-finite values and those outside 0.25 to 8.0 are refused.
        bool CLAP_ABI guiSetScale (const clap_plugin* plugin, double scale)
        {
            return guarded (false, [&]
            {
                auto* gui = guiFor (plugin);
                return gui != nullptr && gui->setScale (scale);
            });
        }

        bool CLAP_ABI guiGetSize (const clap_plugin* plugin, uint32_t* width, uint32_t* height)
        {
            return guarded (false, [&]
            {
                auto* gui = guiFor (plugin);
                return gui != nullptr && gui->getSize (width, height);
            });
        }

        bool CLAP_ABI guiCanResize (const clap_plugin* plugin)
        {
            return guarded (false, [&]
            {
                auto* gui = guiFor (plugin);
                return gui != nullptr && gui->canResize();
            });
        }

        // A fixed-size editor still yields true, with the resize flags cleared. A ratio of 1.5 is
        // reported as 3 by 2.
        bool CLAP_ABI guiGetResizeHints (const clap_plugin* plugin, clap_gui_resize_hints* hints)
        {
            return guarded (false, [&]
            {
                auto* gui = guiFor (plugin);
                return gui != nullptr && gui->getResizeHints (hints);
            });
        }

        // Both pointers are read as the proposal and overwritten with the fit. With a fixed ratio
        // of 2, scale 1 and no limit in the way, 500 by 200 becomes 400 by 200.
        bool CLAP_ABI guiAdjustSize (const clap_plugin* plugin, uint32_t* width, uint32_t* height)
        {
            return guarded (false, [&]
            {
                auto* gui = guiFor (plugin);
                return gui != nullptr && gui->adjustSize (width, height);
            });
        }

        // False doesn't mean nothing changed: a resizable editor has already taken the closest
        // fit.
        bool CLAP_ABI guiSetSize (const clap_plugin* plugin, uint32_t width, uint32_t height)
        {
            return guarded (false, [&]
            {
                auto* gui = guiFor (plugin);
                return gui != nullptr && gui->setSize (width, height);
            });
        }

        // Needs a successful create first. It reapplies the scale for the window's display, so the
        // size may differ from one read earlier.
        bool CLAP_ABI guiSetParent (const clap_plugin* plugin, const clap_window* window)
        {
            return guarded (false, [&]
            {
                auto* gui = guiFor (plugin);
                return gui != nullptr && gui->setParent (window);
            });
        }

        bool CLAP_ABI guiSetTransient (const clap_plugin*, const clap_window*)
        {
            return false; // embedded only: there is no floating window to keep above
        }

        void CLAP_ABI guiSuggestTitle (const clap_plugin*, const char*)
        {
        }

        bool CLAP_ABI guiShow (const clap_plugin* plugin)
        {
            return guarded (false, [&]
            {
                auto* gui = guiFor (plugin);
                return gui != nullptr && gui->show();
            });
        }

        // The editor stays alive while hidden, so show brings the same one back; destroy is what
        // frees it.
        bool CLAP_ABI guiHide (const clap_plugin* plugin)
        {
            return guarded (false, [&]
            {
                auto* gui = guiFor (plugin);
                return gui != nullptr && gui->hide();
            });
        }
    }

    // Entries are matched by position, so their order must follow clap_plugin_gui. Swapping two
    // with the same signature, such as show and hide, would still compile.
    const clap_plugin_gui extensions::gui {
        guiIsApiSupported,
        guiGetPreferredApi,
        guiCreate,
        guiDestroy,
        guiSetScale,
        guiGetSize,
        guiCanResize,
        guiGetResizeHints,
        guiAdjustSize,
        guiSetSize,
        guiSetParent,
        guiSetTransient,
        guiSuggestTitle,
        guiShow,
        guiHide
    };
}
