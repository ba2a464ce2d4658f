#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** A MIDI code as the MIDI map stores it: "P" + program number, "C" + controller number
    (continuous), or "C" + controller number + "_" + value (trigger). Numbers are written
    in decimal without leading zeros.

    The value is small and trivially copyable, and it is formed and written out without
    touching the heap, so the audio thread can build codes for look-ups and learning. */
struct MidiCode
{
    enum class Kind : juce::uint8 {
        none,
        program,
        controller,
        trigger
    };

    Kind kind = Kind::none;
    juce::uint8 number = 0;
    juce::uint8 value = 0;

    static MidiCode program (int programNumber) noexcept;
    static MidiCode controller (int controllerNumber) noexcept;
    static MidiCode trigger (int controllerNumber, int controllerValue) noexcept;

    bool isValid() const noexcept { return kind != Kind::none; }

    /** Room for the longest code, "C127_127", and its terminating zero. */
    using Text = std::array<char, 12>;

    /** Writes the code's text, zero-terminated; an invalid code gives the empty text. */
    Text toText() const noexcept;

    /** The code's text as a string (allocates: message thread). */
    juce::String toString() const;

    /** Packs the code into one word for lock-free hand-over; 0 stands for no code. */
    juce::uint32 pack() const noexcept;
    static MidiCode unpack (juce::uint32 packed) noexcept;

    bool operator== (const MidiCode&) const = default;
};
