/*
 * A fixed-size ring of preset actions that several threads may push to without locks and one
 * thread pops from. Each slot's sequence number says whose turn it is: the slot is free for the
 * push at position p when its sequence is p, and filled when it is p + 1. Pop then sets it to p +
 * capacity, freeing it for the next lap.
 */
#include "framework/state/PresetActionQueue.h"

PresetActionQueue::PresetActionQueue()
{
    // Slot i starts free for position i.
    for (size_t i = 0; i < capacity; ++i)
        slots[i].sequence.store (i, std::memory_order_relaxed);
}

bool PresetActionQueue::push (Kind kind, const juce::String& name) noexcept
{
    auto position = writePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& slot = slots[position & mask];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);
        const auto lag = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;

        if (lag == 0)
        {
            // The slot is free for this position: claim the position, then write the slot.
            if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                slot.kind = kind;
                // A name longer than the slot is cut to fit.
                name.copyToUTF8 (slot.name.data(), slot.name.size());
                slot.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (lag < 0)
        {
            return false; // the slot still holds an action a lap behind: full
        }
        else
        {
            position = writePosition.load (std::memory_order_relaxed); // another producer was faster
        }
    }
}

bool PresetActionQueue::pop (Action& action)
{
    // readPosition is read and written without compare-exchange, so pop (and clear) must have only
    // one caller at a time.
    const auto position = readPosition.load (std::memory_order_relaxed);
    auto& slot = slots[position & mask];

    if (slot.sequence.load (std::memory_order_acquire) != position + 1)
        return false;

    action.kind = slot.kind;
    action.name = juce::String::fromUTF8 (slot.name.data());
    slot.name.fill (0);

    readPosition.store (position + 1, std::memory_order_relaxed);
    // For example, with a capacity of 4, the slot pushed at position 1 (sequence 2) becomes free
    // for position 5.
    slot.sequence.store (position + capacity, std::memory_order_release);
    return true;
}

bool PresetActionQueue::isEmpty() const noexcept
{
    const auto position = readPosition.load (std::memory_order_relaxed);
    return slots[position & mask].sequence.load (std::memory_order_acquire) != position + 1;
}

void PresetActionQueue::clear()
{
    Action dropped;

    while (pop (dropped))
    {}
}
