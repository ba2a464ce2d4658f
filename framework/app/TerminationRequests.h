#pragma once

#include <juce_events/juce_events.h>

#include <csignal>
#include <functional>
#include <memory>

/** Turns the termination requests that a desktop session or a terminal sends (SIGTERM at a
    logout or from `kill`, SIGINT from Ctrl-C) into one call on the message thread, so the
    stand-alone app can end the way it ends when its window is closed, instead of dying on
    the signal.

    The signal handler does nothing but write one byte into a pipe. On Linux the message
    loop watches the pipe's other end among its file descriptors; on macOS a dispatch source
    on the main queue receives the signal. Neither needs a timer or a thread of its own: the
    message thread wakes only when a request has arrived. Requests that arrive together are
    handled by one call.

    Only one instance may exist at a time. Its destructor puts the previous handlers back. */
class TerminationRequests
{
public:
    /** Starts watching; onRequest runs on the message thread, which must exist already. */
    explicit TerminationRequests (std::function<void()> onRequest);
    ~TerminationRequests();

    /** False when the signals could not be watched (no pipe, or a platform without support);
        the signals then keep their previous behaviour. */
    bool isWatching() const noexcept;

    /** The signals that count as a request to end the app. */
    static constexpr int watchedSignals[] { SIGTERM, SIGINT };

private:
    struct Watcher;
    std::unique_ptr<Watcher> watcher;

    JUCE_DECLARE_NON_COPYABLE (TerminationRequests)
};
