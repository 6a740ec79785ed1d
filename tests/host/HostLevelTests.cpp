// What a host sees of the built plug-in, in every format it ships in: its identity and buses,
// its parameters and their texts, rendering at the usual rates and block sizes, odd numbers
// from a host, and its state in a session.
#include "HostedPlugin.h"
#include "PluginPaths.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace tamborell::testhost;

namespace
{
    // Six instruments with four parameters each fill 0 to 23, and four global ones follow, giving
    // 6 * 4 + 4 = 28. Each index also serves as the position in parameterNames and, written as
    // text, as the parameter ID the host must see.
    constexpr int numParameters = 28;
    // driveIndex doubles as the border between the instrument groups and the global parameters:
    // defaultValueFor treats anything below it as part of a group of four.
    constexpr int driveIndex = 24, reverbIndex = 25, masterGainIndex = 26, bypassIndex = 27;

    // The order is part of what is tested, and each instrument's row must stay volume, pan, pitch,
    // mute, because defaultValueFor picks by index % 4. One name too many won't compile, but one
    // too few leaves a null pointer at the end.
    const std::array<const char*, numParameters> parameterNames {
        "Bass Drum Volume", "Bass Drum Pan", "Bass Drum Pitch", "Bass Drum Mute",
        "Conga Low Volume", "Conga Low Pan", "Conga Low Pitch", "Conga Low Mute",
        "Conga High Volume", "Conga High Pan", "Conga High Pitch", "Conga High Mute",
        "Bongo Volume", "Bongo Pan", "Bongo Pitch", "Bongo Mute",
        "Claves Volume", "Claves Pan", "Claves Pitch", "Claves Mute",
        "Maracas Volume", "Maracas Pan", "Maracas Pitch", "Maracas Mute",
        "Drive", "Reverb", "Master Gain", "Bypass"
    };

    // Index 22 gives 22 % 4 = 2, a pitch, so 0.5; index 26 is Master Gain, so 0.71; 24, 25 and 27
    // give 0.
    float defaultValueFor (int index)
    {
        if (index < driveIndex)
        {
            constexpr std::array<float, 4> instrumentDefaults { 1.0f, 0.5f, 0.5f, 0.0f }; // volume, pan, pitch, mute
            return instrumentDefaults[(size_t) (index % 4)];
        }

        return index == masterGainIndex ? 0.71f : 0.0f;
    }

    // JUCE's VST3 hosting reports the last value the host sent rather than asking the plug-in;
    // it takes the plug-in's own values again when it loads a state.
    bool hostReadsLiveValues (const std::string& format) { return format != "VST3"; }

    // Keeps the order of builtDeliverables(). The suite instantiations at the end use it to run
    // each suite only in the formats that can answer its questions.
    std::vector<std::string> formatsWhere (const std::function<bool (const std::string&)>& wanted)
    {
        std::vector<std::string> names;

        for (const auto& d : builtDeliverables())
            if (wanted (d.format))
                names.push_back (d.format);

        return names;
    }

    // A negative count checks the whole buffer, a count beyond the end is cut to the buffer's
    // length, and 0 checks nothing and returns true. The oversized-block test relies on that last
    // case.
    bool allFinite (const juce::AudioBuffer<float>& buffer, int numSamples = -1)
    {
        numSamples = numSamples < 0 ? buffer.getNumSamples() : juce::jmin (numSamples, buffer.getNumSamples());

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;

        return true;
    }

    // Compares exactly, with no tolerance: a residue of 1e-30 fails, and so does NaN, since it is
    // unequal to everything. Negative zero passes. A buffer without samples counts as zero.
    bool allZero (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (buffer.getSample (ch, i) != 0.0f)
                    return false;

        return true;
    }

    // The standard fixes the output sequence of mt19937, so the same seed yields the same bytes on
    // each run and a failure can be repeated.
    std::vector<uint8_t> randomBytes (size_t size, unsigned seed)
    {
        std::mt19937 random (seed);
        std::vector<uint8_t> bytes (size);
        std::generate (bytes.begin(), bytes.end(), [&random] { return (uint8_t) (random() & 0xff); });
        return bytes;
    }

