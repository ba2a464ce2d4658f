#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

/** A reader-writer lock for data that real-time threads read and one slow thread changes.

    Readers only ever try: tryEnterRead() never waits, never allocates and never makes a
    system call, so an audio thread can use it. It fails while a writer holds the lock or
    is waiting for it, and the reader then goes without the data for this once.

    Writers wait: enterWrite() first closes the door to new readers, then yields until the
    readers inside have left. Readers hold the lock only for a short look-up, so the wait
    is short. Writers are serialised among themselves by a mutex. */
class TryReadWriteLock
{
public:
    TryReadWriteLock() = default;

    bool tryEnterRead() const noexcept
    {
        auto current = state.load();

        while ((current & writerBit) == 0)
            if (state.compare_exchange_weak (current, current + 1))
                return true;

        return false;
    }

    void exitRead() const noexcept
    {
        state.fetch_sub (1);
    }

    void enterWrite() const
    {
        writers.lock();
        state.fetch_or (writerBit);

        while ((state.load() & readerMask) != 0)
            std::this_thread::yield();
    }

    void exitWrite() const noexcept
    {
        state.fetch_and (readerMask);
        writers.unlock();
    }

    /** Holds the lock for reading if it could be taken at once. */
    class ScopedTryRead
    {
    public:
        explicit ScopedTryRead (const TryReadWriteLock& l) noexcept : lock (l), entered (l.tryEnterRead()) {}
        ~ScopedTryRead()
        {
            if (entered)
                lock.exitRead();
        }
        bool isLocked() const noexcept { return entered; }

        ScopedTryRead (const ScopedTryRead&) = delete;
        ScopedTryRead& operator= (const ScopedTryRead&) = delete;

    private:
        const TryReadWriteLock& lock;
        const bool entered;
    };

    class ScopedWrite
    {
    public:
        explicit ScopedWrite (const TryReadWriteLock& l) : lock (l) { lock.enterWrite(); }
        ~ScopedWrite() { lock.exitWrite(); }

        ScopedWrite (const ScopedWrite&) = delete;
        ScopedWrite& operator= (const ScopedWrite&) = delete;

    private:
        const TryReadWriteLock& lock;
    };

private:
    static constexpr std::uint32_t writerBit = 1u << 31;
    static constexpr std::uint32_t readerMask = writerBit - 1;

    mutable std::atomic<std::uint32_t> state { 0 };
    mutable std::mutex writers;

    TryReadWriteLock (const TryReadWriteLock&) = delete;
    TryReadWriteLock& operator= (const TryReadWriteLock&) = delete;
};
