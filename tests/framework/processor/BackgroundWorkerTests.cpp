#include <gtest/gtest.h>

#include "framework/processor/BackgroundWorker.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

TEST (BackgroundWorker, RunsJobsInOrderOnOneSharedThread)
{
    // Jobs posted from several threads run one after another on the worker's own thread; those
    // from one thread keep their order. Every holder of the shared pointer gets the same worker.
    juce::SharedResourcePointer<BackgroundWorker> worker, other;
    EXPECT_EQ (&*worker, &*other);

    std::mutex lock;
    std::vector<std::pair<int, int>> ran;
    std::vector<std::thread::id> threads;
    std::atomic<int> running { 0 }, overlaps { 0 };
    juce::WaitableEvent allDone;
    constexpr int posters = 3, jobsEach = 50;

    std::vector<std::thread> posting;

    for (int p = 0; p < posters; ++p)
        posting.emplace_back ([&, p] {
            for (int j = 0; j < jobsEach; ++j)
                worker->post ([&, p, j] {
                    if (running.fetch_add (1) != 0)
                        ++overlaps;

                    const std::lock_guard<std::mutex> guard (lock);
                    ran.emplace_back (p, j);
                    threads.push_back (std::this_thread::get_id());
                    running.fetch_sub (1);

                    if (ran.size() == (size_t) (posters * jobsEach))
                        allDone.signal();
                });
        });

    for (auto& t : posting)
        t.join();

    ASSERT_TRUE (allDone.wait (60000));
    EXPECT_EQ (overlaps.load(), 0);

    std::vector<int> nextOf (posters, 0);

    for (auto [p, j] : ran)
        EXPECT_EQ (j, nextOf[(size_t) p]++) << "poster " << p;

    for (auto id : threads)
    {
        EXPECT_EQ (id, threads.front());
        EXPECT_NE (id, std::this_thread::get_id());
    }
}

TEST (BackgroundWorker, AWatchRunsOnEveryNudgeUntilItReturnsFalse)
{
    // A watch is checked once when it is registered and again after each nudge, until it says
    // it is done; after that it is never called again. Between nudges the worker sleeps.
    juce::SharedResourcePointer<BackgroundWorker> worker;
    std::atomic<int> calls { 0 };
    std::atomic<bool> flag { false };
    juce::WaitableEvent checked, seen;

    worker->watch ([&] {
        ++calls;
        checked.signal();

        if (! flag.load())
            return true;

        seen.signal();
        return false;
    });

    ASSERT_TRUE (checked.wait (60000));
    ASSERT_TRUE (worker->waitUntilAsleep (60000));
    EXPECT_EQ (calls.load(), 1);

    worker->nudge();
    ASSERT_TRUE (checked.wait (60000));

    // The flag is raised as the audio thread would raise it: an atomic store and a nudge.
    flag.store (true);
    worker->nudge();
    ASSERT_TRUE (seen.wait (60000));
    const auto callsWhenDone = calls.load();

    worker->nudge();
    ASSERT_TRUE (worker->waitUntilAsleep (60000));
    EXPECT_EQ (calls.load(), callsWhenDone);
}

TEST (BackgroundWorker, EndingWaitsForTheRunningJobAndFreesTheRest)
{
    // The last holder going away ends the thread: it waits for the job under way, and whatever
    // the jobs still queued own is freed with them, whether they got to run or not.
    auto owned = std::make_shared<int> (1);
    std::atomic<bool> firstFinished { false };

    {
        juce::SharedResourcePointer<BackgroundWorker> worker;
        juce::WaitableEvent started, release;

        worker->post ([&] { started.signal(); release.wait (60000); firstFinished = true; });
        ASSERT_TRUE (started.wait (60000));

        for (int i = 0; i < 3; ++i)
            worker->post ([owned] {});

        EXPECT_EQ (owned.use_count(), 4);
        release.signal();
    }

    EXPECT_TRUE (firstFinished.load());
    EXPECT_EQ (owned.use_count(), 1);
}
