#pragma once

#include <cstddef>

/** Counts heap allocations made on the calling thread while a scope is open.
    The test program that uses it replaces the global operator new (AllocationCounter.cpp). */
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;

private:
    std::size_t start;
    bool wasCounting;
};
