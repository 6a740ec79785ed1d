// Keeps C++ exceptions on our side of the C ABI: a host can't catch them, so an exception leaving
// an exported function would take the host down with it.
#pragma once

#include <type_traits>

namespace tamborell::clap
{
    /** Runs fn and returns what it returns, or onFailure if it throws. */
    template <typename Result, typename Fn>
    Result guarded (Result onFailure, Fn&& fn) noexcept
    {
        try
        {
            return fn();
        }
        catch (...)
        {
            return onFailure;
        }
    }

    /** Runs fn, which returns nothing, swallowing whatever it throws. */
    template <typename Fn>
    void guarded (Fn&& fn) noexcept
    {
        static_assert (std::is_void_v<decltype (fn())>);

        try
        {
            fn();
        }
        catch (...)
        {
        }
    }
}
