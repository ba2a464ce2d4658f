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

    wake.notify_one();
    thread.join();
}

void BackgroundWorker::post (std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        jobs.push_back (std::move (job));
    }

    wake.notify_one();
}

void BackgroundWorker::watch (std::function<bool()> check)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        watches.push_back (std::move (check));
    }

    wake.notify_one();
}

void BackgroundWorker::run()
{
    juce::Thread::setCurrentThreadName ("Background worker");

    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds (watchIntervalMs);
    auto nextWatch = Clock::now() + interval;
    std::unique_lock<std::mutex> guard (lock);

    while (! stopping)
    {
        if (! jobs.empty())
        {
            auto job = std::move (jobs.front());
            jobs.pop_front();
            guard.unlock();
            job();
            job = nullptr; // whatever the job owned goes here, off the lock
            guard.lock();
            continue;
        }

        if (watches.empty())
        {
            wake.wait (guard, [this] { return stopping || ! jobs.empty() || ! watches.empty(); });
            nextWatch = Clock::now() + interval;
            continue;
        }

        if (Clock::now() < nextWatch)
        {
            wake.wait_until (guard, nextWatch, [this] { return stopping || ! jobs.empty(); });
            continue;
        }

        // The checks run off the lock (they may post); new watches wait for the next round.
        auto checking = std::move (watches);
        watches.clear();
        guard.unlock();

        for (auto it = checking.begin(); it != checking.end();)
            it = (*it)() ? std::next (it) : checking.erase (it);

        guard.lock();
        watches.insert (watches.end(), std::make_move_iterator (checking.begin()), std::make_move_iterator (checking.end()));
        nextWatch = Clock::now() + interval;
    }

    // Jobs and watches left over are destroyed with the worker, unrun.
}
