#pragma once

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/widgets/VanticButtons.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/style/VanticFonts.h"
#include "framework/gui/widgets/VanticLabels.h"
#include "framework/gui/widgets/VanticPopupWindow.h"
#include "framework/midi/MidiCodeDisplay.h"

#include <functional>

/** The code label of a MIDI menu: Lato Regular at half its height, palette slot 10. */
class VanticMidiLabel : public VanticCentredLabel
{
public:
    explicit VanticMidiLabel (const juce::String& name);

    void resized() override;

    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;
};

/** The MIDI LEARN button of a MIDI menu. onMouseExit receives the event of every exit. */
class VanticMidiLearnButton : public FloatPrecisionTextButton
{
public:
    VanticMidiLearnButton();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void resized() override;
    void mouseExit (const juce::MouseEvent&) override;

    std::function<void (const juce::MouseEvent&)> onMouseExit = [] (const juce::MouseEvent&) {};
    juce::SharedResourcePointer<VanticFonts> vanticFonts;
    juce::SharedResourcePointer<VanticColors> vanticColors;
    float fontHeight = 10.0f;
};

/** The small menu beside one control: the control's MIDI code over a MIDI LEARN button.

    Hidden until its control opens it (a right click) or the MIDI-map toggle pins all menus.
    Once the pointer has left the menu and its button, it hides itself 1000 ms later unless
    the pointer is back over it or it is pinned (alwaysVisible). While hidden it takes no
    mouse events. It shows the code of the id it is registered under in the MIDI map store,
    and the store forgets it when it goes. */
class VanticMidiMenu : public FloatPrecisionComponent,
                       public MidiCodeDisplay,
                       private juce::Timer
{
public:
    static constexpr int hideDelayMs = 1000;

    explicit VanticMidiMenu (const juce::String& name);
    ~VanticMidiMenu() override;

    /** Called when MIDI LEARN is clicked; the owner sets it. */
    std::function<void()> midiLearnClicked = [] {};

    void setNewMidiCodeText (const juce::String& code) override;
    void resetNoMidiCode() override;
    /** A learn this menu started has ended: hide unless pinned. */
    void midiLearnEnded() override;

    /** Shows a hidden menu and hides a shown one (a control's right click); a pinned menu
        stays shown. */
    void toggleVisibility();

    /** Arms the hide timer unless pinned (the pointer left the menu or its button). */
    void startHideTimer();
    bool isHideTimerRunning() const noexcept { return isTimerRunning(); }
    /** What the hide timer does when it fires: stop, then hide unless pinned or under the pointer. */
    void timerCallback() override;

    void mouseExit (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String getCodeText() const { return midiLabel.getText(); }

    juce::SharedResourcePointer<VanticColors> vanticColors;
    /** While set the menu stays shown and ignores every request to hide. */
    bool alwaysVisible = false;
    /** The id the menu is registered under (a parameter id or a preset action). */
    juce::String parameterId;
    VanticMidiLabel midiLabel;
    VanticMidiLearnButton learnButton;
    /** The control the menu belongs to; its owning section places the menu at it. */
    FloatPrecision* attachedComponent = nullptr;
    /** Placed at the control's top-right corner when set, at its top-left otherwise. */
    bool placeOnRight = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticMidiMenu)
};

/** The popup shown while a learn waits for MIDI input: WAITING FOR MIDI INPUT, CLEAR and
    CANCEL over the veil, without a close button. A press anywhere on it cancels. */
class VanticMidiLearnPopup : public VanticPopupWindow
{
public:
    VanticMidiLearnPopup();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void placeComponents() override;

    std::function<void()> cancelMidiLearn = [] {};
    std::function<void()> clearMidiLearn = [] {};
    VanticMinimalButton cancelButton { "C A N C E L" };
    VanticMinimalButton clearButton { "C L E A R" };
    VanticCentredLabel waitingLabel { "waiting label", "W A I T I N G   F O R   M I D I   I N P U T" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticMidiLearnPopup)
};
