#include "PluginNotifications.h"
#include "engine/MakerSettingsKeys.h"
#include "engine/SafeFile.h"
#include <cstdlib>

namespace vortel
{
    PluginNotifications::PluginNotifications (const juce::String& name, const juce::String& address, DownloadLimits l)
        : juce::Thread ("QuillmerePN"),
          productName (name),
          serverAddress (address),
          limits (l)
    {
        addNotificationBatch ({});
    }

    PluginNotifications::~PluginNotifications()
    {
        signalThreadShouldExit();
        download.cancel();
        notify();
        waitForThreadToExit (-1);
    }

    juce::String PluginNotifications::getRequestAddress() const
    {
        return serverAddress + productName + notification::documentExtension;
    }

    bool PluginNotifications::areSwitchedOn()
    {
        settings.loadCompanySettings();
        return settings.getCompanyBool (tamborell::makerKeys::notifications, true);
    }

    void PluginNotifications::checkAndStart()
    {
        if (isThreadRunning())
            return;

        addNotificationBatch ({});
        settings.loadProductSettings();

        if (! areSwitchedOn())
            return;

        // Fixed here, so that the thread never uses the settings store.
        cacheFile = juce::File (settings.getNewsFile());

        if (cacheFile == juce::File() || ! cacheFile.existsAsFile())
        {
            tamborell::createEmptyFile (cacheFile);
        }
        else
        {
            const auto ageHours = (double) (juce::Time::currentTimeMillis() - cacheFile.getLastModificationTime().toMilliseconds()) * 0.001 / 3600.0;

            if (ageHours <= maxCacheAgeHours)
                readNotificationFile();
        }

        if (std::getenv (notification::offEnvironmentVariable) == nullptr)
            startThread();
    }

    void PluginNotifications::run()
    {
        const auto body = download.fetch (getRequestAddress(), limits, [this] { return threadShouldExit(); });

        if (! body.has_value() || threadShouldExit())
            return;

        const auto text = juce::String::fromUTF8 (static_cast<const char*> (body->getData()), (int) body->getSize());
        auto notice = parseNotificationDocument (text);

        // Only a reply the plug-in accepts replaces the cache; anything else leaves the old one
        // and its notice in place.
        if (! notice.has_value())
            return;

        if (cacheFile != juce::File())
            tamborell::replaceFileAtomically (cacheFile, withCrLfLineEnds (text));

        publish (std::move (notice));
    }

    void PluginNotifications::readNotificationFile()
    {
        const auto text = tamborell::readSmallTextFile (cacheFile);
        publish (text.has_value() ? parseNotificationDocument (*text) : std::nullopt);
    }

    void PluginNotifications::publish (std::optional<NotificationNotice> notice)
    {
        if (threadShouldExit())
            return;

        newCount = (notice.has_value() && notice->isNew) ? 1 : 0;
        addNotificationBatch (notice.has_value() ? std::move (notice->records) : juce::Array<NotificationRecord>());
    }

    void PluginNotifications::addNotificationBatch (juce::Array<NotificationRecord>&& records)
    {
        auto batch = std::make_unique<juce::Array<NotificationRecord>> (std::move (records));
        records.clear();

        const juce::ScopedLock sl (lock);
        newestBatch = batches.add (batch.release());
    }

    int PluginNotifications::getNumNotifications() const
    {
        const juce::ScopedLock sl (lock);
        return newestBatch != nullptr ? newestBatch->size() : 0;
    }

    juce::Array<NotificationRecord> PluginNotifications::getNewestBatch() const
    {
        const juce::ScopedLock sl (lock);
        return newestBatch != nullptr ? *newestBatch : juce::Array<NotificationRecord>();
    }
}
