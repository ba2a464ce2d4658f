#include "tests/support/LockCounter.h"

#include <pthread.h>

namespace
{
    thread_local bool counting = false;
    thread_local std::size_t locks = 0;

    [[gnu::noinline]] void countedLock() noexcept { asm volatile(""); }

    inline void note() noexcept
    {
        if (counting)
        {
            ++locks;
            countedLock(); // a place for a debugger to stop
        }
    }
}

// glibc's own functions, which it also exports under these names (x86-64's first symbol
// version): calls to them reach glibc, not the replacements below.
extern "C"
{
    int glibcMutexLock (pthread_mutex_t*);
    int glibcReadLock (pthread_rwlock_t*);
    int glibcWriteLock (pthread_rwlock_t*);
}

__asm__ (".symver glibcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver glibcReadLock, __pthread_rwlock_rdlock@GLIBC_2.2.5");
__asm__ (".symver glibcWriteLock, __pthread_rwlock_wrlock@GLIBC_2.2.5");

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        note();
        return glibcMutexLock (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
    {
        note();
        return glibcReadLock (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
    {
        note();
        return glibcWriteLock (lock);
    }
}

LockCounter::LockCounter() : start (locks), wasCounting (counting)
{
    counting = true;
}

LockCounter::~LockCounter() { counting = wasCounting; }
std::size_t LockCounter::count() const { return locks - start; }
