#include "SharedData.h"
#include "PluginIdentity.h"
#include "TamborellSkin.h"
#include <algorithm>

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

    // Edits the straight (non-premultiplied) colour of every pixel; alpha stays as it was.
    void adjust (juce::Image& image, const Curve& curve)
    {
        // Leaving the pixels alone keeps them exactly, where a round trip through straight colour
        // could move a translucent pixel by a step.
        if (! image.isValid() || isIdentity (curve))
            return;

        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        const auto map = [&curve] (juce::uint8 v) { return curve[v]; };

        for (int y = 0; y < data.height; ++y)
        {
            auto* line = data.getLinePointer (y);

            if (data.pixelFormat == juce::Image::ARGB)
            {
                for (int x = 0; x < data.width; ++x)
                {
                    auto& pixel = *reinterpret_cast<juce::PixelARGB*> (line + x * data.pixelStride);
                    auto c = pixel.getUnpremultiplied();
                    c.setARGB (c.getAlpha(), map (c.getRed()), map (c.getGreen()), map (c.getBlue()));
                    c.premultiply();
                    pixel = c;
                }
            }
            else if (data.pixelFormat == juce::Image::RGB)
            {
                for (int x = 0; x < data.width; ++x)
                {
                    auto& pixel = *reinterpret_cast<juce::PixelRGB*> (line + x * data.pixelStride);
                    pixel.setARGB (255, map (pixel.getRed()), map (pixel.getGreen()), map (pixel.getBlue()));
                }
            }
            else
            {
                for (int x = 0; x < data.width; ++x)
                {
                    const auto c = data.getPixelColour (x, y);
                    data.setPixelColour (x, y, juce::Colour (map (c.getRed()), map (c.getGreen()), map (c.getBlue()), c.getAlpha()));
                }
            }
        }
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
    : juce::Thread (juce::String (tamborell::identity::name) + "GraphicUpdate"),
      current (build (0.0f, 0.0f, [] { return false; }))
{
}

SharedData::~SharedData()
{
    // The thread checks for this between images and never waits on the message thread, so the
    // wait is short even when the last owner goes on the message thread.
    signalThreadShouldExit();
    notify();
    stopThread (4000);
}

//==============================================================================
std::shared_ptr<const SkinImages> SharedData::getImages() const
{
    const juce::ScopedLock sl (lock);
    return current;
}

juce::Image SharedData::getImage (int index) const
{
    if (! juce::isPositiveAndBelow (index, numImages))
        return {};

    const juce::ScopedLock sl (lock);
    return current->images[(size_t) index];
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
    uint64_t generation = 0;

    {
        const juce::ScopedLock sl (lock);
        requestedBrightness = brightness;
        requestedContrast = contrast;
        generation = ++requestedGeneration;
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
            publish (std::move (images), generation);
    }
}

std::shared_ptr<const SkinImages> SharedData::build (float brightness, float contrast,
                                                     const std::function<bool()>& shouldStop)
{
    auto skin = std::make_shared<SkinImages>();
    skin->brightness = brightness;
    skin->contrast = contrast;
    const auto curve = makeCurve (brightness, contrast);

    // Every build starts from the embedded pixels, so adjustments never accumulate.
    for (int i = 0; i < numImages; ++i)
    {
        if (shouldStop())
            return {};

        auto image = decodeImage (i);
        adjust (image, curve);
        skin->images[(size_t) i] = std::move (image);
    }

    return skin;
}

void SharedData::publish (std::shared_ptr<const SkinImages> images, uint64_t generation)
{
    std::vector<Waiter> satisfied;

    {
        const juce::ScopedLock sl (lock);

        if (images == nullptr || generation <= publishedGeneration)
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
    adjust (result, makeCurve (brightness, contrast));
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
