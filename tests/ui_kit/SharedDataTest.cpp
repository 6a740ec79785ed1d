// The skin image store: the pixel formula, the embedded pictures, one store per process, and
// rebuilds that hand whole new skins to every window that asked, on the message thread.
#include "engine/TamborellAudioProcessor.h"
#include "ui_kit/SharedData.h"
#include "tests/MessagePump.h"
#include <gtest/gtest.h>
#include <cstring>
#include <thread>

namespace
{
    using tamborell::test::pumpMessagesFor;
    using tamborell::test::pumpMessagesUntil;

    // The same size, format and stored bytes.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Size and format are compared first because the row comparison below uses da's width and
        // pixel stride for both pictures.
        if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
            return false;

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

        // Rows are compared one at a time, and only over width times pixel stride bytes, because a
        // line in memory may be longer than its pixels and the padding has no defined content.
        for (int y = 0; y < da.height; ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (da.width * da.pixelStride)) != 0)
                return false;

        return true;
    }

    bool sameAlpha (const juce::Image& a, const juce::Image& b)
    {
        // The loop covers a's area only, so the check is meant for two pictures of the same size.
        // RGB pixels read as alpha 255, so RGB pictures of equal size match here.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getAlpha() != b.getPixelAt (x, y).getAlpha())
                    return false;

        return true;
    }

    // What a completion saw when it ran.
    struct Completions
    {
        int calls = 0;
        // Starts true and is combined with each call, so one call on another thread leaves it
        // false for good. It also stays true when nothing was called, which is why the tests check
        // the call count as well.
        bool allOnMessageThread = true;
        float brightness = 0.0f, contrast = 0.0f;

        // The returned function holds this object and the store by reference, so both must still
        // exist whenever the completion runs.
        std::function<void()> recorder (SharedData& store)
        {
            return [this, &store]
            {
                ++calls;
                allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
                // The skin is read from the store at the moment of the call, so the recorded
                // values show what a window would paint from its completion, not what it had
                // requested. A later call overwrites them.
                const auto images = store.getImages();
                brightness = images->brightness;
                contrast = images->contrast;
            };
        }
    };

    juce::Image singlePixel (juce::Image::PixelFormat format, juce::Colour colour)
    {
        juce::Image image (format, 1, 1, true);
        image.setPixelAt (0, 0, colour);
        return image;
    }
}

//==============================================================================
TEST (SkinPixels, BrightnessAndContrastFollowTheFormulaAndClamp)
{
    struct Case
    {
        // The three entries of in and out are the red, green and blue of one pixel. The formula
        // treats channels alike, so each case tries three separate values.
        float brightness, contrast;
        std::array<int, 3> in, out;
    };

    // Contrast comes first, around 128, then brightness times 128 is added, and clamping happens
    // only at the end. In the last case F is about 1.215: 10 becomes 128 - 118 * 1.215 = -15.4,
    // and adding 32 gives 16.6, stored as 16. Adding brightness first would give 23, and clamping
    // between the steps would give 32.
    const Case cases[] = {
        { 0.5f, 0.0f, { 0, 100, 200 }, { 64, 164, 255 } },   // +64, clamped above 255
        { -0.5f, 0.0f, { 50, 64, 200 }, { 0, 0, 136 } },     // -64, clamped at 0, not wrapped
        { 0.0f, 0.5f, { 28, 100, 200 }, { 0, 86, 234 } },    // F about 1.482, truncated
        { 0.0f, -0.5f, { 0, 128, 228 }, { 41, 128, 195 } },  // F about 0.674; 128 is the pivot
        { 0.25f, 0.25f, { 10, 100, 250 }, { 16, 125, 255 } },
    };

    for (const auto& c : cases)
    {
        for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        {
            SCOPED_TRACE (juce::String ("brightness ") + juce::String (c.brightness) + ", contrast " + juce::String (c.contrast)
                          + (format == juce::Image::RGB ? ", RGB" : ", ARGB"));
            const auto source = singlePixel (format, juce::Colour ((juce::uint8) c.in[0], (juce::uint8) c.in[1], (juce::uint8) c.in[2]));
            // Copies of a juce::Image share their pixels, so the adjustment has to write to pixels
            // of its own. The red check at the end of the loop would catch a result written into
            // the source.
            const auto pixel = SharedData::applyBrightnessContrast (source, c.brightness, c.contrast).getPixelAt (0, 0);

            EXPECT_EQ (pixel.getRed(), c.out[0]);
            EXPECT_EQ (pixel.getGreen(), c.out[1]);
            EXPECT_EQ (pixel.getBlue(), c.out[2]);
            EXPECT_EQ (pixel.getAlpha(), 255);
            EXPECT_EQ (source.getPixelAt (0, 0).getRed(), c.in[0]); // the source is left alone
        }
    }
}

