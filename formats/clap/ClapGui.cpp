#include "ClapGui.h"

#include <cstring>
#include <functional>
#include <tuple>

namespace tamborell::clap
{
    namespace
    {
        // No sane window is larger; it also keeps the size arithmetic inside int.
        constexpr uint32_t maxWindowPixels = 16384;

        struct PhysicalSize
        {
            uint32_t width, height;
        };

        // An aspect ratio as small whole numbers, for a constrainer that only holds a double.
        std::pair<uint32_t, uint32_t> wholeNumberRatio (double ratio) noexcept
        {
            for (uint32_t height = 1; height <= 1000; ++height)
            {
                const auto width = std::round (ratio * height);

                if (width >= 1.0 && std::abs (width / height - ratio) < 1.0e-6)
                    return { (uint32_t) width, height };
            }

            return { (uint32_t) juce::jmax (1.0, std::round (ratio * 1000.0)), 1000 };
        }
    }

    //==============================================================================
    // Holds the editor on the desktop and follows its size, which the editor may change itself
    // (its corner resizer, a scale menu) or the host may set.
    class ClapGui::EditorHolder : public juce::Component
    {
    public:
        EditorHolder (juce::AudioProcessor& processor, std::function<bool (uint32_t, uint32_t)> onEditorResized)
            : askHostToResize (std::move (onEditorResized))
        {
            setOpaque (true);
            editor.reset (processor.createEditorIfNeeded());

            if (editor != nullptr)
            {
                addAndMakeVisible (*editor);
                editor->setTopLeftPosition (0, 0);
                fitToEditor();
            }
        }

        ~EditorHolder() override
        {
            if (editor != nullptr)
                removeChildComponent (editor.get());

            editor.reset();
        }

        juce::AudioProcessorEditor* getEditor() const noexcept    { return editor.get(); }

        /** Physical pixels per logical pixel: the display's factor, which JUCE's window applies. */
        double getDisplayScale() const
        {
            if (auto* peer = getPeer())
                return peer->getPlatformScaleFactor();

            if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
                return display->scale > 0.0 ? display->scale : 1.0;

            return 1.0;
        }

        /** Physical pixels per unit of the editor's own coordinates. */
        double getEditorToPhysical() const                       { return getDisplayScale() * editorScale; }

        void applyHostScale (double hostScale)
        {
            if (editor == nullptr)
                return;

            editorScale = hostScale / getDisplayScale();

            const juce::ScopedValueSetter<bool> fromHost (resizingFromHost, true);
            editor->setScaleFactor ((float) editorScale);
            fitToEditor();
        }

        /** Physical pixels for a length in the editor's own units: the one rounding rule behind
            every size the host is told, so that get_size and adjust_size agree. */
        uint32_t toPhysicalLength (int editorLength) const
        {
            return (uint32_t) juce::jmax (1, juce::roundToInt (editorLength * getEditorToPhysical()));
        }

        PhysicalSize toPhysical (juce::Rectangle<int> editorBounds) const
        {
            return { toPhysicalLength (editorBounds.getWidth()), toPhysicalLength (editorBounds.getHeight()) };
        }

        PhysicalSize getPhysicalSize() const
        {
            return toPhysical (editor->getLocalBounds());
        }

        /** The largest editor size, within its constrainer's limits and aspect ratio, whose
            physical size fits inside a window of the given size. Below the editor's minimum
            the minimum is all there is, which then doesn't fit. */
        juce::Rectangle<int> constrainedEditorBounds (uint32_t width, uint32_t height) const
        {
            const auto maxWidth = largestFittingLength (width), maxHeight = largestFittingLength (height);
            const auto* constrainer = editor->getConstrainer();

            const auto minW = constrainer != nullptr ? juce::jmax (1, constrainer->getMinimumWidth()) : 1;
            const auto minH = constrainer != nullptr ? juce::jmax (1, constrainer->getMinimumHeight()) : 1;
            const auto maxW = constrainer != nullptr ? juce::jmax (minW, constrainer->getMaximumWidth()) : (int) maxWindowPixels;
            const auto maxH = constrainer != nullptr ? juce::jmax (minH, constrainer->getMaximumHeight()) : (int) maxWindowPixels;
            const auto ratio = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;

            if (ratio <= 0.0)
                return { juce::jlimit (minW, maxW, maxWidth), juce::jlimit (minH, maxH, maxHeight) };

            // The tallest height whose width at the ratio fits too, then limited. The search
            // starts just above the estimate, so a size this returns gives itself back.
            const auto widthFor = [ratio] (int h) { return juce::jmax (1, juce::roundToInt (h * ratio)); };
            auto h = juce::jmax (1, juce::jmin (maxHeight, (int) std::floor (maxWidth / ratio) + 1));

            while (h > 1 && widthFor (h) > maxWidth)
                --h;

            const auto lowest = juce::jmax (minH, (int) std::ceil (minW / ratio));
            const auto highest = juce::jmax (lowest, juce::jmin (maxH, (int) std::floor (maxW / ratio)));
            h = juce::jlimit (lowest, highest, h);
            return { widthFor (h), h };
        }

