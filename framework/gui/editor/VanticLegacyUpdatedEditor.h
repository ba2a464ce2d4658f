#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "framework/platform/DesktopOpener.h"
#include "framework/platform/StandaloneShell.h"
#include "framework/gui/editor/EditorSizeRule.h"
#include "framework/gui/editor/MidiEditorManager.h"
#include "framework/gui/presets/PresetManagerComponent.h"
#include "framework/gui/standalone/StandaloneTools.h"
#include "framework/gui/overlays/TunerManager.h"
#include "framework/gui/overlays/TunerWindow.h"
#include "framework/gui/overlays/VanticAboutWindow.h"
#include "framework/gui/widgets/VanticButtons.h"
#include "framework/gui/style/VanticColors.h"
#include "framework/gui/editor/VanticEditorSection.h"
#include "framework/gui/style/VanticFonts.h"
#include "framework/gui/editor/VanticMidiMenu.h"
#include "framework/gui/widgets/VanticPopupWindow.h"
#include "framework/gui/standalone/VanticStandaloneSettingsWindow.h"
#include "framework/gui/editor/VanticTolveBottomSection.h"
#include "framework/gui/editor/VanticTolveTopSection.h"
#include "framework/gui/widgets/VanticTooltips.h"
#include "framework/gui/overlays/WebsiteNewsPopup.h"
#include "framework/news/WebsiteNewsManager.h"
#include "framework/plugin/VanticLegacyUpdatedProcessor.h"

#include <atomic>
#include <memory>

/** The framework's editor window: everything that is the same in every product of the
    framework (the veil and the popups, the top bar's tool buttons with their tooltips, the
    top and bottom bars, the preset MIDI menus) and the order in which a window is built,
    wired, refreshed and laid out.

    A product editor derives from it, calls setHorizontalUI (or setVerticalUI) and then
    initLegacyUI() in its constructor, fills the hooks it needs (addSections adds the
    product's sections and both bars as children) and runs the framework's timer steps from
    its own 30 Hz timer (baseTimerCallbacks, then the product's own steps such as the level
    meters).

    The window keeps a fixed aspect ratio and lays everything out in proportion to its size;
    its size is stored in the processor's state manager after every resize.

    Message thread only. The audio side reaches it only through atomics: the processor's
    mono-availability callback raises monoAvailabilityChanged, which the timer applies. */
