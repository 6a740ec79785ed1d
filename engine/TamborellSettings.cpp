// The global settings that outlive a project: the maker-wide flags and the product's note
// mapping, sequencer start and stop options, window scale and skin.
#include "TamborellAudioProcessor.h"
#include "MakerSettingsKeys.h"

namespace
{
    // Must run before jlimit, whose comparisons are all false for a NaN and would let it through.
    // An infinite value also gives the fallback: an infinite window size becomes 1.0, not 2.0.
    double finiteOr (double v, double fallback) { return std::isfinite (v) ? v : fallback; }

    const char* const noteKeySuffix = "Note";
}

void TamborellAudioProcessor::loadSettings()
{
    settings.loadCompanySettings();
    leftHandedMouse = settings.getCompanyBool (tamborell::makerKeys::leftHandedMouse, false);
    accelerateGui = settings.getCompanyBool (tamborell::makerKeys::accelerateGui, false);

    settings.loadProductSettings();

    for (size_t i = 0; i < (size_t) tamborell::numInstruments; ++i)
    {
        setInstrumentNote ((int) i, settings.getProductInt (juce::String (tamborell::instruments[i].keyPrefix) + noteKeySuffix,
                                                            tamborell::instruments[i].defaultNote));
    }

    startNote = settings.getProductInt ("StartNote", tamborell::defaultStartNote);
    stopNote = settings.getProductInt ("StopNote", tamborell::defaultStopNote);
    startWithKey = settings.getProductBool ("StartWithKey", false);
    detectNoteOff = settings.getProductBool ("DetectNoteOff", false);
    arpReset = settings.getProductBool ("ArpReset", true);

    uiScale = juce::jlimit (0.5, 2.0, finiteOr (settings.getProductDouble ("WindowSize", 1.0), 1.0));
    brightness = (float) juce::jlimit (-0.5, 0.5, finiteOr (settings.getProductDouble ("Brightness", 0.0), 0.0));
    contrast = (float) juce::jlimit (-0.5, 0.5, finiteOr (settings.getProductDouble ("Contrast", 0.0), 0.0));

    // The baseline for saveSettings is taken from the live values after limiting, not from the
    // file. A stored WindowSize of 3.0 becomes 2.0 in both places, so it doesn't count as a change
    // and the file keeps 3.0 until the user picks another size.
    settingsAsLoaded.clear();

    for (const auto& [key, value] : productSettingValues())
        settingsAsLoaded[key] = value;

    // With both at 0 the shared skin data is left as it stands.
    if (brightness != 0.0f || contrast != 0.0f)
        sharedData->setBrightnessContrast (brightness, contrast);
}

// Gives every product setting as a double under its file key, with flags as 1 or 0, so that one
// comparison serves all of them. loadSettings and saveSettings both use this list: a setting that
// is read there but not added here would never be written back.
std::vector<std::pair<juce::String, double>> TamborellAudioProcessor::productSettingValues() const
{
    std::vector<std::pair<juce::String, double>> values;

    for (size_t i = 0; i < (size_t) tamborell::numInstruments; ++i)
        values.emplace_back (juce::String (tamborell::instruments[i].keyPrefix) + noteKeySuffix, (double) instrumentNotes[i].load());

    values.emplace_back ("StartNote", (double) startNote.load());
    values.emplace_back ("StopNote", (double) stopNote.load());
    values.emplace_back ("StartWithKey", startWithKey ? 1.0 : 0.0);
    values.emplace_back ("DetectNoteOff", detectNoteOff ? 1.0 : 0.0);
    values.emplace_back ("ArpReset", arpReset ? 1.0 : 0.0);
    // uiScale is a public member that other code can set, so the limits are applied again on the
    // way out.
    values.emplace_back ("WindowSize", juce::jlimit (0.5, 2.0, uiScale.load()));
    values.emplace_back ("Brightness", (double) brightness.load());
    values.emplace_back ("Contrast", (double) contrast.load());
    return values;
}

void TamborellAudioProcessor::setInstrumentNote (int instrument, int note)
{
    jassert (juce::isPositiveAndBelow (instrument, tamborell::numInstruments));
    const auto i = (size_t) instrument;

    // The sounds and the sequencer's row change together, between two blocks.
    const juce::ScopedLock lock (getCallbackLock());
    instrumentNotes[i] = note;

    // Without a synth in this slot the note is still recorded and reaches the sequencer's row.
    if (synths[i] != nullptr)
        synths[i]->setNote (note);

    arpeggiator.notes[i] = note;
}

// Returns false when the file could not be written.
bool TamborellAudioProcessor::saveSettings()
{
    // Re-read the file, then write only what this instance changed (and any key the file lacks),
    // so that two instances never undo each other's changes.
    settings.loadProductSettings();

    // These keys keep their fractions. Any other key goes through the int branch below, which
    // would cut 1.25 down to 1, so a new fractional setting has to be listed here.
    const auto doubles = { juce::String ("WindowSize"), juce::String ("Brightness"), juce::String ("Contrast") };
    const auto values = productSettingValues();

    for (const auto& [key, value] : values)
    {
        const auto known = settingsAsLoaded.find (key);
        // Exact comparison works because both sides come from productSettingValues. If StartNote
        // was 36 at load and is still 36 here, a 40 that another instance has saved since stays in
        // the file; if it was moved to 38 here, 38 replaces the 40.
        const bool changedHere = known == settingsAsLoaded.end() || known->second != value;

        if (! changedHere && settings.hasProductKey (key))
            continue;

        if (std::find (doubles.begin(), doubles.end(), key) != doubles.end())
            settings.setProductDouble (key, value);
        else
            settings.setProductInt (key, (int) value);
    }

    // On failure the baseline stays as it was, so the same changes still count as changed at the
    // next save.
    if (! settings.saveProductSettings())
        return false;

    // From here on, only what differs from these saved values counts as a change.
    for (const auto& [key, value] : values)
        settingsAsLoaded[key] = value;

    return true;
}
