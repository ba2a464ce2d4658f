#pragma once

#include "framework/gui/style/VanticColors.h"
#include "framework/gui/editor/VanticEditorSection.h"

#include <array>
#include <memory>

/** A square icon toggle of the section bar: an outline with its bottom-right corner cut and
    an icon inside, both grey 200 while on and 55 while off, over a faint hover tint. */
class SectionButton : public FloatPrecisionToggleButton
{
public:
    SectionButton (const juce::String& name, const juce::String& iconName);

    void resized() override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    /** Grey of the outline and icon: 200 on, 55 off. */
    static juce::uint8 outlineGrey (bool isOn) noexcept { return isOn ? 200 : 55; }
    /** Alpha of the hover tint: 0.15 / 0.11 on (pressed / not), 0.05 / 0.035 off. */
    static float hoverAlpha (bool isOn, bool isButtonDown) noexcept;

    juce::SharedResourcePointer<VanticColors> vanticColors;
    /** Set by the holder from the editor's height. */
    float lineThickness = 1.0f;
    juce::Image icon;
    juce::Path outline, hoverShape;
    juce::String iconName;
};

/** A section button with its attachment; no MIDI menu. */
struct SectionButtonStack
{
    SectionButtonStack (const juce::String& name, const juce::String& iconName, const juce::String& id)
        : parameterId (id), button (name, iconName) {}

    juce::String parameterId;
    SectionButton button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (SectionButtonStack)
};

/** Three square buttons that switch the amp stage, the power amp and the cabinet, the first
    flush left, the last flush right. Each is attached to its parameter, so it agrees with
    the panels' switches. */
class NewTolveSectionsBar : public FloatPrecisionComponent,
                            public ComponentParameterConnections
{
public:
    NewTolveSectionsBar (const juce::String& name, juce::AudioProcessorValueTreeState& parameterTree);

    void resized() override;

    SectionButtonStack stompStack, ampStack, cabStack;
    std::array<SectionButton*, 3> buttons;
    float buttonWidth = 1.0f, buttonHeight = 1.0f, buttonGap = 1.0f;
};

/** The section bar's holder at the bottom centre of the editor: a thin line with a dot at
    each end, the bar over its middle. Sized from the editor (its parent); clicks reach the
    buttons only. */
class SectionsBarSection : public FloatPrecisionComponent
{
public:
    explicit SectionsBarSection (juce::AudioProcessorValueTreeState& parameterTree);

    void paint (juce::Graphics&) override;
    /** Lays the bar out from the parent's size; nothing while there is no parent yet. */
    void resized() override;

    juce::SharedResourcePointer<VanticColors> vanticColors;
    NewTolveSectionsBar sectionsBar;
};