TEST (SkinPixels, TranslucentPixelsChangeTheirStraightColourAndKeepTheirAlpha)
{
    juce::Image image (juce::Image::ARGB, 2, 1, true);
    // Premultiplied storage reduces a fully transparent white to zeros, so its colour cannot be
    // recovered and only the alpha is checked. Adding 64 must not make such a pixel visible.
    image.setPixelAt (0, 0, juce::Colour (0x00ffffffu));
    image.setPixelAt (1, 0, juce::Colour ((juce::uint8) 100, (juce::uint8) 150, (juce::uint8) 200, (juce::uint8) 128));

    const auto result = SharedData::applyBrightnessContrast (image, 0.5f, 0.0f);
    EXPECT_EQ (result.getPixelAt (0, 0).getAlpha(), 0);

    // The straight colour as stored, plus 64, within the rounding of premultiplied storage.
    const auto before = image.getPixelAt (1, 0);
    const auto pixel = result.getPixelAt (1, 0);
    EXPECT_EQ (pixel.getAlpha(), 128);
    // Red was 100 at alpha 128, which is stored as about 50 and read back as about 100, so roughly
    // 164 is expected. Blue would reach about 264 and therefore ends at the 255 limit.
    EXPECT_NEAR (pixel.getRed(), before.getRed() + 64, 2);
    EXPECT_NEAR (pixel.getGreen(), before.getGreen() + 64, 2);
    EXPECT_NEAR (pixel.getBlue(), 255, 2);
}

TEST (SkinPixels, EveryStoredColourOfEveryAlphaComesOutAsConvertingThePixelWould)
{
    // One pixel for each alpha (rows) and stored channel value (columns), valid or not.
    juce::Image image (juce::Image::ARGB, 256, 256, false);

    {
        // The inner scope ends the write access before the picture is read. setARGB stores the
        // channels as given, without premultiplying, so combinations such as alpha 10 with red 200
        // really reach the buffer, although no valid premultiplied pixel has a channel above its
        // alpha.
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int alpha = 0; alpha < 256; ++alpha)
            for (int v = 0; v < 256; ++v)
                reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (v, alpha))
                    ->setARGB ((juce::uint8) alpha, (juce::uint8) v, (juce::uint8) (255 - v), (juce::uint8) (v / 2));
    }

    for (const auto& [brightness, contrast] : { std::pair { 0.5f, 0.0f }, { -0.25f, 0.5f }, { 0.125f, -0.5f } })
    {
        SCOPED_TRACE (juce::String ("brightness ") + juce::String (brightness) + ", contrast " + juce::String (contrast));
        const auto result = SharedData::applyBrightnessContrast (image, brightness, contrast);

        // What the formula makes of each value, read from opaque pixels.
        juce::Image greys (juce::Image::RGB, 256, 1, false);

        for (int v = 0; v < 256; ++v)
            greys.setPixelAt (v, 0, juce::Colour ((juce::uint8) v, (juce::uint8) v, (juce::uint8) v));

        // Opaque greys turn the function itself into a 256-entry lookup table. This test therefore
        // checks only that translucent pixels agree with opaque ones; the numbers of the formula
        // are pinned by the table of cases in the first test.
        const auto adjustedGreys = SharedData::applyBrightnessContrast (greys, brightness, contrast);
        const auto formula = [&adjustedGreys] (juce::uint8 v) { return adjustedGreys.getPixelAt (v, 0).getRed(); };

        const juce::Image::BitmapData in (image, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData out (result, juce::Image::BitmapData::readOnly);
        // Differences are counted, not reported singly, since each setting compares 65,536 pixels
        // and a broken conversion would flood the log.
        int mismatches = 0;

        for (int alpha = 0; alpha < 256; ++alpha)
        {
            for (int v = 0; v < 256; ++v)
            {
                // The pixel made straight, each channel put through the formula, premultiplied again.
                auto expected = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (v, alpha))->getUnpremultiplied();
                // For alpha 128 and a stored 50, the straight value is 50 * 255 / 128 = 99.
                // Brightness 0.5 makes it 163, and premultiplying brings it back to about 82. A
                // stored value above its alpha is held at 255 when made straight.
                expected.setARGB (expected.getAlpha(), formula (expected.getRed()), formula (expected.getGreen()), formula (expected.getBlue()));
                expected.premultiply();

                if (reinterpret_cast<const juce::PixelARGB*> (out.getPixelPointer (v, alpha))->getNativeARGB() != expected.getNativeARGB())
                    ++mismatches;
            }
        }

        EXPECT_EQ (mismatches, 0);
    }
}

