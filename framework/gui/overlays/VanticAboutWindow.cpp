/*
 * The About popup. The constructor sets up the labels, the link button and three images.
 * `placeComponents` works out a scale S from the parent's size and places every label from it. It
 * also stores the icon and logo geometry in fields that `paintOverChildren` later reads. Until
 * `placeComponents` runs, those fields keep their small header defaults. `paintAdditional` draws
 * the header image across the top edge. The trademark notice and an additional text are optional
 * lines: both are added hidden and shown only through their setters, and the notice also lifts the
 * company line, the link and the logo.
 */
#include "framework/gui/overlays/VanticAboutWindow.h"

#include "framework/gui/style/VanticAssets.h"
#include "framework/platform/VanticLinks.h"

namespace
{
    const juce::String creditText { "Frequency detection algorithm based on\n"
                                    "the McLeod Pitch Method of Philip McLeod and Geoff Wyvill" };

    const juce::String vstText { "VST is a trademark of Steinberg Media Technologies GmbH, "
                                 "registered in Europe and other countries" };
}

VanticAboutWindow::VanticAboutWindow()
    : linkButton ("vantic dsp website", VanticLinks::homePageText),
      creditLabel ("credit label", creditText),
      vstLabel ("vst label", vstText)
{
    setName ("about window");

    // An empty border lets each label's text fill exactly the bounds that `placeComponents` gives
    // it.
    for (auto* label : { &nameLabel, &versionLabel, &companyLabel, &creditLabel, &vstLabel, &additionalTextLabel })
        label->setBorderSize ({});

    addAndMakeVisible (creditLabel);
    // This sets the text colours and picks the white logo, so the window starts in dark mode until
    // a caller says otherwise.
    setDarkMode (true);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (companyLabel);
    addAndMakeVisible (linkButton);
    // These two start hidden and become visible only through `setVstLineShown` and
    // `setAdditionalText`.
    addChildComponent (vstLabel);
    addChildComponent (additionalTextLabel);

    linkButton.onClick = [this] { openVanticWebsite(); };

    headerImage = getImageAsset ("half_octagon");
    iconImage = getImageAsset ("icon512");

    nameLabel.setText (JucePlugin_Name, juce::dontSendNotification);
    versionLabel.setText ("v " + juce::String (JucePlugin_VersionString), juce::dontSendNotification);
    // Under the C++ standard, `__DATE__` has the form "Mmm dd yyyy", so `companyText` gets the
    // year from its last four characters.
    companyLabel.setText (companyText (__DATE__), juce::dontSendNotification);
}

juce::String VanticAboutWindow::companyText (const juce::String& buildDate)
{
    return "Vantic DSP " + buildDate.getLastCharacters (4);
}

void VanticAboutWindow::setDarkMode (bool dark)
{
    nameLabel.setColour (juce::Label::textColourId, vanticColors->slot (10));
    companyLabel.setColour (juce::Label::textColourId, vanticColors->slot (10));
    versionLabel.setColour (juce::Label::textColourId, vanticColors->slot (11));

    for (auto* label : { &creditLabel, &vstLabel, &additionalTextLabel })
        label->setColour (juce::Label::textColourId, vanticColors->slot (12));

    logoImage = getImageAsset (dark ? "vantic_logo_white" : "vantic_logo_black");
    repaint();
}

void VanticAboutWindow::openVanticWebsite()
{
    openLink (VanticLinks::homePage);
}

void VanticAboutWindow::setVstLineShown (bool shown)
{
    vstLineShown = shown;
    vstLabel.setVisible (shown);
}

void VanticAboutWindow::setAdditionalText (const juce::String& text)
{
    // Nothing here hides the text again. An empty text still gets its own box in the text block
    // and counts as a line shown.
    additionalTextShown = true;
    additionalTextLabel.setText (text, juce::dontSendNotification);
    additionalTextLabel.setVisible (true);
}

int VanticAboutWindow::getNumOptionalLinesShown() const noexcept
{
    return (vstLineShown ? 1 : 0) + (creditShown ? 1 : 0) + (additionalTextShown ? 1 : 0);
}

