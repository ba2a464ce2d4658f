/*
 * Gives editor sections their shared wiring. ComponentParameterConnections adds controls as
 * children and binds them to the parameter tree, and its MIDI variants hand each menu to the
 * SectionMidiPopupsManager side of the same object, found by dynamic_cast. That side keys menus to
 * ids in the MIDI map, pins or hides them and places each above its control. VanticEditorSection
 * fixes the order of the setup hooks and layout hooks, and scales design-unit rectangles.
 */
#include "framework/gui/editor/VanticEditorSection.h"

namespace
{
    /** The float position of a kit widget in its parent: its whole-pixel position plus its
        fractional offset. */
    juce::Point<float> floatPositionInParent (FloatPrecision& widget)
    {
        // Only a Component has a parent position; any other widget counts as sitting at its offset
        // alone.
        if (auto* component = dynamic_cast<juce::Component*> (&widget))
            return component->getPosition().toFloat() + widget.offsetFloat;

        return widget.offsetFloat;
    }
}

//==============================================================================
template <typename Attachment, typename Control>
void ComponentParameterConnections::addAndAttach (std::unique_ptr<Attachment>& attachment, Control& control,
                                                  juce::StringRef parameterId, bool visible)
{
    // If this mix-in is not also a Component, nothing is added and the attachment is left as it
    // was.
    auto* holder = dynamic_cast<juce::Component*> (this);

    if (holder == nullptr)
        return;

    // Visibility is set first, because addChildComponent keeps the child's current visibility.
    control.setVisible (visible);
    holder->addChildComponent (control);

    auto replacement = std::make_unique<Attachment> (apvts, juce::String (parameterId), control);
    attachment = std::move (replacement);
}

void ComponentParameterConnections::addAndConnectSlider (std::unique_ptr<SliderAttachment>& attachment,
                                                         juce::Slider& slider, juce::StringRef parameterId,
                                                         bool visible)
{
    addAndAttach (attachment, slider, parameterId, visible);
}

void ComponentParameterConnections::addAndConnectButton (std::unique_ptr<ButtonAttachment>& attachment,
                                                         juce::Button& button, juce::StringRef parameterId,
                                                         bool visible)
{
    addAndAttach (attachment, button, parameterId, visible);
}

void ComponentParameterConnections::registerMidiMenu (VanticMidiMenu& menu, const juce::String& id,
                                                      juce::Component& control)
{
    auto* section = dynamic_cast<SectionMidiPopupsManager*> (this);
    jassert (section != nullptr);

    section->midiMenus.add (&menu);
    // A control that is not a FloatPrecision leaves attachedComponent null, and placeAllMidiMenus
    // then skips that menu.
    menu.attachedComponent = dynamic_cast<FloatPrecision*> (&control);

    section->connectMidiMenu (menu, id);
}

void ComponentParameterConnections::addAndConnectButtonWithMidi (std::unique_ptr<ButtonAttachment>& attachment,
                                                                 juce::ToggleButton& button, VanticMidiMenu& menu,
                                                                 juce::StringRef parameterId, bool visible)
{
    // Without a MIDI-popups side, neither the button nor its attachment is added.
    if (dynamic_cast<SectionMidiPopupsManager*> (this) == nullptr)
        return;

    addAndConnectButton (attachment, button, parameterId, visible);
    registerMidiMenu (menu, juce::String (parameterId), button);

    if (auto* toggle = dynamic_cast<FloatPrecisionToggleButton*> (&button))
    {
        // Right-click toggles the menu and leaving the button starts its hide timer. Both lambdas
        // capture the menu by reference.
        toggle->onRightClick = [&menu] { menu.toggleVisibility(); };
        toggle->onMouseExit = [&menu] { menu.startHideTimer(); };
    }
}

void ComponentParameterConnections::addConnectedSliderWithPopupAndMidi (std::unique_ptr<SliderAttachment>& attachment,
                                                                        juce::Slider& slider, VanticMidiMenu& menu,
                                                                        juce::StringRef parameterId,
                                                                        PopupValueLabel& label, bool visible)
{
    auto* holder = dynamic_cast<juce::Component*> (this);

    if (holder == nullptr || dynamic_cast<SectionMidiPopupsManager*> (this) == nullptr)
        return;

    addAndConnectSlider (attachment, slider, parameterId, visible);
    holder->addChildComponent (label);
    // The value label ignores the mouse, so presses reach the slider.
    label.setInterceptsMouseClicks (false, false);

    if (auto* manager = dynamic_cast<PopupLabelManager*> (&slider))
        manager->attachPopupValueLabel (&label);

    registerMidiMenu (menu, juce::String (parameterId), slider);

    if (auto* hooks = dynamic_cast<MouseEventsManager*> (&slider))
    {
        // Opening the menu also hides the value label.
        hooks->onRightClick = [&menu, &label] {
            menu.toggleVisibility();
            label.setVisible (false);
        };
        hooks->onMouseExit = [&menu] { menu.startHideTimer(); };
    }
}