    // Another product's state in the same binary wrapping, with an attribute named like one of ours.
    std::vector<uint8_t> otherProductsState()
    {
        // JUCE's wrapping decodes without trouble here, so a plug-in has to turn this state down
        // by its content. If it took the attribute over, Bass Drum Volume would jump to 0.9, away
        // from the 0.3 that the bad-state test sets first.
        juce::XmlElement document ("SomeOtherSynth");
        document.setAttribute ("version", "2.0");
        document.setAttribute ("BassDrumVolume", 0.9);
        document.createNewChildElement ("PARAM")->setAttribute ("id", "0");

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (document, block);
        const auto* bytes = static_cast<const uint8_t*> (block.getData());
        // Copies the bytes out, because the memory block is gone once the function returns.
        return { bytes, bytes + block.getSize() };
    }


    //==============================================================================
    class HostLevelTest : public testing::TestWithParam<std::string>
    {
    protected:
        // GoogleTest builds a new fixture for each test, so no test sees values another one left.
        // A fatal failure here skips the test body, which is why the bodies use plugin without
        // checking it.
        void SetUp() override
        {
            plugin = load();
            ASSERT_TRUE (plugin != nullptr);
        }

        // Uses EXPECT because the ASSERT macros return without a value and so compile only in void
        // functions. A failed load therefore still returns null, and callers that want a second
        // instance must assert on it before use.
        std::unique_ptr<HostedPlugin> load()
        {
            std::string error;
            auto loaded = loadPlugin (GetParam(), deliverablePath (GetParam()), error);
            EXPECT_TRUE (loaded != nullptr) << error;
            return loaded;
        }

        // The plug-in gets the raw settings, even a rate of 0, while renderRate falls back to
        // 44100 so that render() never divides by zero. The transport is not rewound here; it runs
        // on from the previous blocks.
        void prepare (double sampleRate, int maximumBlockSize)
        {
            plugin->prepare (sampleRate, maximumBlockSize);
            renderRate = sampleRate > 0.0 ? sampleRate : 44100.0;
        }

        /** Renders one block the way a host does, advancing the transport; the output buffer
            starts with the given contents, as a host's buffer may hold anything. */
        juce::AudioBuffer<float>& render (int numSamples,
                                          const juce::MidiBuffer& midi = {},
                                          const std::vector<ParameterChange>& changes = {},
                                          float initialContents = 0.0f)
        {
            // The channel count is asked for anew with each block, so the buffer follows a layout
            // change. The old samples are neither kept nor cleared, which is why the fill below
            // must cover each channel. The result is a reference to this one buffer, so check it
            // before rendering again.
            output.setSize (plugin->getNumOutputChannels(), numSamples, false, false, true);

            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill (output.getWritePointer (ch), initialContents, numSamples);

            // The plug-in is told the position at the block's start, so the transport moves on
            // only afterwards.
            plugin->process (output, midi, changes, transport);
            transport.samplePosition += numSamples;
            // Seconds times beats per second: 256 samples at 48000 Hz and 120 bpm advance 256 /
            // 48000 * 120 / 60, about 0.0107 quarter notes.
            transport.ppqPosition += numSamples / renderRate * transport.bpm / 60.0;
            return output;
        }

        // Reads all 28 indices without asking how many the plug-in has, so a test asserts the
        // count before calling this.
        std::vector<float> allValues()
        {
            std::vector<float> values;

            for (int i = 0; i < numParameters; ++i)
                values.push_back (plugin->getParameterValue (i));

            return values;
        }

        // Takes the instance as an argument so that a freshly loaded copy can go through the same
        // check as the fixture's own. NaN fails too.
        void expectValuesInRange (HostedPlugin& hosted)
        {
            for (int i = 0; i < numParameters; ++i)
            {
                const auto v = hosted.getParameterValue (i);
                EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << parameterNames[(size_t) i] << " is " << v;
            }
        }

        std::unique_ptr<HostedPlugin> plugin;
        juce::AudioBuffer<float> output;
        // Playing at 120 bpm from position zero in 4/4; the values follow the member order of
        // Transport.
        Transport transport { true, 120.0, 0.0, 0, 4, 4 };
        double renderRate = 44100.0;
    };

    using LayoutTest = HostLevelTest;
    using TextEntryTest = HostLevelTest;
    using ProgramTest = HostLevelTest;

