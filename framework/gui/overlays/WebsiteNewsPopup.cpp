/*
 * The news strip has a link on the left and a DISMISS button on the right. Either click reports
 * the shown item's type through `setNewsChecked`. `resized` sizes DISMISS from its caption first,
 * then gives the link what is left. `connectNewsStrip` wires the manager's setters so that it
 * writes the address, text and type into the strip and controls its visibility.
 */
#include "framework/gui/overlays/WebsiteNewsPopup.h"

#include "framework/platform/DesktopOpener.h"
#include "framework/news/WebsiteNewsManager.h"

WebsiteNewsPopup::WebsiteNewsPopup()
    : FloatPrecisionComponent ("Website News Popup"),
      url (WebsiteNewsManager::homePage),
      openLink ([] (const juce::String& address) { return DesktopOpener::openWebAddress (address); })
{
    linkButton.setLinkText ("Check out other plugins!");
    linkButton.linkJustification = juce::Justification::centredLeft;
    dismissButton.linkJustification = juce::Justification::centredRight;

    linkButton.onClick = [this] {
        openLink (url);
        // The address is opened before the item is marked as seen. DISMISS instead hides the strip
        // and then marks it.
        setNewsChecked (type);
    };

    dismissButton.onClick = [this] {
        setVisible (false);
        setNewsChecked (type);
    };

    addAndMakeVisible (linkButton);
    addAndMakeVisible (dismissButton);
}

void WebsiteNewsPopup::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (localBoundsFloat, 5.0f);
}

float WebsiteNewsPopup::getDismissWidth (float d) const
{
    // At least 4.5 d; wider where the caption needs it, so it is never cut short. The button
    // draws its caption at 0.6 d, inside 0.4 d margins on either side.
    const auto font = dismissButton.vanticFonts->slot (VanticFonts::latoLight).withHeight (0.6f * d);
    const auto caption = juce::GlyphArrangement::getStringWidth (font, dismissButton.linkText);
    // For d = 17, the floor is 76.5. A 100-pixel caption needs 100 + 1 + 13.6 = 114.6, so that
    // width wins.
    return juce::jmax (4.5f * d, std::ceil (caption) + 1.0f + 0.8f * d);
}

void WebsiteNewsPopup::resized()
{
    const auto x = offsetFloat.x, y = offsetFloat.y, W = widthFloat, H = heightFloat;
    const auto c = 0.98f * H;
    const auto m = 0.7f * H;
    const auto d = 0.85f * c;
    const auto dw = getDismissWidth (d);

    // For H = 20: c = 19.6, m = 14 and d ≈ 16.66. The link ends 2 m before DISMISS, which keeps a
    // margin m from the right edge.
    linkButton.setBoundsFloat (x + 0.3f * H, y + 0.5f * (H - c), W - 0.3f * H - m - dw - 2.0f * m, c);
    dismissButton.setBoundsFloat (x + W - m - dw, y + 0.5f * (H - d), dw, d);
}

void connectNewsStrip (WebsiteNewsManager& manager, WebsiteNewsPopup& strip, std::function<void (bool)> setStripVisible)
{
    // The manager is captured by reference, which is why it must outlive the strip's callbacks.
    strip.setNewsChecked = [&manager] (WebsiteNewsType type) { manager.setWebsiteNewsChecked (type); };

    manager.setNotificationVisible = std::move (setStripVisible);
    manager.setNotificationURL = [&strip] (juce::String address) { strip.url = address; };
    manager.setNotificationText = [&strip] (juce::String text) { strip.linkButton.setLinkText (text); };
    manager.setNotificationType = [&strip] (WebsiteNewsType type) { strip.type = type; };
}
