/*
 * Implements the MIDI menu widgets: the code label, the MIDI LEARN button, the menu that stacks
 * them and hides itself, and the popup shown while a learn waits. The menu sends its own mouse
 * exits and its button's exits to startHideTimer. Hiding is decided only when the timer fires, so
 * a pointer that comes back within the delay keeps the menu shown. Fonts and bounds are worked out
 * from the float sizes on each resize, so they scale with the window.
 */
#include "framework/gui/editor/VanticMidiMenu.h"

VanticMidiLabel::VanticMidiLabel (const juce::String& name)
    : VanticCentredLabel (name, {})
{
    setColour (juce::Label::textColourId, vanticColors->slot (10));
}

void VanticMidiLabel::resized()
{
    // Set on each resize so the font follows the label: a 20 px tall label gets a 10 px font.
    setFont (vanticFonts->slot (VanticFonts::latoRegular).withHeight (0.5f * heightFloat));
    VanticCentredLabel::resized();
}

//==============================================================================
VanticMidiLearnButton::VanticMidiLearnButton()
    : FloatPrecisionTextButton ("midi learn")
{
    setButtonText ("MIDI LEARN");
}

void VanticMidiLearnButton::resized()
{
    fontHeight = 0.5f * heightFloat;
}

void VanticMidiLearnButton::mouseExit (const juce::MouseEvent& e)
{
    FloatPrecisionTextButton::mouseExit (e);
    // The base handler runs first to keep the button's own hover state, then the owner's callback
    // runs.
    onMouseExit (e);
}

void VanticMidiLearnButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A pressed state wins over a highlighted one for both the face and the text colour.
    const auto faceSlot = down ? 69 : (highlighted ? 70 : 71);
    const auto textSlot = down ? 9 : (highlighted ? 10 : 11);

    g.setColour (vanticColors->slot (faceSlot));
    g.fillRect (localBoundsFloat);
    g.setColour (vanticColors->slot (textSlot));
    g.setFont (vanticFonts->slot (VanticFonts::latoRegular).withHeight (fontHeight));
    g.drawText ("MIDI LEARN", localBoundsFloat, juce::Justification::centred, false);
}

//==============================================================================
VanticMidiMenu::VanticMidiMenu (const juce::String& name)
    : midiLabel (name)
{
    setName (name);
    learnButton.onClick = [this] { midiLearnClicked(); };
    addAndMakeVisible (midiLabel);
    addAndMakeVisible (learnButton);
    // Without this, a pointer that leaves the menu straight out of its button would never arm the
    // hide timer.
    learnButton.onMouseExit = [this] (const juce::MouseEvent& e) { mouseExit (e); };
}

VanticMidiMenu::~VanticMidiMenu()
{
    // Stops any pending hide so it cannot fire while the menu is being destroyed.
    stopTimer();
    // MidiCodeDisplay's destructor then removes every entry of the store that points here.
}

void VanticMidiMenu::setNewMidiCodeText (const juce::String& code)
{
    midiLabel.setText (code, juce::dontSendNotification);
}

void VanticMidiMenu::resetNoMidiCode()
{
    midiLabel.setText ("---", juce::dontSendNotification);
}

void VanticMidiMenu::midiLearnEnded()
{
    if (! alwaysVisible)
        setVisible (false);
}

void VanticMidiMenu::toggleVisibility()
{
    if (! alwaysVisible)
        setVisible (! isVisible());
}

void VanticMidiMenu::startHideTimer()
{
    if (! alwaysVisible)
        startTimer (hideDelayMs);
}

void VanticMidiMenu::mouseExit (const juce::MouseEvent&)
{
    startHideTimer();
}

void VanticMidiMenu::timerCallback()
{
    // Stopped first so each arming hides the menu at most once.
    stopTimer();

    // isMouseOver (true) counts the label and the button, so a pointer resting on either cancels
    // this hide.
    if (alwaysVisible || isMouseOver (true))
        return;

    setVisible (false);
}

bool VanticMidiMenu::hitTest (int, int)
{
    return isVisible();
}

void VanticMidiMenu::paint (juce::Graphics& g)
{
    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat;
    const auto c = 0.04f * h;
    // c is 4% of the height, and the body is 3c smaller each way so the shadow copies stay inside
    // the bounds. With h = 50, c = 2, the body is (w - 6) by 44, and shadows sit 6, 4 and 2 px
    // down-right.
    const auto bodyW = w - 3.0f * c, bodyH = h - 3.0f * c;

    g.setColour (juce::Colours::black.withAlpha (0.15f));

    // The translucent layers overlap, so the shadow darkens toward the body.
    for (const auto shift : { 3.0f * c, 2.0f * c, c })
        g.fillRect (x + shift, y + shift, bodyW, bodyH);

    g.setColour (vanticColors->slot (71));
    g.fillRect (x, y, bodyW, bodyH);
}

void VanticMidiMenu::resized()
{
    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat;

    // The width w - 0.12h and the two heights of 0.44h fill exactly the body painted at 3c =
    // 0.12h, which leaves the shadow strip uncovered.
    midiLabel.setBoundsFloat (x, y, w - 0.12f * h, 0.44f * h);
    learnButton.setBoundsFloat (x, y + 0.44f * h, w - 0.12f * h, 0.44f * h);
}

//==============================================================================
VanticMidiLearnPopup::VanticMidiLearnPopup()
{
    setName ("midi learn popup");
    // The learn popup offers no close button; it is left only through CLEAR, CANCEL or a press.
    quitButton.setVisible (false);
    waitingLabel.setColour (juce::Label::textColourId, vanticColors->slot (9));
    addAndMakeVisible (waitingLabel);
    addAndMakeVisible (clearButton);
    addAndMakeVisible (cancelButton);
    cancelButton.onClick = [this] { cancelMidiLearn(); };
    clearButton.onClick = [this] { clearMidiLearn(); };
}

void VanticMidiLearnPopup::mouseDown (const juce::MouseEvent&)
{
    // Presses on CLEAR or CANCEL go to those buttons, so this cancels for a press anywhere else on
    // the popup.
    cancelMidiLearn();
}

void VanticMidiLearnPopup::placeComponents()
{
    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat;
    const auto centreX = x + 0.5f * w;

    // The label is 0.17h tall and centred at 22% of the height. Both buttons are 0.6h by 0.15h,
    // centred across the popup at 50% and 75% of the height.
    waitingLabel.setBoundsFloat (x, y + 0.22f * h - 0.085f * h, w, 0.17f * h);
    // Set after the bounds so that heightFloat is already the new height.
    waitingLabel.setFont (vanticFonts->slot (VanticFonts::latoRegular).withHeight (waitingLabel.heightFloat));
    clearButton.setBoundsFloat (centreX - 0.3f * h, y + 0.5f * h - 0.075f * h, 0.6f * h, 0.15f * h);
    cancelButton.setBoundsFloat (centreX - 0.3f * h, y + 0.75f * h - 0.075f * h, 0.6f * h, 0.15f * h);
}
