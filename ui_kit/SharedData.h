// The skin image store: the 36 pictures of the plug-in window, decoded once per process when a
// window first asks for them and shared by every instance, and re-rendered with the user's
// brightness and contrast. Windows take a
// snapshot of the images; a rebuild renders a whole new set on the store's thread, with helper
// threads sharing out the pictures, and swaps it in, so a reader never sees a half-rebuilt skin.
// The audio thread never touches the store.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/** One complete skin: every image rendered with the same brightness and contrast. A published set
    is never changed; a rebuild makes a new one. */
struct SkinImages
{
    static constexpr int numImages = 36;

    std::array<juce::Image, numImages> images;
    float brightness = 0.0f, contrast = 0.0f;
};

class SharedData : private juce::Thread
{
public:
    static constexpr int numImages = SkinImages::numImages;

    /** Knob filmstrips hold this many frames of equal height, stacked vertically. */
    static constexpr int framesPerFilmstrip = 65;

    /** Image indices. Knob filmstrips come three per instrument (volume, pan, pitch), then the
        effect knobs; the buttons come in pairs, the on (down) image first. */
    enum ImageIndex
    {
        background = 0,
        firstInstrumentKnob = 1,
        driveKnob = 19,
        reverbKnob = 20,
        masterGainKnob = 21,
        powerOn = 22, powerOff,
        playOn, playOff,
        muteOn, muteOff,
        soloOn, soloOff,
        randomizeOn, randomizeOff,
        randomizeEveryCycleOn, randomizeEveryCycleOff,
        clearTrackOn, clearTrackOff
    };

    /** The filmstrip of an instrument's knob: control 0 volume, 1 pan, 2 pitch. */
    static constexpr int instrumentKnob (int instrument, int control) noexcept
    {
        return firstInstrumentKnob + 3 * instrument + control;
    }

    /** The store of this process, created on first use; it lives while someone holds it, and a
        later call after the last owner let go makes a fresh one. */
    static std::shared_ptr<SharedData> getInstance();

    /** A store that has decoded nothing yet: an instance whose window never opens costs no
        pixels. */
    SharedData();

    /** Stops a rebuild in progress within one image's work per thread; completions not yet
        delivered are dropped. Safe on the message thread: the store's thread never waits for it. */
    ~SharedData() override;

    //==============================================================================
    /** The current skin. The snapshot stays valid and unchanged however long it is held. The
        first call decodes the pictures, with the newest brightness and contrast asked for, on the
        calling thread and the helpers it starts; a caller on another thread meanwhile waits. */
    std::shared_ptr<const SkinImages> getImages();

    /** One image of the current skin (a handle sharing its pixels); decodes the skin first if
        nothing has asked for it yet. */
    juce::Image getImage (int index);

    /** The bytes of pixel data the current skin holds; 0 while nothing has been decoded. Decodes
        nothing itself. */
    size_t getDecodedBytes() const;

    /** Re-renders the skin on the store's thread and calls onDone on the message thread once
        images with these values, or newer ones, are in place. Requests made while a rebuild runs
        restart it with the newest values; every request still gets its own completion, and only
        if its requester still exists then (a null requester means onDone is called regardless).
        Call on the message thread. */
    void requestRebuild (float brightness, float contrast, juce::Component* requester, std::function<void()> onDone);

    /** Re-renders the skin on the calling thread (and the helpers it starts) and returns when
        the new images are in place (unless a newer request got there first). Completions that
        requests made earlier are waiting for are delivered as for requestRebuild. While nothing
        has been decoded it only keeps the values, with which the first decoding is made. */
    void setBrightnessContrast (float brightness, float contrast);

    //==============================================================================
    /** A copy of the image with every pixel's straight colour adjusted; alpha is kept. Each of red,
        green and blue becomes (v - 128) * F + 128 + brightness * 128, clamped to 0..255 and
        truncated, where F = (contrast * 100 + 255) * 259 / ((259 - contrast * 100) * 255). */
    static juce::Image applyBrightnessContrast (const juce::Image& source, float brightness, float contrast);

    /** The embedded picture of an index, freshly decoded. */
    static juce::Image decodeImage (int index);

    /** The size of an index's embedded PNG data, in bytes. */
    static size_t getEmbeddedSize (int index);

    using juce::Thread::getThreadName;

private:
    struct Waiter
    {
        uint64_t generation;
        bool tiedToComponent;
        juce::Component::SafePointer<juce::Component> requester;
        std::function<void()> onDone;
    };

    void run() override;

    /** A whole new skin, decoded and adjusted by the calling thread and up to three helper
        threads, or nothing when shouldStop said so before one of the images. */
    static std::shared_ptr<const SkinImages> build (float brightness, float contrast,
                                                    const std::function<bool()>& shouldStop);

    /** Swaps in a set unless a newer one is already in place, and sends the completions it
        satisfies to the message thread. */
    void publish (std::shared_ptr<const SkinImages> images, uint64_t generation);

    /** True once a newer request was made, or a set at least this new is in place. */
    bool isSuperseded (uint64_t generation) const;

    mutable juce::CriticalSection lock;
    juce::CriticalSection firstDecoding; // held for the whole of the first decoding
    std::shared_ptr<const SkinImages> current; // nothing until the first decoding
    float requestedBrightness = 0.0f, requestedContrast = 0.0f;
    uint64_t requestedGeneration = 0, publishedGeneration = 0;
    std::vector<Waiter> waiters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};
