// The drag area of the sequencer section, from which the user drags the pattern into a host or
// onto the desktop as a MIDI file. It paints nothing. A press asks the window, at once, to write
// the file; a drag hands the file to the desktop's drag and drop, but only a file that this press
// wrote whole, and never while an earlier drag still runs.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class DragDropMidi : public juce::Component,
                     public juce::ChangeBroadcaster,
                     public juce::DragAndDropContainer
{
public:
    DragDropMidi();
    ~DragDropMidi() override;

    /** Sends a synchronous change message: the window writes the file before this returns. */
    void mouseDown (const juce::MouseEvent&) override;

    /** Starts the drag of the file this press wrote, once. */
    void mouseDrag (const juce::MouseEvent&) override;

    /** The file the press wrote, or no file when the write failed and there is nothing to drag. */
    void setWrittenFile (const juce::File& file);

    bool isDragging() const noexcept { return dragInProgress; }

    /** A file as the desktop's drag and drop names it: "file://" and the absolute path with every
        byte but letters, digits, "-._~" and "/" percent-encoded, so that a space, '%' or '#' in
        a folder's name reaches the receiver as the same path. */
    static juce::String fileUri (const juce::File& file);

    /** Starts the system's drag of one file, calling whenDone once it has ended; false when no
        drag started. The desktop's drag and drop unless a test puts something else here. */
    std::function<bool (const juce::File& file, std::function<void()> whenDone)> startDrag;

private:
    juce::File midiFilePath; // written by this press; none before the press or after a failure
    bool dragInProgress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragDropMidi)
};