        void setEditorSizeFromHost (juce::Rectangle<int> editorBounds)
        {
            const juce::ScopedValueSetter<bool> fromHost (resizingFromHost, true);
            editor->setSize (editorBounds.getWidth(), editorBounds.getHeight());
            fitToEditor();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::black);
        }

        void childBoundsChanged (juce::Component* child) override
        {
            if (child != editor.get() || editor == nullptr || reverting)
                return;

            const auto previousEditorSize = lastEditorSize;
            fitToEditor();

            if (resizingFromHost)
                return;

            const auto size = getPhysicalSize();

            if (askHostToResize != nullptr && ! askHostToResize (size.width, size.height))
            {
                // The host kept its window size, so the editor goes back to fit it.
                const juce::ScopedValueSetter<bool> undo (reverting, true);
                editor->setSize (previousEditorSize.x, previousEditorSize.y);
                fitToEditor();
            }
        }

    private:
        // The longest editor length whose physical length is at most the given one.
        int largestFittingLength (uint32_t physical) const
        {
            physical = juce::jmin (physical, maxWindowPixels);
            auto length = juce::jmax (1, (int) std::floor (physical / getEditorToPhysical()));

            while (length > 1 && toPhysicalLength (length) > physical)
                --length;

            while (toPhysicalLength (length + 1) <= physical)
                ++length;

            return length;
        }

        void fitToEditor()
        {
            const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
            lastEditorSize = { editor->getWidth(), editor->getHeight() };
            setSize (juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()));
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::function<bool (uint32_t, uint32_t)> askHostToResize;
        juce::Point<int> lastEditorSize;
        double editorScale = 1.0;
        bool resizingFromHost = false, reverting = false;

