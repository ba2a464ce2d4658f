#include "AllocationCounter.h"

#include <cstdlib>
#include <malloc.h>

// The test program replaces the C allocator (which operator new, JUCE's HeapBlock and the
// standard containers all end in) with thin counting wrappers around glibc's own.

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    thread_local bool counting = false;
    thread_local std::size_t allocations = 0;

    [[gnu::noinline]] void countedAllocation() noexcept { asm volatile (""); }

    inline void note() noexcept
    {
        if (counting)
        {
            ++allocations;
            countedAllocation(); // a place for a debugger to stop
        }
    }
}

extern "C"
{
    void* malloc (size_t size) { note(); return __libc_malloc (size); }
    void* calloc (size_t n, size_t size) { note(); return __libc_calloc (n, size); }
    void* realloc (void* p, size_t size) { note(); return __libc_realloc (p, size); }
    void free (void* p) { __libc_free (p); }
    void* memalign (size_t alignment, size_t size) { note(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (size_t alignment, size_t size) { note(); return __libc_memalign (alignment, size); }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        note();
        auto* p = __libc_memalign (alignment, size);

        if (p == nullptr)
            return 12; // ENOMEM

        *result = p;
        return 0;
    }
}

AllocationCounter::AllocationCounter() : start (allocations), wasCounting (counting) { counting = true; }
AllocationCounter::~AllocationCounter() { counting = wasCounting; }
std::size_t AllocationCounter::count() const { return allocations - start; }

AllocationCounter::Pause::Pause() : wasCounting (counting) { counting = false; }
AllocationCounter::Pause::~Pause() { counting = wasCounting; }
