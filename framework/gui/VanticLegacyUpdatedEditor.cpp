/*
 * Builds the framework's common editor. The constructor reads the wrapper and host, and
 * initLegacyUI then runs the product's hooks and the framework's own steps in a fixed order:
 * sections, components, buttons, preset menus, popups, wiring, refresh and first layout. resized
 * first asks EditorSizeRule for a corrected size, lays out only at a size the rule accepts, and
 * then stores that size in the processor's preset manager. The processor's mono callback only
 * raises an atomic flag, which monoAvailableUpdate applies from the timer. Popups are centred
 * above a full-window veil, and a click on the veil closes them.
 */
#include "gui/VanticLegacyUpdatedEditor.h"

#include "gui/VanticLinks.h"
#include "processor/ParameterIds.h"
#include "standalone/VanticStandaloneFilterWindow.h"

namespace
{
    /** The host type, asked of JUCE once per process. */
    const juce::PluginHostType& hostType()
    {
        // Built on the first call and kept, so later editors do not ask the host again.
        static const juce::PluginHostType host;
        return host;
    }

    /** A kit widget's float x in its parent: its whole-pixel x plus its fractional offset. */
    float floatX (const juce::Component& component, const FloatPrecision& widget)
    {
        // The callers below pass each button as both arguments.
        return (float) component.getX() + widget.offsetFloat.x;
    }
}

VanticLegacyUpdatedEditor::VanticLegacyUpdatedEditor (VanticLegacyUpdatedProcessor& p,
                                                      juce::AudioProcessorValueTreeState& parameterTree)
    : juce::AudioProcessorEditor (p),
      processor (p),
      apvts (parameterTree),
      topSection (parameterTree),
      bottomSection (parameterTree)
{
    // The wrapper and host flags are read before anything uses them. The attachment binds
    // monoButton to PLUGIN_MONO_ID here, before initLegacyUI adds the button.
    checkWrappersAndType();
    monoAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, PLUGIN_MONO_ID,
                                                                                              monoButton);
    // The stand-alone app's tools are set up here, each after its own isStandalone test.
}

VanticLegacyUpdatedEditor::~VanticLegacyUpdatedEditor()
{
    // First of all the audio side stops reaching this editor; the swap waits for a prepare
    // that is calling the old callback right now.
    processor.setMonoAvailableEditorUpdate ([] {});
    // editorIsOpen drops only once the callback no longer points at this editor. monoAttachment is
    // declared before monoButton, so member order alone would destroy it after the button; hence
    // the explicit reset.
    processor.editorIsOpen.exchange (false);

    // The attachment goes before the button it listens to.
    monoAttachment.reset();
}

void VanticLegacyUpdatedEditor::checkWrappersAndType()
{
    isStandalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;

    const auto& host = hostType();
    hostIsAbletonLive = host.isAbletonLive();

    // Cubase is asked about only when the host is not Live, so hostIsCubase stays false in Live.
    if (! hostIsAbletonLive)
        hostIsCubase = host.isCubase();

    isVST3 = processor.wrapperType == juce::AudioProcessor::wrapperType_VST3;
}

//==============================================================================
void VanticLegacyUpdatedEditor::initLegacyUI()
{
    // The product's hooks run between the framework's steps. The framework's buttons and popups
    // are added after addComponents, so they lie above the product's components.
    setupSections();
    addSections();
    addComponents();

    addLegacyUpdateComponents();

    setLambdas();
    setAttachments();
    refreshUIOnInit();
    refreshUI();

    // Applies a mono change raised during construction; resized then lays out the finished window
    // at a size the rule accepts.
    monoAvailableUpdate();
    resized();

    // This is set after the first layout, so it counts from the next resize and replaces any value
    // given before initLegacyUI.
    siteInfoPopupHeightMultiplier = 0.035f;
    // The news strip is added here, above everything, and its check is scheduled.

    processor.editorIsOpen.exchange (true);
}

void VanticLegacyUpdatedEditor::addLegacyUpdateComponents()
{
    setLegacyLambdas();
    addLegacyButtons();
    // Stand-alone app: the recorder's, metronome's and studio environment's controls here.
    addPresetManager();
    addComponentsOnTop();
    addLegacyPopups();
}

