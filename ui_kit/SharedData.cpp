#include "SharedData.h"
#include "PluginIdentity.h"
#include "TamborellSkin.h"
#include <algorithm>
#include <atomic>
#include <numeric>

static_assert (TamborellSkin::namedResourceListSize == SharedData::numImages,
               "the skin embeds one picture per image index, in index order");

namespace
{
    // What a channel value becomes. The formula depends on the value alone, so one table per
    // brightness and contrast gives the same result as computing it for every pixel.
    using Curve = std::array<juce::uint8, 256>;

    Curve makeCurve (float brightness, float contrast) noexcept
    {
        const float factor = (contrast * 100.0f + 255.0f) * 259.0f / ((259.0f - contrast * 100.0f) * 255.0f);
        const float offset = brightness * 128.0f;
        Curve curve {};

        for (int v = 0; v < 256; ++v)
        {
            const float out = ((float) v - 128.0f) * factor + 128.0f + offset;
            // Written so that a NaN lands on 0 rather than in an undefined conversion.
            curve[(size_t) v] = out > 255.0f ? juce::uint8 (255) : (out > 0.0f ? (juce::uint8) out : juce::uint8 (0));
        }

        return curve;
    }

    bool isIdentity (const Curve& curve) noexcept
    {
        for (int v = 0; v < 256; ++v)
            if (curve[(size_t) v] != v)
                return false;

        return true;
    }

    // What a stored channel of a premultiplied pixel becomes, for every alpha (256 values per
    // alpha, alpha by alpha): its straight value goes through the curve and is premultiplied
    // again. Working that out once per rebuild, with the pixel type's own conversions, spares
    // every translucent pixel three divisions and gives exactly what converting it would.
    std::vector<juce::uint8> makePremultipliedCurve (const Curve& curve)
    {
        std::vector<juce::uint8> table ((size_t) 256 * 256);

        for (int alpha = 0; alpha < 256; ++alpha)
        {
            for (int v = 0; v < 256; ++v)
            {
                juce::PixelARGB pixel;
                pixel.setARGB ((juce::uint8) alpha, (juce::uint8) v, (juce::uint8) v, (juce::uint8) v);
                auto c = pixel.getUnpremultiplied();
                c.setARGB (c.getAlpha(), curve[c.getRed()], curve[c.getGreen()], curve[c.getBlue()]);
                c.premultiply();
                table[((size_t) alpha << 8) | (size_t) v] = c.getRed();
            }
        }

        return table;
    }

    /** Everything needed to adjust a pixel, made once per rebuild and shared by its threads. */
    struct ColourMap
    {
        ColourMap (float brightness, float contrast)
            : curve (makeCurve (brightness, contrast)), identity (isIdentity (curve))
        {
            if (! identity)
                premultiplied = makePremultipliedCurve (curve);
        }

        /** The 256 results for the stored channels of pixels of this alpha. */
        const juce::uint8* forAlpha (juce::uint8 alpha) const noexcept
        {
            return premultiplied.data() + ((size_t) alpha << 8);
        }

        Curve curve;
        bool identity;
        std::vector<juce::uint8> premultiplied;
    };

    // Edits the straight (non-premultiplied) colour of every pixel; alpha stays as it was.
    void adjust (juce::Image& image, const ColourMap& map)
    {
        // Leaving the pixels alone keeps them exactly, where a round trip through straight colour
        // could move a translucent pixel by a step.
        if (! image.isValid() || map.identity)
            return;

        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        const auto& curve = map.curve;

        for (int y = 0; y < data.height; ++y)
        {
            auto* line = data.getLinePointer (y);

            if (data.pixelFormat == juce::Image::ARGB)
            {
                for (int x = 0; x < data.width; ++x)
                {
                    auto& pixel = *reinterpret_cast<juce::PixelARGB*> (line + x * data.pixelStride);
                    const auto alpha = pixel.getAlpha();
                    const auto* row = map.forAlpha (alpha);
                    pixel.setARGB (alpha, row[pixel.getRed()], row[pixel.getGreen()], row[pixel.getBlue()]);
                }
            }
            else if (data.pixelFormat == juce::Image::RGB)
            {
                for (int x = 0; x < data.width; ++x)
                {
                    auto& pixel = *reinterpret_cast<juce::PixelRGB*> (line + x * data.pixelStride);
                    pixel.setARGB (255, curve[pixel.getRed()], curve[pixel.getGreen()], curve[pixel.getBlue()]);
                }
            }
            else
            {
                for (int x = 0; x < data.width; ++x)
                {
                    const auto c = data.getPixelColour (x, y);
                    data.setPixelColour (x, y, juce::Colour (curve[c.getRed()], curve[c.getGreen()], curve[c.getBlue()], c.getAlpha()));
                }
            }
        }
    }