class VanticLegacyUpdatedEditor : public juce::AudioProcessorEditor,
                                  public StandaloneShellClient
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
    /** The news strip: the full width along the bottom, siteInfoPopupHeightMultiplier of the height. */
    virtual void placeSiteInfoPopup();
    virtual void setSiteInfoPopupVisible (bool visible);

    // The stand-alone app's layout steps; each does nothing outside the stand-alone app.
    virtual void placeRecordingButtons();
    virtual void placeRecordingPopup();
    virtual void placeMetronomeButtons();
    virtual void placeStudioEnvButtons();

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

    // Stand-alone app only (each tests isStandalone): the tools' controls and popups.
    void addRecorderComponents();
    void addMetronomeComponents();
    /** The studio environment toggle, and the bottom bar's "STUDIO" caption shown. */
    void addStudioEnvComponents();
    void addRecorderPopupWindow();

    /** Stand-alone app only: a fresh device panel, then the settings window opens. */
    void openStandaloneSettings();
    /** The shell's ways into the device settings open the same window. */
    void openDeviceSettings() override { openStandaloneSettings(); }
    /** Builds the settings window's device panel on the app's shell (nothing without one). */
    void setupStandaloneSettingWindow();
    /** Stand-alone app only: the recordings folder in the desktop's file manager. */
    void openRecordingFolder();

    /** Applies a pending change of the processor's mono availability: the mono/stereo
        button shows exactly while the processor has two or more inputs. */
    void monoAvailableUpdate();

    /** The framework's timer steps, in order: mono availability, the tuner's poll, the
        one-time VST3 size nudge, the end of a completed MIDI learn, a take that ended by
        itself (stand-alone app only), the preset bar's requests from other threads. Returns
        whether any such request was delivered. */
    bool baseTimerCallbacks();
    /** Whether the framework's timer steps have nothing to wait for: no mono-availability
        change pending, the tuner window and the MIDI-learn popup closed, the VST3 size nudge
        done. A product timer may then tick more slowly, as long as no audio runs either. */
    bool timerStepsAtRest() const;

    void showVeil();
    void hideVeil();
    void openAbout();
    /** A press on the veil: closes every open popup (and the veil with it). */
    void onVeilClicked();
    /** Opens the product's manual on the maker's site through openLink. */
    void openManualFile();
    /** After a state load, undo or redo: the product refreshes its controls and the
        current-preset MIDI menu is keyed to the preset now shown. */
    void updateOnPresetChange();

    /** The MIDI id that selects a preset: "set_preset_" + its name without the modified
        mark, each blank written "-_-". */
    static juce::String presetMidiId (const juce::String& shownName);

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
        and two pixels narrower. Only the size it ends at is stored. */
    void resetVST3InitSize();

    /** The request the size rule gets for a size, with this editor's ratio, limits, host and
        (while visible) display. */
    EditorSizeRule::Request makeSizeRequest (int width, int height) const;

    /** Layout steps, in order, then the size is stored in the host state (once the layout's
        set-up has applied the stored size; not during the VST3 nudge). */
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The keys come to the editor, or to one of its children, from outside it: an open
        recording popup takes them (RecordingPopupControls::keepKeyboard). */
    void focusGained (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    /** Undo or redo for a key with the command or control modifier; neither for others. */
    enum class HistoryKey { none,
                            undo,
                            redo };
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
    VanticStandaloneSettingsWindow settingsWindow { apvts };
    TunerWindow tunerWindow { apvts };
    TunerManager tunerManager { &processor.tuner, &tunerWindow, &tunerButton, &veil };
    VanticTolveTopIconButton tunerButton { "tuner" };
    VanticTooltipPopup tunerTooltip { "tuner tooltip", "TUNER", tunerButton };

    std::atomic<bool> monoAvailabilityChanged { false };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> monoAttachment;
    VanticTolveTopMonoStereoIconButton monoButton { "mono" };
    VanticTooltipPopup monoTooltip { "mono/stereo tooltip", "MONO/STEREO", monoButton };
    VanticTolveTopIconButton manualButton { "manual" };
    VanticTooltipPopup manualTooltip { "manual tooltip", "MANUAL", manualButton };

    VanticMidiLearnPopup midiLearnPopup;
    MidiEditorManager midiEditorManager { &processor.midiMessageProcessor, &midiLearnPopup, &midiMapButton, &veil };
    VanticTolveTopToggleIconButton midiMapButton { "midi" };
    VanticTooltipPopup midiMapTooltip { "midi map tooltip", "MIDI MAP", midiMapButton };
    VanticMidiMenu previousPresetMidiMenu { "PreviousPresetMidiMenu" };
    VanticMidiMenu nextPresetMidiMenu { "NextPresetMidiMenu" };
    VanticMidiMenu currentPresetMidiMenu { "CurrentPresetMidiMenu" };

    VanticTolveTopSection topSection;
    VanticTolveBottomSection bottomSection;

private:
    /** Arms a preset MIDI menu's hide timer when the pointer leaves the menu's control. */
    struct MenuHideOnExit : juce::MouseListener
    {
        explicit MenuHideOnExit (VanticMidiMenu& m) : menu (m) {}
        void mouseExit (const juce::MouseEvent&) override { menu.startHideTimer(); }
        VanticMidiMenu& menu;
    };

    // Before the bar, so they outlive the controls they listen to.
    MenuHideOnExit previousMenuHider { previousPresetMidiMenu }, nextMenuHider { nextPresetMidiMenu },
        currentMenuHider { currentPresetMidiMenu };

public:
    std::unique_ptr<PresetManagerComponent> presetBar;

    // The stand-alone app's tools: their widgets, managers and control groups. Every editor
    // builds them; only the stand-alone app links the managers to the processor and adds and
    // lays out the controls and popups.
    StandaloneTools standaloneTools;

    float siteInfoPopupHeightMultiplier = 0.05f;
    std::shared_ptr<WebsiteNewsManager> newsManager { std::make_shared<WebsiteNewsManager> (&processor.websiteNewsGetter) };
    WebsiteNewsPopup newsPopup;

    /** Opens a web address; the desktop's browser, started without a shell, unless replaced. */
    std::function<bool (const juce::String&)> openLink = &DesktopOpener::openWebAddress;

    float aboutWindowWidthMultiplier = 1.0f;
    float aboutWindowHeightMultiplier = 1.0f;
    float settingsWindowWidthMultiplier = 1.0f;
    float settingsWindowHeightMultiplier = 1.0f;

private:
    EditorSizeRule::Limits sizeLimits;
    bool correctingSize = false;
    // Set once the layout's set-up has applied the stored size; cleared during the VST3 nudge.
    // Only while it is set does a resize store the size in the host state.
    bool sizeSettled = false;
    // Set as the destructor starts: a move of the keys then reaches no tool.
    bool closing = false;

    /** Writes the current size into the state manager, for the host state. */
    void storeSize();

    /** Sets the layout up: ratio, limits, the resizer and the first size, which it stores. */
    void setupLayout (float ratio, int minWidth, int minHeight, int maxWidth, int maxHeight, bool vertical);
    /** Timer step: a waiting tuner analysis is shown while the tuner window is open. */
    void tunerPollStep();
    /** Timer step: once a learn has completed, its popup and the veil close. */
    void learnDoneStep();
    /** Timer step, stand-alone app only: a take that ended by itself (a full disk, the audio
        device changed) stops as if the user had stopped it, and the save popup says why. */
    void recordingEndedStep();
    /** Timer step: what other threads asked of the preset bar (MIDI preset actions, host
        automation) reaches it. Only needed from a timer that has taken the polling over from
        the state manager (handBarPollingToEditor); returns whether anything was delivered. */
    bool presetBarPollStep();
    /** The mono/stereo button shows exactly while the processor has two or more inputs: off
        while hidden, and once shown the state of "mono-input", which kept its value meanwhile
        (the button's attachment hears only of changes of the parameter). */
    void showMonoButtonWhenAvailable();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticLegacyUpdatedEditor)
};
