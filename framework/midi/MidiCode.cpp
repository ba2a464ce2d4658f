/*
 * Builds MIDI codes from numbers, writes them as map text and packs them into one word. The
 * factories clamp every number to 0 to 127, so toText never needs more than "C127_127"; pack and
 * unpack carry kind, number and value as separate bytes, clamping again on the way back.
 */
#include "framework/midi/MidiCode.h"

namespace
{
    juce::uint8 toMidiByte (int number) noexcept
    {
        // Out-of-range input is clamped, not rejected: 200 becomes 127 and -5 becomes 0.
        return (juce::uint8) juce::jlimit (0, 127, number);
    }

    /** Appends the decimal digits of n (0 to 255) at text[pos]; returns the new position. */
    size_t appendNumber (MidiCode::Text& text, size_t pos, int n) noexcept
    {
        // Leading zeros are skipped by testing the magnitude: 7 writes "7", 64 writes "64", 127
        // writes "127".
        if (n >= 100)
            text[pos++] = (char) ('0' + n / 100);

        if (n >= 10)
            text[pos++] = (char) ('0' + (n / 10) % 10);

        text[pos++] = (char) ('0' + n % 10);
        return pos;
    }
}

MidiCode MidiCode::program (int programNumber) noexcept
{
    return { Kind::program, toMidiByte (programNumber), 0 };
}

MidiCode MidiCode::controller (int controllerNumber) noexcept
{
    return { Kind::controller, toMidiByte (controllerNumber), 0 };
}

MidiCode MidiCode::trigger (int controllerNumber, int controllerValue) noexcept
{
    return { Kind::trigger, toMidiByte (controllerNumber), toMidiByte (controllerValue) };
}

MidiCode::Text MidiCode::toText() const noexcept
{
    // Zero-filled, so the text stays terminated whatever is written.
    Text text {};
    size_t pos = 0;

    switch (kind)
    {
        case Kind::program:
            text[pos++] = 'P';
            pos = appendNumber (text, pos, number);
            break;

        case Kind::controller:
            text[pos++] = 'C';
            pos = appendNumber (text, pos, number);
            break;

        case Kind::trigger:
            // Controller 64 with value 127 gives "C64_127".
            text[pos++] = 'C';
            pos = appendNumber (text, pos, number);
            text[pos++] = '_';
            pos = appendNumber (text, pos, value);
            break;

        // An invalid code writes nothing, leaving only the terminator.
        case Kind::none:
            break;
    }

    text[pos] = 0;
    return text;
}

juce::String MidiCode::toString() const
{
    return juce::String (toText().data());
}

juce::uint32 MidiCode::pack() const noexcept
{
    if (! isValid())
        return 0;

    // Kind goes in bits 16 to 23, number in 8 to 15, value in 0 to 7; controller 7 packs to
    // 0x020700. A valid kind is never zero, so a valid code never packs to 0.
    return ((juce::uint32) kind << 16) | ((juce::uint32) number << 8) | (juce::uint32) value;
}

MidiCode MidiCode::unpack (juce::uint32 packed) noexcept
{
    const auto kindValue = (packed >> 16) & 0xff;

    // A zero word and any byte outside the known kinds both unpack to the invalid default code.
    if (kindValue < (juce::uint32) Kind::program || kindValue > (juce::uint32) Kind::trigger)
        return {};

    return { (Kind) kindValue, toMidiByte ((int) ((packed >> 8) & 0xff)), toMidiByte ((int) (packed & 0xff)) };
}