TEST (SkinPixels, ZeroKeepsEveryPixelAndAnyChangeKeepsEveryAlpha)
{
    for (const int index : { (int) SharedData::background, 2, (int) SharedData::muteOn })
    {
        SCOPED_TRACE (index);
        const auto source = SharedData::decodeImage (index);
        // An assertion that ends the test, because samePixels maps the pixel memory and an invalid
        // image has none.
        ASSERT_TRUE (source.isValid());

        // At zero the contrast factor is 1 and the offset 0, so the bytes must match exactly.
        // samePixels also requires the result to keep the format of the source.
        EXPECT_TRUE (samePixels (SharedData::applyBrightnessContrast (source, 0.0f, 0.0f), source));

        const auto changed = SharedData::applyBrightnessContrast (source, 0.5f, 0.5f);
        // Without this check, a function that returned its input unchanged would pass the alpha
        // comparison below.
        EXPECT_FALSE (samePixels (changed, source));
        EXPECT_TRUE (sameAlpha (changed, source));
    }
}

TEST (SkinPixels, TheStoreHoldsTheSkinPicturesInIndexOrder)
{
    // Width and height of each index; the first 21 after the background are 65-frame filmstrips.
    const std::array<std::pair<int, int>, SharedData::numImages> sizes {{
        { 915, 585 },
        { 104, 5720 }, { 97, 2405 }, { 91, 5720 },  { 89, 5720 },  { 102, 2405 }, { 89, 5720 },
        { 94, 5720 },  { 100, 2405 }, { 94, 5720 }, { 94, 5720 },  { 101, 2405 }, { 92, 5720 },
        { 94, 5720 },  { 106, 2405 }, { 94, 5720 }, { 96, 5720 },  { 101, 2405 }, { 104, 5720 },
        { 103, 5720 }, { 103, 5720 }, { 110, 6500 },
        { 64, 41 }, { 64, 41 }, { 41, 41 }, { 41, 41 }, { 16, 14 }, { 16, 14 }, { 16, 14 }, { 16, 14 },
        { 23, 14 }, { 23, 14 }, { 21, 13 }, { 21, 13 }, { 20, 13 }, { 20, 13 },
    }};

    SharedData store;
    const auto images = store.getImages();
    ASSERT_NE (images, nullptr);

    for (int i = 0; i < SharedData::numImages; ++i)
    {
        SCOPED_TRACE (i);
        const auto& image = images->images[(size_t) i];
        EXPECT_EQ (image.getWidth(), sizes[(size_t) i].first);
        EXPECT_EQ (image.getHeight(), sizes[(size_t) i].second);

        // A strip whose height is not a multiple of 65 would make the frames drift. The heights
        // used give whole frames: 5720 / 65 = 88, 2405 / 65 = 37 and 6500 / 65 = 100.
        if (i >= SharedData::firstInstrumentKnob && i <= SharedData::masterGainKnob)
        {
            EXPECT_EQ (image.getHeight() % SharedData::framesPerFilmstrip, 0);
        }
    }

    EXPECT_EQ (images->images[SharedData::masterGainKnob].getHeight() / SharedData::framesPerFilmstrip, 100);
    // Both arguments count from 0. With three knobs for each instrument, starting at index 1, this
    // is 1 + 5 * 3 + 2 = 18, the last strip before the three that follow the instruments.
    EXPECT_EQ (SharedData::instrumentKnob (5, 2), 18);
    // numImages is one past the last valid index, and asking for it must give an invalid image,
    // not a read beyond the array.
    EXPECT_FALSE (store.getImage (SharedData::numImages).isValid());
}

//==============================================================================
TEST (SkinStore, OneStorePerProcessUntilTheLastOwnerGoes)
{
    std::shared_ptr<SharedData> first, second;
    // Two threads ask at once, so creating the store must itself be guarded against a race. Each
    // thread writes its own pointer, and both are joined before either pointer is read.
    std::thread a ([&] { first = SharedData::getInstance(); });
    std::thread b ([&] { second = SharedData::getInstance(); });
    a.join();
    b.join();

    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_EQ (first->getThreadName(), "TamborellGraphicUpdate");

    first->setBrightnessContrast (0.5f, 0.0f);
    EXPECT_EQ (second->getImages()->brightness, 0.5f);

    // Both owners must let go: a single remaining pointer would keep the old store alive, and the
    // brightness read below would still be 0.5.
    first.reset();
    second.reset();

    // A fresh store, decoded again at brightness and contrast 0.
    const auto fresh = SharedData::getInstance();
    EXPECT_EQ (fresh->getImages()->brightness, 0.0f);
    EXPECT_TRUE (samePixels (fresh->getImage (SharedData::background), SharedData::decodeImage (SharedData::background)));
}