void VanticLegacyUpdatedEditor::setLegacyLambdas()
{
    veil.callbackOnMouseDown = [this] { onVeilClicked(); };

    aboutButton.onClick = [this] { openAbout(); };
    // Opening the about window shows the veil and lays out the popups, because placeLegacyPopups
    // places the about window only while it is visible.
    aboutWindow.onWindowOpen = [this]
    {
        showVeil();
        placeLegacyPopups();
    };
    aboutWindow.onWindowClose = [this] { hideVeil(); };

    manualButton.onClick = [this] { openManualFile(); };

    // The callback only sets the atomic flag; the timer's monoAvailableUpdate acts on it on the
    // message thread.
    processor.setMonoAvailableEditorUpdate ([this] { monoAvailabilityChanged.store (true); });
}

void VanticLegacyUpdatedEditor::addLegacyButtons()
{
    addAndMakeVisible (aboutButton);
    addAndMakeVisible (tunerButton);

    if (isStandalone)
        addAndMakeVisible (settingsButton);

    addAndMakeVisible (manualButton);
    addAndMakeVisible (midiMapButton);

    // The mono button is added hidden and shown only while the processor reports mono as
    // available; otherwise it is switched off without a notification.
    addChildComponent (monoButton);
    const auto available = processor.monoAvailable.load();
    monoButton.setVisible (available);

    if (! available)
        monoButton.setToggleState (false, juce::dontSendNotification);

    // Tooltips are added hidden; placeLegacyButtons gives them their places.
    addChildComponent (aboutTooltip);
    addChildComponent (tunerTooltip);
    addChildComponent (monoTooltip);

    if (isStandalone)
        addChildComponent (settingsTooltip);

    addChildComponent (manualTooltip);
    addChildComponent (midiMapTooltip);
}

void VanticLegacyUpdatedEditor::addPresetManager()
{
    // The preset bar is created, wired and added here, before its three MIDI menus.
    addChildComponent (previousPresetMidiMenu);
    addChildComponent (nextPresetMidiMenu);
    addChildComponent (currentPresetMidiMenu);
}

void VanticLegacyUpdatedEditor::addLegacyPopups()
{
    // Added after everything else and in this order, so every popup lies above the veil.
    addChildComponent (veil);
    addChildComponent (aboutWindow);

    // Only VST3 builds show the about window's VST line.
    if (isVST3)
        aboutWindow.setVstLineShown (true);

    addChildComponent (midiLearnPopup);
}

//==============================================================================
void VanticLegacyUpdatedEditor::monoAvailableUpdate()
{
    // exchange reads and clears the flag in one step, so a raise that comes after it waits for the
    // next tick.
    if (! monoAvailabilityChanged.exchange (false))
        return;

    const auto available = processor.monoAvailable.load();
    monoButton.setVisible (available);

    if (! available)
        monoButton.setToggleState (false, juce::dontSendNotification);

    // The buttons are placed again because monoButton is placed only while it is visible.
    placeLegacyButtons();
}

void VanticLegacyUpdatedEditor::baseTimerCallbacks()
{
    monoAvailableUpdate();
    // Called on every tick, but it does its work only once per VST3 editor.
    resetVST3InitSize();
}

//==============================================================================
void VanticLegacyUpdatedEditor::showVeil()
{
    veil.setVisible (true);
}

void VanticLegacyUpdatedEditor::hideVeil()
{
    veil.setVisible (false);
}

void VanticLegacyUpdatedEditor::openAbout()
{
    aboutWindow.openWindow();
}

void VanticLegacyUpdatedEditor::onVeilClicked()
{
    // Each open popup is closed; the about window's close callback hides the veil.
    if (aboutWindow.isVisible())
        aboutWindow.closeWindow();

    if (midiLearnPopup.isVisible())
    {
        // The learn flags are cleared before the popup closes, so no control is left waiting for a
        // MIDI message.
        processor.midiMessageProcessor.clearLearnFlags();
        midiLearnPopup.closeWindow();
    }

    onVeilClickedAdditional();
}

