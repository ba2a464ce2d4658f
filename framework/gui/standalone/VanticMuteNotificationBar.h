#pragma once

#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"
#include "framework/gui/widgets/VanticPopupFormWidgets.h"

#include <functional>

/** The stand-alone app's notice bar, with a "Settings..." button, in the product's palette and
    fonts. It says one of two things (setNotice):
    - the audio input is muted because the processor could feed its output back into its
      input: "Audio input is muted to avoid feedback loop";
    - no audio output device is open, so nothing is heard and nothing is recorded: "No audio
      output device is open".
    The shell lays it over the notice bar of JUCE's stand-alone window, whose place and
    visibility it takes: it fills its parent and follows the parent's size. The shell decides
    which notice shows (VanticStandaloneFilterWindow: no output outranks the muted input).

    The button takes no keyboard focus, so a click on it leaves the keys with the editor. */
class VanticMuteNotificationBar : public juce::Component
{
public:
    VanticMuteNotificationBar();

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;

    /** The button's click: the shell opens the product's settings window. */
    std::function<void()> onSettingsClicked = [] {};

    /** The button's place in a bar of this size: 2.64 h x 0.66 h, 0.3 h from the right end,
        centred a pixel above the middle (the bottom line takes two). */
    static juce::Rectangle<float> getSettingsButtonBounds (float width, float height) noexcept;

    enum class Notice
    {
        inputMuted,
        noAudioOutput
    };

    /** Which notice the bar says; inputMuted at first. */
    void setNotice (Notice);
    Notice getNotice() const noexcept { return notice; }

    /** The text of a notice. */
    static const char* getNoticeText (Notice) noexcept;

    static constexpr const char* noticeText = "Audio input is muted to avoid feedback loop";
    static constexpr const char* noAudioOutputText = "No audio output device is open";

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    VanticTolvePopupWindowButton settingsButton { "Settings...", "S E T T I N G S" };

private:
    void fillParent();

    Notice notice = Notice::inputMuted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticMuteNotificationBar)
};
