#pragma once

#include <juce_events/juce_events.h>

#include <csignal>
#include <functional>
#include <memory>

/** Turns the termination requests that a desktop session or a terminal sends (SIGTERM at a
    logout or from `kill`, SIGINT from Ctrl-C, SIGHUP when the terminal or the session that
    started the app goes) into one call on the message thread, so the stand-alone app can end
    the way it ends when its window is closed, instead of dying on the signal.

    The signal handler does nothing but write one byte into a pipe. On Linux the message
    loop watches the pipe's other end among its file descriptors; on macOS a dispatch source
    on the main queue receives the signal. Neither needs a timer or a thread of its own: the
    message thread wakes only when a request has arrived. Requests that arrive together are
    handled by one call.

    A request that comes before the watching starts is not lost when the process has called
    holdUntilWatched() first: it waits, and the watching then takes it.

    Only one instance may exist at a time. Its destructor puts the previous handlers back. */
class TerminationRequests
{
public:
    /** Starts watching; onRequest runs on the message thread, which must exist already.
        Lets through the watched signals that holdUntilWatched() held in this thread. */
    explicit TerminationRequests (std::function<void()> onRequest);
    ~TerminationRequests();

    /** False when the signals could not be watched (no pipe, or a platform without support);
        the signals then keep their previous behaviour. */
    bool isWatching() const noexcept;

    /** The signals that count as a request to end the app. */
    static constexpr int watchedSignals[] { SIGTERM, SIGINT, SIGHUP };

    /** Holds the watched signals back in the calling thread (and the threads it starts
        later) until a TerminationRequests is made in it: one that comes meanwhile waits
        instead of ending the process at once. For the first moments of the process, before
        there is a message thread to watch for it. */
    static void holdUntilWatched();

private:
    struct Watcher;
    std::unique_ptr<Watcher> watcher;

    JUCE_DECLARE_NON_COPYABLE (TerminationRequests)
};
