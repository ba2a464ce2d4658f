#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "gui/DesktopOpener.h"
#include "gui/EditorSizeRule.h"
#include "gui/VanticAboutWindow.h"
#include "gui/VanticButtons.h"
#include "gui/VanticColors.h"
#include "gui/VanticEditorSection.h"
#include "gui/VanticFonts.h"
#include "gui/VanticMidiMenu.h"
#include "gui/VanticPopupWindow.h"
#include "gui/VanticTolveBottomSection.h"
#include "gui/VanticTolveTopSection.h"
#include "gui/VanticTooltips.h"
#include "processor/VanticLegacyUpdatedProcessor.h"

#include <atomic>
#include <memory>

/** The framework's editor window: everything that is the same in every product of the
    framework (the veil and the popups, the top bar's tool buttons with their tooltips, the
    top and bottom bars, the preset MIDI menus) and the order in which a window is built,
    wired, refreshed and laid out.

    A product editor derives from it, calls setHorizontalUI (or setVerticalUI) and then
    initLegacyUI() in its constructor, fills the hooks it needs (addSections adds the
    product's sections and both bars as children) and runs the framework's timer steps from
    its own 30 Hz timer (baseTimerCallbacks, or the same steps with the level meters between
    them).

    The window keeps a fixed aspect ratio and lays everything out in proportion to its size;
    its size is stored in the processor's state manager after every resize.

    Message thread only. The audio side reaches it only through atomics: the processor's
    mono-availability callback raises monoAvailabilityChanged, which the timer applies. */
class VanticLegacyUpdatedEditor : public juce::AudioProcessorEditor
{
public:
    VanticLegacyUpdatedEditor (VanticLegacyUpdatedProcessor&, juce::AudioProcessorValueTreeState&);
    ~VanticLegacyUpdatedEditor() override;

    //==============================================================================
    // Hooks for products, in the order initLegacyUI and resized call them; all empty here.
    virtual void setupSections() {}
    /** Creates the product's sections, adds them (and topSection, bottomSection) as children
        and appends the product's own to sections. */
    virtual void addSections() {}
    virtual void addComponents() {}
    virtual void addComponentsOnTop() {}
    virtual void placeSections() {}
    virtual void placeComponents() {}
    virtual void setAttachments() {}
    virtual void setLambdas() {}
    virtual void refreshUIOnInit() {}
    virtual void refreshUI() {}
    virtual void onVeilClickedAdditional() {}

    // The framework's layout steps.
    virtual void placeLegacyButtons();
    virtual void setupMidiMenuH();
    virtual void placeLegacyPopups();
    virtual void placePresetStateComponents();
    /** The news strip's place at the bottom; the strip is placed by its own code. */
    virtual void placeSiteInfoPopup() {}

    //==============================================================================
    /** The start-up sequence; once, from the product's constructor, after the layout set-up. */
    void initLegacyUI();
    void checkWrappersAndType();

    // Build steps of initLegacyUI.
    void addLegacyUpdateComponents();
    void setLegacyLambdas();
    void addLegacyButtons();
    void addPresetManager();
    void addLegacyPopups();

    /** Applies a pending change of the processor's mono availability: the mono/stereo
        button shows exactly while the processor has two or more inputs. */
    void monoAvailableUpdate();

    /** The framework's timer steps: mono availability, then the one-time VST3 size nudge. */
    void baseTimerCallbacks();

    void showVeil();
    void hideVeil();
    void openAbout();
    /** A press on the veil: closes every open popup (and the veil with it). */
    void onVeilClicked();
    /** Opens the product's manual on the maker's site through openLink. */
    void openManualFile();
    /** After a state load, undo or redo: the product refreshes its controls. */
    void updateOnPresetChange();

    void setDarkModeForLegacyComponents (bool dark);
    void setAdditionalAboutText (const juce::String& text);

    //==============================================================================
    // Sizing.
    void setAspectRatio (float ratio) { aspectRatio = ratio; }
    void setTopBarHeightMultiplier (float m) { topBarHeightMultiplier = m; }
    void setSiteInfoPopupHeightMultiplier (float m) { siteInfoPopupHeightMultiplier = m; }
    void setAboutWindowSizeMultipliers (float widthFactor, float heightFactor);
    void setSettingsWindowSizeMultipliers (float widthFactor, float heightFactor);
    /** Stand-alone app only: the height factor of the main window's input-mute notice. */
    void setStandaloneMuteNotificationHeightMultiplier (float m);

