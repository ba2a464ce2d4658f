#include <gtest/gtest.h>

#include "tests/framework/app/ShellTestSupport.h"
#include "framework/app/TerminationRequests.h"

TEST (TerminationRequests, EachSignalBecomesOneCallOnTheMessageThreadAndTheOldHandlerReturns)
{
    for (const auto signal : TerminationRequests::watchedSignals)
    {
        SCOPED_TRACE (::strsignal (signal));

        struct sigaction before
        {};
        ::sigaction (signal, nullptr, &before);

        {
            int calls = 0;
            bool onMessageThread = false;

            TerminationRequests requests ([&] {
                ++calls;
                onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            });

            ASSERT_TRUE (requests.isWatching());

            // Two requests before the loop runs again: the process survives both, and they
            // are handled together.
            ::raise (signal);
            ::raise (signal);

            ASSERT_TRUE (shelltest::runMessageLoopUntil ([&] { return calls > 0; }));
            EXPECT_TRUE (onMessageThread);

            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            EXPECT_EQ (calls, 1);
        }

        struct sigaction after
        {};
        ::sigaction (signal, nullptr, &after);
        EXPECT_EQ (after.sa_handler, before.sa_handler);
    }
}

TEST (TerminationRequests, ARequestHeldBeforeTheWatchingStartsIsTakenOnceItStarts)
{
    // A request that comes in the first moments of the process, before there is anything to
    // take it, waits; the watching takes it as soon as it starts.
    TerminationRequests::holdUntilWatched();
    ::raise (SIGTERM);

    int calls = 0;
    TerminationRequests requests ([&] { ++calls; });

    ASSERT_TRUE (requests.isWatching());
    EXPECT_TRUE (shelltest::runMessageLoopUntil ([&] { return calls > 0; }));
}