    // The image indices by the size of their embedded data, largest first: a build hands out the
    // slowest pictures first, so that no thread is left with a tall filmstrip while the others
    // have run out of work.
    const std::array<int, SharedData::numImages>& largestFirst()
    {
        static const auto order = []
        {
            std::array<int, SharedData::numImages> indices {};
            std::iota (indices.begin(), indices.end(), 0);
            std::stable_sort (indices.begin(), indices.end(), [] (int a, int b)
            {
                return SharedData::getEmbeddedSize (a) > SharedData::getEmbeddedSize (b);
            });
            return indices;
        }();

        return order;
    }

    // A thread that works on a build beside the thread that runs it; it lives only as long as
    // that build, so an idle store keeps no threads but its own.
    constexpr int maxBuildHelpers = 3;

    class BuildHelper final : public juce::Thread
    {
    public:
        explicit BuildHelper (const std::function<void()>& workToShare)
            : juce::Thread (juce::String (tamborell::identity::name) + "Skin"), work (workToShare)
        {
        }

        // The work refers to the build's own state, so no helper may outlive it.
        ~BuildHelper() override { waitForThreadToExit (-1); }

        void run() override { work(); }

    private:
        const std::function<void()>& work;
    };

    // How many helpers a build starts: a few, so that a rebuild is quick without taking every
    // core of a host that is playing, and without one allocator pool per core kept afterwards.
    int numBuildHelpers()
    {
        return juce::jlimit (0, maxBuildHelpers, juce::SystemStats::getNumCpus() - 1);
    }
}

//==============================================================================
std::shared_ptr<SharedData> SharedData::getInstance()
{
    static juce::SpinLock instanceLock;
    static std::weak_ptr<SharedData> instance;

    const juce::SpinLock::ScopedLockType sl (instanceLock);

    if (auto existing = instance.lock())
        return existing;

    auto created = std::make_shared<SharedData>();
    instance = created;
    return created;
}

SharedData::SharedData()
    : juce::Thread (juce::String (tamborell::identity::name) + "GraphicUpdate")
{
}

SharedData::~SharedData()
{
    // The thread and its helpers check for this between images and never wait on the message
    // thread, so the wait is short even when the last owner goes on the message thread.
    signalThreadShouldExit();
    notify();
    stopThread (4000);
}

//==============================================================================
std::shared_ptr<const SkinImages> SharedData::getImages()
{
    {
        const juce::ScopedLock sl (lock);

        if (current != nullptr)
            return current;
    }

    const juce::ScopedLock decoding (firstDecoding);
    float brightness = 0.0f, contrast = 0.0f;
    uint64_t generation = 0;

    {
        const juce::ScopedLock sl (lock);

        if (current != nullptr)
            return current; // decoded by the caller this one waited for, or by a rebuild

        brightness = requestedBrightness;
        contrast = requestedContrast;
        generation = requestedGeneration;
    }

    // A rebuild that published a newer set meanwhile wins; either way there is a set now.
    publish (build (brightness, contrast, [] { return false; }), generation);

    const juce::ScopedLock sl (lock);
    return current;
}

juce::Image SharedData::getImage (int index)
{
    if (! juce::isPositiveAndBelow (index, numImages))
        return {};

    return getImages()->images[(size_t) index];
}

size_t SharedData::getDecodedBytes() const
{
    const auto images = [this]
    {
        const juce::ScopedLock sl (lock);
        return current;
    }();

    if (images == nullptr)
        return 0;

    size_t bytes = 0;

    for (const auto& image : images->images)
    {
        if (image.isValid())
        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            bytes += (size_t) data.lineStride * (size_t) data.height;
        }
    }

    return bytes;
}

void SharedData::requestRebuild (float brightness, float contrast, juce::Component* requester, std::function<void()> onDone)
{
    // A component's safe pointer may only be taken where the component lives.
    jassert (requester == nullptr || juce::MessageManager::existsAndIsCurrentThread());

    {
        const juce::ScopedLock sl (lock);
        requestedBrightness = brightness;
        requestedContrast = contrast;
        const auto generation = ++requestedGeneration;
        waiters.push_back ({ generation, requester != nullptr, requester, std::move (onDone) });
    }

    startThread();
    notify();
}

void SharedData::setBrightnessContrast (float brightness, float contrast)
{
    // Waits for a first decoding in progress, which may have read the values before these.
    const juce::ScopedLock decoding (firstDecoding);
    uint64_t generation = 0;

    {
        const juce::ScopedLock sl (lock);
        requestedBrightness = brightness;
        requestedContrast = contrast;
        generation = ++requestedGeneration;

        if (current == nullptr)
            return; // the first decoding, whenever a window asks, uses these values
    }

    publish (build (brightness, contrast, [] { return false; }), generation);
}

