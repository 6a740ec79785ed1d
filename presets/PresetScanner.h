// The "Preset Browser Scanner" thread: walks the preset tree in the background, tells whether
// anything changed since the last scan, and hands its results over piece by piece so that the
// browser's lists fill while a large library is read.
#pragma once

#include "PresetLayout.h"
#include <atomic>
#include <functional>

namespace vortel
{
    /** What the scanner has found and the message thread has not taken yet. Guarded by lock,
        which is held only to append or swap, never while a file is read. */
    struct ScanHandOver
    {
        juce::CriticalSection lock;
        juce::Array<PresetEntry> presets;
        juce::Array<FolderEntry> folders;
        juce::Array<ScanStamp> stamps;
        bool foldersReady = false;  // the lists are to be rebuilt from what follows
        bool scanUnchanged = false; // nothing on disk changed: keep the lists
        bool scanFinished = false;
        int generation = 0;         // the scan that wrote the block

        // Set while a merge is queued on the message thread, so one message serves many pieces.
        std::atomic<bool> mergeQueued { false };

        void reset (int newGeneration);
    };

    /** Everything one scan needs, copied from the library before the scan starts. */
    struct ScanJob
    {
        PresetLayout layout;
        juce::StringArray excludedNames;
        juce::StringArray favoriteKeys;
        juce::Array<ScanStamp> previousStamps;
        bool locationsUnchanged = false;
        int generation = 0;
        int pauseMs = 3; // after each preset, so the message thread can merge and repaint
    };

    class PresetScanner : private juce::Thread
    {
    public:
        /** announce is called on the scanner thread after each hand-over. */
        PresetScanner (ScanHandOver& handOver, std::function<void()> announce);
        ~PresetScanner() override;

        /** Starts a scan; the previous one must have been stopped. */
        void start (ScanJob job);

        /** Asks the scan to end and waits until it has; a scan ends between two files. */
        void stop();

    private:
        void run() override;
        void publish (const std::function<void()>& change);

        ScanHandOver& handOver;
        const std::function<void()> announce;
        ScanJob job;
    };
}
