/*
 * Carries one file from a press to a system drag. The press clears the path and notifies the
 * listeners, which answer through setWrittenFile() before the message call returns; the first drag
 * movement then takes the path and passes it to startDrag. The flag dragInProgress blocks a second
 * drag until the first reports its end.
 */
#include "DragDropMidi.h"
#include <utility>

DragDropMidi::DragDropMidi()
{
    setName ("DragDropMidi");

    startDrag = [this] (const juce::File& file, std::function<void()> whenDone)
    {
       #if JUCE_LINUX || JUCE_BSD
        // JUCE puts "file://" before a plain path as it stands; a URI passes through unchanged.
        const auto item = fileUri (file);
       #else
        const auto item = file.getFullPathName();
       #endif
        return performExternalDragDropOfFiles ({ item }, false, this, std::move (whenDone));
    };
}

DragDropMidi::~DragDropMidi() = default;

void DragDropMidi::mouseDown (const juce::MouseEvent&)
{
    // Cleared before the message, not after: the listener sets the new path during that call, and
    // a press nobody answers leaves nothing to drag.
    midiFilePath = juce::File();
    sendSynchronousChangeMessage();
}

void DragDropMidi::mouseDrag (const juce::MouseEvent&)
{
    if (dragInProgress || midiFilePath == juce::File() || ! midiFilePath.existsAsFile())
        return;

    // Set before starting, since the drag may end before the call returns.
    dragInProgress = true;
    const auto file = std::exchange (midiFilePath, juce::File()); // one drag per press

    // The component may be deleted while the drag still runs, so the callback checks a SafePointer
    // before it touches the flag.
    const bool started = startDrag != nullptr
                         && startDrag (file, [safeThis = juce::Component::SafePointer<DragDropMidi> (this)]
                                      {
                                          if (safeThis != nullptr)
                                              safeThis->dragInProgress = false;
                                      });

    if (! started)
        dragInProgress = false;
}

void DragDropMidi::setWrittenFile (const juce::File& file)
{
    midiFilePath = file;
}

juce::String DragDropMidi::fileUri (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto* bytes = path.toRawUTF8();
    juce::MemoryOutputStream uri;
    uri << "file://";

    for (size_t i = 0; bytes[i] != 0; ++i)
    {
        // Unsigned, because a negative char would widen to eight hex digits. As it stands, the two
        // UTF-8 bytes of "é" become "%C3%A9".
        const auto c = (juce::uint8) bytes[i];

        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                || c == '-' || c == '.' || c == '_' || c == '~';

        if (unreserved || c == '/')
            uri.writeByte ((char) c);
        else
            uri << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }

    return uri.toString();
}
