#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>

#include <pthread.h>

// Without JUCE, so that the VST3 host's tests, which load the plug-in like a DAW, use it too.
namespace testhelpers
{
    /** The stack some hosts give the threads on which they restore a plug-in's state. */
    constexpr size_t smallHostStackBytes = 256 * 1024;

    /** Runs work on a thread of its own whose stack is stackBytes, and waits until it ends;
        false when the thread could not be started. Work that overflows the stack ends the
        test program. So does work still running after `limit`, with a message naming the
        test: the work still uses what the test holds, so the test cannot go on. */
    inline bool runOnThreadWithStack (size_t stackBytes, std::function<void()> work,
                                      std::chrono::seconds limit = std::chrono::seconds (60))
    {
        struct Shared
        {
            std::function<void()> work;
            std::mutex lock;
            std::condition_variable ended;
            bool done = false;
        };

        Shared shared;
        shared.work = std::move (work);

        auto entry = [] (void* argument) -> void* {
            auto& s = *static_cast<Shared*> (argument);
            s.work();

            const std::lock_guard<std::mutex> hold (s.lock);
            s.done = true;
            s.ended.notify_all();
            return nullptr;
        };

        pthread_attr_t attributes;

        if (pthread_attr_init (&attributes) != 0)
            return false;

        pthread_t thread;
        const auto started = pthread_attr_setstacksize (&attributes, stackBytes) == 0
                             && pthread_create (&thread, &attributes, entry, &shared) == 0;
        pthread_attr_destroy (&attributes);

        if (! started)
            return false;

        {
            std::unique_lock<std::mutex> hold (shared.lock);

            if (! shared.ended.wait_for (hold, limit, [&shared] { return shared.done; }))
            {
                const auto* test = testing::UnitTest::GetInstance()->current_test_info();
                std::fprintf (stderr, "\n%s.%s: FAILED, still at work after %lld s; the test program ends here\n",
                              test != nullptr ? test->test_suite_name() : "?", test != nullptr ? test->name() : "?",
                              (long long) limit.count());
                std::fflush (stderr);
                std::_Exit (EXIT_FAILURE);
            }
        }

        pthread_join (thread, nullptr);
        return true;
    }
}
