/*
 * Checks the colour palette and the font table against expected values. VanticColors holds
 * numSlots colours. A "current" slot shows its dark or its light value depending on setDarkMode,
 * while its dark and light variant slots and the fixed slots keep one value in both modes. The
 * tests expand a compact table to every slot and compare both modes, check that only the current
 * slots change, and rely on juce::SharedResourcePointer giving all holders one instance that
 * starts dark again once the last holder goes. VanticFonts is checked for family, style, kerning
 * and underline per slot.
 */
#include <gtest/gtest.h>

#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"

#include <map>
#include <set>
#include <vector>

namespace
{
    // The 36 slots that follow the dark/light switch.
    std::set<int> currentSlots()
    {
        std::set<int> slots;

        // The ranges are inclusive: 3+6+2+4+2+3+1+2+4+1+3+3+1+1 gives the 36 slots.
        for (auto [first, last] : { std::pair { 0, 2 }, { 9, 14 }, { 27, 28 }, { 33, 36 }, { 45, 46 }, { 51, 53 }, { 60, 60 }, { 63, 64 }, { 69, 72 }, { 81, 81 }, { 84, 86 }, { 95, 97 }, { 177, 177 }, { 180, 180 } })
            for (int s = first; s <= last; ++s)
                slots.insert (s);

        return slots;
    }
}

