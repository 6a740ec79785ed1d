// Every way a document reaches the product from outside, crossed with the hostile shapes a
// document can take: each is refused at once (or, where it is well-formed and small enough,
// read at once), and none crashes, hangs or leaves its names in the host's memory.
#include "HostileXmlShapes.h"
#include "engine/TamborellAudioProcessor.h"
#include <gtest/gtest.h>
#include <optional>

namespace
{
    juce::File dataRoot() { return juce::File ("~/Documents/Quillmere"); }

    // An entry point: the root tag its documents have, an attribute that shows whether a
    // document was applied, and how a document arrives there.
    struct EntryPoint
    {
        const char* name;
        const char* tag;
        const char* marker;
        std::function<std::optional<bool> (const std::string&)> applies; // nothing: can't be tried here
    };

    void writeBytes (const juce::File& file, const std::string& bytes)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    bool appliedVolume (const TamborellAudioProcessor& p) { return p.params[0]->getValue() == 0.125f; }

    const EntryPoint entryPoints[] = {
        { "HostState", "Tamborell_SETTINGS", "BassDrumVolume=\"0.125\"", [] (const std::string& bytes)
          {
              // JUCE's binary form, exactly as long as its text: nothing after the last byte.
              juce::MemoryOutputStream blob;
              blob.writeInt (0x21324356);
              blob.writeInt ((int) bytes.size());
              blob.write (bytes.data(), bytes.size());
              const auto block = blob.getMemoryBlock();

              TamborellAudioProcessor p;
              p.setStateInformation (block.getData(), (int) block.getSize());
              return std::optional<bool> (appliedVolume (p));
          } },
        { "Clipboard", "Tamborell_SETTINGS", "BassDrumVolume=\"0.125\"", [] (const std::string& bytes)
          {
              // A clipboard holds text, never half a character.
              if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
                  return std::optional<bool>();

              const auto text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
              juce::SystemClipboard::copyTextToClipboard (text);

              if (juce::SystemClipboard::getTextFromClipboard() != text)
                  return std::optional<bool>(); // no clipboard without a display

              TamborellAudioProcessor p;
              p.pasteStateFromClipboard();
              return std::optional<bool> (appliedVolume (p));
          } },
        { "CompanySettings", "QUILLMERE_GLOBAL_SETTINGS", "QM-LHMouse=\"1\"", [] (const std::string& bytes)
          {
              writeBytes (dataRoot().getChildFile ("Settings/Quillmere.qms"), bytes);
              TamborellAudioProcessor p;
              return std::optional<bool> (p.leftHandedMouse.load());
          } },
        { "ProductSettings", "Tamborell_GLOBAL_SETTINGS", "StartNote=\"50\"", [] (const std::string& bytes)
          {
              writeBytes (dataRoot().getChildFile ("Settings/Tamborell.qms"), bytes);
              TamborellAudioProcessor p;
              return std::optional<bool> (p.startNote == 50);
          } },
        { "MidiLearnFile", "Tamborell_MidiLearn", "0=\"7\"", [] (const std::string& bytes)
          {
              writeBytes (dataRoot().getChildFile ("Settings/Tamborell.qmm"), bytes);
              TamborellAudioProcessor p;
              return std::optional<bool> (p.midiLearn.getControllerFor (0) == 7);
          } },
        { "InitPreset", "Tamborell_SETTINGS", "BassDrumVolume=\"0.125\"", [] (const std::string& bytes)
          {
              writeBytes (dataRoot().getChildFile ("Presets/Tamborell/Factory/(Init).qmp"), bytes);
              TamborellAudioProcessor p;
              return std::optional<bool> (appliedVolume (p));
          } },
        { "PresetFile", "Tamborell_SETTINGS", "BassDrumVolume=\"0.125\"", [] (const std::string& bytes)
          {
              const auto file = dataRoot().getChildFile ("Presets/Tamborell/User/Hostile.qmp");
              writeBytes (file, bytes);
              TamborellAudioProcessor p;
              p.loadPresetFile (file);
              return std::optional<bool> (appliedVolume (p));
          } },
        { "PatternFile", "Tamborell_PATTERN", "SequencerSteps=\"12\"", [] (const std::string& bytes)
          {
              const auto file = dataRoot().getChildFile ("Presets/Tamborell/Patterns/Hostile.ptr");
              writeBytes (file, bytes);
              TamborellAudioProcessor p;
              p.loadPatternFile (file.getFullPathName());
              return std::optional<bool> (p.arpeggiator.getNumSteps() == 12);
          } },
    };

    using hostileXml::Shape;
    using Case = std::tuple<Shape, EntryPoint>;

    void PrintTo (const EntryPoint& entry, std::ostream* out) { *out << entry.name; }

    // Whether the pool of names JUCE shares across the process held the name before.
    bool wasPooled (const std::string& name)
    {
        const juce::String probe (name);
        return juce::StringPool::getGlobalPool().getPooledString (probe).getCharPointer() != probe.getCharPointer();
    }

    struct HostileXmlTest : public ::testing::TestWithParam<Case>
    {
        HostileXmlTest() { dataRoot().deleteRecursively(); }
        ~HostileXmlTest() override { dataRoot().deleteRecursively(); }
    };
}

namespace hostileXml
{
    void PrintTo (const Shape& shape, std::ostream* out) { *out << shape.name; }
}

TEST_P (HostileXmlTest, IsReadOnlyWhenSafe)
{
    const auto& [shape, entry] = GetParam();
    const auto bytes = shape.make ({ entry.tag, entry.marker });

    // The pool forgets unused names now and then; it won't while this case runs.
    juce::StringPool::getGlobalPool().garbageCollect();

    const auto applied = entry.applies (bytes);

    if (! applied.has_value())
        GTEST_SKIP() << "this entry point can't be reached here";

    EXPECT_EQ (*applied, shape.loads);

    if (shape.floodsNames)
    {
        for (const auto i : { 0, hostileXml::floodedNames / 2, hostileXml::floodedNames - 1 })
            EXPECT_FALSE (wasPooled (hostileXml::floodedName (i))) << hostileXml::floodedName (i);
    }
}

INSTANTIATE_TEST_SUITE_P (EveryShapeAtEveryEntry, HostileXmlTest,
                          ::testing::Combine (::testing::ValuesIn (hostileXml::shapes), ::testing::ValuesIn (entryPoints)),
                          [] (const ::testing::TestParamInfo<Case>& c)
                          { return std::string (std::get<0> (c.param).name) + "_" + std::get<1> (c.param).name; });
