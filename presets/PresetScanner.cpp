/*
 * Runs one library scan from its own copy of a job and passes the results to the message thread
 * through a shared block. Locations are walked, the finds sorted and their stamps compared with
 * the previous ones; then either "unchanged" goes out, or the folders followed by the presets one
 * at a time. Results leave through publish, which writes under the block's lock, marks the scan's
 * generation and announces afterwards. Call stop before another start, because the running thread
 * reads the job without a lock.
 */
#include "PresetScanner.h"
#include "PresetMetadata.h"
#include "PresetTreeWalk.h"

namespace vortel
{
    void ScanHandOver::reset (int newGeneration)
    {
        const juce::ScopedLock sl (lock);
        presets.clearQuick();
        folders.clearQuick();
        stamps.clearQuick();
        foldersReady = scanUnchanged = scanFinished = false;
        generation = newGeneration;
    }

    PresetScanner::PresetScanner (ScanHandOver& h, std::function<void()> a)
        : juce::Thread ("Preset Browser Scanner"), handOver (h), announce (std::move (a))
    {
    }

    PresetScanner::~PresetScanner()
    {
        // Needed here because the thread still uses job and announce, which are destroyed after
        // this body.
        stop();
    }

    void PresetScanner::start (ScanJob newJob)
    {
        jassert (! isThreadRunning());
        job = std::move (newJob);
        startThread (juce::Thread::Priority::low);
    }

    void PresetScanner::stop()
    {
        signalThreadShouldExit();
        // Wakes the pause between two presets, so that the exit flag is seen at once.
        notify();
        waitForThreadToExit (-1);
    }

    void PresetScanner::publish (const std::function<void()>& change)
    {
        {
            const juce::ScopedLock sl (handOver.lock);
            change();
            handOver.generation = job.generation;
        }

        // Called with the lock released, so a receiver on another thread can take the block
        // without waiting for the callback to return.
        announce();
    }

    void PresetScanner::run()
    {
        const auto shouldStop = [this] { return threadShouldExit(); };
        juce::Array<juce::File> presetFiles, folders;

        for (const auto& location : job.layout.locations)
        {
            if (threadShouldExit())
                return;

            const juce::File root (location.path);

            // A missing location is skipped, while false from the walk means a stop was asked for:
            // the scan then ends without setting scanFinished.
            if (root.isDirectory() && ! collectPresetFiles (root, job.excludedNames, presetFiles, folders, shouldStop))
                return;
        }

        // Directory order is not fixed; sorting gives an unchanged tree the same order in every
        // scan, ready for the stamp comparison.
        std::sort (presetFiles.begin(), presetFiles.end(), comparePresetPaths);
        std::sort (folders.begin(), folders.end(), comparePresetPaths);

        if (threadShouldExit())
            return;

        auto stamps = job.layout.buildScanStamps (presetFiles, folders);

        if (job.locationsUnchanged && stamps == job.previousStamps)
        {
            publish ([this] { handOver.scanUnchanged = handOver.scanFinished = true; });
            return;
        }

        auto folderEntries = job.layout.buildFolderEntries (folders);

        publish ([&]
        {
            handOver.foldersReady = true;
            handOver.stamps = std::move (stamps);
            handOver.folders = std::move (folderEntries);
        });

        for (const auto& file : presetFiles)
        {
            if (threadShouldExit())
                return;

            PresetEntry entry;
            entry.path = file.getFullPathName();
            entry.name = file.getFileNameWithoutExtension();
            entry.favoriteKey = job.layout.getFavoriteKey (file);
            entry.isFavorite = job.favoriteKeys.contains (entry.favoriteKey);

            const auto metadata = readPresetMetadata (file);
            entry.rating = metadata.rating;
            entry.tags = metadata.tags;
            entry.author = metadata.author;

            if (threadShouldExit())
                return;

            job.layout.classifyPreset (entry);
            // Classify first: the entry is moved away here.
            publish ([&] { handOver.presets.add (std::move (entry)); });

            if (job.pauseMs > 0)
                wait (job.pauseMs);
        }

        publish ([this] { handOver.scanFinished = true; });
    }
}
