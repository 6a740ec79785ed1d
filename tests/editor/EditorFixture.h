// A processor with its editor open, as a host has it, and the message loop to drive it.
#pragma once

#include "editor/TamborellPluginWindow.h"
#include "editor/TamborellProcessorEditor.h"
#include "engine/TamborellAudioProcessor.h"
#include "tests/MessagePump.h"
#include <gtest/gtest.h>
#include <functional>

namespace tamborell::test
{
    struct OpenEditor
    {
        explicit OpenEditor (std::function<void (TamborellAudioProcessor&)> beforeOpening = {})
        {
            processor.prepareToPlay (48000.0, 512);

            if (beforeOpening != nullptr)
                beforeOpening (processor);

            editor.reset (dynamic_cast<TamborellProcessorEditor*> (processor.createEditor()));
        }

        ~OpenEditor()
        {
            editor.reset();
            processor.releaseResources();
        }

        TamborellPluginWindow& window() { return *editor->getWindow(); }

        /** One block with the given MIDI, as the host's audio thread would run it. */
        void processBlock (juce::MidiBuffer midi)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        TamborellAudioProcessor processor;
        std::unique_ptr<TamborellProcessorEditor> editor;
    };

    /** Keeps an offscreen picture of a window as gui-screenshots/<name>.png in the build folder,
        to be looked at. */
    inline void keepSnapshot (const juce::Image& image, const juce::String& name)
    {
        const auto folder = juce::File (TAMBORELL_SNAPSHOT_DIR);
        folder.createDirectory();
        juce::FileOutputStream out (folder.getChildFile (name + ".png"));

        if (out.openedOk())
        {
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
}