TEST (SkinStore, ProcessorsShareTheStoreAndApplyTheSavedSkin)
{
    const auto settings = juce::File ("~/Documents/Quillmere/Settings/Tamborell.qms");
    settings.getParentDirectory().createDirectory();
    // The settings are written before any processor exists, so that the store already carries them
    // at the first getImages. 0.25 and -0.125 are exact in binary, which allows the plain equality
    // checks after the trip through text.
    ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\"?><Tamborell_GLOBAL_SETTINGS Brightness=\"0.25\" Contrast=\"-0.125\"/>"));

    {
        // The surrounding block destroys both processors, and with them their hold on the store,
        // before the settings folder is deleted.
        TamborellAudioProcessor first, second;
        ASSERT_NE (first.sharedData, nullptr);
        EXPECT_EQ (first.sharedData, second.sharedData);

        // Instances without a window decode no picture; the first window to ask gets the saved skin.
        EXPECT_EQ (first.sharedData->getDecodedBytes(), 0u);

        const auto images = first.sharedData->getImages();
        EXPECT_EQ (images->brightness, 0.25f);
        EXPECT_EQ (images->contrast, -0.125f);
        EXPECT_TRUE (samePixels (images->images[2],
                                 SharedData::applyBrightnessContrast (SharedData::decodeImage (2), 0.25f, -0.125f)));
    }

    juce::File ("~/Documents/Quillmere").deleteRecursively();
}

TEST (SkinStore, TheFirstReadersDecodeOnceWithTheNewestValues)
{
    SharedData store;
    // With nothing decoded yet, this only records the values. The pictures are built when a reader
    // first asks, as the zero byte count confirms.
    store.setBrightnessContrast (0.25f, 0.0f);
    EXPECT_EQ (store.getDecodedBytes(), 0u);

    std::shared_ptr<const SkinImages> a, b;
    std::thread first ([&] { a = store.getImages(); });
    std::thread second ([&] { b = store.getImages(); });
    first.join();
    second.join();

    ASSERT_NE (a, nullptr);
    // The pointers are compared, not the pixels: two separate decodes would give equal pictures in
    // different sets, and only a shared set proves that the work was done once.
    EXPECT_EQ (a, b);
    EXPECT_EQ (a->brightness, 0.25f);
    EXPECT_TRUE (samePixels (a->images[2], SharedData::applyBrightnessContrast (SharedData::decodeImage (2), 0.25f, 0.0f)));
    EXPECT_GT (store.getDecodedBytes(), (size_t) 40'000'000); // the whole skin, 41 MB of pixels

    // Once decoded, a request without a callback re-renders at once.
    store.setBrightnessContrast (-0.25f, 0.0f);
    EXPECT_EQ (store.getImages()->brightness, -0.25f);
}

TEST (SkinStore, RequestsMadeDuringARebuildCoalesceAndEveryRequesterIsCompleted)
{
    SharedData store;
    // Holding this snapshot has two uses: it makes the store decode before the requests arrive,
    // and it lets the end of the test show that a rebuild publishes a new set and leaves the old
    // one as it was.
    const auto before = store.getImages();
    juce::Component firstWindow, secondWindow;
    Completions first, second;

    store.requestRebuild (0.5f, 0.0f, &firstWindow, first.recorder (store));
    store.requestRebuild (-0.25f, 0.25f, &secondWindow, second.recorder (store));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return first.calls > 0 && second.calls > 0; }));
    // The wait above ends as soon as both have been called. Pumping a little longer gives a
    // duplicate completion time to arrive before the counts are compared with 1.
    pumpMessagesFor (100);

    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 1);
    EXPECT_TRUE (first.allOnMessageThread);
    EXPECT_TRUE (second.allOnMessageThread);

    // The rebuild started for the first request went again with the newest values, and no
    // completion saw a skin older than those.
    EXPECT_EQ (first.brightness, -0.25f);
    EXPECT_EQ (first.contrast, 0.25f);

    const auto after = store.getImages();
    EXPECT_TRUE (samePixels (after->images[2], SharedData::applyBrightnessContrast (SharedData::decodeImage (2), -0.25f, 0.25f)));

    // A snapshot taken before the rebuild was not touched.
    EXPECT_EQ (before->brightness, 0.0f);
    EXPECT_TRUE (samePixels (before->images[2], SharedData::decodeImage (2)));
}

