/*
 * Fills the 183-slot palette from slotValues and switches its current slots between dark and light
 * variants. The constructor copies every value into slots and then calls setDarkMode (true), so
 * the current slots, which hold 0 in the table, take their dark values before anyone reads them.
 * setDarkMode walks variantRuns and copies each run's dark or light range over its current range.
 * Slots outside every run keep their table value for good. No current range overlaps any variant
 * range, so the variant slots are never overwritten: setDarkMode can be called any number of
 * times, in any order, and switching back restores the same colours exactly.
 */
#include "framework/gui/style/VanticColors.h"

namespace
{
    /** A run of current slots with the runs of their dark and light variants. */
    struct VariantRun
    {
        // current, dark and light are the first slot of each range, and length is the size of all
        // three. Example: { 9, 15, 21, 6 } makes slots 9 to 14 copies of 15 to 20 in dark mode and
        // of 21 to 26 in light mode.
        int current, dark, light, length;
    };

    // Each new current slot needs an entry here with ranges that touch no other run's current
    // slots; a slot left out keeps its table value, 0 for a current slot.
    constexpr VariantRun variantRuns[] = {
        { 0, 3, 6, 3 },
        { 9, 15, 21, 6 },
        { 27, 29, 31, 2 },
        { 33, 37, 41, 4 },
        { 45, 47, 49, 2 },
        { 51, 54, 57, 3 },
        { 60, 61, 62, 1 },
        { 63, 65, 67, 2 },
        { 69, 73, 77, 4 },
        { 81, 82, 83, 1 },
        { 84, 87, 90, 3 },
        { 95, 98, 101, 3 },
        { 177, 178, 179, 1 },
        { 180, 181, 182, 1 },
    };