void VanticAboutWindow::placeComponents()
{
    const auto ox = offsetFloat.x, oy = offsetFloat.y, W = widthFloat, H = heightFloat;
    const auto cx = ox + W / 2.0f;

    // With no parent, S falls back to the window's own height.
    auto S = H;

    if (auto* parent = getParentComponent())
    {
        const auto pw = (float) parent->getWidth(), ph = (float) parent->getHeight();
        // In a landscape parent of 800 by 400, S is 0.65 × 400 = 260. In a portrait parent of 400
        // by 800, it is 0.9 × 400 = 360.
        S = ph > pw ? 0.9f * pw : 0.65f * ph;

        if (! juce::exactlyEqual (sizeMultiplier, 1.0f))
            S *= sizeMultiplier;
    }

    // With S = 260, the icon is 52 square, centred 83.2 below the window's top, and the logo strip
    // is 13 high.
    iconSize = 0.2f * S;
    logoHeight = 0.05f * S;
    iconCentreY = oy + 0.32f * S;
    logoCentreY = oy + H - 0.055f * S;

    auto linkCentreY = oy + H - 0.13f * S;
    auto companyCentreY = oy + H - 0.2f * S;

    if (vstLineShown)
    {
        // The lift is 16.9 for S = 260. The notice then sits in the freed space near the bottom.
        const auto lift = 0.065f * S;
        linkCentreY -= lift;
        companyCentreY -= lift;
        logoCentreY -= lift;
    }

    const auto placeLabel = [&] (VanticCentredLabel& label, float top, float height, int fontSlot, float fontHeight) {
        label.setBoundsFloat (ox, top, W, height);
        label.setFont (vanticFonts->slot (fontSlot).withHeight (fontHeight));
    };

    placeLabel (nameLabel, oy + 0.062f * S, 0.08f * S, VanticFonts::latoBold, 0.08f * S);
    placeLabel (versionLabel, oy + 0.1545f * S, 0.038f * S, VanticFonts::latoRegular, 0.038f * S);
    placeLabel (companyLabel, companyCentreY - 0.02f * S, 0.04f * S, VanticFonts::latoRegular, 0.04f * S);
    linkButton.setBoundsFloat (cx - 0.175f * S, linkCentreY - 0.025f * S, 0.35f * S, 0.05f * S);

    // The text block below the icon: one box per text shown, one under the other.
    const auto t = 0.035f * S;
    // Each box is 2.4 t high and the next starts 0.025 S + 2.4 t lower. With S = 260 that gives t
    // = 9.1, boxes 21.84 high, the credit at 122.2 and the additional text at 150.54 below the
    // window's top.
    auto boxTop = oy + 0.47f * S;

    for (auto [label, shown] : { std::pair { &creditLabel, creditShown }, std::pair { &additionalTextLabel, additionalTextShown } })
    {
        if (! shown)
            continue;

        placeLabel (*label, boxTop, 2.4f * t, VanticFonts::brandLight, t);
        boxTop += 0.025f * S + 2.4f * t;
    }

    if (vstLineShown)
        placeLabel (vstLabel, oy + 0.97f * H - 0.022f * S, 0.022f * S, VanticFonts::latoLight, 0.022f * S);
}

void VanticAboutWindow::paintAdditional (juce::Graphics& g)
{
    // Without a header image, this paints nothing.
    if (! headerImage.isValid())
        return;

    const auto ox = offsetFloat.x, oy = offsetFloat.y, W = widthFloat;
    const auto cx = ox + W / 2.0f;
    const auto h = 0.488571f * 1.3f * W;

    // The header is 1.3 W wide and h high, centred on the window's centre line, with 0.55 h of it
    // above the window's top edge.
    g.drawImage (headerImage, { cx - 0.65f * W, oy - 0.55f * h, 1.3f * W, h }, juce::RectanglePlacement::centred);
}

void VanticAboutWindow::paintOverChildren (juce::Graphics& g)
{
    const auto ox = offsetFloat.x, W = widthFloat;
    const auto cx = ox + W / 2.0f;

    // `iconSize` and `iconCentreY` come from the last `placeComponents` call.
    if (iconImage.isValid())
        g.drawImage (iconImage, { cx - iconSize / 2.0f, iconCentreY - iconSize / 2.0f, iconSize, iconSize },
                     juce::RectanglePlacement::centred);

    if (logoImage.isValid())
        g.drawImage (logoImage, { cx - 0.4f * W, logoCentreY - logoHeight / 2.0f, 0.8f * W, logoHeight },
                     juce::RectanglePlacement::centred);
}