TEST (SkinStore, ARequestWithoutCallbackRunsHereAndStillCompletesEarlierRequests)
{
    SharedData store;
    juce::Component window;
    Completions waiting;

    store.requestRebuild (0.5f, 0.0f, &window, waiting.recorder (store));
    store.setBrightnessContrast (0.25f, -0.25f);

    // The new images are in place on return.
    const auto images = store.getImages();
    EXPECT_EQ (images->brightness, 0.25f);
    EXPECT_EQ (images->contrast, -0.25f);

    // Every picture, each in its own slot, though several threads built them.
    for (int i = 0; i < SharedData::numImages; ++i)
    {
        SCOPED_TRACE (i);
        // Comparing with a fresh decode of the same index also finds two pictures that changed
        // places, which sizes alone would miss: the two after the filmstrips, for instance, are
        // both 64 by 41.
        EXPECT_TRUE (samePixels (images->images[(size_t) i], SharedData::applyBrightnessContrast (SharedData::decodeImage (i), 0.25f, -0.25f)));
    }

    // The window that asked before still gets its completion, once.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return waiting.calls > 0; }));
    pumpMessagesFor (100);
    EXPECT_EQ (waiting.calls, 1);
    // The window had asked for 0.5, but its completion comes after the newer request and so sees
    // 0.25.
    EXPECT_EQ (waiting.brightness, 0.25f);
}

TEST (SkinStore, AWindowClosedDuringARebuildIsNeverCalled)
{
    SharedData store;
    auto closing = std::make_unique<juce::Component>();
    juce::Component open;
    Completions closed, stillOpen;

    store.requestRebuild (0.5f, 0.0f, closing.get(), closed.recorder (store));
    // The component goes away while its request is still outstanding, so the store must notice
    // this before it calls the completion.
    closing.reset();
    // The second request provides something to wait for. Once its completion has arrived and the
    // extra pumping is over, a call for the closed window would have shown up too.
    store.requestRebuild (0.5f, 0.5f, &open, stillOpen.recorder (store));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return stillOpen.calls > 0; }));
    pumpMessagesFor (100);
    EXPECT_EQ (closed.calls, 0);
    EXPECT_EQ (stillOpen.calls, 1);
}

TEST (SkinStore, DestroyingTheStoreStopsARebuildPromptlyAndHandsOutNothing)
{
    // The work of a rebuild done one picture after another, for scale: each of the store's
    // threads may finish the picture it is on, but none goes on to the rest.
    const auto serialStart = juce::Time::getMillisecondCounterHiRes();

    for (int i = 0; i < SharedData::numImages; ++i)
        SharedData::applyBrightnessContrast (SharedData::decodeImage (i), -0.5f, 0.0f);

    const auto allPictures = juce::Time::getMillisecondCounterHiRes() - serialStart;

    auto store = std::make_unique<SharedData>();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    store->setBrightnessContrast (0.5f, 0.0f);
    const auto fullRebuild = juce::Time::getMillisecondCounterHiRes() - start;

    // The counter is shared with the callback by value, so it stays valid even if a completion
    // were to run after the store has gone.
    auto calls = std::make_shared<int> (0);
    // No window is given, so no closing component can suppress this completion; only the
    // destruction of the store can.
    store->requestRebuild (-0.5f, 0.0f, nullptr, [calls] { ++*calls; });
    // Converting to int drops the fraction, so anything under 5 ms would give a sleep of 0; jmax
    // keeps it at 1 ms or more.
    juce::Thread::sleep (juce::jmax (1, (int) (fullRebuild / 5)));

    // Destroyed on the message thread, as when the host deletes the last instance.
    const auto stopStart = juce::Time::getMillisecondCounterHiRes();
    store.reset();
    const auto stopping = juce::Time::getMillisecondCounterHiRes() - stopStart;

    // The limit is relative to work timed on the same machine, so it scales with its speed: if all
    // the pictures take 300 ms in sequence, stopping must take less than 150 ms.
    EXPECT_LT (stopping, allPictures / 2) << "all the pictures one after another take " << allPictures
                                          << " ms, a rebuild " << fullRebuild << " ms";

    // The rebuild was stopped part-way, so no set, whole or partial, was published.
    pumpMessagesFor (100);
    EXPECT_EQ (*calls, 0);
}
