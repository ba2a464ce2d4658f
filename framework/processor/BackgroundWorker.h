#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/** One thread per process for work that is too slow for the thread that needs it done
    (building things on behalf of a processor, say) and must stay off the audio thread.

    Share it with juce::SharedResourcePointer<BackgroundWorker>: the thread starts with the
    first holder and ends with the last one, so a process gets one such thread however many
    instances it runs.

    Jobs run one at a time, in the order they were posted. While it has nothing to do the
    thread sleeps without a timeout, so an idle process gets no wake-ups from it; only while a
    watch is registered does it wake every watchIntervalMs.

    The audio thread must not call anything here (posting allocates and takes a lock). It can
    only raise an atomic flag; a watch is how such a flag gets noticed.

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

    /** Calls `check` on the worker every watchIntervalMs (at the earliest) until it returns
        false. */
    void watch (std::function<bool()> check);

    static constexpr int watchIntervalMs = 50;

private:
    void run();

    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::vector<std::function<bool()>> watches;
    bool stopping = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (BackgroundWorker)
};
