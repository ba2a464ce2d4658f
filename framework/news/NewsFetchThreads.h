#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** Owns the threads that fetch the news feed, so none of them can outlive the plug-in's
    code. Shared through juce::SharedResourcePointer<NewsFetchThreads> by every news getter:
    when the last getter goes (when the last processor of the process goes), every fetch
    still running is cancelled and its thread joined.

    A fetch also has a deadline. A watchdog thread, running while fetches exist, cancels a
    fetch whose deadline has passed, so a server that answers slowly or trickles bytes
    cannot hold a thread for longer than that, even while the fetch waits inside the
    network stack. */
class NewsFetchThreads
{
public:
    /** What a running fetch shares with its owner: whether it should stop, and the stream
        to cancel when it must. */
    class Fetch
    {
    public:
        explicit Fetch (std::chrono::steady_clock::time_point deadline);

        /** Registers the stream the fetch reads from; false when the fetch was already
            cancelled, in which case it must not start. */
        bool attach (juce::WebInputStream& stream);
        void detach();

        /** Cancelled, or past the deadline. */
        bool shouldStop() const;

        void cancel();
        std::chrono::steady_clock::time_point getDeadline() const noexcept { return deadline; }

    private:
        friend class NewsFetchThreads;

        const std::chrono::steady_clock::time_point deadline;
        mutable std::mutex lock;
        juce::WebInputStream* stream = nullptr;
        bool cancelled = false;
        bool finished = false; // guarded by the owner's lock
    };

    NewsFetchThreads();
    ~NewsFetchThreads();

    /** Runs work on a new thread; it should return soon after its Fetch says to stop, and
        is cancelled once maxDuration has passed. Returns false (and work never runs) when
        no thread could be started. */
    bool launch (std::function<void (Fetch&)> work, std::chrono::milliseconds maxDuration);

    /** Fetch threads of the whole process that have started and not yet ended. */
    static int getNumLiveThreads() noexcept { return liveThreads.load(); }

private:
    struct Entry
    {
        std::shared_ptr<Fetch> fetch;
        std::thread thread;
    };

    void watch();

    std::mutex lock;
    std::condition_variable wake;
    std::vector<Entry> fetches;
    bool stopping = false;
    std::thread watchdog;

    static inline std::atomic<int> liveThreads { 0 };

    JUCE_DECLARE_NON_COPYABLE (NewsFetchThreads)
};
