#pragma once

#include <juce_core/juce_core.h>

/** The maker's web addresses that the editor links to. */
namespace VanticLinks
{
    inline const juce::String homePage { "https://www.vantic-dsp.com/" };

    /** The host name shown as the home page's link text. */
    inline const juce::String homePageText { "www.vantic-dsp.com" };

    /** The manual of a product: "files/manuals/Vantic_DSP_" + the product name with each
        blank written "_" + "_Manual.pdf" on the maker's site. */
    inline juce::String manualAddress (const juce::String& productName)
    {
        return homePage + "files/manuals/Vantic_DSP_" + productName.replaceCharacter (' ', '_') + "_Manual.pdf";
    }
}