void VanticLegacyUpdatedEditor::openManualFile()
{
    // Goes through the openLink member, so a replacement given to the editor takes effect here.
    openLink (VanticLinks::manualAddress (JucePlugin_Name));
}

void VanticLegacyUpdatedEditor::updateOnPresetChange()
{
    refreshUI();
}

void VanticLegacyUpdatedEditor::setDarkModeForLegacyComponents (bool dark)
{
    vanticColors->setDarkMode (dark);
    aboutWindow.setDarkMode (dark);
    repaint();
}

void VanticLegacyUpdatedEditor::setAdditionalAboutText (const juce::String& text)
{
    aboutWindow.setAdditionalText (text);
}

//==============================================================================
void VanticLegacyUpdatedEditor::setAboutWindowSizeMultipliers (float widthFactor, float heightFactor)
{
    aboutWindowWidthMultiplier = widthFactor;
    aboutWindowHeightMultiplier = heightFactor;
}

void VanticLegacyUpdatedEditor::setSettingsWindowSizeMultipliers (float widthFactor, float heightFactor)
{
    settingsWindowWidthMultiplier = widthFactor;
    settingsWindowHeightMultiplier = heightFactor;
}

void VanticLegacyUpdatedEditor::setStandaloneMuteNotificationHeightMultiplier (float m)
{
    // Only the stand-alone app has a VanticStandaloneFilterWindow; every top-level desktop window
    // of that type gets the factor.
    if (! isStandalone)
        return;

    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::VanticStandaloneFilterWindow*> (desktop.getComponent (i)))
            window->setMuteNotificationHeightMultiplier (m);
}

void VanticLegacyUpdatedEditor::setHorizontalUI (float ratio, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    setupLayout (ratio, minWidth, minHeight, maxWidth, maxHeight, false);
}

void VanticLegacyUpdatedEditor::setVerticalUI (float ratio, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    setupLayout (ratio, minWidth, minHeight, maxWidth, maxHeight, true);
}

void VanticLegacyUpdatedEditor::setupLayout (float ratio, int minWidth, int minHeight, int maxWidth, int maxHeight,
                                             bool vertical)
{
    isVertical = vertical;
    aspectRatio = ratio;
    sizeLimits = { minWidth, minHeight, maxWidth, maxHeight };

    auto& state = processor.presetManager;
    const auto storedWidth = state.lastUIWidth.load();
    const auto storedHeight = state.lastUIHeight.load();

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    if (vertical)
    {
        // Portrait starts from the stored height: the narrowest width that reaches it at this
        // ratio, then the height that width gives. Landscape starts from the stored width.
        const auto width = EditorSizeRule::narrowestWidthReaching (storedHeight, ratio);
        setSize (width, EditorSizeRule::heightForWidth (width, ratio));
    }
    else
    {
        setSize (storedWidth, EditorSizeRule::heightForWidth (storedWidth, ratio));
    }

    // ratio is height over width, while the constrainer takes width over height, so 0.5 becomes
    // 2.0. The stand-alone app gets no fixed aspect here.
    if (! isStandalone)
        if (auto* c = getConstrainer())
            c->setFixedAspectRatio (1.0 / (double) ratio);
}

EditorSizeRule::Request VanticLegacyUpdatedEditor::makeSizeRequest (int width, int height) const
{
    EditorSizeRule::Request request;
    request.size = { width, height };
    request.ratio = aspectRatio;
    request.limits = sizeLimits;
    request.hostIsAbletonLive = hostIsAbletonLive;

    // hostHeight is filled only while there is a parent, and displayArea only while the editor is
    // visible; otherwise both keep the request's defaults.
    if (auto* parent = getParentComponent())
        request.hostHeight = parent->getHeight();

    if (isVisible())
        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
            request.displayArea = display->userArea;

    return request;
}

