// Reading and writing the product's own small files so that nothing is ever half written and
// nothing hostile is ever read: a write goes to a temporary file beside the target and is
// renamed over it; a read takes only a regular file of sane size and parses it from memory.
#pragma once

#include "XmlGate.h"
#include <juce_core/juce_core.h>
#include <optional>

namespace tamborell
{
    /** The largest file the product reads back: every file it reads is an XML document. */
    inline constexpr juce::int64 maxReadableFileSize = (juce::int64) maxXmlBytes;

    /** The text of a regular file (not a folder, FIFO or device, nor a link to one) of at most
        maxReadableFileSize bytes, or nothing. */
    std::optional<juce::String> readSmallTextFile (const juce::File& file);

    /** Every byte of a regular file (a link is followed) of at most maxBytes, or nothing: for
        files larger than the product's own, such as preset archives. */
    std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes);

    /** The first bytes of a readable file as text, or nothing. */
    std::optional<juce::String> readFileStart (const juce::File& file, int numBytes);

    /** Parses an XML document from text, or from bytes in UTF-8, once isAdmissibleXml has
        passed it: nothing for a document that declares a document type or entities (JUCE's
        parser would read whatever local file an external entity names), that nests deeper or
        holds more attributes than the product's documents ever do, that is cut off, not
        well-formed, not UTF-8 or larger than maxXmlBytes. */
    std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);
    std::unique_ptr<juce::XmlElement> parseXmlSafely (const char* utf8, size_t numBytes);

    /** readSmallTextFile and parseXmlSafely together. */
    std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file);

    /** Writes the text whole or not at all: a temporary file beside the target, flushed, then
        renamed over it. The parent folders are created. False, and the old file untouched,
        when anything fails, and when the old file is read-only: the rename needs only the
        folder's permission, so the file's own is checked first. A link at the target's name is
        replaced, never written through. Temporary files that interrupted saves left in the
        folder are removed once they are old enough that no save can still be writing them. */
    bool replaceFileAtomically (const juce::File& target, const juce::String& text);

    /** The same for bytes that are no text (a MIDI file). */
    bool replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes);

    /** Creates an empty file, and its parent folders, where nothing is at the file's name. A
        link at the name, even one that leads nowhere, is left alone and nothing is created
        through it. */
    bool createEmptyFile (const juce::File& file);

    /** The element as the product writes its files: XML declaration, UTF-8, a line wrap of 60
        and CR LF line ends. */
    juce::String xmlFileText (const juce::XmlElement& element);

    bool writeXmlFile (const juce::XmlElement& element, const juce::File& target);
}
