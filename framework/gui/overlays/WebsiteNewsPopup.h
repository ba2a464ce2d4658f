#pragma once

#include "framework/gui/widgets/VanticButtons.h"
#include "framework/news/WebsiteNews.h"

#include <functional>

class WebsiteNewsManager;

/** The news strip along the bottom of the editor: the item's text as a link on the left,
    DISMISS on the right. Either marks the item as seen (setNewsChecked); the link first
    opens url in the default browser.

    A plain component, hidden until the news manager shows it. Message thread only. */
class WebsiteNewsPopup : public FloatPrecisionComponent
{
public:
    WebsiteNewsPopup();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** DISMISS's width for a button d high: the whole caption fits. */
    float getDismissWidth (float d) const;

    /** Called after a click on the link or on DISMISS, with the type of the item shown. */
    std::function<void (WebsiteNewsType)> setNewsChecked = [] (WebsiteNewsType) {};

    VanticHyperLinkButton linkButton { "link button", "---" };
    VanticHyperLinkButton dismissButton { "dismiss button", "D I S M I S S      X" };

    /** The address the link opens. */
    juce::String url;
    WebsiteNewsType type = WebsiteNewsType::global;
    juce::Colour backgroundColour { 45, 45, 45 };

    /** Opens a web address in the default browser, without a shell (DesktopOpener by
        default); it refuses anything but an http or https address. Replaceable for tests. */
    std::function<bool (const juce::String&)> openLink;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebsiteNewsPopup)
};

/** Connects the strip and the news manager as the editor does: the strip's setNewsChecked
    marks the item as seen; the manager's URL, text and type go to the strip, and its
    visibility to setStripVisible (the editor's setSiteInfoPopupVisible). The manager must
    outlive the strip's callbacks, as in the editor, which owns both. */
void connectNewsStrip (WebsiteNewsManager& manager, WebsiteNewsPopup& strip, std::function<void (bool)> setStripVisible);
