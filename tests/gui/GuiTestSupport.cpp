/*
 * Compares screenshots pixel by pixel, counting a pixel as changed when a colour channel moves by
 * more than the threshold: 8 still counts as the same, 9 does not. shotOnceChanged() builds on
 * changedArea() to wait until the screen has settled.
 */
#include "GuiTestSupport.h"
#include <cstdlib>

namespace tamborell::gui
{
    namespace
    {
        // Anti-aliasing and colour rounding move a channel by a few steps; a real change moves it more.
        constexpr int changeThreshold = 8;
    }

    int channelDistance (juce::Colour a, juce::Colour b)
    {
        // Alpha is left out, so the transparent black read from a failed shot equals black.
        return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
    }

    juce::Rectangle<int> toScreen (const DesignMapping& mapping, juce::Rectangle<float> design)
    {
        // Mapping both corners makes neighbours meet: at scale 1.5 from origin 0, x 1 to 2 gives 1
        // to 3, and 2 to 3 gives 3 to 4.
        return { mapping.toScreen (design.getTopLeft()), mapping.toScreen (design.getBottomRight()) };
    }

    juce::Rectangle<int> changedArea (const Screenshot& before, const Screenshot& after, juce::Rectangle<int> within)
    {
        // Starts inside out, so an area without changes leaves right below left and gives an empty
        // result.
        int left = within.getRight(), right = within.getX() - 1, top = within.getBottom(), bottom = within.getY() - 1;

        for (int y = within.getY(); y < within.getBottom(); ++y)
            for (int x = within.getX(); x < within.getRight(); ++x)
                if (channelDistance (before.atScreen ({ x, y }), after.atScreen ({ x, y })) > changeThreshold)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }

        return right < left ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
    }

    Screenshot shotOnceChanged (GuiDriver& driver, const juce::String& name, const Screenshot& before,
                                juce::Rectangle<int> within, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        auto shot = driver.screenshot (name);

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            GuiDriver::pump (50);
            auto next = driver.screenshot (name);

            // The shot must differ from before, and the next one, at least 200 ms later, must
            // match it. Without the first test, a menu that hasn't opened yet would pass as
            // settled.
            if (! changedArea (before, shot, within).isEmpty() && changedArea (shot, next, within).isEmpty())
                return next;

            shot = std::move (next);
        }

        // Also reached when the area is still changing at the deadline.
        return shot;
    }

    double differingShare (const Screenshot& a, const Screenshot& b, juce::Rectangle<int> area)
    {
        int differing = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (channelDistance (a.atScreen ({ x, y }), b.atScreen ({ x, y })) > changeThreshold)
                    ++differing;

        // 50 differing pixels in 20 x 10 give 0.25; an empty area would divide by zero.
        return area.isEmpty() ? 0.0 : differing / (double) area.getWidth() / area.getHeight();
    }
}
