#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

namespace newstest
{
    /** What the server answers to every request. */
    struct Reply
    {
        int status = 200;
        juce::String body {};
        juce::String location {};   // sent as a Location header when not empty
        int delayMs = 0;            // before anything is sent
        int trickleBytes = 0;       // > 0: no length, the body in pieces of this size ...
        int trickleIntervalMs = 0;  // ... one piece per interval
        bool endless = false;       // trickle blanks after the body until the client leaves
        bool endlessHeader = false; // trickle one header line that never ends, instead of a body
        bool held = false;          // a 200 reply whose body waits for releaseHeldReplies() (or the
                                    // server's end); meanwhile head and blanks keep the connection lively
    };

    /** A small HTTP server on 127.0.0.1 for the news tests: every connection gets the
        current reply, on a thread of its own, and every request line is recorded. */
    class LocalFeedServer
    {
    public:
        LocalFeedServer()
        {
            // A client that leaves mid-reply must not end the test program.
            std::signal (SIGPIPE, SIG_IGN);

            if (! listener.createListener (0, "127.0.0.1"))
                return;

            port = listener.getBoundPort();
            acceptor = std::thread ([this] { acceptLoop(); });
        }

        ~LocalFeedServer()
        {
            stopping = true;

            if (acceptor.joinable())
                acceptor.join();

            listener.close();

            // The acceptor is gone, so no connection is added any more; the connections take
            // the lock themselves, so they are joined without it.
            std::vector<std::thread> running;

            {
                std::lock_guard<std::mutex> guard (lock);
                running.swap (connections);
            }

            for (auto& connection : running)
                connection.join();
        }

        bool isListening() const noexcept { return port > 0; }

        juce::String getBaseAddress() const { return "http://127.0.0.1:" + juce::String (port); }

        void setReply (Reply newReply)
        {
            std::lock_guard<std::mutex> guard (lock);
            reply = std::move (newReply);
        }

        juce::StringArray getRequestLines()
        {
            std::lock_guard<std::mutex> guard (lock);
            return requestLines;
        }

        /** Waits until `count` requests have come in; false when they have not after a minute
            (a cap that only a failing test reaches). */
        bool waitForRequests (int count)
        {
            std::unique_lock<std::mutex> guard (lock);
            return changed.wait_for (guard, std::chrono::minutes (1), [&] { return requestLines.size() >= count; });
        }

        int getNumFinishedReplies() const noexcept { return finishedReplies.load(); }

        /** Lets held replies (and every later one) go out. */
        void releaseHeldReplies() noexcept { released = true; }

    private:
        void acceptLoop()
        {
            while (! stopping.load())
            {
                if (listener.waitUntilReady (true, 20) != 1)
                    continue;

                std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

                if (client == nullptr)
                    continue;

                std::lock_guard<std::mutex> guard (lock);
                connections.emplace_back ([this, socket = std::shared_ptr<juce::StreamingSocket> (std::move (client))] {
                    serve (*socket);
                });
            }
        }

        juce::String readRequestLine (juce::StreamingSocket& socket)
        {
            juce::MemoryBlock received;
            char byte = 0;

            while (! stopping.load() && received.getSize() < 8192)
            {
                const auto ready = socket.waitUntilReady (true, 20);

                if (ready < 0)
                    break;

                if (ready == 0)
                    continue;

                if (socket.read (&byte, 1, false) != 1)
                    break;

                received.append (&byte, 1);

                if (received.toString().endsWith ("\r\n\r\n"))
                    break;
            }

            return received.toString().upToFirstOccurrenceOf ("\r\n", false, false);
        }

        bool sendText (juce::StreamingSocket& socket, const juce::String& text)
        {
            const auto size = (int) text.getNumBytesAsUTF8();
            return size == 0 || socket.write (text.toRawUTF8(), size) == size;
        }

        /** Sleeps up to ms, in small steps so a stopping server does not wait. */
        void pause (int ms)
        {
            for (int waited = 0; waited < ms && ! stopping.load(); waited += 5)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        void serve (juce::StreamingSocket& socket)
        {
            const auto requestLine = readRequestLine (socket);
            Reply current;

            {
                std::lock_guard<std::mutex> guard (lock);
                requestLines.add (requestLine);
                current = reply;
            }

            changed.notify_all();

            if (current.held)
            {
                // JSON allows blanks before the value: they keep the client's stall detection
                // quiet for as long as the reply is held.
                if (! sendText (socket, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"))
                    return;

                while (! released.load() && ! stopping.load())
                {
                    if (! sendText (socket, juce::String::repeatedString (" ", 32)))
                        return;

                    pause (20);
                }

                if (sendText (socket, current.body))
                    ++finishedReplies;

                return;
            }

            pause (current.delayMs);

            juce::String head;
            head << "HTTP/1.1 " << current.status << (current.status == 200 ? " OK" : " Other") << "\r\n"
                 << "Content-Type: application/json\r\n"
                 << "Connection: close\r\n";

            if (current.endlessHeader)
            {
                if (! sendText (socket, "HTTP/1.1 200 OK\r\nX-Pad: "))
                    return;

                while (! stopping.load() && sendText (socket, juce::String::repeatedString ("a", current.trickleBytes)))
                    pause (current.trickleIntervalMs);

                return;
            }

            if (current.location.isNotEmpty())
                head << "Location: " << current.location << "\r\n";

            if (current.trickleBytes <= 0)
                head << "Content-Length: " << (int) current.body.getNumBytesAsUTF8() << "\r\n";

            head << "\r\n";

            if (! sendText (socket, head))
                return;

            if (current.trickleBytes <= 0)
            {
                sendText (socket, current.body);
            }
            else
            {
                auto rest = current.body;

                while (! stopping.load() && (rest.isNotEmpty() || current.endless))
                {
                    const auto piece = rest.isNotEmpty() ? rest.substring (0, current.trickleBytes)
                                                         : juce::String::repeatedString (" ", current.trickleBytes);
                    rest = rest.substring (piece.length());

                    if (! sendText (socket, piece))
                        return;

                    pause (current.trickleIntervalMs);
                }
            }

            ++finishedReplies;
        }

        juce::StreamingSocket listener;
        int port = 0;
        std::atomic<bool> stopping { false };
        std::atomic<bool> released { false };
        std::atomic<int> finishedReplies { 0 };
        std::thread acceptor;
        std::mutex lock;
        std::condition_variable changed; // a request came in
        std::vector<std::thread> connections;
        Reply reply;
        juce::StringArray requestLines;
    };
}