TEST (VanticColors, EverySlotHoldsItsValueInBothModes)
{
    // The palette as a table: each run of current slots with its dark and light variant
    // slots and their values, then the fixed slots.
    struct VariantRun
    {
        // These are the first slots of three parallel runs; entry i of the value lists belongs to
        // slot current + i, dark + i and light + i.
        int current, dark, light;
        std::vector<juce::uint32> darkValues, lightValues;
    };

    // From the first run, slot 1 reads 0xff373737 in dark mode and 0xffc8c8c8 in light mode, slot
    // 4 always reads 0xff373737 and slot 7 always reads 0xffc8c8c8.
    const VariantRun runs[] = {
        { 0, 3, 6, { 0xff0f0f0f, 0xff373737, 0xff1e1e1e }, { 0xfff0f0f0, 0xffc8c8c8, 0xffdcdcdc } },
        { 9, 15, 21, { 0xffffffff, 0xffdcdcdc, 0xffb4b4b4, 0xff969696, 0xff464646, 0xffc8c8c8 }, { 0xff000000, 0xff1e1e1e, 0xff464646, 0xff646464, 0xffb4b4b4, 0xff323232 } },
        { 27, 29, 31, { 0xffc8c8c8, 0xffb4b4b4 }, { 0xff323232, 0xff464646 } },
        { 33, 37, 41, { 0xff464646, 0xff323232, 0xff282828, 0xff0a0a0a }, { 0xffb9b9b9, 0xffc8c8c8, 0xffd2d2d2, 0xfff0f0f0 } },
        { 45, 47, 49, { 0xffd32f2f, 0xff60ad5e }, { 0xffb71c1c, 0xff2e7d32 } },
        { 51, 54, 57, { 0xff500000, 0xff8c0000, 0xffc80000 }, { 0xffdc0000, 0xffaa0000, 0xff780000 } },
        { 60, 61, 62, { 0xff191919 }, { 0xffe6e6e6 } },
        { 63, 65, 67, { 0xff555555, 0xff646464 }, { 0xffaaaaaa, 0xff969696 } },
        { 69, 73, 77, { 0xff505050, 0xff464646, 0xff373737, 0xff373737 }, { 0xffafafaf, 0xffb9b9b9, 0xffc8c8c8, 0xffc8c8c8 } },
        { 81, 82, 83, { 0xffc8c8c8 }, { 0xff373737 } },
        { 84, 87, 90, { 0xffdcdcdc, 0xffdcdcdc, 0xff282828 }, { 0xff232323, 0xff232323, 0xffd2d2d2 } },
        { 95, 98, 101, { 0xffc8c8c8, 0xff464646, 0xffb4b4b4 }, { 0xff323232, 0xffb4b4b4, 0xff464646 } },
        { 177, 178, 179, { 0xffc8c8c8 }, { 0xff373737 } },
        { 180, 181, 182, { 0xffdc143c }, { 0xffb22222 } }, // crimson, firebrick
    };

    // These slots have one value in both modes. The 36 current slots times 3, plus these 75
    // entries, give 183 slots.
    const std::pair<int, juce::uint32> fixed[] = {
        { 93, 0xffdc143c },
        { 94, 0xff828282 },
        { 104, 0xff4caf50 },
        { 105, 0xffeeff41 },
        { 106, 0xffffeb3b },
        { 107, 0xffffd54f },
        { 108, 0xffff6f00 },
        { 109, 0xffd32f2f },
        { 110, 0xff0a0a0a },
        { 111, 0xff111111 },
        { 112, 0xff3a3a3a },
        { 113, 0xff333333 },
        { 114, 0xff282828 },
        { 115, 0xff1e1e1e },
        { 116, 0xff373737 },
        { 117, 0xffebebeb },
        { 118, 0xff919191 },
        { 119, 0xff4b4b4b },
        { 120, 0xff7d7d7d },
        { 121, 0xff373737 },
        { 122, 0xff2d2d2d },
        { 123, 0xff4b4b4b },
        { 124, 0xff0f0f0f },
        { 125, 0xffffffff },
        { 126, 0xfff0f0f0 },
        { 127, 0xffd7d7d7 },
        { 128, 0xffffffff },
        { 129, 0xffebebeb },
        { 130, 0xff7d7d7d },
        { 131, 0xffd2d2d2 },
        { 132, 0xff3c3c3c },
        { 133, 0xff373737 },
        { 134, 0xffc8c8c8 },
        { 135, 0xff121212 },
        { 136, 0xffffffff },
        { 137, 0xfffafafa },
        { 138, 0xffd2d2d2 },
        { 139, 0xff787878 },
        { 140, 0xfffafafa },
        { 141, 0xfffafafa },
        { 142, 0xffc8c8c8 },
        { 143, 0xff787878 },
        { 144, 0xff2d2d2d },
        { 145, 0xff232323 },
        { 146, 0xff1e1e1e },
        { 147, 0xff141414 },
        { 148, 0xffffffff },
        { 149, 0xff969696 },
        { 150, 0xffaaaaaa },
        { 151, 0xffc8c8c8 },
        { 152, 0xff787878 },
        { 153, 0xff373737 },
        { 154, 0xff232323 },
        { 155, 0xff191919 },
        { 156, 0xff141414 },
        { 157, 0xff737373 },
        { 158, 0xff5f5f5f },
        { 159, 0xff464646 },
        { 160, 0xff2d2d2d },
        { 161, 0xff2e7d32 },
        { 162, 0xffb71c1c },
        { 163, 0xff282828 },
        { 164, 0xff1e1e1e },
        { 165, 0xff141414 },
        { 166, 0xfff5f5f5 },
        { 167, 0xffd2d2d2 },
        { 168, 0xff787878 },
        { 169, 0xffebebeb },
        { 170, 0xffd2d2d2 },
        { 171, 0xffaaaaaa },
        { 172, 0xff646464 },
        { 173, 0xffebebeb },
        { 174, 0xffd2d2d2 },
        { 175, 0xffaaaaaa },
        { 176, 0xff646464 },
    };

    // The table, expanded to each slot's value in the dark and in the light mode.
    std::map<int, std::pair<juce::uint32, juce::uint32>> expected;

    // emplace fails for a slot already in the map, so a slot named by two runs, or by a run and
    // the fixed list, is reported instead of being silently overwritten.
    const auto expect = [&] (int slot, juce::uint32 dark, juce::uint32 light) {
        EXPECT_TRUE (expected.emplace (slot, std::pair { dark, light }).second) << "slot " << slot << " listed twice";
    };

    for (const auto& run : runs)
    {
        // Lists of unequal length would misalign the run, so the test stops here.
        ASSERT_EQ (run.darkValues.size(), run.lightValues.size());

        for (int i = 0; i < (int) run.darkValues.size(); ++i)
        {
            const auto dark = run.darkValues[(size_t) i], light = run.lightValues[(size_t) i];
            expect (run.current + i, dark, light);
            expect (run.dark + i, dark, dark);
            expect (run.light + i, light, light);
        }
    }

    for (const auto& [slot, value] : fixed)
        expect (slot, value, value);

    // The keys are unique integers. A count of numSlots, together with keys running from 0 to
    // numSlots - 1, means every slot is listed and none lies outside.
    ASSERT_EQ (expected.size(), (size_t) VanticColors::numSlots);
    ASSERT_EQ (expected.begin()->first, 0);
    ASSERT_EQ (expected.rbegin()->first, VanticColors::numSlots - 1);

    juce::SharedResourcePointer<VanticColors> colours;

    // With dark set, each slot is compared with the first value of its pair, the one it holds in
    // dark mode.
    const auto check = [&] (const char* when, bool dark) {
        for (const auto& [slot, values] : expected)
            EXPECT_EQ (colours->slot (slot).getARGB(), dark ? values.first : values.second) << when << ", slot " << slot;
    };

    // A freshly obtained palette is expected in dark mode.
    check ("fresh", true);
    colours->setDarkMode (false);
    check ("light", false);
    // Switching back checks that every slot returns to its dark value, not just that dark mode was
    // set once.
    colours->setDarkMode (true);
    check ("dark again", true);
}

