#pragma once

#include <cstddef>

/** Counts heap allocations made on the calling thread while a scope is open.
    The test program that uses it links AllocationCounter.cpp, which sees every allocation of
    the process: by replacing the C allocator, or through the sanitizer's allocation hook in
    the sanitizer build. */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;

    /** Stops the counting on the calling thread while it lives, for work inside a counted
        scope that belongs to someone else (a host's own bookkeeping called back by a plug-in). */
    class Pause
    {
    public:
        Pause();
        ~Pause();

    private:
        bool wasCounting;
    };

private:
    std::size_t start;
    bool wasCounting;
};
