#pragma once

#include "framework/platform/DesktopOpener.h"
#include "framework/gui/widgets/VanticButtons.h"
#include "framework/gui/widgets/VanticLabels.h"
#include "framework/gui/widgets/VanticPopupWindow.h"

/** The About popup: the product's name, version and icon, the credit of the tuner's pitch
    detection, the maker with the build year, a link to the maker's home page and the
    maker's logo; in VST3 hosts also the VST trademark notice, which lifts the company line,
    the link and the logo.

    Sized by the editor (0.45 of its height plus 0.075 per optional line shown, 0.72 of its
    height wide, in a landscape editor); laid out from S, 0.65 of a landscape parent's
    height (0.9 of a portrait parent's width). */
class VanticAboutWindow : public VanticPopupWindow
{
public:
    VanticAboutWindow();

    /** Text colours from the palette and the logo for a dark or light background. */
    void setDarkMode (bool dark);

    /** Opens the maker's home page in the browser (through openLink). */
    void openVanticWebsite();

    /** Opens a web address; the desktop's browser, started without a shell, unless replaced. */
    std::function<bool (const juce::String&)> openLink = &DesktopOpener::openWebAddress;

    /** Shows or hides the VST trademark notice. */
    void setVstLineShown (bool shown);
    /** Shows an additional text below the credit. */
    void setAdditionalText (const juce::String& text);

    /** The optional lines shown (trademark notice, credit, additional text): 0 to 3. */
    int getNumOptionalLinesShown() const noexcept;

    void placeComponents() override;
    void paintAdditional (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    /** "Vantic DSP" and the year of a build date given as "Mmm dd yyyy". */
    static juce::String companyText (const juce::String& buildDate);

    float iconCentreY = 1.0f;
    float logoCentreY = 1.0f;
    float iconSize = 10.0f;
    float logoHeight = 10.0f;
    juce::Image headerImage;
    juce::Image iconImage;
    juce::Image logoImage;
    VanticHyperLinkButton linkButton;
    VanticCentredLabel nameLabel { "name label", {} };
    VanticCentredLabel versionLabel { "version label", {} };
    VanticCentredLabel companyLabel { "company label", {} };
    VanticCentredLabel creditLabel;
    bool vstLineShown = false;
    bool creditShown = true;
    bool additionalTextShown = false;
    VanticCentredLabel vstLabel;
    VanticCentredLabel additionalTextLabel { "additional text label", {} };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticAboutWindow)
};
