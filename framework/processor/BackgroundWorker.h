#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

/** One thread per process for work that is too slow for the thread that needs it done
    (building things on behalf of a processor, say) and must stay off the audio thread.

    Share it with juce::SharedResourcePointer<BackgroundWorker>: the thread starts with the
    first holder and ends with the last one, so a process gets one such thread however many
    instances it runs.

    Jobs run one at a time, in the order they were posted. The thread sleeps without a timeout
    until a job is posted or it is nudged, so an idle process gets no wake-ups from it.

    The audio thread must not post (posting allocates and takes a lock). It raises an atomic
    flag and calls nudge(), which neither allocates nor blocks; a watch is how the flag gets
    noticed.

    A job that works on an object which may be destroyed meanwhile must not hold a plain
    pointer to it: give the job shared ownership of what it works on, or a flag it checks.
    Jobs that have not started when the worker ends are destroyed without running.
*/
class BackgroundWorker
{
public:
    BackgroundWorker();
    ~BackgroundWorker();

    /** Runs `job` on the worker after the jobs posted before it; wakes the worker at once. */
    void post (std::function<void()> job);

    /** Calls `check` on the worker once soon and then after every nudge, until it returns
        false. */
    void watch (std::function<bool()> check);

    /** Has the watches run soon. Any thread, the audio thread too: it neither allocates nor
        blocks. Nudges that come before the watches have run count as one. */
    void nudge() noexcept;

    /** How often the thread has woken from its sleep so far. */
    int getWakeCount() const noexcept { return wakeCount.load(); }

    /** Blocks until the thread sleeps with nothing left to do; false if it does not within
        timeoutMs. For tests. */
    bool waitUntilAsleep (int timeoutMs);

private:
    void run();

    /** Adds one to the semaphore; no lock, no allocation. */
    void signal() noexcept;

    /** One release per job posted, per nudge that raised the flag and for the end: the thread
        handles one of them per acquire. */
    std::counting_semaphore<> pending { 0 };
    std::atomic<bool> nudged { false };
    std::atomic<int> outstanding { 0 }; // releases not yet taken by the thread

    std::mutex lock;
    std::deque<std::function<void()>> jobs;
    std::vector<std::function<bool()>> watches;
    bool stopping = false;
    bool asleep = false;
    std::condition_variable asleepChanged;
    std::atomic<int> wakeCount { 0 };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (BackgroundWorker)
};
