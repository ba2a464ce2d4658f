#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** The preset actions waiting for the preset bar (MIDI steps and preset names), in the order
    they were made.

    Any thread may add an action (the audio thread's MIDI, a host thread restoring a state);
    adding never blocks, never allocates and never frees: the actions live in fixed slots, a
    name as UTF-8 bytes cut at a character boundary. One thread, the message thread, takes
    them out. When every slot is taken the new action is dropped: the queue holds far more
    than MIDI can send between two ticks of the editor's timer.

    A bounded queue after D. Vyukov's design: each slot carries a sequence number that tells
    the producers whether it is free and the consumer whether it is written. */
class PresetActionQueue
{
public:
    enum class Kind : juce::uint8 {
        previous,
        next,
        showName
    };

    struct Action
    {
        Kind kind = Kind::next;
        juce::String name;
    };

    static constexpr size_t capacity = 32;
    /** A name's room in bytes, its terminating zero included; longer names are cut. */
    static constexpr size_t nameBytes = 256;

    PresetActionQueue();

    /** Adds an action; false when the queue was full and the action was dropped. Any thread. */
    bool push (Kind kind, const juce::String& name = {}) noexcept;

    /** Takes the oldest action out; false when there is none. Consumer thread only. */
    bool pop (Action& action);

    /** True when no written action waits. Consumer thread only. */
    bool isEmpty() const noexcept;

    /** Drops every waiting action. Consumer thread only. */
    void clear();

private:
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        Kind kind = Kind::next;
        std::array<char, nameBytes> name {};
    };

    static_assert ((capacity & (capacity - 1)) == 0, "the capacity is a power of two");
    static constexpr size_t mask = capacity - 1;

    std::array<Slot, capacity> slots;
    std::atomic<size_t> writePosition { 0 };
    std::atomic<size_t> readPosition { 0 };

    JUCE_DECLARE_NON_COPYABLE (PresetActionQueue)
};
