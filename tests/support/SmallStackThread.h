#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include <pthread.h>

// Without JUCE, so that the VST3 host's tests, which load the plug-in like a DAW, use it too.
namespace testhelpers
{
    /** The stack some hosts give the threads on which they restore a plug-in's state. */
    constexpr size_t smallHostStackBytes = 256 * 1024;

    /** Set once a test has left work running past its time limit (resultWithin): the test
        program then ends with a failure once every test has run, without shutting JUCE down
        under that work (support/TestMain.cpp). */
    inline std::atomic<bool> workLeftRunning { false };

    namespace detail
    {
        enum class ThreadRun
        {
            ended,
            stillRunning,
            notStarted
        };

        /** Runs work on a thread of its own, with a stack of stackBytes (0: the system's
            default), and waits up to limit for it to end. A thread that ended is joined; one
            still at work is detached, and what it shares with this function stays alive with
            it. */
        inline ThreadRun runOnThread (size_t stackBytes, std::function<void()> work, std::chrono::seconds limit)
        {
            struct Shared
            {
                std::function<void()> work;
                std::mutex lock;
                std::condition_variable ended;
                bool done = false;
            };

            auto shared = std::make_shared<Shared>();
            shared->work = std::move (work);

            auto entry = [] (void* argument) -> void* {
                const std::unique_ptr<std::shared_ptr<Shared>> owner (static_cast<std::shared_ptr<Shared>*> (argument));
                auto& s = **owner;
                s.work();

                const std::lock_guard<std::mutex> hold (s.lock);
                s.done = true;
                s.ended.notify_all();
                return nullptr;
            };

            pthread_attr_t attributes;

            if (pthread_attr_init (&attributes) != 0)
                return ThreadRun::notStarted;

            auto* threadsShare = new std::shared_ptr<Shared> (shared);
            pthread_t thread;
            const auto started = (stackBytes == 0 || pthread_attr_setstacksize (&attributes, stackBytes) == 0)
                                 && pthread_create (&thread, &attributes, entry, threadsShare) == 0;
            pthread_attr_destroy (&attributes);

            if (! started)
            {
                delete threadsShare;
                return ThreadRun::notStarted;
            }

            {
                std::unique_lock<std::mutex> hold (shared->lock);

                if (! shared->ended.wait_for (hold, limit, [&shared] { return shared->done; }))
                {
                    pthread_detach (thread);
                    return ThreadRun::stillRunning;
                }
            }

            pthread_join (thread, nullptr);
            return ThreadRun::ended;
        }

        inline std::string currentTestName()
        {
            const auto* test = testing::UnitTest::GetInstance()->current_test_info();
            return test != nullptr ? std::string (test->test_suite_name()) + "." + test->name() : "?";
        }
    }

    /** Runs work on a thread of its own whose stack is stackBytes, and waits until it ends;
        false when the thread could not be started. Work that overflows the stack ends the
        test program. So does work still running after `limit`, with a message naming the
        test: the work still uses what the test holds, so the test cannot go on. */
    inline bool runOnThreadWithStack (size_t stackBytes, std::function<void()> work,
                                      std::chrono::seconds limit = std::chrono::seconds (60))
    {
        const auto run = detail::runOnThread (stackBytes, std::move (work), limit);

        if (run == detail::ThreadRun::stillRunning)
        {
            std::fprintf (stderr, "\n%s: FAILED, still at work after %lld s; the test program ends here\n",
                          detail::currentTestName().c_str(), (long long) limit.count());
            std::fflush (stderr);
            std::_Exit (EXIT_FAILURE);
        }

        return run == detail::ThreadRun::ended;
    }

    /** What work returns, computed on a thread of its own within limit. Work that takes longer
        fails the test and gives nothing: it is left running, the test and the rest of the
        program go on, and the program ends with the failure (workLeftRunning). So work must
        hold copies of everything it uses: it may outlive the test. Also a failure and nothing
        when no thread could be started. */
    template <typename Work>
    std::optional<std::invoke_result_t<Work>> resultWithin (std::chrono::seconds limit, Work work)
    {
        using Result = std::invoke_result_t<Work>;
        auto result = std::make_shared<std::optional<Result>>();

        const auto run = detail::runOnThread (0, [result, work = std::move (work)]() mutable { result->emplace (work()); },
                                              limit);

        if (run == detail::ThreadRun::ended)
            return std::move (*result);

        if (run == detail::ThreadRun::stillRunning)
        {
            workLeftRunning = true;
            ADD_FAILURE() << "still at work after " << limit.count() << " s: left running, and the test program fails "
                          << "once the other tests have run";
        }
        else
        {
            ADD_FAILURE() << "no thread could be started for the work";
        }

        return std::nullopt;
    }
}
