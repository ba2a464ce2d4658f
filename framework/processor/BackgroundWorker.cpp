#include "framework/processor/BackgroundWorker.h"

#include <chrono>

BackgroundWorker::BackgroundWorker()
    : thread ([this] { run(); })
{
}

BackgroundWorker::~BackgroundWorker()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }

    signal();
    thread.join();
}

void BackgroundWorker::post (std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        jobs.push_back (std::move (job));
    }

    signal();
}

void BackgroundWorker::watch (std::function<bool()> check)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        watches.push_back (std::move (check));
    }

    nudge();
}

void BackgroundWorker::nudge() noexcept
{
    // A release is an atomic add and, when the thread sleeps, one futex wake: no lock.
    if (! nudged.exchange (true))
        signal();
}

void BackgroundWorker::signal() noexcept
{
    outstanding.fetch_add (1);
    pending.release();
}

bool BackgroundWorker::waitUntilAsleep (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    return asleepChanged.wait_for (guard, std::chrono::milliseconds (timeoutMs),
                                   [this] { return asleep && outstanding.load() == 0; });
}

void BackgroundWorker::run()
{
    juce::Thread::setCurrentThreadName ("Background worker");

    for (;;)
    {
        if (! pending.try_acquire())
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                asleep = true;
            }

            asleepChanged.notify_all();
            pending.acquire();
            ++wakeCount;

            const std::lock_guard<std::mutex> guard (lock);
            asleep = false;
        }

        outstanding.fetch_sub (1);
        std::unique_lock<std::mutex> guard (lock);

        if (stopping)
            break;

        // One thing per release: the watches when a nudge raised the flag, else the next job.
        if (nudged.exchange (false))
        {
            // The checks run off the lock (they may post); new watches wait for the next nudge.
            auto checking = std::move (watches);
            watches.clear();
            guard.unlock();

            for (auto it = checking.begin(); it != checking.end();)
                it = (*it)() ? std::next (it) : checking.erase (it);

            guard.lock();
            watches.insert (watches.end(), std::make_move_iterator (checking.begin()), std::make_move_iterator (checking.end()));
            continue;
        }

        if (! jobs.empty())
        {
            auto job = std::move (jobs.front());
            jobs.pop_front();
            guard.unlock();
            job();
            job = nullptr; // whatever the job owned goes here, off the lock
        }
    }

    // Jobs and watches left over are destroyed with the worker, unrun.
}
