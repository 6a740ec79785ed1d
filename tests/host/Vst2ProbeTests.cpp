// The built VST2 plug-in met the way a VST2 host meets it, without JUCE's hosting and without
// the interface headers' names: the entry point is called with a host callback of our own, and
// every question and answer is the number a VST 2.4 host sends or expects. A header that gave
// one of these names the wrong number would build a plug-in that answers nobody.
#include "PluginPaths.h"

#include <pluginterfaces/vst2.x/aeffectx.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace tamborell::testhost
{
    namespace
    {
        // Opcodes as VST 2.4 hosts number them.
        constexpr int effOpenNumber = 0, effCloseNumber = 1;
        constexpr int effSetSampleRateNumber = 10, effSetBlockSizeNumber = 11, effMainsChangedNumber = 12;
        constexpr int effGetOutputPropertiesNumber = 34;
        constexpr int effSetBypassNumber = 44, effGetTailSizeNumber = 52, effKeysRequiredNumber = 57;
        constexpr int effGetNumMidiInputChannelsNumber = 78, effGetNumMidiOutputChannelsNumber = 79;
        constexpr int audioMasterAutomateNumber = 0, audioMasterVersionNumber = 1, audioMasterIOChangedNumber = 13, audioMasterUpdateDisplayNumber = 42;

        // VstPinProperties::flags as hosts read them.
        constexpr int pinIsActive = 1, pinIsStereo = 2, pinUseSpeaker = 4;

        constexpr int bypassIndex = 27;

        struct HostCall { int opcode, index; };

        // What the plug-in has called its host with; it may call from its own message thread too.
        struct HostCalls
        {
            std::mutex lock;
            std::vector<HostCall> calls;
        };

        HostCalls& hostCalls()
        {
            static HostCalls calls;
            return calls;
        }

        VstIntPtr probeHostCallback (AEffect*, int opcode, int index, VstIntPtr, void*, float)
        {
            {
                auto& recorded = hostCalls();
                const std::lock_guard<std::mutex> guard (recorded.lock);
                recorded.calls.push_back ({ opcode, index });
            }

            return opcode == audioMasterVersionNumber ? 2400 : 0;
        }

        class Vst2ProbeTest : public testing::Test
        {
        protected:
            void SetUp() override
            {
                const auto path = deliverablePath ("VST2");

                if (path.empty())
                    GTEST_SKIP() << "this build makes no VST2 plug-in";

                module = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
                ASSERT_NE (module, nullptr) << dlerror();

                using EntryPoint = AEffect* (*) (audioMasterCallback);
                const auto entry = reinterpret_cast<EntryPoint> (dlsym (module, "VSTPluginMain"));
                ASSERT_NE (entry, nullptr);

                effect = entry (probeHostCallback);
                ASSERT_NE (effect, nullptr);
                ASSERT_EQ (effect->magic, 0x56737450); // 'VstP'

                dispatch (effOpenNumber);
                dispatch (effSetSampleRateNumber, 0, 0, nullptr, 48000.0f);
                dispatch (effSetBlockSizeNumber, 0, 512);
                dispatch (effMainsChangedNumber, 0, 1);
            }

            void TearDown() override
            {
                if (effect != nullptr)
                {
                    dispatch (effMainsChangedNumber, 0, 0);
                    dispatch (effCloseNumber);
                }

                // The plug-in's JUCE stays loaded, as hosts keep a module they have opened.
            }

            VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
            {
                return effect->dispatcher (effect, opcode, index, value, ptr, opt);
            }

            std::vector<HostCall> callsSoFar()
            {
                auto& recorded = hostCalls();
                const std::lock_guard<std::mutex> guard (recorded.lock);
                return recorded.calls;
            }

            void* module = nullptr;
            AEffect* effect = nullptr;
        };
    }

    TEST_F (Vst2ProbeTest, OutputPinsAreAnActiveStereoPairWithASpeakerArrangement)
    {
        ASSERT_EQ (effect->numOutputs, 2);

        struct Expected { int pin, flags; };
        const Expected expected[] {
            { 0, pinIsActive | pinIsStereo | pinUseSpeaker }, // left: the first of the pair
            { 1, pinIsActive | pinUseSpeaker },
        };

        for (const auto& e : expected)
        {
            VstPinProperties properties;
            std::memset (&properties, 0xee, sizeof (properties));

            EXPECT_EQ (dispatch (effGetOutputPropertiesNumber, e.pin, 0, &properties), 1) << "pin " << e.pin;
            EXPECT_EQ (properties.flags, e.flags) << "pin " << e.pin;
        }

        VstPinProperties beyond {};
        EXPECT_EQ (dispatch (effGetOutputPropertiesNumber, 2, 0, &beyond), 0);
    }

    TEST_F (Vst2ProbeTest, AnswersWhatAHostAsksUnderItsOwnNumbers)
    {
        struct Question { int opcode; VstIntPtr answer; const char* what; };
        const Question questions[] {
            { effGetNumMidiInputChannelsNumber, 16, "MIDI input channels: an instrument hears all 16" },
            { effKeysRequiredNumber,             1, "the editor wants the keyboard (value entry)" },
        };

        for (const auto& q : questions)
            EXPECT_EQ (dispatch (q.opcode), q.answer) << q.what;
    }

    TEST_F (Vst2ProbeTest, HostBypassMovesTheBypassParameter)
    {
        const auto bypassValue = [this] { return effect->getParameter (effect, bypassIndex); };
        ASSERT_EQ (bypassValue(), 0.0f);

        EXPECT_EQ (dispatch (effSetBypassNumber, 0, 1), 1);
        EXPECT_EQ (bypassValue(), 1.0f);

        EXPECT_EQ (dispatch (effSetBypassNumber, 0, 0), 1);
        EXPECT_EQ (bypassValue(), 0.0f);
    }

    TEST_F (Vst2ProbeTest, TellsItsHostOfABypassUnderVst24Numbers)
    {
        const auto before = callsSoFar().size();
        ASSERT_EQ (dispatch (effSetBypassNumber, 0, 1), 1);
        const auto calls = callsSoFar();

        // The bypass the host asked for comes back as automation of "Bypass", as a knob's would.
        const auto automatesBypass = std::any_of (calls.begin() + (std::ptrdiff_t) before, calls.end(),
                                                  [] (const HostCall& c) { return c.opcode == audioMasterAutomateNumber && c.index == bypassIndex; });
        EXPECT_TRUE (automatesBypass);

        // Every host opcode of VST 2.4 is below 100; a placeholder number lies far beyond.
        for (const auto& call : calls)
            EXPECT_LT (call.opcode, 100) << "the plug-in called its host with opcode " << call.opcode;
    }

    // The numbers the wrapper is compiled with where the built plug-in's answer can't tell: a
    // tail of none and no MIDI output answer 0, as an opcode the plug-in doesn't know does, and
    // the plug-in never changes its latency or program display, which are what would make it
    // send the two host calls.
    static_assert (effGetTailSize == effGetTailSizeNumber);
    static_assert (effGetNumMidiOutputChannels == effGetNumMidiOutputChannelsNumber);
    static_assert (audioMasterIOChanged == audioMasterIOChangedNumber);
    static_assert (audioMasterUpdateDisplay == audioMasterUpdateDisplayNumber);
}
