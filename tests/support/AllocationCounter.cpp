#include "tests/support/AllocationCounter.h"

#include <cstdlib>

// Every heap allocation of the test program (operator new, JUCE's HeapBlock and the standard
// containers all end in the C allocator) is noted here, and counted on threads that count.
//
// Normally the program replaces the C allocator with thin counting wrappers around glibc's
// own. Under AddressSanitizer, which brings an allocator of its own, the sanitizer's
// allocation hook does the noting instead.

#if defined(__SANITIZE_ADDRESS__)
#define MORVALDEN_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVALDEN_WITH_ASAN 1
#endif
#endif

namespace
{
    thread_local bool counting = false;
    thread_local std::size_t allocations = 0;

    [[gnu::noinline]] void countedAllocation() noexcept { asm volatile(""); }

    inline void note() noexcept
    {
        if (counting)
        {
            ++allocations;
            countedAllocation(); // a place for a debugger to stop
        }
    }
}

#if MORVALDEN_WITH_ASAN

// Part of the sanitizer runtime's allocator interface; declared here because not every
// compiler ships its header.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
    void onAllocation (const volatile void*, std::size_t) { note(); }
    void onRelease (const volatile void*) {}

    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
}

#else

#include <malloc.h>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

extern "C"
{
    void* malloc (size_t size)
    {
        note();
        return __libc_malloc (size);
    }
    void* calloc (size_t n, size_t size)
    {
        note();
        return __libc_calloc (n, size);
    }
    void* realloc (void* p, size_t size)
    {
        note();
        return __libc_realloc (p, size);
    }
    void free (void* p) { __libc_free (p); }
    void* memalign (size_t alignment, size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }
    void* aligned_alloc (size_t alignment, size_t size)
    {
        note();
        return __libc_memalign (alignment, size);
    }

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

#endif

AllocationCounter::AllocationCounter() : start (allocations), wasCounting (counting)
{
    counting = true;
}
AllocationCounter::~AllocationCounter() { counting = wasCounting; }
std::size_t AllocationCounter::count() const { return allocations - start; }

AllocationCounter::Pause::Pause() : wasCounting (counting) { counting = false; }
AllocationCounter::Pause::~Pause() { counting = wasCounting; }