TEST (VanticColors, EveryColourIsOpaqueAndOnlyTheCurrentSlotsSwitch)
{
    juce::SharedResourcePointer<VanticColors> colours;
    // These are whole copies of the slots array, one per mode; the mode is set back to dark so
    // later holders see the starting state.
    const auto dark = colours->slots;
    colours->setDarkMode (false);
    const auto light = colours->slots;
    colours->setDarkMode (true);

    std::set<int> switched;

    for (int s = 0; s < VanticColors::numSlots; ++s)
    {
        EXPECT_TRUE (dark[(size_t) s].isOpaque()) << s;
        EXPECT_TRUE (light[(size_t) s].isOpaque()) << s;

        if (dark[(size_t) s] != light[(size_t) s])
            switched.insert (s);
    }

    // The sets differ if a non-current slot switched, or if a current slot holds equal values in
    // both modes.
    EXPECT_EQ (switched, currentSlots());
}

TEST (VanticColors, HoldersShareOneInstanceUntilTheLastGoes)
{
    {
        juce::SharedResourcePointer<VanticColors> first;
        juce::SharedResourcePointer<VanticColors> second;
        // Both holders reach the same object, so a mode change through one is seen through the
        // other.
        ASSERT_EQ (&*first, &*second);

        first->setDarkMode (false);
        // 0xfff0f0f0 is slot 0's light value in the table above.
        EXPECT_EQ (second->slot (0).getARGB(), 0xfff0f0f0u);
    }

    // The last holder is gone: the next one gets a fresh, dark palette.
    juce::SharedResourcePointer<VanticColors> later;
    // This is slot 0's dark value: the light mode set above did not outlive the last holder.
    EXPECT_EQ (later->slot (0).getARGB(), 0xff0f0f0fu);
}

TEST (VanticFonts, SlotsComeFromTheEmbeddedFaces)
{
    juce::SharedResourcePointer<VanticFonts> fonts;
    juce::SharedResourcePointer<VanticFonts> other;
    EXPECT_EQ (&*fonts, &*other);

    struct Expected
    {
        int slot;
        const char* family;
        const char* style;
        float kerning;
        bool underlined;
    };
    // An empty family stands for the brand face, whatever family name brandBold reports.
    const Expected table[] = {
        { 0, "", "Bold", 0.0f, false },
        { 5, "", "Bold", 0.2f, false },
        { 9, "", "Light", 0.01f, false },
        { 8, "", "Medium", 0.2f, false },
        { 13, "Lato", "Bold", 0.0f, false },
        { 15, "Lato", "Light", 0.0f, false },
        { 16, "Lato", "Light", 0.0f, true },
        { 18, "Montserrat", "Medium", 0.0f, false },
        { 22, "Roboto", "Medium", 0.0f, false },
        { 25, "Montserrat", "Regular", 0.0f, false },
        { 26, "Montserrat", "Medium", 0.0f, false },
        { 27, "Montserrat", "SemiBold", 0.0f, false },
    };

    const auto brandFamily = fonts->slot (VanticFonts::brandBold).getTypefaceName();
    // If the brand family equalled Lato, rows with an empty family could not be told apart from
    // Lato rows.
    EXPECT_NE (brandFamily, fonts->slot (VanticFonts::latoBold).getTypefaceName());

    for (const auto& e : table)
    {
        const auto& font = fonts->slot (e.slot);
        EXPECT_EQ (font.getTypefaceName(), juce::String (e.family).isEmpty() ? brandFamily : juce::String (e.family)) << e.slot;
        EXPECT_EQ (font.getTypefaceStyle(), juce::String (e.style)) << e.slot;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), e.kerning) << e.slot;
        EXPECT_EQ (font.isUnderlined(), e.underlined) << e.slot;
    }

    // Slots 25 to 27 compare equal to slots 19, 18 and 17 in that order. In the table, 26 and 18
    // are both Montserrat Medium.
    EXPECT_EQ (fonts->slot (25), fonts->slot (19));
    EXPECT_EQ (fonts->slot (26), fonts->slot (18));
    EXPECT_EQ (fonts->slot (27), fonts->slot (17));
}
