// The notification document, the version comparison, the address rule, and whole downloads
// against a loopback server: what each reply leaves in the cache, the batch and the unread count.
#include "LoopbackServer.h"
#include "engine/MakerSettingsKeys.h"
#include "engine/SafeFile.h"
#include "engine/VortelSettings.h"
#include "notifications/PluginNotifications.h"
#include "tests/engine/HostileXmlShapes.h"
#include <gtest/gtest.h>
#include <cstdlib>

using tamborell::test::LoopbackServer;
using namespace vortel;

namespace
{
    // The text has bare LF line ends, so a cache written with CR LF can be told from the reply as
    // sent. The default tag carries the marker "NEW", which raises the unread count.
    juce::String document (const juce::String& version, const juce::String& tag = "update NEW")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuillmereNotice version=\"" + version
             + "\" tag=\"" + tag + "\">\n</QuillmereNotice>\n";
    }

    juce::File cacheFile() { return juce::File (VortelSettings().getNewsFile()); }

    // A missing file reads as an empty string in JUCE, so comparing with "" also covers the case
    // of no cache at all.
    juce::String cacheText() { return cacheFile().loadFileAsString(); }

    // The test environment keeps every instance offline; these tests switch it back on for
    // instances that talk to their own loopback server only.
    struct ScopedOnline
    {
        ScopedOnline() { unsetenv (notification::offEnvironmentVariable); }
        // The environment belongs to the whole process, so the switch is set again whatever it was
        // before. Instances made by a test must be gone by then.
        ~ScopedOnline() { setenv (notification::offEnvironmentVariable, "1", 1); }
    };

    // The deadline covers a whole download. The tests wait up to 10000 ms for the thread, four
    // times as long, so a wait that runs out points to a thread that hangs.
    DownloadLimits quickLimits()
    {
        DownloadLimits limits;
        limits.connectionTimeoutMs = 1000;
        limits.deadlineMs = 2500;
        return limits;
    }

    LoopbackServer::Handler answer (int status, const juce::String& statusText, const juce::String& body)
    {
        // The strings are captured by value, because the server keeps the handler and calls it on
        // its own thread after this function has returned.
        return [=] (juce::StreamingSocket& client, const LoopbackServer::Request&, const auto&)
        {
            LoopbackServer::reply (client, status, statusText, body);
        };
    }

    // Version 1.9.0 is newer than the 1.7.0 that these tests treat as the running version, and the
    // tag lacks "NEW". Read at start it therefore gives one record and leaves the unread count at
    // 0, which is how the tests recognise that the old cache is still in force.
    const juce::String oldCache = "<QuillmereNotice version=\"1.9.0\" tag=\"update\"/>";
}