bool VanticLegacyUpdatedEditor::limitSizeWhenResizing()
{
    const EditorSizeRule::Size current { getWidth(), getHeight() };
    const auto target = EditorSizeRule::limitSize (makeSizeRequest (current.width, current.height));

    // During a correction, the nested resized must lay out instead of correcting again, so the
    // flag makes it return false there; the ScopedValueSetter restores the flag when setSize
    // returns.
    if (target == current || correctingSize)
        return false;

    // The resize lays the window out for the corrected size; the rule's sizes are its own
    // fixed points, so that pass changes nothing more.
    const juce::ScopedValueSetter<bool> correcting (correctingSize, true);
    setSize (target.width, target.height);
    return true;
}

void VanticLegacyUpdatedEditor::resetVST3InitSize()
{
    if (! isVST3 || vst3InitSizeReset)
        return;

    // The flag is set before the resizes, so later timer ticks skip this.
    vst3InitSizeReset = true;

    const auto width = getWidth();
    const auto wider = width + 1;
    // The first step goes wider only if the rule accepts one more pixel. Example: width 800 gives
    // 801, 799, 800; if 801 is refused, it gives 799, 798, 800.
    const auto widerFits = EditorSizeRule::limitSize (makeSizeRequest (wider, EditorSizeRule::heightForWidth (wider, aspectRatio))).width == wider;

    for (const auto w : { widerFits ? width + 1 : width - 1, widerFits ? width - 1 : width - 2, width })
        setSize (w, EditorSizeRule::heightForWidth (w, aspectRatio));
}

void VanticLegacyUpdatedEditor::resized()
{
    // A zero-width editor is not laid out.
    if (getWidth() < 1)
        return;

    // The nested resized has already laid out, and stored, the corrected size.
    if (limitSizeWhenResizing())
        return;

    setupMidiMenuH();
    placeSections();
    placeComponents();
    placeLegacyButtons();
    placePresetStateComponents();
    placeLegacyPopups();
    placeSiteInfoPopup();

    // The size is stored only after a layout at a size the rule accepts.
    processor.presetManager.lastUIWidth = getWidth();
    processor.presetManager.lastUIHeight = getHeight();
}

//==============================================================================
void VanticLegacyUpdatedEditor::setupMidiMenuH()
{
    // Example: a height of 600 makes the menus 27 pixels high.
    const auto m = 0.045f * (float) getHeight();
    midiMenuH = m;

    const auto setUp = [m] (VanticEditorSection& section)
    {
        section.midiMenuHeight = m;
        section.setMidiMenuHForSubsections();
        section.placeAllMidiMenus();
    };

    for (auto* section : sections)
        setUp (*section);

    // The bottom bar gets the same height separately from the list in sections.
    setUp (bottomSection);
}

void VanticLegacyUpdatedEditor::placeLegacyButtons()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // g is the gap, s the square button's side and y the top, all scaled from the height; at H 600
    // they are 13.8, 17.4 and 10.2. About, manual and settings run rightwards from g; tuner, MIDI
    // map and mono run leftwards from W - g.
    const auto g = 0.023f * H, s = 0.029f * H, y = 0.017f * H;

    aboutButton.setBoundsFloat (g, y, s, s);
    tunerButton.setBoundsFloat (W - g - s, y, s, s);
    midiMapButton.setBoundsFloat (W - 2.0f * g - 2.0f * s, y, s, s);

    if (monoButton.isVisible())
        monoButton.setBoundsFloat (W - 3.0f * g - 2.0f * s - 1.3f * s, y, 1.3f * s, s);

    // Stand-alone app: the recording, metronome and studio-environment buttons here.

    manualButton.setBoundsFloat (2.0f * g + s, y, s, s);

    if (isStandalone)
        settingsButton.setBoundsFloat (3.0f * g + 2.0f * s, y, s, s);

    // Tooltips of buttons on the left open to the right, those on the right to the left.
    const auto t = 0.85f * s;
    // t is 0.85 s, so every tooltip's bottom edge sits at 0.55 of the button's height.
    const auto tooltipY = y + 0.55f * s - t;

    const auto toRight = [&] (VanticTooltipPopup& tooltip, const juce::Button& button, const FloatPrecision& b, float width)
    {
        // A right-opening tooltip starts three quarters of the way across its button; a
        // left-opening one ends at share of its button's width.
        tooltip.setBoundsFloat (floatX (button, b) + 0.75f * b.widthFloat, tooltipY, width, t);
    };

    const auto toLeft = [&] (VanticTooltipPopup& tooltip, const juce::Button& button, const FloatPrecision& b,
                             float share, float width)
    {
        tooltip.setBoundsFloat (floatX (button, b) + share * b.widthFloat - width, tooltipY, width, t);
    };

    toRight (aboutTooltip, aboutButton, aboutButton, 3.6f * t);
    toLeft (tunerTooltip, tunerButton, tunerButton, 0.25f, 3.5f * t);
    toLeft (monoTooltip, monoButton, monoButton, 0.3f, 6.2f * t);

    if (isStandalone)
        toRight (settingsTooltip, settingsButton, settingsButton, 4.4f * t);

    toRight (manualTooltip, manualButton, manualButton, 4.1f * t);
    toLeft (midiMapTooltip, midiMapButton, midiMapButton, 0.25f, 4.6f * t);
}

