#pragma once

#include <cstddef>

/** Every block that new[] hands out in a test program that links GuardedArrays.cpp is filled
    with junkByte and followed by guardBytes more of it; delete[] checks them. A write past the
    end of an array damages the guard, also inside JUCE's own code, which the sanitizers leave
    uninstrumented (juce::String keeps its text in such blocks). The junk also makes a read past
    the end of text see bytes that are not a terminating null, so a walk that overruns its text
    shows in what it returns instead of depending on what the heap happened to hold.

    In the sanitizer build the guard is poisoned as well, so our own code's writes into it are
    the sanitizer's findings; JUCE's reach it unchecked and are found here. A program whose
    guards were damaged fails at the end of its tests, naming each block when it was found. */
namespace GuardedArrays
{
    /** The bytes after each block that catch a write past its end; a longer overrun damages
        the heap beyond them. */
    constexpr std::size_t guardBytes = 1024;

    /** What fills each new block and its guard: a UTF-8 continuation byte that never ends a text. */
    constexpr unsigned char junkByte = 0xa5;

    /** The blocks given back with a damaged guard so far, in the whole process. */
    std::size_t damagedBlocks();
}
