#pragma once

#include <cstddef>
#include <vector>

/** Counts the blocking lock acquisitions made on the calling thread while a scope is open:
    every pthread_mutex_lock, pthread_rwlock_rdlock and pthread_rwlock_wrlock, whoever calls
    them (JUCE's CriticalSection, std::mutex, a plug-in loaded with dlopen), and notes which
    locks they were. Tries that cannot wait (pthread_mutex_trylock and the like) are not
    counted, nor are spin locks.

    The test program that uses it links LockCounter.cpp, which replaces those three functions
    for the whole process with counting wrappers around glibc's own, and exports them so that
    libraries loaded later bind to them too (tests/host/CMakeLists.txt). Not for the sanitizer
    build, whose runtime replaces the same functions. */
class LockCounter
{
public:
    LockCounter();
    ~LockCounter();

    std::size_t count() const;

    /** The locks taken, by address, in the order they were taken: those among the first 256
        since the outermost open counter started; a test that wants them all checks that
        count() is their number. */
    std::vector<const void*> locks() const;

private:
    std::size_t start, from;
    bool wasCounting;
};