    // Slot values in slot order. A current slot holds 0 here: the constructor copies its
    // dark variant into it.
    constexpr juce::uint32 slotValues[] = {
        0, 0, 0,                                                                //   0 –   2 current
        0xff0f0f0f, 0xff373737, 0xff1e1e1e,                                     //   3 –   5 dark
        0xfff0f0f0, 0xffc8c8c8, 0xffdcdcdc,                                     //   6 –   8 light
        0, 0, 0, 0, 0, 0,                                                       //   9 –  14 current
        0xffffffff, 0xffdcdcdc, 0xffb4b4b4, 0xff969696, 0xff464646, 0xffc8c8c8, //  15 –  20 dark
        0xff000000, 0xff1e1e1e, 0xff464646, 0xff646464, 0xffb4b4b4, 0xff323232, //  21 –  26 light
        0, 0,                                                                   //  27 –  28 current
        0xffc8c8c8, 0xffb4b4b4,                                                 //  29 –  30 dark
        0xff323232, 0xff464646,                                                 //  31 –  32 light
        0, 0, 0, 0,                                                             //  33 –  36 current
        0xff464646, 0xff323232, 0xff282828, 0xff0a0a0a,                         //  37 –  40 dark
        0xffb9b9b9, 0xffc8c8c8, 0xffd2d2d2, 0xfff0f0f0,                         //  41 –  44 light
        0, 0,                                                                   //  45 –  46 current
        0xffd32f2f, 0xff60ad5e,                                                 //  47 –  48 dark
        0xffb71c1c, 0xff2e7d32,                                                 //  49 –  50 light
        0, 0, 0,                                                                //  51 –  53 current
        0xff500000, 0xff8c0000, 0xffc80000,                                     //  54 –  56 dark
        0xffdc0000, 0xffaa0000, 0xff780000,                                     //  57 –  59 light
        0, 0xff191919, 0xffe6e6e6,                                              //  60 –  62
        0, 0,                                                                   //  63 –  64 current
        0xff555555, 0xff646464,                                                 //  65 –  66 dark
        0xffaaaaaa, 0xff969696,                                                 //  67 –  68 light
        0, 0, 0, 0,                                                             //  69 –  72 current
        0xff505050, 0xff464646, 0xff373737, 0xff373737,                         //  73 –  76 dark
        0xffafafaf, 0xffb9b9b9, 0xffc8c8c8, 0xffc8c8c8,                         //  77 –  80 light
        0, 0xffc8c8c8, 0xff373737,                                              //  81 –  83
        0, 0, 0,                                                                //  84 –  86 current
        0xffdcdcdc, 0xffdcdcdc, 0xff282828,                                     //  87 –  89 dark
        0xff232323, 0xff232323, 0xffd2d2d2,                                     //  90 –  92 light
        0xffdc143c, 0xff828282,                                                 //  93 –  94 fixed
        0, 0, 0,                                                                //  95 –  97 current
        0xffc8c8c8, 0xff464646, 0xffb4b4b4,                                     //  98 – 100 dark
        0xff323232, 0xffb4b4b4, 0xff464646,                                     // 101 – 103 light
        // 104 – 176 fixed
        0xff4caf50, 0xffeeff41, 0xffffeb3b, 0xffffd54f, 0xffff6f00, 0xffd32f2f, // 104 – 109
        0xff0a0a0a, 0xff111111, 0xff3a3a3a, 0xff333333, 0xff282828, 0xff1e1e1e, // 110 – 115
        0xff373737, 0xffebebeb, 0xff919191, 0xff4b4b4b, 0xff7d7d7d, 0xff373737, // 116 – 121
        0xff2d2d2d, 0xff4b4b4b, 0xff0f0f0f, 0xffffffff, 0xfff0f0f0, 0xffd7d7d7, // 122 – 127
        0xffffffff, 0xffebebeb, 0xff7d7d7d, 0xffd2d2d2, 0xff3c3c3c, 0xff373737, // 128 – 133
        0xffc8c8c8, 0xff121212, 0xffffffff, 0xfffafafa, 0xffd2d2d2, 0xff787878, // 134 – 139
        0xfffafafa, 0xfffafafa, 0xffc8c8c8, 0xff787878, 0xff2d2d2d, 0xff232323, // 140 – 145
        0xff1e1e1e, 0xff141414, 0xffffffff, 0xff969696, 0xffaaaaaa, 0xffc8c8c8, // 146 – 151
        0xff787878, 0xff373737, 0xff232323, 0xff191919, 0xff141414, 0xff737373, // 152 – 157
        0xff5f5f5f, 0xff464646, 0xff2d2d2d, 0xff2e7d32, 0xffb71c1c, 0xff282828, // 158 – 163
        0xff1e1e1e, 0xff141414, 0xfff5f5f5, 0xffd2d2d2, 0xff787878, 0xffebebeb, // 164 – 169
        0xffd2d2d2, 0xffaaaaaa, 0xff646464, 0xffebebeb, 0xffd2d2d2, 0xffaaaaaa, // 170 – 175
        0xff646464,                                                             // 176
        0, 0xffc8c8c8, 0xff373737,                                              // 177 – 179
        0, 0xffdc143c, 0xffb22222,                                              // 180 – 182 (crimson, firebrick)
    };

    // Adding or removing a slot fails to compile until the table and numSlots agree, so the
    // constructor's copy never reads past the table.
    static_assert (std::size (slotValues) == VanticColors::numSlots);
}

// slotValues is indexed by slot number, so the loop runs over the full array, whose size the
// static_assert ties to the table.
VanticColors::VanticColors()
{
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = juce::Colour (slotValues[i]);

    // Without this call the current slots would keep the table's 0 placeholders.
    setDarkMode (true);
}

void VanticColors::setDarkMode (bool dark)
{
    // Each slot is written from a slot of the same run offset i, so run lengths must match across
    // the three ranges; the (size_t) casts rely on every index in the table being non-negative.
    for (const auto& run : variantRuns)
        for (int i = 0; i < run.length; ++i)
            slots[(size_t) (run.current + i)] = slots[(size_t) ((dark ? run.dark : run.light) + i)];
}
