#include "SafeFile.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamborell
{
    namespace
    {
        // The first maxBytes of a regular file of at most maxFileSize bytes, and whether the read
        // reached its end. The file is opened without blocking and checked through its descriptor,
        // so nothing swapped in after a check (a FIFO, a device) can hang the reader.
        std::optional<juce::MemoryBlock> readBytes (const juce::File& file, juce::int64 maxFileSize, juce::int64 maxBytes,
                                                    bool* readWhole = nullptr)
        {
            const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

            if (fd < 0)
                return std::nullopt;

            std::optional<juce::MemoryBlock> result;
            struct stat info {};

            if (fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= maxFileSize)
            {
                juce::MemoryBlock data ((size_t) juce::jmin ((juce::int64) info.st_size, maxBytes));
                size_t filled = 0;

                while (filled < data.getSize())
                {
                    const auto n = ::read (fd, static_cast<char*> (data.getData()) + filled, data.getSize() - filled);

                    if (n < 0 && errno == EINTR)
                        continue;

                    if (n <= 0)
                        break;

                    filled += (size_t) n;
                }

                if (readWhole != nullptr)
                    *readWhole = (juce::int64) filled == (juce::int64) info.st_size;

                data.setSize (filled);
                result = std::move (data);
            }

            ::close (fd);
            return result;
        }

        // Text in any of the encodings a text editor saves (UTF-8 with or without a byte-order
        // mark, UTF-16); nothing for bytes that are no text.
        std::optional<juce::String> asText (const juce::MemoryBlock& data)
        {
            const auto* bytes = static_cast<const char*> (data.getData());
            const auto size = (int) data.getSize();
            const bool utf16 = size >= 2 && ((juce::uint8) bytes[0] == 0xff || (juce::uint8) bytes[0] == 0xfe);

            if (! utf16 && ! juce::CharPointer_UTF8::isValidString (bytes, size))
                return std::nullopt;

            return juce::String::createStringFromData (bytes, size);
        }


        // The names of the temporary files of a save: ".vortel-", up to 16 hex digits, ".writing".
        const char* const temporaryPrefix = ".vortel-";
        const char* const temporarySuffix = ".writing";

        // A save takes milliseconds; a temporary file this old belongs to no save still running,
        // in this instance or another.
        constexpr std::time_t staleTemporaryAge = 10 * 60;

        bool isTemporaryFileName (const juce::String& name)
        {
            if (! name.startsWith (temporaryPrefix) || ! name.endsWith (temporarySuffix))
                return false;

            const auto digits = name.substring ((int) std::strlen (temporaryPrefix), name.length() - (int) std::strlen (temporarySuffix));
            return digits.isNotEmpty() && digits.length() <= 16 && digits.containsOnly ("0123456789abcdef");
        }

        void removeStaleTemporaryFiles (const juce::File& folder)
        {
            const auto now = std::time (nullptr);

            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String (temporaryPrefix) + "*" + temporarySuffix))
            {
                const auto& file = entry.getFile();
                struct stat info {};

                // Only regular files of our own naming, never what a link leads to.
                if (isTemporaryFileName (file.getFileName())
                    && lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)
                    && now - info.st_mtime > staleTemporaryAge)
                    ::unlink (file.getFullPathName().toRawUTF8());
            }
        }

        // A file that is there and that the user marked read-only or this process may not write.
        // Root passes every permission check, so a file that no one may write counts as
        // read-only for root too.
        bool isReadOnlyFile (const juce::File& file)
        {
            const auto path = file.getFullPathName().toRawUTF8();
            struct stat info {};

            if (lstat (path, &info) != 0 || S_ISLNK (info.st_mode))
                return false; // nothing there, or a link that the rename replaces

            return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || faccessat (AT_FDCWD, path, W_OK, AT_EACCESS) != 0;
        }
    }

    std::optional<juce::String> readSmallTextFile (const juce::File& file)
    {
        if (auto data = readBytes (file, maxReadableFileSize, maxReadableFileSize))
            return asText (*data);

        return std::nullopt;
    }

    std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes)
    {
        bool whole = false;
        auto data = readBytes (file, maxBytes, maxBytes, &whole);
        return whole ? data : std::nullopt;
    }

    std::optional<juce::String> readFileStart (const juce::File& file, int numBytes)
    {
        if (auto data = readBytes (file, maxReadableFileSize, numBytes))
            return juce::String::createStringFromData (data->getData(), (int) data->getSize());

        return std::nullopt;
    }

    std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
    {
        // Pasted text may start with a line break; JUCE's parser skips it, and so does the check.
        const auto start = text.getCharPointer().findEndOfWhitespace();
        const auto* utf8 = start.getAddress();
        const auto numBytes = std::strlen (utf8);

        if (! isAdmissibleXml (utf8, numBytes))
            return {};

        return juce::XmlDocument::parse (text);
    }

    std::unique_ptr<juce::XmlElement> parseXmlSafely (const char* utf8, size_t numBytes)
    {
        // Checked before it becomes a juce::String, which would read on past half a character.
        if (! isAdmissibleXml (utf8, numBytes) || ! juce::CharPointer_UTF8::isValidString (utf8, (int) numBytes))
            return {};

        return juce::XmlDocument::parse (juce::String::fromUTF8 (utf8, (int) numBytes));
    }

    std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file)
    {
        if (const auto text = readSmallTextFile (file))
            return parseXmlSafely (*text);

        return {};
    }

    bool replaceFileAtomically (const juce::File& target, const juce::String& text)
    {
        const auto utf8 = text.toUTF8();
        return replaceFileAtomically (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
    }

    bool replaceFileAtomically (const juce::File& target, const void* data, size_t numBytes)
    {
        if (target.getFullPathName().isEmpty() || target.isDirectory())
            return false;

        const auto folder = target.getParentDirectory();

        if (! folder.createDirectory())
            return false;

        if (isReadOnlyFile (target))
            return false;

        removeStaleTemporaryFiles (folder);

        // A fresh file of our own: created exclusively, never through a link left at its name.
        const auto temporary = folder.getChildFile (temporaryPrefix + juce::String::toHexString (juce::Random().nextInt64()) + temporarySuffix);
        const auto fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        const auto* bytes = static_cast<const char*> (data);
        auto remaining = numBytes;
        bool written = true;

        while (remaining > 0)
        {
            const auto n = ::write (fd, bytes, remaining);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                written = false;
                break;
            }

            bytes += n;
            remaining -= (size_t) n;
        }

        written = (::fsync (fd) == 0) && written;
        written = (::close (fd) == 0) && written;

        // A rename within one folder replaces the target in one step: a reader sees the old file
        // or the new one, never a part of either. (juce::File::moveFileTo deletes the target
        // first, which would leave nothing if the rename then failed.)
        if (written && std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return true;

        temporary.deleteFile();
        return false;
    }

    bool createEmptyFile (const juce::File& file)
    {
        if (file.getFullPathName().isEmpty() || ! file.getParentDirectory().createDirectory())
            return false;

        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        return ::close (fd) == 0;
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
