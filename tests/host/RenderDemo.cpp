// Renders bars of the plug-in's own pattern through a built plug-in file, as a host playing
// its transport from bar 1 would, and writes them to a WAV file: a way to hear the instrument
// without a DAW.
//
//   tamborell-render --format VST3 --plugin PATH --out FILE [--bars 8] [--bpm 120] [--reverb 0..1]
//                    [--master 0..1]
//
// Every parameter stays at its default unless asked for: the kit leaves its pattern room below
// full scale there.
#include "HostedPlugin.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <iostream>

namespace
{
    juce::String option (const juce::StringArray& args, const juce::String& name, const juce::String& fallback = {})
    {
        const auto index = args.indexOf (name);
        return index >= 0 && index + 1 < args.size() ? args[index + 1] : fallback;
    }

    int fail (const juce::String& message)
    {
        std::cerr << "tamborell-render: " << message << "\n";
        return 1;
    }
}

int main (int argc, char** argv)
{
    const juce::StringArray args (argv + 1, argc - 1);
    const auto format = option (args, "--format", "VST3");
    const auto pluginPath = option (args, "--plugin");
    const auto outPath = option (args, "--out", "tamborell-demo.wav");
    const auto bars = option (args, "--bars", "8").getIntValue();
    const auto bpm = option (args, "--bpm", "120").getDoubleValue();
    const auto reverb = option (args, "--reverb");
    const auto master = option (args, "--master");

    if (pluginPath.isEmpty() || bars < 1 || bars > 1000 || ! (bpm >= 20.0 && bpm <= 400.0))
        return fail ("usage: --format VST3|VST2|CLAP --plugin PATH --out FILE [--bars N] [--bpm BPM] [--reverb 0..1] [--master 0..1]");

    const juce::ScopedJuceInitialiser_GUI juce;
    std::string error;
    auto plugin = tamborell::testhost::loadPlugin (format.toStdString(), pluginPath.toStdString(), error);

    if (plugin == nullptr)
        return fail ("cannot load " + pluginPath + ": " + juce::String (error));

    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 256;
    plugin->prepare (sampleRate, blockSize);
    plugin->idle(); // whatever the plug-in posted while it was set up

    // The parameters, found by name so that the tool follows the plug-in's own list.
    std::vector<tamborell::testhost::ParameterChange> changes;

    for (int i = 0; i < plugin->getNumParameters(); ++i)
    {
        const auto name = plugin->getParameterInfo (i).name;

        if (name == "Reverb" && reverb.isNotEmpty())
            changes.push_back ({ i, juce::jlimit (0.0f, 1.0f, reverb.getFloatValue()), 0 });
        else if (name == "Master Gain" && master.isNotEmpty())
            changes.push_back ({ i, juce::jlimit (0.0f, 1.0f, master.getFloatValue()), 0 });
    }

    const auto numChannels = plugin->getNumOutputChannels();
    const auto totalSamples = (juce::int64) std::ceil (bars * 4 * 60.0 / bpm * sampleRate) + (juce::int64) sampleRate; // a second of tail
    juce::AudioBuffer<float> song (numChannels, (int) totalSamples);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    const auto playingSamples = totalSamples - (juce::int64) sampleRate;

    for (juce::int64 start = 0; start < totalSamples; start += blockSize)
    {
        const auto count = (int) juce::jmin ((juce::int64) blockSize, totalSamples - start);
        block.setSize (numChannels, count, false, false, true);

        tamborell::testhost::Transport transport;
        transport.playing = start < playingSamples;
        transport.bpm = bpm;
        transport.samplePosition = start;
        transport.ppqPosition = (double) start * bpm / (60.0 * sampleRate);

        plugin->process (block, {}, start == 0 ? changes : std::vector<tamborell::testhost::ParameterChange> {}, transport);

        for (int ch = 0; ch < numChannels; ++ch)
            song.copyFrom (ch, (int) start, block, ch, 0, count);

        // Only what is due: the render runs at the machine's speed, not the audio clock's.
        plugin->dispatchPending();
    }

    const juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile (outPath);
    outFile.deleteFile();
    auto stream = outFile.createOutputStream();

    if (stream == nullptr)
        return fail ("cannot write " + outFile.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 24, {}, 0));

    if (writer == nullptr)
        return fail ("cannot write WAV to " + outFile.getFullPathName());

    stream.release(); // the writer owns it now
    writer->writeFromAudioSampleBuffer (song, 0, song.getNumSamples());
    writer.reset();

    const auto peak = song.getMagnitude (0, song.getNumSamples());
    std::cout << "Rendered " << bars << " bars at " << bpm << " BPM through " << format << " into "
              << outFile.getFullPathName() << " (peak " << juce::Decibels::gainToDecibels (peak) << " dBFS)\n";
    return peak > 0.0f ? 0 : fail ("the render is silent");
}