    //==============================================================================
    TEST_P (HostLevelTest, ReportsItsIdentity)
    {
        const auto identity = plugin->getIdentity();
        const auto hasCategory = [&identity] (const std::string& c)
        {
            return std::find (identity.categories.begin(), identity.categories.end(), c) != identity.categories.end();
        };

        EXPECT_EQ (identity.name, "Tamborell");
        EXPECT_EQ (identity.vendor, "Quillmere");
        EXPECT_EQ (identity.version, "1.7.0");
        EXPECT_TRUE (identity.isInstrument);

        // Category names are compared with their case, and the formats spell them differently:
        // VST3 writes "Instrument", CLAP "instrument".
        if (GetParam() == "VST3")
        {
            EXPECT_TRUE (hasCategory ("Instrument"));
            EXPECT_TRUE (hasCategory ("Synth"));
        }

        if (GetParam() == "CLAP")
            EXPECT_TRUE (hasCategory ("instrument"));

        if (GetParam() == "VST2")
            EXPECT_EQ (identity.uniqueId, 0x746d3237); // 'tm27'
    }

    // ProgramTest is an alias of the same fixture, but GoogleTest registers it under its own name.
    // That lets it be instantiated for fewer formats than HostLevelTest; LayoutTest and
    // TextEntryTest work the same way.
    TEST_P (ProgramTest, ListsItsOneProgramByName)
    {
        // A fresh instance plays the init state; the program is named as the preset box names it.
        EXPECT_EQ (plugin->getProgramNames(), std::vector<std::string> { "(Init)" });
    }

    TEST_P (HostLevelTest, HasAStereoOutputAndMidiInOnly)
    {
        EXPECT_EQ (plugin->getNumInputChannels(), 0);
        EXPECT_EQ (plugin->getNumOutputChannels(), 2);
        EXPECT_TRUE (plugin->acceptsMidi());
        EXPECT_FALSE (plugin->producesMidi());
    }

    TEST_P (HostLevelTest, ListsItsParametersInOrderWithTheirDefaults)
    {
        std::string extras;

        for (int i = numParameters; i < plugin->getNumParameters(); ++i)
            extras += " \"" + plugin->getParameterInfo (i).name + "\" (ID " + plugin->getParameterInfo (i).id + ")";

        // With 29 parameters this reports the surplus by name and the first 28 are still checked.
        // With 27 the assertion below ends the test, because the loop would read past the last
        // one.
        EXPECT_EQ (plugin->getNumParameters(), numParameters) << "automatable parameters beyond ours:" << extras;
        ASSERT_GE (plugin->getNumParameters(), numParameters);

        for (int i = 0; i < numParameters; ++i)
        {
            const auto info = plugin->getParameterInfo (i);
            EXPECT_EQ (info.id, std::to_string (i)) << parameterNames[(size_t) i];
            EXPECT_EQ (info.name, parameterNames[(size_t) i]);

            // Where the format can't tell a host the default, only the current value of the fresh
            // instance is compared.
            if (info.defaultValue)
                EXPECT_NEAR (*info.defaultValue, defaultValueFor (i), 1.0e-6) << info.name;

            EXPECT_NEAR (plugin->getParameterValue (i), defaultValueFor (i), 1.0e-6) << info.name;
        }
    }

    TEST_P (HostLevelTest, FormatsValueTexts)
    {
        ASSERT_GE (plugin->getNumParameters(), numParameters);

        struct TextCase { int index; float value; const char* text; };

        // The switches are probed around the middle. Mute at exactly 0.5 still reads "on", the
        // unmuted side, while Bypass at 0.5 already reads "on" and only 0.4 reads "off". Pan at
        // 0.502 must read "Center", so a value just beside the middle isn't shown as a side.
        const TextCase cases[] {
            { 0, 0.5f, "-12.0dB" },   { 4, 0.0f, "-inf dB" },
            { 1, 0.75f, "50R" },      { 21, 0.0f, "100L" },    { 13, 0.502f, "Center" },
            { 2, 1.0f, "+12.0st" },   { 22, 0.0f, "-12.0st" },
            { 3, 0.6f, "mute" },      { 23, 0.5f, "on" },
            { driveIndex, 0.5f, "50%" },         { reverbIndex, 0.25f, "25%" },
            { masterGainIndex, 0.71f, "0.0dB" }, { masterGainIndex, 1.0f, "6.0dB" },
            { bypassIndex, 0.5f, "on" },         { bypassIndex, 0.4f, "off" },
        };

        for (const auto& c : cases)
            EXPECT_EQ (plugin->getParameterText (c.index, c.value), c.text)
                << parameterNames[(size_t) c.index] << " at " << c.value;
    }

