#include <gtest/gtest.h>

#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"

#include <set>

namespace
{
    // The 36 slots that follow the dark/light switch.
    std::set<int> currentSlots()
    {
        std::set<int> slots;

        for (auto [first, last] : { std::pair { 0, 2 }, { 9, 14 }, { 27, 28 }, { 33, 36 }, { 45, 46 }, { 51, 53 }, { 60, 60 },
                                    { 63, 64 }, { 69, 72 }, { 81, 81 }, { 84, 86 }, { 95, 97 }, { 177, 177 }, { 180, 180 } })
            for (int s = first; s <= last; ++s)
                slots.insert (s);

        return slots;
    }
}

TEST (VanticColors, SpotValuesFollowTheModeAndFixedSlotsStay)
{
    juce::SharedResourcePointer<VanticColors> colours;

    struct Spot { int slot; juce::uint32 dark, light; };
    const Spot spots[] = {
        { 0, 0xff0f0f0f, 0xfff0f0f0 },  { 9, 0xffffffff, 0xff000000 },  { 111, 0xff111111, 0xff111111 },
        { 180, 0xffdc143c, 0xffb22222 }, { 110, 0xff0a0a0a, 0xff0a0a0a }, { 137, 0xfffafafa, 0xfffafafa },
    };

    const auto check = [&] (const char* when, bool dark)
    {
        for (const auto& s : spots)
            EXPECT_EQ (colours->slot (s.slot).getARGB(), dark ? s.dark : s.light) << when << ", slot " << s.slot;
    };

    check ("fresh", true);
    colours->setDarkMode (false);
    check ("light", false);
    colours->setDarkMode (true);
    check ("dark again", true);
}

TEST (VanticColors, EveryColourIsOpaqueAndOnlyTheCurrentSlotsSwitch)
{
    juce::SharedResourcePointer<VanticColors> colours;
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

    EXPECT_EQ (switched, currentSlots());
}

TEST (VanticColors, HoldersShareOneInstanceUntilTheLastGoes)
{
    {
        juce::SharedResourcePointer<VanticColors> first;
        juce::SharedResourcePointer<VanticColors> second;
        ASSERT_EQ (&*first, &*second);

        first->setDarkMode (false);
        EXPECT_EQ (second->slot (0).getARGB(), 0xfff0f0f0u);
    }

    // The last holder is gone: the next one gets a fresh, dark palette.
    juce::SharedResourcePointer<VanticColors> later;
    EXPECT_EQ (later->slot (0).getARGB(), 0xff0f0f0fu);
}

TEST (VanticFonts, SlotsComeFromTheEmbeddedFaces)
{
    juce::SharedResourcePointer<VanticFonts> fonts;
    juce::SharedResourcePointer<VanticFonts> other;
    EXPECT_EQ (&*fonts, &*other);

    struct Expected { int slot; const char* family; const char* style; float kerning; bool underlined; };
    const Expected table[] = {
        { 0, "", "Bold", 0.0f, false },           { 5, "", "Bold", 0.2f, false },
        { 9, "", "Light", 0.01f, false },         { 8, "", "Medium", 0.2f, false },
        { 13, "Lato", "Bold", 0.0f, false },      { 15, "Lato", "Light", 0.0f, false },
        { 16, "Lato", "Light", 0.0f, true },      { 18, "Montserrat", "Medium", 0.0f, false },
        { 22, "Roboto", "Medium", 0.0f, false },  { 25, "Montserrat", "Regular", 0.0f, false },
        { 26, "Montserrat", "Medium", 0.0f, false }, { 27, "Montserrat", "SemiBold", 0.0f, false },
    };

    const auto brandFamily = fonts->slot (VanticFonts::brandBold).getTypefaceName();
    EXPECT_NE (brandFamily, fonts->slot (VanticFonts::latoBold).getTypefaceName());

    for (const auto& e : table)
    {
        const auto& font = fonts->slot (e.slot);
        EXPECT_EQ (font.getTypefaceName(), juce::String (e.family).isEmpty() ? brandFamily : juce::String (e.family)) << e.slot;
        EXPECT_EQ (font.getTypefaceStyle(), juce::String (e.style)) << e.slot;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), e.kerning) << e.slot;
        EXPECT_EQ (font.isUnderlined(), e.underlined) << e.slot;
    }

    EXPECT_EQ (fonts->slot (25), fonts->slot (19));
    EXPECT_EQ (fonts->slot (26), fonts->slot (18));
    EXPECT_EQ (fonts->slot (27), fonts->slot (17));
}
