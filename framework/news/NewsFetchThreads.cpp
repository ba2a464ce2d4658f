/*
 * Runs each news fetch on its own thread and bounds how long it may take. launch pairs every
 * thread with a shared Fetch that holds a deadline and a cancel flag. A watchdog thread, started
 * by the first launch, removes finished entries, joins their threads, cancels any fetch past its
 * deadline, then sleeps until the nearest deadline or the next notification. Each Fetch guards its
 * stream pointer and cancel flag with its own mutex; the entry list, `finished` and `stopping` are
 * guarded by the owner's lock. The lock order is owner then Fetch, and no Fetch method takes the
 * owner's lock.
 */
#include "framework/news/NewsFetchThreads.h"

NewsFetchThreads::Fetch::Fetch (std::chrono::steady_clock::time_point until)
    : deadline (until)
{
}

bool NewsFetchThreads::Fetch::attach (juce::WebInputStream& s)
{
    // attach and cancel take the same lock, so either cancel finds the stream and cancels it, or
    // attach finds `cancelled` and refuses; a stream can never be registered after a cancel and
    // then left running.
    const std::lock_guard<std::mutex> guard (lock);

    if (cancelled)
        return false;

    stream = &s;
    return true;
}

void NewsFetchThreads::Fetch::detach()
{
    const std::lock_guard<std::mutex> guard (lock);
    // Must run before the stream is destroyed, so that a later cancel never reaches a dead stream.
    stream = nullptr;
}

bool NewsFetchThreads::Fetch::shouldStop() const
{
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (cancelled)
            return true;
    }

    // The deadline is const, so it is read without the lock.
    return std::chrono::steady_clock::now() >= deadline;
}

void NewsFetchThreads::Fetch::cancel()
{
    const std::lock_guard<std::mutex> guard (lock);
    cancelled = true;

    // Ends a connect or read that is waiting inside the network stack.
    if (stream != nullptr)
        stream->cancel();
}

//==============================================================================
NewsFetchThreads::NewsFetchThreads() = default;

NewsFetchThreads::~NewsFetchThreads()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Under the lock, so launch refuses new work from here on and the watchdog leaves its loop
        // once woken.
        stopping = true;

        for (auto& entry : fetches)
            entry.fetch->cancel();
    }

    wake.notify_all();

    // The watchdog goes first because it erases entries and moves their threads out of the list.
    if (watchdog.joinable())
        watchdog.join();

    // The watchdog is gone, so nothing else touches the list now.
    for (auto& entry : fetches)
        if (entry.thread.joinable())
            entry.thread.join();
}

bool NewsFetchThreads::launch (std::function<void (Fetch&)> work, std::chrono::milliseconds maxDuration)
{
    auto fetch = std::make_shared<Fetch> (std::chrono::steady_clock::now() + maxDuration);

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (stopping)
            return false;

        std::thread thread;
        bool counted = false;

        try
        {
            // Started lazily, it then runs until the destructor sets `stopping`.
            if (! watchdog.joinable())
                watchdog = std::thread ([this] { watch(); });

            // Room first, so the thread, once started, always finds its place in the list.
            fetches.reserve (fetches.size() + 1);
            // Counted before the thread starts and decremented by the thread itself as its last
            // step.
            ++liveThreads;
            counted = true;

            // The thread holds its own shared_ptr to the Fetch, so the Fetch outlives the erasure
            // of its entry. It cannot mark itself finished before push_back below, because launch
            // still holds the lock.
            thread = std::thread ([this, fetch, job = std::move (work)] {
                job (*fetch);

                {
                    const std::lock_guard<std::mutex> finishing (lock);
                    fetch->finished = true;
                }

                // The decrement is made outside the lock; the notification wakes the watchdog to
                // join this thread.
                --liveThreads;
                wake.notify_all();
            });
        }
        catch (const std::exception&)
        {
            // No thread could be started: no fetch this time.
            if (counted)
                --liveThreads;

            // Thread construction threw, so the job was never started and nothing was added to the
            // list.
            return false;
        }

        fetches.push_back ({ fetch, std::move (thread) });
    }

    // Wakes the watchdog so it takes the new deadline into account.
    wake.notify_all();
    return true;
}

void NewsFetchThreads::watch()
{
    std::unique_lock<std::mutex> guard (lock);

    while (! stopping)
    {
        // Joins the threads that have ended, outside the lock they take when they end.
        std::vector<std::thread> ended;

        for (auto i = fetches.begin(); i != fetches.end();)
        {
            if (i->fetch->finished)
            {
                ended.push_back (std::move (i->thread));
                i = fetches.erase (i);
            }
            else
            {
                ++i;
            }
        }

        if (! ended.empty())
        {
            guard.unlock();

            for (auto& thread : ended)
                thread.join();

            guard.lock();
            // The list may have changed while the lock was released, so it is scanned again.
            continue;
        }

        const auto now = std::chrono::steady_clock::now();
        auto nextDeadline = std::chrono::steady_clock::time_point::max();

        for (auto& entry : fetches)
        {
            // A cancelled fetch stays in the list until its thread sets `finished`.
            if (entry.fetch->getDeadline() <= now)
                entry.fetch->cancel();
            else
                nextDeadline = std::min (nextDeadline, entry.fetch->getDeadline());
        }

        // With no deadline pending, the wait lasts until a launch, a thread ending or the
        // destructor notifies. A spurious wakeup only runs the loop again.
        if (nextDeadline == std::chrono::steady_clock::time_point::max())
            wake.wait (guard);
        else
            wake.wait_until (guard, nextDeadline);
    }
}
