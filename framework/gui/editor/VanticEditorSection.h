#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "framework/gui/widgets/FloatPrecision.h"
#include "framework/gui/widgets/PopupValueLabels.h"
#include "framework/gui/editor/VanticMidiMenu.h"
#include "framework/midi/MidiMapManager.h"

#include <functional>
#include <memory>

/** Connects controls to parameters of the tree; mixed into the editor's sections. The
    connections act only on an object that is also a juce::Component (the section), and the
    MIDI variants only when it is also a SectionMidiPopupsManager. */
class ComponentParameterConnections
{
public:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    explicit ComponentParameterConnections (juce::AudioProcessorValueTreeState& parameterTree) : apvts (parameterTree) {}
    virtual ~ComponentParameterConnections() = default;

    /** Adds the slider as a child, shown or hidden as visible says, and attaches it to the
        parameter; the previous attachment goes once the new one exists. */
    void addAndConnectSlider (std::unique_ptr<SliderAttachment>& attachment, juce::Slider& slider,
                              juce::StringRef parameterId, bool visible);

    /** The same for a button. */
    void addAndConnectButton (std::unique_ptr<ButtonAttachment>& attachment, juce::Button& button,
                              juce::StringRef parameterId, bool visible);

    /** Connects the button, and makes menu its MIDI menu: placed at the button, showing the
        id's code, registered in the MIDI map under the id, opened and closed by a right
        click on the button and hidden a second after the pointer leaves it. */
    void addAndConnectButtonWithMidi (std::unique_ptr<ButtonAttachment>& attachment, juce::ToggleButton& button,
                                      VanticMidiMenu& menu, juce::StringRef parameterId, bool visible);

    /** Connects the slider with its popup value label (a hidden child of the section) and
        makes menu its MIDI menu as for a button; a right click also hides the value label. */
    void addConnectedSliderWithPopupAndMidi (std::unique_ptr<SliderAttachment>& attachment, juce::Slider& slider,
                                             VanticMidiMenu& menu, juce::StringRef parameterId,
                                             PopupValueLabel& label, bool visible);

    juce::AudioProcessorValueTreeState& apvts;

private:
    /** Adds control to the holder and attaches it; the old attachment goes after the new exists. */
    template <typename Attachment, typename Control>
    void addAndAttach (std::unique_ptr<Attachment>& attachment, Control& control, juce::StringRef parameterId, bool visible);

    void registerMidiMenu (VanticMidiMenu& menu, const juce::String& id, juce::Component& control);

    JUCE_DECLARE_NON_COPYABLE (ComponentParameterConnections)
};

/** The MIDI menus of one section: the menus it places at their controls and shows or pins
    together, and the callback through which a menu's MIDI LEARN reaches the editor. */
class SectionMidiPopupsManager
{
public:
    SectionMidiPopupsManager() = default;
    virtual ~SectionMidiPopupsManager() = default;

    /** Passes the menu height on to sub-sections; nothing here. */
    virtual void setMidiMenuHForSubsections() {}
    /** Pins all menus open (true) or unpins and hides them (false), sub-sections first. */
    virtual void setAllMidiMenusVisible (bool visible);
    /** Installs the controls' right-click hooks; nothing here. */
    virtual void setMidiRightClickLambdas() {}
    /** Appends or registers the section's menus; nothing here. */
    virtual void setMidiMenus() {}
    /** Forwards sub-sections' learn clicks; nothing here. */
    virtual void setMidiLearnLambdasForSubsections() {}
    /** The sub-sections' part of setAllMidiMenusVisible; nothing here. */
    virtual void setAllMidiMenusVisibleForSubsections (bool) {}

    /** Registers menu for id without connecting a control: its code text, its learn click
        and its entry in the MIDI map; added as a hidden child of the section. */
    void setupAndAddMidiMenu (VanticMidiMenu& menu, const juce::String& id);

    /** Places every menu with an attached control at its control: 2.3 a wide and a high
        (a = midiMenuHeight), covering the control's top edge by a quarter of its height and
        sticking out a quarter of its width beyond the control's right edge (left edge when
        not placeOnRight). */
    void placeAllMidiMenus();

    /** Code text, learn click and map entry of a menu for id (the part of the set-up that
        every menu gets). */
    void connectMidiMenu (VanticMidiMenu& menu, const juce::String& id);

    /** Called with the target id and the menu when a menu's MIDI LEARN is clicked. */
    std::function<void (juce::String, VanticMidiMenu*)> midiLearnClicked = [] (juce::String, VanticMidiMenu*) {};
    juce::SharedResourcePointer<MidiMapManager> midiMapManager;
    float midiMenuHeight = 1.0f;
    juce::Array<VanticMidiMenu*> midiMenus;

private:
    JUCE_DECLARE_NON_COPYABLE (SectionMidiPopupsManager)
};

/** Scales coordinates of a section's reference picture to the section's current size. */
class ReferencePlacementManager
{
public:
    virtual ~ReferencePlacementManager() = default;

    virtual juce::Rectangle<float> getRelativeLocalRect (int x, int y, int w, int h) = 0;
    virtual juce::Rectangle<float> getRelativeLocalRectFromWidth (int x, int y, int w, int h) = 0;

    /** Height and width of the reference picture in pixels. */
    int designHeight = 1;
    int designWidth = 1;
};

/** Base of the editor's sections (the bars and the product's panels).

    A concrete section builds its controls, then calls initSection() at the end of its
    constructor; the hooks run in a fixed order (see initSection). resized() runs
    placeExtraComponents, placeSubSections and placeComponents. A section describes its
    layout in the pixels of its reference picture and maps them with getRelativeLocalRect. */
class VanticEditorSection : public FloatPrecisionComponent,
                            public ComponentParameterConnections,
                            public SectionMidiPopupsManager,
                            public ReferencePlacementManager
{
public:
    explicit VanticEditorSection (juce::AudioProcessorValueTreeState& parameterTree);
    ~VanticEditorSection() override = default;

    /** The build sequence:
        1. setupSubSections, addSubSections, addComponents, addComponentsOnTop;
        2. setMidiMenus;
        3. every menu of midiMenus added as a hidden child, in list order;
        4. setMidiLearnLambdasForSubsections, setMidiRightClickLambdas;
        5. setAccessibilityTexts, setLambdas, setAttachments. */
    void initSection();

    virtual void refreshUI() {}
    virtual void refreshUIExtra() {}
    virtual void refreshStandby() {}
    /** Sets the popup value labels' height (and a width of 3.7 times it), then passes it on
        to sub-sections. */
    virtual void setPopupLabelHeight (float h);
    virtual void setupSubSections() {}
    virtual void addSubSections() {}
    virtual void addComponents() {}
    virtual void placeSubSections() {}
    virtual void placeComponents() {}
    virtual void setAttachments() {}
    virtual void setLambdas() {}
    virtual void addComponentsOnTop() {}
    virtual void placeExtraComponents() {}
    virtual void setAccessibilityTexts() {}
    virtual void resetPopupLabelHeightForSubsections() {}

    /** (x, y, w, h) in reference pixels, scaled by the section's float height over
        designHeight, plus the section's fractional offset. */
    juce::Rectangle<float> getRelativeLocalRect (int x, int y, int w, int h) override;
    /** The same scaled by the float width over designWidth. */
    juce::Rectangle<float> getRelativeLocalRectFromWidth (int x, int y, int w, int h) override;

    void resized() override;

    float popupLabelHeight = 1.0f;
    float popupLabelWidth = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticEditorSection)
};