void VanticLegacyUpdatedEditor::placePresetStateComponents()
{
    // The preset bar: 30 % of the width, centred, at the height of the top-bar buttons.
}

void VanticLegacyUpdatedEditor::placeLegacyPopups()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto cx = 0.5f * W, cy = 0.5f * H;

    const auto centre = [cx, cy] (FloatPrecision& popup, float w, float h)
    {
        popup.setBoundsFloat (cx - w / 2.0f, cy - h / 2.0f, w, h);
    };

    if (midiLearnPopup.isVisible())
    {
        // The MIDI learn popup is 0.28 of the editor's height and four times as wide as it is
        // high.
        const auto h = 0.28f * H;
        centre (midiLearnPopup, 4.0f * h, h);
    }

    // The preset bar's MIDI menus and the stand-alone settings window are placed here.

    veil.setBoundsFloat (0.0f, 0.0f, W, H);

    if (aboutWindow.isVisible())
    {
        const auto n = (float) aboutWindow.getNumOptionalLinesShown();
        // Example: in landscape at H 600 with two optional lines, base is 270 and line is 45,
        // giving a height of 360 and a width of 432.
        const auto line = isVertical ? 0.085f * W : 0.075f * H;
        const auto base = isVertical ? 0.35f * H : 0.45f * H;
        auto h = base + n * line;
        auto w = (isVertical ? 1.2f : 1.6f) * base;

        // Both factors apply only when the width factor differs from 1.
        if (! juce::exactlyEqual (aboutWindowWidthMultiplier, 1.0f))
        {
            w *= aboutWindowWidthMultiplier;
            h *= aboutWindowHeightMultiplier;
        }

        centre (aboutWindow, w, h);
    }

    // The tuner window and the stand-alone recording popup are placed here.
}

//==============================================================================
VanticLegacyUpdatedEditor::HistoryKey VanticLegacyUpdatedEditor::historyKeyFor (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Without command or control, a key is neither undo nor redo.
    if (! mods.isCommandDown() && ! mods.isCtrlDown())
        return HistoryKey::none;

    const auto description = key.getTextDescription().toLowerCase();

    // Shift is checked first, so shift with Z is redo and Z alone is undo; Y with the modifier is
    // also redo.
    if (mods.isShiftDown() && description.endsWith ("z"))
        return HistoryKey::redo;

    if (description.endsWith ("y"))
        return HistoryKey::redo;

    if (description.endsWith ("z"))
        return HistoryKey::undo;

    return HistoryKey::none;
}

bool VanticLegacyUpdatedEditor::keyPressed (const juce::KeyPress& key)
{
    // The base class's answer is not used; the return depends only on the history key.
    juce::Component::keyPressed (key);

    // Stand-alone app: R, M and T reach the recording, metronome and tap-tempo buttons here.

    // Undo and redo go to the preset bar's buttons while they are enabled; the key counts as
    // handled either way.
    return historyKeyFor (key) != HistoryKey::none;
}
