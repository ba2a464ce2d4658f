/*
 * Replaces the array forms of operator new and delete for the whole test program. allocate stores
 * the requested size in a header in front of each block, fills the block and its guard with
 * junkByte and, under the address sanitizer, poisons the guard. release reads the size back,
 * unpoisons the guard, counts and reports the first damaged guard byte, then frees the memory. A
 * global test environment checks that count once all tests have run.
 */
#include "tests/support/GuardedArrays.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MORVALDEN_GUARDS_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVALDEN_GUARDS_POISONED 1
#endif
#endif

#if MORVALDEN_GUARDS_POISONED
// Part of the sanitizer runtime's interface; declared here because not every compiler ships
// its header.
extern "C" void __asan_poison_memory_region (const volatile void*, std::size_t);
extern "C" void __asan_unpoison_memory_region (const volatile void*, std::size_t);
#endif

namespace
{
    /** Before each block: its size, in as many bytes as keep the block aligned as new[] must. */
    constexpr std::size_t headerBytes = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    static_assert (headerBytes >= sizeof (std::size_t));

    std::atomic<std::size_t> damaged { 0 };

    void* allocate (std::size_t size) noexcept
    {
        // aligned_alloc takes a size that is a multiple of the alignment, so header, block and
        // guard are rounded up. With headerBytes 16 and size 10: 16 + 10 + 1024 = 1050, which
        // becomes 1056. A size of 0 still gets a header and a full guard.
        const auto total = (headerBytes + size + GuardedArrays::guardBytes + headerBytes - 1) / headerBytes * headerBytes;
        auto* raw = static_cast<unsigned char*> (std::aligned_alloc (headerBytes, total));

        if (raw == nullptr)
            return nullptr;

        std::memcpy (raw, &size, sizeof (size));
        // The block is filled along with the guard, so reads of memory that was never written see
        // junk rather than old heap contents.
        std::memset (raw + headerBytes, GuardedArrays::junkByte, size + GuardedArrays::guardBytes);

#if MORVALDEN_GUARDS_POISONED
        // Only the guard is poisoned; the block itself stays usable.
        __asan_poison_memory_region (raw + headerBytes + size, GuardedArrays::guardBytes);
#endif

        return raw + headerBytes;
    }

    void release (void* block) noexcept
    {
        if (block == nullptr)
            return;

        auto* raw = static_cast<unsigned char*> (block) - headerBytes;
        std::size_t size;
        std::memcpy (&size, raw, sizeof (size));
        const auto* guard = raw + headerBytes + size;

#if MORVALDEN_GUARDS_POISONED
        // The guard is unpoisoned first, or the check's own reads would be sanitizer findings.
        __asan_unpoison_memory_region (guard, GuardedArrays::guardBytes);
#endif

        for (std::size_t i = 0; i < GuardedArrays::guardBytes; ++i)
        {
            if (guard[i] != GuardedArrays::junkByte)
            {
                ++damaged;
                // i is the distance past the end of the first damaged byte; the loop stops there,
                // so each block is reported and counted once.
                std::fprintf (stderr, "GuardedArrays: a block of %zu bytes from new[] was written past its end (%zu bytes past it)\n",
                              size, i);
                break;
            }
        }

        std::free (raw);
    }

    /** Fails the program when any guard was found damaged while its tests ran. */
    struct NoDamagedGuards : testing::Environment
    {
        void TearDown() override
        {
            EXPECT_EQ (GuardedArrays::damagedBlocks(), 0u) << "blocks from new[] were written past their end (see the lines above)";
        }
    };

    // Registering during static initialisation makes gtest run TearDown after every test; gtest
    // takes ownership of the environment.
    [[maybe_unused]] testing::Environment* const noDamagedGuards = testing::AddGlobalTestEnvironment (new NoDamagedGuards);
}

std::size_t GuardedArrays::damagedBlocks()
{
    return damaged.load();
}

void* operator new[] (std::size_t size)
{
    if (auto* block = allocate (size))
        return block;

    // A throwing new[] must not return null.
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}

void operator delete[] (void* block) noexcept
{
    release (block);
}

void operator delete[] (void* block, std::size_t) noexcept
{
    release (block);
}

void operator delete[] (void* block, const std::nothrow_t&) noexcept
{
    release (block);
}
