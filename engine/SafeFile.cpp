#include "SafeFile.h"
#include <cstdio>
#include <sys/stat.h>

namespace tamborell
{
    namespace
    {
        // A regular file, after following links, of a size worth reading.
        bool isSaneRegularFile (const juce::File& file)
        {
            struct stat info {};

            if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
                return false;

            return S_ISREG (info.st_mode) && info.st_size <= maxReadableFileSize;
        }

        std::optional<juce::MemoryBlock> readBytes (const juce::File& file, juce::int64 maxBytes)
        {
            if (! isSaneRegularFile (file))
                return std::nullopt;

            juce::FileInputStream in (file);

            if (! in.openedOk())
                return std::nullopt;

            juce::MemoryBlock data;
            in.readIntoMemoryBlock (data, (ssize_t) juce::jmin (maxBytes, maxReadableFileSize));
            return data;
        }
    }

    std::optional<juce::String> readSmallTextFile (const juce::File& file)
    {
        if (auto data = readBytes (file, maxReadableFileSize))
            return juce::String::fromUTF8 (static_cast<const char*> (data->getData()), (int) data->getSize());

        return std::nullopt;
    }

    std::optional<juce::String> readFileStart (const juce::File& file, int numBytes)
    {
        if (auto data = readBytes (file, numBytes))
            return juce::String::fromUTF8 (static_cast<const char*> (data->getData()), (int) data->getSize());

        return std::nullopt;
    }

    std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
    {
        if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
            return {};

        // The product's documents are flat: a handful of elements. Thousands of nested ones
        // would only make the parser crawl.
        int elements = 0;

        for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
            if (*c == '<' && ++elements > maxElements)
                return {};

        return juce::XmlDocument (text).getDocumentElement();
    }

    std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
    {
        if (const auto text = readSmallTextFile (file))
            return parseXmlSafely (*text);

        return {};
    }

    bool replaceFileAtomically (const juce::File& target, const juce::String& text)
    {
        if (target.getFullPathName().isEmpty() || target.isDirectory())
            return false;

        if (! target.getParentDirectory().createDirectory())
            return false;

        const auto temporary = target.getSiblingFile (".vortel-" + target.getFileName() + ".writing")
                                     .getNonexistentSibling (false);
        bool written = false;

        {
            juce::FileOutputStream out (temporary);

            if (out.openedOk())
            {
                const auto utf8 = text.toUTF8();
                written = out.write (utf8.getAddress(), utf8.sizeInBytes() - 1);
                out.flush();
                written = written && out.getStatus().wasOk();
            }
        }

        // A rename within one folder replaces the target in one step: a reader sees the old file
        // or the new one, never a part of either. (juce::File::moveFileTo deletes the target
        // first, which would leave nothing if the rename then failed.)
        if (written && std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return true;

        temporary.deleteFile();
        return false;
    }

    juce::String xmlFileText (const juce::XmlElement& element)
    {
        return element.toString(); // JUCE's default: declaration, UTF-8, wrap of 60, CR LF
    }

    bool writeXmlFile (const juce::XmlElement& element, const juce::File& target)
    {
        return replaceFileAtomically (target, xmlFileText (element));
    }
}