//==============================================================================
void SectionMidiPopupsManager::connectMidiMenu (VanticMidiMenu& menu, const juce::String& id)
{
    menu.parameterId = id;
    menu.setNewMidiCodeText (midiMapManager->getCodeStrFor (id));
    // Learn clicks go to the section's midiLearnClicked, with the id captured here.
    menu.midiLearnClicked = [this, id, &menu] { midiLearnClicked (id, &menu); };
    midiMapManager->registerMenu (id, &menu);
}

void SectionMidiPopupsManager::setupAndAddMidiMenu (VanticMidiMenu& menu, const juce::String& id)
{
    connectMidiMenu (menu, id);

    if (auto* holder = dynamic_cast<juce::Component*> (this))
        holder->addChildComponent (menu);
}

void SectionMidiPopupsManager::setAllMidiMenusVisible (bool visible)
{
    // Subsections are switched first. Pinned menus stay shown until the toggle is released.
    setAllMidiMenusVisibleForSubsections (visible);

    for (auto* menu : midiMenus)
    {
        menu->alwaysVisible = visible;
        menu->setVisible (visible);
    }
}

void SectionMidiPopupsManager::placeAllMidiMenus()
{
    const auto a = midiMenuHeight;
    const auto menuWidth = 2.3f * a;

    for (auto* menu : midiMenus)
    {
        if (menu->attachedComponent == nullptr)
            continue;

        auto& control = *menu->attachedComponent;
        const auto at = floatPositionInParent (control);
        // Menus are 2.3 a by a, with their bottom 0.25 a inside the control's top. With a = 20, a
        // left menu starts 11.5 left of the control and 15 above it.
        const auto x = menu->placeOnRight ? at.x + control.widthFloat - 0.75f * menuWidth
                                          : at.x - 0.25f * menuWidth;

        menu->setBoundsFloat (x, at.y - 0.75f * a, menuWidth, a);
    }
}

//==============================================================================
VanticEditorSection::VanticEditorSection (juce::AudioProcessorValueTreeState& parameterTree)
    : ComponentParameterConnections (parameterTree)
{
}

void VanticEditorSection::initSection()
{
    setupSubSections();
    addSubSections();
    addComponents();
    addComponentsOnTop();

    setMidiMenus();

    // The menus are added only after every add hook has run, and later children are drawn in
    // front, so they sit above the section's controls.
    for (auto* menu : midiMenus)
        addChildComponent (menu);

    setMidiLearnLambdasForSubsections();
    setMidiRightClickLambdas();

    setAccessibilityTexts();
    setLambdas();
    setAttachments();
}

void VanticEditorSection::setPopupLabelHeight (float h)
{
    popupLabelHeight = h;
    // A height of 20 gives a width of 74.
    popupLabelWidth = 3.7f * h;
    resetPopupLabelHeightForSubsections();
}

juce::Rectangle<float> VanticEditorSection::getRelativeLocalRect (int x, int y, int w, int h)
{
    // Scales by height over designHeight, with designHeight floored at 1. With designHeight 400
    // and a height of 200, (100, 40, 60, 20) becomes (50, 20, 30, 10) plus the offset.
    const auto s = (double) heightFloat / (double) juce::jmax (1, designHeight);
    return { (float) (x * s) + offsetFloat.x, (float) (y * s) + offsetFloat.y, (float) (w * s), (float) (h * s) };
}

juce::Rectangle<float> VanticEditorSection::getRelativeLocalRectFromWidth (int x, int y, int w, int h)
{
    const auto s = (double) widthFloat / (double) juce::jmax (1, designWidth);
    return { (float) (x * s) + offsetFloat.x, (float) (y * s) + offsetFloat.y, (float) (w * s), (float) (h * s) };
}

void VanticEditorSection::resized()
{
    placeExtraComponents();
    placeSubSections();
    placeComponents();
}
