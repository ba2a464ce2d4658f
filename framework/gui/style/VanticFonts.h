#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The editor's fonts: 28 slots made from the embedded TrueType resources.

    Every editor of the process shares one instance through
    juce::SharedResourcePointer<VanticFonts>; hold it in a member named vanticFonts and take a
    copy at the height you need: vanticFonts->slot (VanticFonts::montserratMedium).withHeight (h).

    Message thread only. */
class VanticFonts
{
public:
    /** Font slots. The brand font comes in bold, medium and light, each also with extra
        kerning; 25 to 27 are copies of 19, 18 and 17. */
    enum Slot {
        brandBold = 0,
        brandMedium = 1,
        brandLight = 2,
        brandBoldKerned005 = 3,
        brandBoldKerned01 = 4,
        brandBoldKerned02 = 5,
        brandMediumKerned005 = 6,
        brandMediumKerned01 = 7,
        brandMediumKerned02 = 8,
        brandLightKerned001 = 9,
        brandLightKerned005 = 10,
        brandLightKerned01 = 11,
        brandLightKerned02 = 12,
        latoBold = 13,
        latoRegular = 14,
        latoLight = 15,
        latoLightUnderlined = 16,
        montserratSemiBold = 17,
        montserratMedium = 18,
        montserratRegular = 19,
        montserratLight = 20,
        robotoBold = 21,
        robotoMedium = 22,
        robotoRegular = 23,
        robotoLight = 24,
        montserratRegularCopy = 25,
        montserratMediumCopy = 26,
        montserratSemiBoldCopy = 27,
        numSlots = 28
    };

    VanticFonts();
    ~VanticFonts();

    const juce::Font& slot (int index) const noexcept
    {
        jassert (index >= 0 && index < numSlots);
        return fonts[(size_t) juce::jlimit (0, numSlots - 1, index)];
    }

    std::array<juce::Font, numSlots> fonts;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticFonts)
};
