/*
 * Trashes an item in two steps: its information file is created first, which claims the name, and
 * then the item is renamed into "files" under that same name. moveToTrash checks the item and the
 * folders, then loops over numbered names until both steps succeed on one of them. If the rename
 * does not happen, the information file is removed again, so no record stays behind without its
 * item. Nothing is copied, so the item and the trash must share a file system.
 */
#include "FreedesktopTrash.h"
#include "DataRoot.h"
#include "RenameWithoutReplacing.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamborell::platform
{
    namespace
    {
        // Counted in UTF-8 bytes, not characters. The suffix takes 10 of them, which leaves 245
        // for the item's name in the trash.
        constexpr size_t maximumNameBytes = 255;
        const juce::String infoSuffix (".trashinfo");

        // This strerror_r returns the text's address, which need not be the buffer, so the
        // returned pointer is what gets read.
        juce::String describeError (const int error)
        {
            char buffer[256] {};
            return juce::CharPointer_UTF8 (strerror_r (error, buffer, sizeof (buffer)));
        }

        juce::Result failure (const juce::File& item, const juce::String& reason)
        {
            return juce::Result::fail ("Could not move \"" + item.getFileName() + "\" to the trash: " + reason);
        }

        // Makes the folder and any missing parent readable by the owner only; true when a folder
        // stands there afterwards.
        bool makeFolder (const juce::File& folder)
        {
            struct stat info {};
            const auto* const path = folder.getFullPathName().toRawUTF8();

            if (stat (path, &info) == 0)
                return S_ISDIR (info.st_mode);

            // Only a missing path is worth creating; a denied one, or one that runs through a
            // file, fails here.
            if (errno != ENOENT)
                return false;

            const auto parent = folder.getParentDirectory();

            // The root is its own parent, which ends the recursion.
            if (parent != folder && ! makeFolder (parent))
                return false;

            // EEXIST is no failure yet: another program may have made the folder since the first
            // stat. The stat below then decides whether it really is a folder.
            if (mkdir (path, 0700) != 0 && errno != EEXIST)
                return false;

            return stat (path, &info) == 0 && S_ISDIR (info.st_mode);
        }

        // Every byte but the unreserved ones and '/' as %XX, so that any name (spaces, '%',
        // newlines, any script) comes back exactly when decoded.
        juce::String percentEncoded (const juce::String& path)
        {
            static constexpr char hexDigits[] = "0123456789ABCDEF";
            juce::String encoded;

            for (const auto* p = path.toRawUTF8(); *p != 0; ++p)
            {
                // Unsigned, because bytes above 127 could otherwise be negative and index outside
                // hexDigits. "é" is C3 A9 in UTF-8 and becomes "%C3%A9"; a space becomes "%20".
                const auto byte = static_cast<unsigned char> (*p);

                const auto isPlain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
                                  || (byte >= '0' && byte <= '9') || std::strchr ("-._~/", byte) != nullptr;

                if (isPlain)
                    encoded << static_cast<char> (byte);
                else
                    encoded << '%' << hexDigits[byte >> 4] << hexDigits[byte & 15];
            }

            return encoded;
        }

        // Gives empty text when the time cannot be formed; the item is still trashed, with an
        // empty date.
        juce::String localDeletionDate()
        {
            const auto now = std::time (nullptr);
            struct tm local {};
            char text[32] {};

            if (localtime_r (&now, &local) == nullptr || std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%S", &local) == 0)
                return {};

            return text;
        }

        // The name the item takes in the trash: its own, then "Name (2).ext", "Name (3).ext" and so
        // on, shortened where needed so that its information file's name still fits the file system.
        juce::String trashName (const juce::File& item, const bool isFolder, const int attempt)
        {
            const auto name = item.getFileName();
            // A folder's name has no extension, so "Bank 1.2" becomes "Bank 1.2 (2)", not "Bank 1
            // (2).2". A dot in first place does not count either: ".name" is all stem.
            const auto dot = isFolder ? -1 : name.lastIndexOfChar ('.');
            auto stem = dot > 0 ? name.substring (0, dot) : name;
            auto extension = dot > 0 ? name.substring (dot) : juce::String();
            const auto number = attempt > 1 ? " (" + juce::String (attempt) + ")" : juce::String();

            const auto bytes = [&] { return (stem + number + extension + infoSuffix).getNumBytesAsUTF8(); };

            // Whole characters are dropped, so no UTF-8 sequence is cut in half. The stem shrinks
            // first and the number is never touched, or attempts would repeat a name. A 250-byte
            // ASCII name makes 260 bytes with the suffix and loses 5 characters; with " (2)" it
            // loses 9.
            while (bytes() > maximumNameBytes && (stem + extension).isNotEmpty())
            {
                if (stem.isNotEmpty())
                    stem = stem.dropLastCharacters (1);
                else
                    extension = extension.dropLastCharacters (1);
            }

            return stem + number + extension;
        }

        // One write may take only part of the text, so it goes on from where the last one stopped.
        // An interrupted call is repeated; a write of nothing counts as failure, which keeps the
        // loop from running forever.
        bool writeWhole (const int descriptor, const juce::String& text)
        {
            const auto* data = text.toRawUTF8();
            auto remaining = text.getNumBytesAsUTF8();

            while (remaining > 0)
            {
                const auto written = ::write (descriptor, data, remaining);

                if (written < 0 && errno == EINTR)
                    continue;

                if (written <= 0)
                    return false;

                data += written;
                remaining -= static_cast<size_t> (written);
            }

            return true;
        }

        // nameTaken sends moveToTrash on to the next number, while failed ends the whole attempt.
        enum class Placed { done, nameTaken, failed };

        // Claims the name by creating its information file exclusively, so that two programs
        // trashing at once never share a name.
        Placed writeInfoFile (const juce::File& infoFile, const juce::String& contents, int& error)
        {
            const auto descriptor = open (infoFile.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

            if (descriptor < 0)
            {
                error = errno;
                return error == EEXIST ? Placed::nameTaken : Placed::failed;
            }

            const auto written = writeWhole (descriptor, contents);
            // Kept now, since close and unlink may overwrite errno.
            error = errno;

            // Some write errors surface only at close, so a failed close counts as a failed write.
            // After an earlier failure the first error is kept.
            if (close (descriptor) != 0 && written)
            {
                error = errno;
                unlink (infoFile.getFullPathName().toRawUTF8());
                return Placed::failed;
            }

            if (! written)
            {
                // Half a record must not stay and hold the name.
                unlink (infoFile.getFullPathName().toRawUTF8());
                return Placed::failed;
            }

            return Placed::done;
        }
    }

    juce::File homeTrashFolder()
    {
        // An empty or relative value is passed over, as if the variable were not set.
        if (const auto* const dataHome = std::getenv ("XDG_DATA_HOME"); dataHome != nullptr && dataHome[0] == '/')
            return juce::File (juce::CharPointer_UTF8 (dataHome)).getChildFile ("Trash");

        const auto home = homeFolder();
        return home == juce::File() ? juce::File() : home.getChildFile (".local/share/Trash");
    }

    juce::Result moveToTrash (const juce::File& item, const juce::File& originalPlace)
    {
        const auto path = item.getFullPathName();
        struct stat itemInfo {};

        if (path.isEmpty() || path == "/")
            return juce::Result::fail ("There is no item to move to the trash");

        // lstat, so that a link whose target is gone can still be trashed.
        if (lstat (path.toRawUTF8(), &itemInfo) != 0)
            return failure (item, "it does not exist");

        const auto trash = homeTrashFolder();

        if (trash == juce::File())
            return failure (item, "there is no home folder for the trash");

        const auto filesFolder = trash.getChildFile ("files");
        const auto infoFolder = trash.getChildFile ("info");

        if (! makeFolder (filesFolder) || ! makeFolder (infoFolder))
            return failure (item, "the trash folder " + trash.getFullPathName().quoted() + " cannot be made");

        struct stat trashInfo {};

        if (stat (filesFolder.getFullPathName().toRawUTF8(), &trashInfo) != 0)
            return failure (item, describeError (errno));

        // Found out before anything is written to the trash. The rename can still report EXDEV,
        // which is handled below.
        if (trashInfo.st_dev != itemInfo.st_dev)
            return failure (item, "it is on another drive than the trash");

        const auto isFolder = S_ISDIR (itemInfo.st_mode);
        // Only the name and the recorded path come from here; what moves is always item.
        const auto recorded = originalPlace == juce::File() ? item : originalPlace;
        // The encoding turns a newline in a name into "%0A", so a name cannot add lines of its own
        // to the record.
        const auto contents = "[Trash Info]\nPath=" + percentEncoded (recorded.getFullPathName()) + "\nDeletionDate=" + localDeletionDate() + "\n";

        for (int attempt = 1; attempt <= 10000; ++attempt)
        {
            const auto name = trashName (recorded, isFolder, attempt);
            const auto infoFile = infoFolder.getChildFile (name + infoSuffix);
            int error = 0;

            const auto claimed = writeInfoFile (infoFile, contents, error);

            if (claimed == Placed::nameTaken)
                continue;

            if (claimed == Placed::failed)
                return failure (item, "the trash cannot be written (" + describeError (error) + ")");

            // Never over a trashed item whose information file went missing.
            const auto moved = renameWithoutReplacing (item, filesFolder.getChildFile (name));
            // Read before unlink below can change it.
            error = errno;

            if (moved == RenameOutcome::renamed)
                return juce::Result::ok();

            // The record describes an item that did not arrive. When only the name in "files" was
            // taken, the loop goes on with the next number.
            unlink (infoFile.getFullPathName().toRawUTF8());

            if (moved == RenameOutcome::failed)
                return failure (item, error == EXDEV ? juce::String ("it is on another drive than the trash")
                                                     : describeError (error));
        }

        return failure (item, "every free name in the trash is taken");
    }
}
