// The check every XML document from outside passes (host state, clipboard, every file) before
// JUCE's parser, which recurses per element and pools every attribute name, builds a tree of it.
#pragma once

#include <cstddef>

namespace tamborell
{
    /** The largest document the product reads: a state is about 4 kB, presets, patterns and
        settings a few kB. */
    inline constexpr std::size_t maxXmlBytes = 1024 * 1024;

    /** The deepest nesting a document may have; the product's own documents are one element. */
    inline constexpr int maxXmlDepth = 16;

    /** The most attributes one element may hold (a state holds 232), and a whole document. */
    inline constexpr int maxAttributes = 1024;
    inline constexpr int maxXmlAttributes = 8192;

    /** True when the bytes are one well-formed XML document in UTF-8 of at most maxXmlBytes
        bytes, without a document type (so without entities), nested at most maxXmlDepth deep
        and within the attribute limits. One linear pass of a streaming parser that builds
        nothing. */
    bool isAdmissibleXml (const char* bytes, std::size_t numBytes);
}