//==============================================================================
void SharedData::run()
{
    while (! threadShouldExit())
    {
        float brightness = 0.0f, contrast = 0.0f;
        uint64_t generation = 0;
        bool owed = false;

        {
            const juce::ScopedLock sl (lock);
            owed = ! waiters.empty();
            brightness = requestedBrightness;
            contrast = requestedContrast;
            generation = requestedGeneration;
        }

        if (! owed)
        {
            wait (-1);
            continue;
        }

        // A newer request abandons this build and the loop starts over with the newest values.
        auto images = build (brightness, contrast, [this, generation]
        {
            return threadShouldExit() || isSuperseded (generation);
        });

        if (images != nullptr)
        {
            publish (std::move (images), generation);
        }
    }
}

std::shared_ptr<const SkinImages> SharedData::build (float brightness, float contrast,
                                                     const std::function<bool()>& shouldStop)
{
    auto skin = std::make_shared<SkinImages>();
    skin->brightness = brightness;
    skin->contrast = contrast;
    const ColourMap map (brightness, contrast);
    const auto& order = largestFirst();

    std::atomic<int> nextInOrder { 0 };
    std::atomic<bool> stopped { false };

    // Every thread of the build takes the next picture until none is left, and looks for a stop
    // before each one, so that a stop waits for at most one picture per thread. Each image slot
    // is written by the one thread that took it. Every build starts from the embedded pixels, so
    // adjustments never accumulate.
    const std::function<void()> work = [&]
    {
        for (;;)
        {
            const auto next = nextInOrder++;

            if (next >= numImages)
                return;

            if (stopped.load() || shouldStop())
            {
                stopped = true; // the picture just taken stays undone, so the set is incomplete
                return;
            }

            const auto index = (size_t) order[(size_t) next];
            auto image = decodeImage ((int) index);
            adjust (image, map);
            skin->images[index] = std::move (image);
        }
    };

    {
        std::vector<std::unique_ptr<BuildHelper>> helpers;

        for (int i = numBuildHelpers(); --i >= 0;)
        {
            helpers.push_back (std::make_unique<BuildHelper> (work));
            helpers.back()->startThread();
        }

        work();
    } // the helpers are waited for here; a helper that could not start left its share to the others

    if (stopped.load())
        return {};

    return skin;
}

void SharedData::publish (std::shared_ptr<const SkinImages> images, uint64_t generation)
{
    std::vector<Waiter> satisfied;

    {
        const juce::ScopedLock sl (lock);

        // The first set is taken whatever its generation; after that only a newer one.
        if (images == nullptr || (current != nullptr && generation <= publishedGeneration))
            return;

        std::swap (current, images); // the old set is let go after the lock
        publishedGeneration = generation;

        // Requests are queued in generation order: the satisfied ones are at the front.
        const auto firstOwed = std::find_if (waiters.begin(), waiters.end(),
                                             [generation] (const Waiter& w) { return w.generation > generation; });
        satisfied.assign (std::make_move_iterator (waiters.begin()), std::make_move_iterator (firstOwed));
        waiters.erase (waiters.begin(), firstOwed);
    }

    for (auto& waiter : satisfied)
    {
        if (waiter.onDone == nullptr)
            continue;

        // The message holds no pointer to the store, so it may arrive after the store has gone.
        juce::MessageManager::callAsync ([w = std::move (waiter)]
        {
            if (! w.tiedToComponent || w.requester != nullptr)
                w.onDone();
        });
    }
}

bool SharedData::isSuperseded (uint64_t generation) const
{
    const juce::ScopedLock sl (lock);
    return requestedGeneration != generation || publishedGeneration >= generation;
}

//==============================================================================
juce::Image SharedData::applyBrightnessContrast (const juce::Image& source, float brightness, float contrast)
{
    auto result = source.createCopy();
    adjust (result, ColourMap (brightness, contrast));
    return result;
}

juce::Image SharedData::decodeImage (int index)
{
    if (! juce::isPositiveAndBelow (index, numImages))
        return {};

    int size = 0;
    const auto* data = TamborellSkin::getNamedResource (TamborellSkin::namedResourceList[index], size);
    jassert (data != nullptr);
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

size_t SharedData::getEmbeddedSize (int index)
{
    if (! juce::isPositiveAndBelow (index, numImages))
        return 0;

    int size = 0;
    TamborellSkin::getNamedResource (TamborellSkin::namedResourceList[index], size);
    return (size_t) size;
}
