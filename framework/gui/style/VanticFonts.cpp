/*
 * Builds the 28 font slots once per shared instance. makeFonts expands an index sequence into one
 * array initializer, making each slot from its resource in resourceOfSlot, or the default font
 * past the table. The constructor then adds extra kerning, fills slots 25 to 27 by copying slots
 * 19, 18 and 17, and underlines slot 16. Each slot read from a resource gets its own typeface
 * object, even where slots share a resource.
 */
#include "framework/gui/style/VanticFonts.h"

#include "BinaryData.h"

#include <utility>

namespace
{
    /** A font over the whole embedded resource, with its own typeface object. A resource
        that cannot be read gives JUCE's default font. */
    juce::Font makeFont (const char* resourceName)
    {
        int size = 0;

        // A missing resource, an empty one or a typeface that cannot be made from the bytes all
        // fall through to the default font.
        if (const auto* data = BinaryData::getNamedResource (resourceName, size); data != nullptr && size > 0)
            if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size))
                return juce::Font (juce::FontOptions (typeface));

        return juce::Font (juce::FontOptions());
    }

    // Indexed by slot number: entry n is the resource of slot n, for slots 0 to 24.
    constexpr const char* resourceOfSlot[] = {
        "Vantic_Font_Bold_ttf",
        "Vantic_Font_Medium_ttf",
        "Vantic_Font_Light_ttf",
        "Vantic_Font_Bold_ttf",
        "Vantic_Font_Bold_ttf",
        "Vantic_Font_Bold_ttf",
        "Vantic_Font_Medium_ttf",
        "Vantic_Font_Medium_ttf",
        "Vantic_Font_Medium_ttf",
        "Vantic_Font_Light_ttf",
        "Vantic_Font_Light_ttf",
        "Vantic_Font_Light_ttf",
        "Vantic_Font_Light_ttf",
        "LatoBold_ttf",
        "LatoRegular_ttf",
        "LatoLight_ttf",
        "LatoLight_ttf",
        "MontserratSemiBold_ttf",
        "MontserratMedium_ttf",
        "MontserratRegular_ttf",
        "MontserratLight_ttf",
        "RobotoBold_ttf",
        "RobotoMedium_ttf",
        "RobotoRegular_ttf",
        "RobotoLight_ttf",
    };

    /** Slots 25 to 27 start as default fonts; the constructor copies into them. */
    juce::Font makeFontOfSlot (size_t slot)
    {
        return slot < std::size (resourceOfSlot) ? makeFont (resourceOfSlot[slot])
                                                 : juce::Font (juce::FontOptions());
    }

    // Every slot is built in place inside one braced initializer, one makeFontOfSlot call per
    // index.
    template <size_t... slot>
    std::array<juce::Font, sizeof...(slot)> makeFonts (std::index_sequence<slot...>)
    {
        return { makeFontOfSlot (slot)... };
    }

    struct Kerning
    {
        int slot;
        float factor;
    };

    // In the order they are applied.
    constexpr Kerning kernings[] = {
        { 3, 0.05f },
        { 4, 0.1f },
        { 5, 0.2f },
        { 9, 0.01f },
        { 10, 0.05f },
        { 11, 0.1f },
        { 12, 0.2f },
        { 6, 0.05f },
        { 7, 0.1f },
        { 8, 0.2f },
    };
}

// The kerning step touches only slots 3 to 12, so the copies into 25 to 27 come from unkerned
// fonts.
VanticFonts::VanticFonts()
    : fonts (makeFonts (std::make_index_sequence<numSlots>()))
{
    // The table must end exactly where the copies start, so it cannot get out of step with the
    // Slot enum.
    static_assert (std::size (resourceOfSlot) == montserratRegularCopy);

    for (const auto& k : kernings)
        fonts[(size_t) k.slot].setExtraKerningFactor (k.factor);

    fonts[montserratRegularCopy] = fonts[montserratRegular];
    fonts[montserratMediumCopy] = fonts[montserratMedium];
    fonts[montserratSemiBoldCopy] = fonts[montserratSemiBold];

    // Only slot 16 is underlined; slot 15 comes from the same resource without it.
    fonts[latoLightUnderlined].setUnderline (true);
}

VanticFonts::~VanticFonts() = default;
