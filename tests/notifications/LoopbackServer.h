// A small HTTP server on 127.0.0.1 and a free port, started and ended by a test: it logs each
// request's method and path and answers it with the test's own handler, so that notification
// tests never reach the network.
#pragma once

#include <juce_core/juce_core.h>
#include <cerrno>
#include <csignal>
#include <functional>
#include <mutex>
#include <vector>

namespace tamborell::test
{
    class LoopbackServer : private juce::Thread
    {
    public:
        struct Request
        {
            juce::String method, path;
        };

        /** Writes the reply to the client; it may check shouldStop while it holds a reply back. */
        using Handler = std::function<void (juce::StreamingSocket& client, const Request&, const std::function<bool()>& shouldStop)>;

        explicit LoopbackServer (Handler h) : juce::Thread ("Loopback server"), handler (std::move (h))
        {
            // A client that hangs up mid-reply must end the write, not the test.
            std::signal (SIGPIPE, SIG_IGN);

            if (listener.createListener (0, "127.0.0.1"))
                startThread();
        }

        ~LoopbackServer() override
        {
            signalThreadShouldExit();
            listener.close();
            stopThread (5000);
        }

        int getPort() const { return listener.getBoundPort(); }

        juce::String address() const { return "http://127.0.0.1:" + juce::String (getPort()) + "/"; }

        std::vector<Request> requests() const
        {
            const std::lock_guard<std::mutex> guard (logLock);
            return log;
        }

        /** Writes all of the bytes, however many calls the socket takes; false once the client
            has gone. */
        static bool writeAll (juce::StreamingSocket& client, const void* data, size_t size)
        {
            auto* bytes = static_cast<const char*> (data);
            const auto deadline = juce::Time::getMillisecondCounter() + 5000;

            // The socket may refuse more for a while when the client reads slowly.
            while (size > 0)
            {
                const auto n = client.write (bytes, (int) juce::jmin (size, (size_t) 65536));

                if (n <= 0)
                {
                    if ((errno != EAGAIN && errno != EWOULDBLOCK) || juce::Time::getMillisecondCounter() > deadline || client.waitUntilReady (false, 100) < 0)
                        return false;

                    continue;
                }

                bytes += n;
                size -= (size_t) n;
            }

            return true;
        }

        static bool writeAll (juce::StreamingSocket& client, const juce::String& text)
        {
            return writeAll (client, text.toRawUTF8(), text.getNumBytesAsUTF8());
        }

        /** A whole reply with the status line, a content length and the body. */
        static void reply (juce::StreamingSocket& client, int status, const juce::String& statusText,
                           const juce::MemoryBlock& body, const juce::String& extraHeaders = {})
        {
            const auto head = "HTTP/1.1 " + juce::String (status) + " " + statusText + "\r\n"
                              + "Content-Type: text/xml\r\nConnection: close\r\n"
                              + "Content-Length: " + juce::String ((juce::int64) body.getSize()) + "\r\n"
                              + extraHeaders + "\r\n";
            writeAll (client, head) && writeAll (client, body.getData(), body.getSize());
        }

        static void reply (juce::StreamingSocket& client, int status, const juce::String& statusText, const juce::String& body)
        {
            reply (client, status, statusText, juce::MemoryBlock (body.toRawUTF8(), body.getNumBytesAsUTF8()));
        }

    private:
        void run() override
        {
            while (! threadShouldExit())
            {
                if (listener.waitUntilReady (true, 50) != 1)
                    continue;

                std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

                if (client == nullptr)
                    continue;

                const auto request = readRequest (*client);

                {
                    const std::lock_guard<std::mutex> guard (logLock);
                    log.push_back (request);
                }

                handler (*client, request, [this] { return threadShouldExit(); });
                client->close();
            }
        }

        // The request line and headers, and as much body as the content length says.
        static Request readRequest (juce::StreamingSocket& client)
        {
            juce::MemoryBlock data;
            const auto deadline = juce::Time::getMillisecondCounter() + 2000;

            while (juce::Time::getMillisecondCounter() < deadline)
            {
                const auto text = data.toString();

                if (const auto end = text.indexOf ("\r\n\r\n"); end >= 0)
                {
                    const auto length = text.fromFirstOccurrenceOf ("Content-Length:", false, true).getIntValue();

                    if ((int) data.getSize() >= end + 4 + length)
                        break;
                }

                if (client.waitUntilReady (true, 20) != 1)
                    continue;

                char buffer[1024];
                const auto n = client.read (buffer, (int) sizeof (buffer), false);

                if (n <= 0)
                    break;

                data.append (buffer, (size_t) n);
            }

            const auto requestLine = data.toString().upToFirstOccurrenceOf ("\r\n", false, false);
            return { requestLine.upToFirstOccurrenceOf (" ", false, false),
                     requestLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false) };
        }

        Handler handler;
        juce::StreamingSocket listener;
        mutable std::mutex logLock;
        std::vector<Request> log;
    };
}