        JUCE_DECLARE_NON_COPYABLE (EditorHolder)
    };

    //==============================================================================
    ClapGui::ClapGui (juce::AudioProcessor& p, const clap_host& h, ClapMessageLoop& loop, const std::atomic<bool>& gone)
        : processor (p), host (h), messageLoop (loop), hostGone (gone)
    {
        hostGui = static_cast<const clap_host_gui*> (host.get_extension (&host, CLAP_EXT_GUI));
    }

    ClapGui::~ClapGui()
    {
        destroy();
    }

    bool ClapGui::isApiSupported (const char* api, bool isFloating) noexcept
    {
        return ! isFloating && api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0;
    }

    bool ClapGui::create (const char* api, bool isFloating)
    {
        if (! isApiSupported (api, isFloating) || ! processor.hasEditor())
            return false;

        if (holder != nullptr)
            return true;

        // The editor lives on JUCE's events, which the host timer dispatches.
        messageLoop.startHostTimer();

        return messageLoop.call ([this]
        {
            auto newHolder = std::make_unique<EditorHolder> (processor, [this] (uint32_t w, uint32_t h) { return requestHostResize (w, h); });

            if (newHolder->getEditor() == nullptr)
                return false;

            newHolder->applyHostScale (hostScale);
            holder = std::move (newHolder);
            return true;
        });
    }

    void ClapGui::destroy()
    {
        if (holder == nullptr)
            return;

        messageLoop.call ([this]
        {
            const ScopedXErrorTrap trap;
            holder->setVisible (false);
            holder->removeFromDesktop();
            holder.reset();
        });
    }

    bool ClapGui::setScale (double scale)
    {
        if (! std::isfinite (scale) || scale < 0.25 || scale > 8.0)
            return false;

        hostScale = scale;

        if (holder != nullptr)
            messageLoop.call ([this] { holder->applyHostScale (hostScale); });

        return true;
    }

    bool ClapGui::getSize (uint32_t* width, uint32_t* height)
    {
        if (holder == nullptr || width == nullptr || height == nullptr)
            return false;

        const auto size = messageLoop.call ([this] { return holder->getPhysicalSize(); });
        *width = size.width;
        *height = size.height;
        return true;
    }

    bool ClapGui::canResize()
    {
        return holder != nullptr && messageLoop.call ([this] { return holder->getEditor()->isResizable(); });
    }

    bool ClapGui::getResizeHints (clap_gui_resize_hints* hints)
    {
        if (holder == nullptr || hints == nullptr)
            return false;

        return messageLoop.call ([this, hints]
        {
            auto* editor = holder->getEditor();
            const auto resizable = editor->isResizable();
            const auto* constrainer = editor->getConstrainer();
            const auto ratio = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;

            hints->can_resize_horizontally = resizable;
            hints->can_resize_vertically = resizable;
            hints->preserve_aspect_ratio = resizable && ratio > 0.0;
            hints->aspect_ratio_width = 0;
            hints->aspect_ratio_height = 0;

            if (hints->preserve_aspect_ratio)
                std::tie (hints->aspect_ratio_width, hints->aspect_ratio_height) = wholeNumberRatio (ratio);

            return true;
        });
    }

    bool ClapGui::adjustSize (uint32_t* width, uint32_t* height)
    {
        if (holder == nullptr || width == nullptr || height == nullptr)
            return false;

        return messageLoop.call ([this, width, height]
        {
            if (! holder->getEditor()->isResizable())
                return false;

            const auto size = holder->toPhysical (holder->constrainedEditorBounds (*width, *height));
            *width = size.width;
            *height = size.height;
            return true;
        });
    }

    bool ClapGui::setSize (uint32_t width, uint32_t height)
    {
        if (holder == nullptr)
            return false;

        return messageLoop.call ([this, width, height]
        {
            if (! holder->getEditor()->isResizable())
            {
                const auto size = holder->getPhysicalSize();
                return size.width == width && size.height == height;
            }

            // The best fit is taken either way; false tells the host its window doesn't match it.
            holder->setEditorSizeFromHost (holder->constrainedEditorBounds (width, height));
            const auto size = holder->getPhysicalSize();
            return size.width == width && size.height == height;
        });
    }

    bool ClapGui::setParent (const clap_window* window)
    {
        if (holder == nullptr || window == nullptr || window->x11 == 0
            || window->api == nullptr || std::strcmp (window->api, CLAP_WINDOW_API_X11) != 0)
            return false;

        return messageLoop.call ([this, window]
        {
            const ScopedXErrorTrap trap;

            // addToDesktop ignores a component already on the desktop, so a new parent needs the
            // old window gone first.
            if (holder->isOnDesktop())
                holder->removeFromDesktop();

            holder->addToDesktop (0, reinterpret_cast<void*> (window->x11));

            // The window now knows its display, whose factor may differ from the first guess.
            holder->applyHostScale (hostScale);
            holder->setVisible (true);
            return holder->isOnDesktop();
        });
    }

    bool ClapGui::show()
    {
        if (holder == nullptr)
            return false;

        messageLoop.call ([this]
        {
            const ScopedXErrorTrap trap;
            holder->setVisible (true);
        });
        return true;
    }

    bool ClapGui::hide()
    {
        if (holder == nullptr)
            return false;

        messageLoop.call ([this]
        {
            const ScopedXErrorTrap trap;
            holder->setVisible (false);
        });
        return true;
    }

    bool ClapGui::requestHostResize (uint32_t physicalWidth, uint32_t physicalHeight)
    {
        // A host without the gui extension can't be asked, so the editor keeps its new size.
        if (hostGui == nullptr || hostGui->request_resize == nullptr || hostGone.load())
            return true;

        return hostGui->request_resize (&host, physicalWidth, physicalHeight);
    }
}
