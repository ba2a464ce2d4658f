#include "framework/app/TerminationRequests.h"

#include <array>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

#if JUCE_MAC
#include <dispatch/dispatch.h>
#endif

namespace
{
    constexpr auto numWatchedSignals = std::size (TerminationRequests::watchedSignals);

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    /** Blocks or unblocks the watched signals in the calling thread. */
    void maskWatchedSignals (int how)
    {
        sigset_t signals;
        sigemptyset (&signals);

        for (const auto signal : TerminationRequests::watchedSignals)
            sigaddset (&signals, signal);

        ::pthread_sigmask (how, &signals, nullptr);
    }
#endif
}

#if JUCE_LINUX || JUCE_BSD

namespace
{
    /** The pipe between the signal handler and the message loop. It is made once and kept
        for the life of the process, so a handler that runs on another thread while a watcher
        goes can never write into a closed or reused descriptor. */
    struct RequestPipe
    {
        RequestPipe()
        {
            int ends[2] {};

            if (::pipe (ends) != 0)
                return;

            for (const auto fd : ends)
            {
                ::fcntl (fd, F_SETFD, FD_CLOEXEC);
                ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
            }

            readEnd = ends[0];
            writeEnd = ends[1];
        }

        int readEnd = -1, writeEnd = -1;
    };

    RequestPipe& getRequestPipe()
    {
        static RequestPipe pipe;
        return pipe;
    }

    // The pipe's write end while a watcher listens, else -1: the handler then writes nothing.
    std::atomic<int> requestTarget { -1 };
    static_assert (std::atomic<int>::is_always_lock_free, "the signal handler reads this");

    // Only async-signal-safe calls here: one write, errno kept.
    void writeTerminationRequest (int)
    {
        const auto savedErrno = errno;

        if (const auto fd = requestTarget.load(); fd >= 0)
        {
            const char request = 1;

            // A full pipe already holds an unhandled request, so a failed write loses nothing.
            [[maybe_unused]] const auto written = ::write (fd, &request, 1);
        }

        errno = savedErrno;
    }
}

struct TerminationRequests::Watcher
{
    explicit Watcher (std::function<void()> callback)
        : onRequest (std::move (callback))
    {
        auto& pipe = getRequestPipe();

        // Without a message loop nobody would read the requests, and the signals would
        // no longer end the process at all.
        if (pipe.readEnd < 0 || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return;

        juce::LinuxEventLoop::registerFdCallback (pipe.readEnd, [this] (int fd) {
            char drained[64];

            while (::read (fd, drained, sizeof (drained)) > 0)
            {
            }

            onRequest();
        });

        requestTarget.store (pipe.writeEnd);

        struct sigaction action
        {};
        action.sa_handler = writeTerminationRequest;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;

        for (size_t i = 0; i < numWatchedSignals; ++i)
            ::sigaction (watchedSignals[i], &action, &previous[i]);

        watching = true;
    }

    ~Watcher()
    {
        if (! watching)
            return;

        for (size_t i = 0; i < numWatchedSignals; ++i)
            ::sigaction (watchedSignals[i], &previous[i], nullptr);

        requestTarget.store (-1);
        juce::LinuxEventLoop::unregisterFdCallback (getRequestPipe().readEnd);
    }

    std::function<void()> onRequest;
    std::array<struct sigaction, numWatchedSignals> previous {};
    bool watching = false;
};

#elif JUCE_MAC

struct TerminationRequests::Watcher
{
    explicit Watcher (std::function<void()> callback)
        : onRequest (std::move (callback))
    {
        for (size_t i = 0; i < numWatchedSignals; ++i)
        {
            const auto signal = watchedSignals[i];
            auto source = dispatch_source_create (DISPATCH_SOURCE_TYPE_SIGNAL, (uintptr_t) signal, 0,
                                                  dispatch_get_main_queue());

            if (source == nullptr)
                continue;

            dispatch_set_context (source, this);
            dispatch_source_set_event_handler_f (source, [] (void* context) {
                static_cast<Watcher*> (context)->onRequest();
            });

            // The dispatch source sees the signal only once its default action is off.
            struct sigaction ignore
            {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset (&ignore.sa_mask);
            ::sigaction (signal, &ignore, &previous[i]);

            dispatch_resume (source);
            sources[i] = source;
            watching = true;
        }
    }

    ~Watcher()
    {
        // Runs on the main queue, so no handler is running while the sources go.
        for (size_t i = 0; i < numWatchedSignals; ++i)
        {
            if (sources[i] == nullptr)
                continue;

            ::sigaction (watchedSignals[i], &previous[i], nullptr);
            dispatch_source_cancel (sources[i]);
            dispatch_release (sources[i]);
        }
    }

    std::function<void()> onRequest;
    std::array<dispatch_source_t, numWatchedSignals> sources {};
    std::array<struct sigaction, numWatchedSignals> previous {};
    bool watching = false;
};

#else

// Elsewhere the platform's own shutdown messages reach the application instead.
struct TerminationRequests::Watcher
{
    explicit Watcher (std::function<void()>) {}
    bool watching = false;
};

#endif

TerminationRequests::TerminationRequests (std::function<void()> onRequest)
    : watcher (std::make_unique<Watcher> (std::move (onRequest)))
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // A request held back until now is delivered here: to the handler when the watching has
    // started, else with the signal's previous behaviour.
    maskWatchedSignals (SIG_UNBLOCK);
#endif
}

void TerminationRequests::holdUntilWatched()
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    maskWatchedSignals (SIG_BLOCK);
#endif
}

TerminationRequests::~TerminationRequests() = default;

bool TerminationRequests::isWatching() const noexcept
{
    return watcher->watching;
}
