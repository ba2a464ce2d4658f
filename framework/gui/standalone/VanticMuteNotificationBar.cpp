/*
 * Draws the notice bar: a face, a two-pixel bottom line and the current notice's text, sized from
 * the bar's height, with the settings button on the right. getSettingsButtonBounds places the
 * button in resized. paint keeps its text clear of the button by reading the button's float width.
 * setNotice repaints only on a real change, and the bar takes its parent's bounds whenever it is
 * re-parented or the parent resizes.
 */
#include "framework/gui/standalone/VanticMuteNotificationBar.h"

VanticMuteNotificationBar::VanticMuteNotificationBar()
{
    setOpaque (true);

    settingsButton.setWantsKeyboardFocus (false);
    settingsButton.onClick = [this] { onSettingsClicked(); };
    addAndMakeVisible (settingsButton);
}

void VanticMuteNotificationBar::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    // The popups' face, a line in the delete buttons' red along the bottom, the text as the
    // popups' titles are written.
    g.fillAll (vanticColors->slot (111));
    g.setColour (vanticColors->slot (162));
    g.fillRect (area.withTop (area.getBottom() - 2.0f));

    const auto h = area.getHeight();
    // The text starts 0.4 h in and ends 0.3 h left of the button. For example, a 30-pixel bar with
    // a 79.2-pixel button trims 12 px on the left and 97.2 px on the right.
    const auto textArea = area.withTrimmedLeft (0.4f * h).withTrimmedRight (settingsButton.widthFloat + 0.6f * h);
    g.setColour (vanticColors->slot (151));
    g.setFont (vanticFonts->slot (VanticFonts::montserratRegularCopy).withHeight (0.42f * h));
    g.drawText (getNoticeText (notice), textArea, juce::Justification::centredLeft, true);
}

void VanticMuteNotificationBar::setNotice (Notice newNotice)
{
    // The same notice twice costs no repaint.
    if (newNotice == notice)
        return;

    notice = newNotice;
    repaint();
}

const char* VanticMuteNotificationBar::getNoticeText (Notice which) noexcept
{
    return which == Notice::noAudioOutput ? noAudioOutputText : noticeText;
}

juce::Rectangle<float> VanticMuteNotificationBar::getSettingsButtonBounds (float width, float height) noexcept
{
    const auto bh = 0.66f * height, bw = 4.0f * bh;
    // Worked example: for height 30, bh = 19.8 and bw = 79.2. The button sits at x = width − 88.2
    // and y = 4.1.
    return { width - 0.3f * height - bw, 0.5f * (height - bh) - 1.0f, bw, bh };
}

void VanticMuteNotificationBar::resized()
{
    const auto r = getSettingsButtonBounds ((float) getWidth(), (float) getHeight());
    settingsButton.setBoundsFloat (r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

void VanticMuteNotificationBar::parentHierarchyChanged()
{
    fillParent();
}

void VanticMuteNotificationBar::parentSizeChanged()
{
    fillParent();
}

// While there is no parent this does nothing; the bounds are set once parentHierarchyChanged fires
// on attach.
void VanticMuteNotificationBar::fillParent()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}