    TEST_P (HostLevelTest, RendersFiniteAudioAtEveryRateAndBlockSize)
    {
        juce::MidiBuffer notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
        notes.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 127), 0);

        juce::MidiBuffer releases;
        releases.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
        releases.addEvent (juce::MidiMessage::noteOff (1, 72), 0);

        const std::vector<ParameterChange> changes { { driveIndex, 1.0f, 0 }, { reverbIndex, 0.8f, 0 } };

        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        {
            for (const auto blockSize : { 1, 2, 64, 256, 1024, 4096 })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << blockSize);
                prepare (rate, blockSize);

                // At least 8192 samples, and never under four blocks: size 1 gives 8192 blocks,
                // 256 gives 32, and 4096 gives 4 instead of 2. The minimum leaves room for the
                // release at block numBlocks / 2 and a block after it.
                const auto numBlocks = std::max (4, 8192 / blockSize);
                bool finite = true;

                // Stops at the first bad block, so a combination fails once and not up to
                // thousands of times.
                for (int b = 0; b < numBlocks && finite; ++b)
                {
                    // The conditional yields a temporary, which the const reference keeps alive
                    // until the end of this pass.
                    const auto& midi = b == 0 ? notes : (b == numBlocks / 2 ? releases : juce::MidiBuffer());
                    finite = allFinite (render (blockSize, midi, b == 0 ? changes : std::vector<ParameterChange>()));
                }

                EXPECT_TRUE (finite);
            }
        }
    }

    TEST_P (HostLevelTest, WritesExactZerosWhenBypassed)
    {
        prepare (48000.0, 256);

        // The note starts at sample 10, after Bypass has switched on at sample 0. The 0.25 in the
        // buffers exposes a plug-in that returns without writing: its output would stay at 0.25,
        // not zero.
        juce::MidiBuffer notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 10);

        // The first block turns Bypass on at its start; the host's buffers hold junk throughout.
        EXPECT_TRUE (allZero (render (256, notes, { { bypassIndex, 1.0f, 0 } }, 0.25f)));

        // No further change is sent, so Bypass has to hold by itself while each block brings a new
        // note.
        for (int b = 0; b < 8; ++b)
            EXPECT_TRUE (allZero (render (256, notes, {}, 0.25f))) << "block " << b;
    }

    TEST_P (HostLevelTest, SurvivesOddSettingsAndOversizedBlocks)
    {
        // JUCE 7.0.5's VST3 wrapper renders into a scratch buffer sized to the announced block
        // and copies a longer block out of it past its end: the plug-in writes only what it was
        // given room for, so in VST3 only that part of an oversized block is its own output.
        const bool onlyAnnouncedPartIsOurs = juce::String (GetParam()) == "VST3";

        // With a block size of 0 announced, no VST3 output is checked here; in that format the
        // step only shows that the call returns.
        prepare (0.0, 0);
        EXPECT_TRUE (allFinite (render (512), onlyAnnouncedPartIsOurs ? 0 : -1));

        prepare (48000.0, 64);
        EXPECT_TRUE (allFinite (render (4096), onlyAnnouncedPartIsOurs ? 64 : -1));

        // Still playing, but at 0 bpm and in a 0/0 time signature, values that a plug-in might
        // divide by.
        transport = { true, 0.0, 0.0, 0, 0, 0 };
        EXPECT_TRUE (allFinite (render (64)));

        transport.bpm = std::numeric_limits<double>::quiet_NaN();
        EXPECT_TRUE (allFinite (render (64)));

        // The NaN tempo has made ppqPosition NaN as well, since render() adds to it, so the whole
        // transport is replaced and not just the tempo.
        transport = { true, 120.0, 0.0, 0, 4, 4 };
        prepare (48000.0, 512);
        EXPECT_TRUE (allFinite (render (512)));
    }

    TEST_P (HostLevelTest, KeepsValuesFromTheHostInRange)
    {
        ASSERT_GE (plugin->getNumParameters(), numParameters);
        prepare (48000.0, 256);

        const auto nan = std::numeric_limits<float>::quiet_NaN();
        // One parameter of each kind from the first instrument, then three of the global ones.
        const int indices[] { 0, 1, 2, 3, driveIndex, masterGainIndex, bypassIndex };

        // NaN fails each ordered comparison, so a clamp written with < and > may let it through;
        // -1 and 2 try the two ends. The instance is not reset between rounds.
        for (const auto odd : { nan, -1.0f, 2.0f })
        {
            SCOPED_TRACE (testing::Message() << "the host sends " << odd);

            // Between blocks, as an automation lane or a knob in the host would...
            for (const auto index : indices)
                plugin->setParameterValue (index, odd);

            EXPECT_TRUE (allFinite (render (256)));

            if (hostReadsLiveValues (GetParam()))
                expectValuesInRange (*plugin);

            // ...and within a block.
            std::vector<ParameterChange> changes;

            // Sample 100 of 256 puts the change inside the block, with audio to render on both
            // sides of it.
            for (const auto index : indices)
                changes.push_back ({ index, odd, 100 });

            EXPECT_TRUE (allFinite (render (256, {}, changes)));

            if (hostReadsLiveValues (GetParam()))
                expectValuesInRange (*plugin);

            // What the plug-in keeps is what it saves, and what the host reads back on reload.
            const auto state = plugin->getState();
            // Loading its own state makes the VST3 host take the plug-in's values too, so from
            // here the range check runs in all formats.
            plugin->setState (state);
            expectValuesInRange (*plugin);

            auto fresh = load();
            ASSERT_TRUE (fresh != nullptr);
            fresh->setState (state);
            expectValuesInRange (*fresh);
        }
    }

    TEST_P (HostLevelTest, StateComesBackWholeInAFreshInstance)
    {
        ASSERT_GE (plugin->getNumParameters(), numParameters);

        // Indices 0, 5, 10 and 15 are a volume, a pan, a pitch and a mute, each of a different
        // instrument. Each value differs from its default, so a state that is ignored on loading
        // can't pass.
        const std::vector<std::pair<int, float>> settings {
            { 0, 0.25f }, { 5, 0.8f }, { 10, 0.1f }, { 15, 1.0f },
            { driveIndex, 0.6f }, { reverbIndex, 0.35f }, { masterGainIndex, 0.3f }, { bypassIndex, 1.0f }
        };

        for (const auto& [index, value] : settings)
            plugin->setParameterValue (index, value);

        // A VST3 host hands parameter changes to the processor along with a block, so one is
        // rendered before the state is saved.
        prepare (48000.0, 256);
        render (256);

        const auto state = plugin->getState();
        ASSERT_FALSE (state.empty());

        auto fresh = load();
        ASSERT_TRUE (fresh != nullptr);
        fresh->setState (state);

        for (int i = 0; i < numParameters; ++i)
        {
            // The parameters not listed in settings must come back at their defaults, which shows
            // that loading one value doesn't disturb its neighbours.
            auto expected = defaultValueFor (i);

            for (const auto& [index, value] : settings)
                if (index == i)
                    expected = value;

            EXPECT_NEAR (fresh->getParameterValue (i), expected, 1.0e-6) << parameterNames[(size_t) i];
        }

        // Compares byte for byte, so saving must be repeatable: nothing that varies between
        // instances may enter the state.
        EXPECT_EQ (fresh->getState(), state);
    }

    TEST_P (HostLevelTest, BadStateLeavesTheInstanceWorking)
    {
        ASSERT_GE (plugin->getNumParameters(), numParameters);

        // None of these is a default, so a bad state that resets the plug-in shows up as a change:
        // Bass Drum Volume would go from 0.3 back to 1.0.
        for (const auto& [index, value] : { std::pair { 0, 0.3f }, { 9, 0.9f }, { 26, 0.5f } })
            plugin->setParameterValue (index, value);

        prepare (48000.0, 256);
        render (256);

        const auto good = plugin->getState();
        ASSERT_FALSE (good.empty());
        const auto before = allValues();

        const std::pair<const char*, std::vector<uint8_t>> blobs[] {
            { "an empty state", {} },
            { "a state cut in half", { good.begin(), good.begin() + (std::ptrdiff_t) (good.size() / 2) } },
            { "another product's state", otherProductsState() },
            { "1 MB of random bytes", randomBytes (1 << 20, 27) },
        };

        // The blobs go into the same instance one after another with no good state between them,
        // and the values are compared with the same snapshot each time, so damage from an earlier
        // one can't hide.
        for (const auto& [what, blob] : blobs)
        {
            SCOPED_TRACE (what);
            plugin->setState (blob);

            // Work a plug-in defers to its message loop must not spoil the values either.
            plugin->idle();

            EXPECT_TRUE (allFinite (render (256)));
            const auto after = allValues();

            for (int i = 0; i < numParameters; ++i)
                EXPECT_NEAR (after[(size_t) i], before[(size_t) i], 1.0e-6) << parameterNames[(size_t) i];
        }

        // Still working: a good state loads and a new value takes.
        plugin->setState (good);
        EXPECT_EQ (plugin->getState(), good);

        // Differs from the 0.3 in the good state, so the check can't pass on the value just
        // loaded.
        plugin->setParameterValue (0, 0.4f);
        EXPECT_TRUE (allFinite (render (256)));
        EXPECT_NEAR (plugin->getParameterValue (0), 0.4f, 1.0e-6);
    }

    //==============================================================================
    TEST_P (LayoutTest, AcceptsMonoAndRefusesOtherLayouts)
    {
        ASSERT_TRUE (plugin->setNumOutputChannels (1));
        EXPECT_EQ (plugin->getNumOutputChannels(), 1);

        prepare (44100.0, 256);
        EXPECT_TRUE (allFinite (render (256)));
        EXPECT_TRUE (allZero (render (256, {}, { { bypassIndex, 1.0f, 0 } }, 0.5f)));

        // A refused layout must leave the accepted one in place, hence the second look at the
        // channel count.
        EXPECT_FALSE (plugin->setNumOutputChannels (4));
        EXPECT_EQ (plugin->getNumOutputChannels(), 1);

        // The layout is asked for before prepare(), as HostedPlugin requires, so going back to
        // stereo needs a new prepare() before the next block.
        EXPECT_TRUE (plugin->setNumOutputChannels (2));
        prepare (44100.0, 256);
        EXPECT_TRUE (allFinite (render (256)));
    }

    TEST_P (TextEntryTest, ReadsTypedValues)
    {
        ASSERT_GE (plugin->getNumParameters(), numParameters);

        struct TypedCase { int index; const char* text; float value; };

        // The texts carry one decimal, so neighbouring values share a text and a typed one may not
        // return the exact value. That is why the tolerance is 0.002 here and not 1e-6.
        const TypedCase cases[] {
            { 0, "-12.0dB", 0.5f }, { 1, "50R", 0.75f }, { 3, "mute", 1.0f },
            { 2, "+12.0st", 1.0f }, { masterGainIndex, "0.0dB", 0.71f },
        };

        for (const auto& c : cases)
        {
            const auto value = plugin->getParameterValueForText (c.index, c.text);
            ASSERT_TRUE (value.has_value()) << c.text;
            EXPECT_NEAR (*value, c.value, 0.002) << parameterNames[(size_t) c.index] << " from " << c.text;
        }
    }

    TEST_P (TextEntryTest, RefusesTextThatIsNoValue)
    {
        ASSERT_GE (plugin->getNumParameters(), numParameters);
        // The default is 1.0, so 0.3 tells a value that was kept from one that was reset.
        plugin->setParameterValue (0, 0.3f);

        // Where a value is required, an absent answer becomes -1 below and fails the comparison,
        // so an empty optional is never read.
        const auto value = plugin->getParameterValueForText (0, "banana");

        // CLAP can say no; VST3 has to answer with a value, and the current one keeps the knob still.
        if (GetParam() == "CLAP")
            EXPECT_FALSE (value.has_value());
        else
            EXPECT_NEAR (value.value_or (-1.0f), 0.3f, 1.0e-6);

        // Asking what a text means must not move the parameter, whatever the answer was.
        EXPECT_NEAR (plugin->getParameterValue (0), 0.3f, 1.0e-6);
    }

    INSTANTIATE_TEST_SUITE_P (Formats, HostLevelTest,
                              testing::ValuesIn (formatsWhere ([] (const std::string&) { return true; })), formatName);

    // Only JUCE's VST3 hosting can ask a plug-in for another layout here.
    INSTANTIATE_TEST_SUITE_P (Formats, LayoutTest,
                              testing::ValuesIn (formatsWhere ([] (const std::string& f) { return f == "VST3"; })), formatName);

    // VST2 has no text entry that answers with a value.
    INSTANTIATE_TEST_SUITE_P (Formats, TextEntryTest,
                              testing::ValuesIn (formatsWhere ([] (const std::string& f) { return f != "VST2"; })), formatName);

    // CLAP has no programs.
    INSTANTIATE_TEST_SUITE_P (Formats, ProgramTest,
                              testing::ValuesIn (formatsWhere ([] (const std::string& f) { return f != "CLAP"; })), formatName);
}