//==============================================================================
TEST (NotificationVersions, ComparePartByPartAsAtolReadsThem)
{
    const struct { const char* a; const char* b; bool newer; } cases[] = {
        { "1.7.1", "1.7.0", true },
        { "1.10.0", "1.7.0", true },
        { "2", "1.7.0", true },
        { "1.7.0.1", "1.7.0", true },
        { "1.7", "1.7.0", false },
        { "1.7.0", "1.7.0", false },
        { "1.6.9", "1.7.0", false },
        { "1.7.0", "1.7.1", false },
        { "1.8beta", "1.7.0", true },     // a non-numeric tail is dropped: 8
        { "beta", "1.7.0", false },       // letters alone read as 0
        { "", "1.7.0", false },
        { "", "", false },
        { "1..8", "1.0.7", true },        // the empty part is 0, the third decides
        { " +2", "1", true },
        { "-1", "0", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isNewerVersion (c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST (NotificationDocument, AnnouncesOnlyANewerPlainVersionUnderItsOwnRoot)
{
    const auto notice = parseNotificationDocument (document ("1.8.0"));
    ASSERT_TRUE (notice.has_value());
    ASSERT_EQ (notice->records.size(), 1);
    EXPECT_EQ (notice->records[0].title, "New Version Available: v.1.8.0");
    EXPECT_EQ (notice->records[0].message, "Log in to your account to download the new version.");
    EXPECT_EQ (notice->records[0].link, "https://www.quillmere.com/account/?source=pni");
    EXPECT_EQ (notice->records[0].tag, "update NEW");
    EXPECT_TRUE (notice->isNew);

    // There are three outcomes: accepted with a record, accepted with none because the version is
    // not newer, and refused with no result. The root name and the marker are matched with their
    // case, the word "error" in any case. "1.8beta" is refused here although the version
    // comparison alone would read it as 1.8.
    const struct { const char* name; juce::String text; bool accepted; int records; bool isNew; } cases[] = {
        { "same version", document ("1.7.0"), true, 0, false },
        { "older version", document ("1.6.9"), true, 0, false },
        { "marker in another case", document ("1.8.0", "update new"), true, 1, false },
        { "no tag", "<QuillmereNotice version=\"2.0\"/>", true, 1, false },
        { "other root", "<SomethingElse version=\"2.0\" tag=\"NEW\"/>", false, 0, false },
        { "root in another case", "<quillmerenotice version=\"2.0\" tag=\"NEW\"/>", false, 0, false },
        { "no version", "<QuillmereNotice tag=\"NEW\"/>", false, 0, false },
        { "version with letters", document ("1.8beta"), false, 0, false },
        { "version with an empty part", document ("1..8"), false, 0, false },
        { "error in the text", document ("1.8.0", "Server ERROR"), false, 0, false },
        { "not XML", "Service unavailable", false, 0, false },
        { "cut off", "<QuillmereNotice version=\"2.0\"", false, 0, false },
        { "empty", "", false, 0, false },
    };

    for (const auto& c : cases)
    {
        const auto result = parseNotificationDocument (c.text);
        ASSERT_EQ (result.has_value(), c.accepted) << c.name;

        // For a refused document there is nothing to look into, so the last two columns of those
        // cases are not used.
        if (result.has_value())
        {
            EXPECT_EQ (result->records.size(), c.records) << c.name;
            EXPECT_EQ (result->isNew, c.isNew) << c.name;
        }
    }
}

TEST (NotificationDocument, HostileShapesGiveNoNoticeAndRealOnesDo)
{
    // The root is a valid notice for a newer version, so a shape that parses must yield one
    // record, and a missing record shows that the shape was refused.
    const hostileXml::Root root { "QuillmereNotice", "version=\"1.8.0\"" };

    for (const auto& shape : hostileXml::shapes)
    {
        if (shape.floodsNames)
            continue; // refused by size alone, far above what a download may carry

        const auto text = shape.make (root);
        const auto notice = parseNotificationDocument (juce::String::fromUTF8 (text.data(), (int) text.size()));
        // A document that is accepted but holds no record counts as not loaded, the same as a
        // refused one.
        EXPECT_EQ (notice.has_value() && notice->records.size() == 1, shape.loads) << shape.name;
    }
}

TEST (NotificationDocument, CacheTextGetsCrLfLineEndsOnce)
{
    EXPECT_EQ (withCrLfLineEnds ("a\nb\n"), "a\r\nb\r\n");
    EXPECT_EQ (withCrLfLineEnds ("a\r\nb\r\n"), "a\r\nb\r\n");
    // In mixed text the bare LF gains a CR and the existing pair stays as it is. The last case
    // shows that a CR on its own is left alone.
    EXPECT_EQ (withCrLfLineEnds ("a\r\nb\nc"), "a\r\nb\r\nc");
    EXPECT_EQ (withCrLfLineEnds (juce::String::fromUTF8 ("\n\n\xc3\xa9")), juce::String ("\r\n\r\n") + juce::String::fromUTF8 ("\xc3\xa9"));
    EXPECT_EQ (withCrLfLineEnds ("\r"), "\r");
}

TEST (NotificationAddress, HttpsAnywhereHttpOnlyOnLoopback)
{
    const struct { const char* address; bool mustBeHttps; bool permitted; } cases[] = {
        { "https://www.quillmere.com/notifications/Tamborell.qmn", false, true },
        { "HTTPS://example.com", true, true },
        { "http://127.0.0.1:8080/x.qmn", false, true },
        { "http://127.3.4.5/x", false, true },
        { "http://localhost:1/x", false, true },
        { "http://[::1]:8/x", false, true },
        { "http://127.0.0.1:8080/x.qmn", true, false },   // a redirect from https
        { "http://www.quillmere.com/x.qmn", false, false },
        { "http://127.0.0.1.example.com/x", false, false },
        { "http://127.0.0.1@example.com/x", false, false },
        { "http://128.0.0.1/x", false, false },
        { "ftp://127.0.0.1/x", false, false },
        { "file:///etc/passwd", false, false },
        { "https:///nohost", false, false },
        { "www.quillmere.com", false, false },
        { "", false, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isPermittedAddress (c.address, c.mustBeHttps), c.permitted) << c.address;
}

//==============================================================================
class NotificationDownloads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cache file is shared by all these tests, and a fresh one would be read as soon as an
        // instance starts.
        cacheFile().deleteFile();
        VortelSettings().writeCompanyInt (tamborell::makerKeys::notifications, 1);
    }

    void TearDown() override { cacheFile().deleteFile(); }

    // As a member this goes online before SetUp and offline after TearDown, so the instances local
    // to a test body have been destroyed by the time the switch is set again.
    ScopedOnline online;
};

TEST_F (NotificationDownloads, EachReplyLeavesTheCacheBatchAndCountAsItShould)
{
    const juce::String lfDocument = document ("1.8.0");
    const juce::String crlfDocument = withCrLfLineEnds (document ("1.9.0", "update"));
    // The padding is empty elements of four bytes, so 200 KiB takes 51200 of them. The result is
    // well formed, with a newer version and the marker; were it accepted, both the cache and the
    // unread count would change.
    const auto bodyOf = [] (int size) { return "<QuillmereNotice version=\"2.0\" tag=\"NEW\">" + juce::String::repeatedString ("<a/>", size / 4) + "</QuillmereNotice>"; };
    const auto bigBody = bodyOf (2 * 1024 * 1024);
    const auto overCap = bodyOf (200 * 1024); // a document the parser would take, were it not too long

    // An expected 1 and 0 beside oldCache means that the reply was refused and the single record
    // is the one read from the cache at start. An accepted reply replaces both: "the same version"
    // leaves no record, since the reply's empty batch takes the place of the cached notice.
    const struct
    {
        const char* name;
        LoopbackServer::Handler handler;
        juce::String expectedCache;  // the old cache stays unless a reply is accepted
        int records;
        int newCount;
    } cases[] = {
        { "newer version with the marker, LF line ends", answer (200, "OK", lfDocument), withCrLfLineEnds (lfDocument), 1, 1 },
        { "newer version, CR LF kept", answer (200, "OK", crlfDocument), crlfDocument, 1, 0 },
        { "the same version", answer (200, "OK", document ("1.7.0")), withCrLfLineEnds (document ("1.7.0")), 0, 0 },
        { "a body with Error", answer (200, "OK", document ("1.8.0", "Error")), oldCache, 1, 0 },
        { "a 404 page", answer (404, "Not Found", "<html><body>Not here</body></html>"), oldCache, 1, 0 },
        { "a 404 carrying a document", answer (404, "Not Found", document ("3.0")), oldCache, 1, 0 },
        { "a 2 MiB body", answer (200, "OK", bigBody), oldCache, 1, 0 },
        { "200 KiB", answer (200, "OK", overCap), oldCache, 1, 0 },
        { "200 KiB with no length announced", [overCap] (juce::StreamingSocket& client, const auto&, const auto&)
          {
              // With no length in the head, the size shows only as the bytes come in, so the limit
              // must hold while reading and not just against the header.
              const juce::String head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
              LoopbackServer::writeAll (client, head) && LoopbackServer::writeAll (client, overCap);
          }, oldCache, 1, 0 },
        { "garbage", answer (200, "OK", "\x01\x02<<<>>>&&&"), oldCache, 1, 0 },
        { "another root", answer (200, "OK", "<Other version=\"3.0\"/>"), oldCache, 1, 0 },
        { "a body shorter than announced", [] (juce::StreamingSocket& client, const auto&, const auto&)
          {
              // The head promises 500 bytes and the connection closes long before that. What did
              // arrive must not be taken for a whole document, even though its version would be
              // newer.
              const juce::String head = "HTTP/1.1 200 OK\r\nContent-Length: 500\r\nConnection: close\r\n\r\n";
              client.write (head.toRawUTF8(), head.length());
              client.write ("<QuillmereNotice version=\"3.0\"/>", 33);
          }, oldCache, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Written again for each case, since an accepted reply overwrites it. The new file is also
        // fresh, so the instance reads it at start.
        ASSERT_TRUE (tamborell::replaceFileAtomically (cacheFile(), oldCache));

        LoopbackServer server (c.handler);
        // If the listener could not be opened there is no valid port, and the case would test
        // nothing.
        ASSERT_GT (server.getPort(), 0);

        PluginNotifications notifications ("Tamborell", server.address(), quickLimits());
        notifications.checkAndStart();
        // The cache, the batch and the count are settled once the download thread has ended, so
        // they are read after this wait.
        ASSERT_TRUE (notifications.waitForThreadToExit (10000));

        const auto requests = server.requests();
        // One request also for the refused replies: a failure is not tried again.
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].method, "POST");
        EXPECT_EQ (requests[0].path, "/Tamborell.qmn");

        EXPECT_EQ (cacheText(), c.expectedCache);
        EXPECT_EQ (notifications.getNumNotifications(), c.records);
        EXPECT_EQ (notifications.newCount.load(), c.newCount);
    }
}

TEST_F (NotificationDownloads, RedirectsAreFollowedOnlyToPermittedAddresses)
{
    const auto redirectTo = [] (const juce::String& target)
    {
        // The path tells the first request from a followed one: the original address gets the
        // redirect, any other gets the document.
        return [target] (juce::StreamingSocket& client, const LoopbackServer::Request& request, const auto&)
        {
            if (request.path == "/Tamborell.qmn")
                LoopbackServer::reply (client, 302, "Found", juce::MemoryBlock(), "Location: " + target + "\r\n");
            else
                LoopbackServer::reply (client, 200, "OK", document ("1.8.0"));
        };
    };

    {
        // The target has no host, so it must be resolved against the address that sent it, which
        // brings the second request to this same server.
        LoopbackServer server (redirectTo ("/moved/Tamborell.qmn"));
        PluginNotifications notifications ("Tamborell", server.address(), quickLimits());
        notifications.checkAndStart();
        ASSERT_TRUE (notifications.waitForThreadToExit (10000));

        const auto requests = server.requests();
        ASSERT_EQ (requests.size(), 2u);
        EXPECT_EQ (requests[1].path, "/moved/Tamborell.qmn");
        EXPECT_EQ (notifications.getNumNotifications(), 1);
        EXPECT_EQ (cacheText(), withCrLfLineEnds (document ("1.8.0")));
    }

    // The accepted redirect above has written a cache. Left in place, it would give the next
    // instances a record at start, and the zero expected below would fail.
    cacheFile().deleteFile();

    for (const auto* target : { "http://www.quillmere.com/Tamborell.qmn", "file:///etc/hostname", "ftp://127.0.0.1/x" })
    {
        SCOPED_TRACE (target);
        LoopbackServer server (redirectTo (target));
        PluginNotifications notifications ("Tamborell", server.address(), quickLimits());
        notifications.checkAndStart();
        ASSERT_TRUE (notifications.waitForThreadToExit (10000));

        // The server saw the first request and the redirect was not followed. With no earlier
        // cache to fall back on, neither a record nor a file may appear.
        EXPECT_EQ (server.requests().size(), 1u);
        EXPECT_EQ (notifications.getNumNotifications(), 0);
        EXPECT_EQ (cacheText(), "");
    }

    // A server that redirects forever is left after the fifth hop.
    LoopbackServer loop ([] (juce::StreamingSocket& client, const auto&, const auto&)
                         { LoopbackServer::reply (client, 302, "Found", juce::MemoryBlock(), "Location: /again\r\n"); });
    PluginNotifications notifications ("Tamborell", loop.address(), quickLimits());
    notifications.checkAndStart();
    ASSERT_TRUE (notifications.waitForThreadToExit (10000));
    // The first request and five followed redirects make six.
    EXPECT_EQ (loop.requests().size(), 6u);
}

TEST_F (NotificationDownloads, NoServerAndAnInsecureBaseLeaveEverythingAsItWas)
{
    ASSERT_TRUE (tamborell::replaceFileAtomically (cacheFile(), oldCache));

    int closedPort = 0;
    {
        LoopbackServer server (answer (200, "OK", ""));
        // The server is closed at the end of this block, which leaves a port number that was free
        // a moment ago and has no listener, so connecting to it fails.
        closedPort = server.getPort();
    }

    for (const auto& address : { "http://127.0.0.1:" + juce::String (closedPort) + "/", juce::String ("http://www.quillmere.com/") })
    {
        SCOPED_TRACE (address);
        // The first address fails when connecting; the second is plain http to a public host and
        // is not permitted. The wait below also succeeds when no thread was started.
        PluginNotifications notifications ("Tamborell", address, quickLimits());
        notifications.checkAndStart();
        ASSERT_TRUE (notifications.waitForThreadToExit (10000));
        EXPECT_EQ (cacheText(), oldCache);
        EXPECT_EQ (notifications.getNumNotifications(), 1); // the fresh cache, read at start
    }
}

TEST_F (NotificationDownloads, SwitchedOffMeansNoRequestAndNoCache)
{
    LoopbackServer server (answer (200, "OK", document ("1.8.0")));

    // The key the options menu's tick reads is the one that switches the download off.
    ASSERT_TRUE (VortelSettings().writeCompanyInt ("QM-pn1", 0));

    {
        PluginNotifications notifications ("Tamborell", server.address(), quickLimits());
        notifications.checkAndStart();
        EXPECT_FALSE (notifications.isThreadRunning());
        EXPECT_EQ (notifications.getNumNotifications(), 0);
    }

    // A request that should not happen can only be ruled out by giving it time to arrive before
    // the log is read.
    juce::Thread::sleep (200);
    EXPECT_TRUE (server.requests().empty());
    EXPECT_FALSE (cacheFile().exists());

    // The environment's switch keeps an instance offline even where the settings say on; a
    // fresh cache is still shown.
    ASSERT_TRUE (VortelSettings().writeCompanyInt ("QM-pn1", 1));
    ASSERT_TRUE (tamborell::replaceFileAtomically (cacheFile(), oldCache));
    // This needs no undoing, as the fixture's online member sets the same value when the test
    // ends.
    setenv (notification::offEnvironmentVariable, "1", 1);

    {
        PluginNotifications notifications ("Tamborell", server.address(), quickLimits());
        notifications.checkAndStart();
        // No thread runs, yet the record is there: reading the cache at start does not depend on
        // the download.
        EXPECT_FALSE (notifications.isThreadRunning());
        EXPECT_EQ (notifications.getNumNotifications(), 1);
    }

    juce::Thread::sleep (200);
    EXPECT_TRUE (server.requests().empty());
}

TEST_F (NotificationDownloads, AFreshCacheIsReadAtStartAndAStaleOneIsNot)
{
    // The server is held until the checks are made, so that only the start can have parsed.
    std::atomic<bool> release { false };
    // The handler uses the flag by reference on the server's thread, so the flag is atomic and
    // declared before the server, which makes it outlive that thread. Checking shouldStop lets the
    // server end when an assertion leaves the test while the reply is still held.
    LoopbackServer server ([&] (juce::StreamingSocket& client, const auto&, const auto& shouldStop)
                           {
                               while (! release && ! shouldStop())
                                   juce::Thread::sleep (5);

                               LoopbackServer::reply (client, 200, "OK", document ("1.7.5", "update"));
                           });

    // The two ages lie one hour on either side of 36 hours.
    const struct { double ageHours; int recordsAtStart; } cases[] = { { 35.0, 1 }, { 37.0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ageHours);
        // Set back before the new instance starts, or the second round's reply would go out at
        // once. The checks up to the release must fit into the 2500 ms deadline.
        release = false;
        ASSERT_TRUE (tamborell::replaceFileAtomically (cacheFile(), oldCache));
        // The age is taken from the file's modification time, so it is changed after the write,
        // which would otherwise set it to now.
        ASSERT_TRUE (cacheFile().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (c.ageHours)));

        PluginNotifications notifications ("Tamborell", server.address(), quickLimits());
        notifications.checkAndStart();
        EXPECT_EQ (notifications.getNumNotifications(), c.recordsAtStart);
        // A fresh cache does not save the download: the thread runs in both rounds.
        EXPECT_TRUE (notifications.isThreadRunning());

        // A stale cache is still replaced by the download.
        release = true;
        ASSERT_TRUE (notifications.waitForThreadToExit (10000));
        EXPECT_EQ (cacheText(), withCrLfLineEnds (document ("1.7.5", "update")));
        ASSERT_EQ (notifications.getNumNotifications(), 1);
        // The downloaded 1.7.5 takes the place of the cached 1.9.0. A reply is measured against
        // the running version, not against what the cache held.
        EXPECT_EQ (notifications.getNewestBatch()[0].title, "New Version Available: v.1.7.5");
    }
}

TEST_F (NotificationDownloads, ASlowServerIsLeftAtTheDeadline)
{
    ASSERT_TRUE (tamborell::replaceFileAtomically (cacheFile(), oldCache));

    // Headers at once, then a trickle fast enough that the connection never times out.
    LoopbackServer server ([] (juce::StreamingSocket& client, const auto&, const auto& shouldStop)
                           {
                               const juce::String head = "HTTP/1.1 200 OK\r\nContent-Length: 60000\r\n\r\n";
                               client.write (head.toRawUTF8(), head.length());

                               // 45 bytes every 20 ms is about 2250 a second, so the announced
                               // 60000 would take over 26 seconds and the body cannot be complete
                               // by the deadline. A short write means that the client has gone,
                               // and ends the loop.
                               while (! shouldStop() && client.write ("<!--xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx-->", 45) == 45)
                                   juce::Thread::sleep (20);
                           });

    auto limits = quickLimits();
    limits.deadlineMs = 1500;
    PluginNotifications notifications ("Tamborell", server.address(), limits);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    notifications.checkAndStart();
    ASSERT_TRUE (notifications.waitForThreadToExit (10000));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    // The lower bound, 100 ms under the deadline, shows that the download was not given up early,
    // for example at the 1000 ms connection timeout. The upper one leaves room for a busy machine.
    EXPECT_GE (elapsed, 1400.0);
    EXPECT_LT (elapsed, 4000.0);
    // The part received before the deadline is dropped and the old cache stays.
    EXPECT_EQ (cacheText(), oldCache);
}

TEST_F (NotificationDownloads, RemovingAnInstanceNeverWaitsOnTheServer)
{
    // One server holds the connection with no reply; the other sends headers and then nothing.
    const LoopbackServer::Handler holds[] = {
        [] (juce::StreamingSocket&, const auto&, const auto& shouldStop)
        {
            while (! shouldStop())
                juce::Thread::sleep (5);
        },
        [] (juce::StreamingSocket& client, const auto&, const auto& shouldStop)
        {
            const juce::String head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<Quill";
            client.write (head.toRawUTF8(), head.length());

            while (! shouldStop())
                juce::Thread::sleep (5);
        },
    };

    for (const auto& hold : holds)
    {
        LoopbackServer server (hold);
        DownloadLimits patient;   // the product's own limits: seconds of patience with a server
        // Held by pointer so that its destruction can be started and timed on its own, while the
        // server is still running.
        auto notifications = std::make_unique<PluginNotifications> ("Tamborell", server.address(), patient);
        notifications->checkAndStart();

        // Waits up to a second, 200 times 5 ms, for the request to show in the log.
        for (int i = 0; i < 200 && server.requests().empty(); ++i)
            juce::Thread::sleep (5);

        // The request is logged before the handler runs, so this pause lets the headers go out and
        // the download thread settle into waiting for more.
        juce::Thread::sleep (300);
        ASSERT_EQ (server.requests().size(), 1u);
        ASSERT_TRUE (notifications->isThreadRunning());

        const auto start = juce::Time::getMillisecondCounterHiRes();
        // The destructor has to break off a read that is still waiting. Less than a second shows
        // that it did not sit out the limits meant for a slow server.
        notifications.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    }
}
