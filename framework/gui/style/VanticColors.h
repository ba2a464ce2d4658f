#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The editor's palette: 183 opaque colours, numbered as slots 0 to 182.

    Components read the current slots (and the fixed ones); each current slot has a dark and
    a light variant slot, and setDarkMode copies one of the two into it. The palette starts
    dark. Every editor of the process shares one instance through
    juce::SharedResourcePointer<VanticColors>; hold it in a member named vanticColors and read
    a colour as vanticColors->slot (111).

    Message thread only: the values are not locked. */
class VanticColors
{
public:
    static constexpr int numSlots = 183;

    VanticColors();

    /** Copies the dark variants into the current slots when dark is true, the light ones
        otherwise. Repaints nothing: the caller repaints what it shows. */
    void setDarkMode (bool dark);

    /** The colour of a palette slot (0 to 182). */
    const juce::Colour& slot (int index) const noexcept
    {
        jassert (index >= 0 && index < numSlots);
        return slots[(size_t) juce::jlimit (0, numSlots - 1, index)];
    }

    /** The slots in declaration order. */
    std::array<juce::Colour, numSlots> slots;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticColors)
};
