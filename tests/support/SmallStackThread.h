#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace testhelpers
{
    /** The stack some hosts give the threads on which they restore a plug-in's state. */
    constexpr size_t smallHostStackBytes = 256 * 1024;

    /** Runs work on a thread of its own whose stack is stackBytes, and waits until it ends;
        false when the thread could not be started or has not ended after a minute (which only
        a failing test waits for). Work that overflows the stack ends the test program. */
    inline bool runOnThreadWithStack (size_t stackBytes, std::function<void()> work)
    {
        struct Runner final : juce::Thread
        {
            Runner (size_t bytes, std::function<void()> w) : juce::Thread ("small stack", bytes), job (std::move (w)) {}
            void run() override { job(); }
            std::function<void()> job;
        };

        Runner runner (stackBytes, std::move (work));
        return runner.startThread() && runner.waitForThreadToExit (60000);
    }
}