    /** Landscape: opens at the stored width with the height of the ratio (height / width),
        resizable within the limits; outside the stand-alone app the constrainer keeps the
        aspect while the user or host resizes. */
    void setHorizontalUI (float ratio, int minWidth, int minHeight, int maxWidth, int maxHeight);
    /** Portrait: the same from the stored height. */
    void setVerticalUI (float ratio, int minWidth, int minHeight, int maxWidth, int maxHeight);

    /** Brings the size to the size rule (EditorSizeRule::limitSize); true when that changed
        the size, whose resize has then laid the window out already. */
    bool limitSizeWhenResizing();

    /** VST3 only, once per editor: three resizes (one pixel wider, one narrower, back) so
        that the host takes up the editor's size. At the maximum width the first two go one
        and two pixels narrower. */
    void resetVST3InitSize();

    /** The request the size rule gets for a size, with this editor's ratio, limits, host and
        (while visible) display. */
    EditorSizeRule::Request makeSizeRequest (int width, int height) const;

    /** Layout steps, in order, then the size is stored. */
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Undo or redo for a key with the command or control modifier; neither for others. */
    enum class HistoryKey { none, undo, redo };
    static HistoryKey historyKeyFor (const juce::KeyPress& key);

    //==============================================================================
    VanticLegacyUpdatedProcessor& processor;
    juce::AudioProcessorValueTreeState& apvts;

    bool isVST3 = false;
    bool hostIsAbletonLive = false;
    bool hostIsCubase = false;
    bool isStandalone = false;
    bool isVertical = false;
    bool vst3InitSizeReset = false;
    float aspectRatio = 0.5f;
    float topBarHeightMultiplier = 0.05f;

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;

    juce::Array<VanticEditorSection*> sections;

    VanticBackgroundVeil veil;
    VanticAboutWindow aboutWindow;
    VanticTolveTopIconButton aboutButton { "about" };
    VanticTooltipPopup aboutTooltip { "about tooltip", "ABOUT", aboutButton };
    VanticTolveTopIconButton settingsButton { "settings" };
    VanticTooltipPopup settingsTooltip { "settings tooltip", "SETTINGS", settingsButton };
    VanticTolveTopIconButton tunerButton { "tuner" };
    VanticTooltipPopup tunerTooltip { "tuner tooltip", "TUNER", tunerButton };

    std::atomic<bool> monoAvailabilityChanged { false };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> monoAttachment;
    VanticTolveTopMonoStereoIconButton monoButton { "mono" };
    VanticTooltipPopup monoTooltip { "mono/stereo tooltip", "MONO/STEREO", monoButton };
    VanticTolveTopIconButton manualButton { "manual" };
    VanticTooltipPopup manualTooltip { "manual tooltip", "MANUAL", manualButton };

    VanticMidiLearnPopup midiLearnPopup;
    /** The MIDI menus' height, 0.045 of the editor's height; the preset menus are sized
        from it. */
    float midiMenuH = 1.0f;
    VanticTolveTopToggleIconButton midiMapButton { "midi" };
    VanticTooltipPopup midiMapTooltip { "midi map tooltip", "MIDI MAP", midiMapButton };
    VanticMidiMenu previousPresetMidiMenu { "PreviousPresetMidiMenu" };
    VanticMidiMenu nextPresetMidiMenu { "NextPresetMidiMenu" };
    VanticMidiMenu currentPresetMidiMenu { "CurrentPresetMidiMenu" };

    VanticTolveTopSection topSection;
    VanticTolveBottomSection bottomSection;

    float siteInfoPopupHeightMultiplier = 0.05f;

    /** Opens a web address; the desktop's browser, started without a shell, unless replaced. */
    std::function<bool (const juce::String&)> openLink = &DesktopOpener::openWebAddress;

    float aboutWindowWidthMultiplier = 1.0f;
    float aboutWindowHeightMultiplier = 1.0f;
    float settingsWindowWidthMultiplier = 1.0f;
    float settingsWindowHeightMultiplier = 1.0f;

private:
    EditorSizeRule::Limits sizeLimits;
    bool correctingSize = false;

    /** Sets the layout up: ratio, limits, the resizer and the first size. */
    void setupLayout (float ratio, int minWidth, int minHeight, int maxWidth, int maxHeight, bool vertical);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticLegacyUpdatedEditor)
};
