#include "tests/support/LockCounter.h"

#include <pthread.h>

namespace
{
    constexpr std::size_t maxNoted = 256;

    thread_local bool counting = false;
    thread_local std::size_t taken = 0;
    thread_local std::size_t notedFrom = 0; // the count when the outermost open counter started
    thread_local const void* noted[maxNoted];

    [[gnu::noinline]] void countedLock() noexcept { asm volatile(""); }

    inline void note (const void* lock) noexcept
    {
        if (counting)
        {
            // The first ones since the outermost counter started are kept; later ones are only
            // counted.
            if (taken - notedFrom < maxNoted)
                noted[taken - notedFrom] = lock;

            ++taken;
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
        note (mutex);
        return glibcMutexLock (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
    {
        note (lock);
        return glibcReadLock (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
    {
        note (lock);
        return glibcWriteLock (lock);
    }
}

LockCounter::LockCounter() : start (taken), wasCounting (counting)
{
    if (! counting)
        notedFrom = taken;

    from = notedFrom;
    counting = true;
}

LockCounter::~LockCounter() { counting = wasCounting; }
std::size_t LockCounter::count() const { return taken - start; }

std::vector<const void*> LockCounter::locks() const
{
    std::vector<const void*> result;

    for (auto i = start; i < taken && i - from < maxNoted; ++i)
        result.push_back (noted[i - from]);

    return result;
}
