#include <gtest/gtest.h>

#include "framework/state/PresetActionQueue.h"

#include <numeric>
#include <thread>
#include <vector>

using Kind = PresetActionQueue::Kind;

TEST (PresetActionQueue, HandsActionsOverInTheirOrderAndDropsWhatDoesNotFit)
{
    PresetActionQueue queue;
    EXPECT_TRUE (queue.isEmpty());

    // Full to the last slot, names and steps mixed; one more is dropped.
    for (size_t i = 0; i < PresetActionQueue::capacity; ++i)
        ASSERT_TRUE (i % 3 == 0 ? queue.push (Kind::showName, "P" + juce::String (i)) : queue.push (i % 3 == 1 ? Kind::next : Kind::previous)) << i;

    EXPECT_FALSE (queue.push (Kind::showName, "dropped"));
    EXPECT_FALSE (queue.isEmpty());

    PresetActionQueue::Action action;

    for (size_t i = 0; i < PresetActionQueue::capacity; ++i)
    {
        ASSERT_TRUE (queue.pop (action)) << i;
        EXPECT_EQ (action.kind, i % 3 == 0 ? Kind::showName : i % 3 == 1 ? Kind::next
                                                                         : Kind::previous)
            << i;
        EXPECT_EQ (action.name, i % 3 == 0 ? "P" + juce::String (i) : juce::String()) << i;
    }

    EXPECT_FALSE (queue.pop (action));
    EXPECT_TRUE (queue.isEmpty());

    // Round and round: the slots are used again, and clear drops what waits.
    for (int lap = 0; lap < 3 * (int) PresetActionQueue::capacity; ++lap)
    {
        ASSERT_TRUE (queue.push (Kind::next));
        ASSERT_TRUE (queue.push (Kind::showName, "Lead " + juce::String (lap)));
        ASSERT_TRUE (queue.pop (action));
        EXPECT_EQ (action.kind, Kind::next);
        ASSERT_TRUE (queue.pop (action));
        EXPECT_EQ (action.name, "Lead " + juce::String (lap));
    }

    ASSERT_TRUE (queue.push (Kind::previous));
    queue.clear();
    EXPECT_TRUE (queue.isEmpty());
    EXPECT_FALSE (queue.pop (action));
}

TEST (PresetActionQueue, ALongNameIsCutAtACharacterBoundary)
{
    PresetActionQueue queue;

    // 200 two-byte characters: 400 bytes, of which 255 fit; a cut never splits a character.
    const auto name = juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0xe9), 200);
    ASSERT_TRUE (queue.push (Kind::showName, name));

    PresetActionQueue::Action action;
    ASSERT_TRUE (queue.pop (action));
    EXPECT_EQ (action.name, name.substring (0, 127));
}

TEST (PresetActionQueue, ProducersOnSeveralThreadsKeepTheirOwnOrder)
{
    // Two producers (the audio thread and a host thread restoring a state) and the consumer
    // at once: every action arrives once, each producer's in the order it made them.
    PresetActionQueue queue;
    constexpr int perProducer = 2000;
    std::vector<int> seenA, seenB;
    std::atomic<int> started { 0 };

    const auto produce = [&] (const char* prefix) {
        ++started;

        for (int i = 0; i < perProducer;)
            if (queue.push (Kind::showName, prefix + juce::String (i)))
                ++i;
            else
                std::this_thread::yield();
    };

    std::thread a (produce, "a"), b (produce, "b");

    PresetActionQueue::Action action;

    while ((int) (seenA.size() + seenB.size()) < 2 * perProducer)
    {
        if (! queue.pop (action))
        {
            std::this_thread::yield();
            continue;
        }

        (action.name.startsWithChar ('a') ? seenA : seenB).push_back (action.name.substring (1).getIntValue());
    }

    a.join();
    b.join();

    std::vector<int> inOrder (perProducer);
    std::iota (inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ (seenA, inOrder);
    EXPECT_EQ (seenB, inOrder);
    EXPECT_TRUE (queue.isEmpty());
}
