// Keeps the plug-in informed of newer versions. When the maker-wide switch is on, each instance
// fetches its product's notification document once, on a thread of its own, keeps the last
// accepted one in a cache file and turns it into a batch of records for the notification list.
// A fresh cache is read at start, so the notice is there before the download ends. Failures are
// silent: the previous cache and notice stay.
#pragma once

#include "NotificationDocument.h"
#include "NotificationDownload.h"
#include "NotificationProtocol.h"
#include "engine/VortelSettings.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <memory>

namespace vortel
{
    class PluginNotifications : public juce::Thread
    {
    public:
        /** A cache older than this is not read at start; the download still runs. */
        static constexpr double maxCacheAgeHours = 36.0;

        explicit PluginNotifications (const juce::String& productName,
                                      const juce::String& serverAddress = notification::serverAddress,
                                      DownloadLimits limits = {});

        /** Stops the download at once (the stream is cancelled) and waits for the thread. */
        ~PluginNotifications() override;

        /** Called once when the processor is built: reads a fresh cache and starts the download,
            unless the switch is off or a download already runs. */
        void checkAndStart();

        /** Parses the cache file into a new batch. */
        void readNotificationFile();

        /** Makes the records the newest batch; the array is left empty. */
        void addNotificationBatch (juce::Array<NotificationRecord>&& records);

        int getNumNotifications() const;

        /** A copy of the newest batch's records. */
        juce::Array<NotificationRecord> getNewestBatch() const;

        /** The address the document is fetched from. */
        juce::String getRequestAddress() const;

        /** Whether the maker-wide switch is on, read fresh from its file. */
        bool areSwitchedOn();

        /** 1 while an announced new version has not been looked at in the list, else 0. */
        std::atomic<int> newCount { 0 };

        const juce::String productName;

    private:
        void run() override;
        void publish (std::optional<NotificationNotice> notice);

        const juce::String serverAddress;
        const DownloadLimits limits;
        VortelSettings settings;
        juce::File cacheFile;
        NotificationDownload download;

        // Batches are only appended and never changed, so a copy of the newest needs the lock
        // only while it is taken.
        mutable juce::CriticalSection lock;
        juce::OwnedArray<juce::Array<NotificationRecord>> batches;
        juce::Array<NotificationRecord>* newestBatch = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNotifications)
    };
}
