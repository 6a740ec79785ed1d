// Preset trees on disk for the library's tests, below the temporary HOME.
#pragma once

#include "presets/PresetLibrary.h"
#include "tests/MessagePump.h"
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace tamborell::test
{
    inline juce::File presetTreeRoot() { return juce::File ("~/trees"); }

    /** A preset file as the product writes it, with what else the test puts inside the root. */
    inline void writePreset (const juce::File& file, const juce::String& inside = {}, const juce::String& rootAttributes = {})
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tamborell_SETTINGS BassDrumVolume=\"0.5\"" + rootAttributes
                                           + (inside.isEmpty() ? juce::String ("/>\r\n") : ">" + inside + "</Tamborell_SETTINGS>\r\n")));
    }

    /** Every file and folder below a root (links not followed) with its mode, size and time, to
        show that a scan or a failed write changed nothing. */
    inline std::map<std::string, std::string> snapshotOf (const juce::File& root)
    {
        std::map<std::string, std::string> result;

        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        {
            struct stat info {};
            const auto path = entry.getFile().getFullPathName().toStdString();

            if (lstat (path.c_str(), &info) == 0)
                result[path] = std::to_string (info.st_mode) + " " + std::to_string (info.st_size) + " "
                               + std::to_string (info.st_mtim.tv_sec) + "." + std::to_string (info.st_mtim.tv_nsec);
        }

        return result;
    }

    /** Runs a scan to its end, as the message thread would deliver it. */
    inline bool scanToEnd (vortel::PresetLibrary& library, double timeoutMs = 60000.0)
    {
        library.rescanPresets();
        return pumpMessagesUntil ([&] { return library.isScanComplete(); }, timeoutMs);
    }

    inline const vortel::PresetEntry* findPreset (const vortel::PresetLibrary& library, const juce::String& name)
    {
        for (const auto& entry : library.getPresets())
            if (entry.name == name)
                return &entry;

        return nullptr;
    }

    /** Starts every test with no tree and no favourites. */
    struct PresetTreeTest : public ::testing::Test
    {
        PresetTreeTest()
        {
            presetTreeRoot().deleteRecursively();
            juce::File ("~/Documents/Quillmere/Settings/Tamborell.fav").deleteFile();
        }

        ~PresetTreeTest() override
        {
            chmod (presetTreeRoot().getFullPathName().toRawUTF8(), 0755);
            presetTreeRoot().deleteRecursively();
            juce::File ("~/Documents/Quillmere/Settings").deleteRecursively();
        }
    };
}
