#include "framework/gui/editor/VanticLegacyUpdatedEditor.h"

#include "framework/platform/VanticLinks.h"
#include "framework/processor/ParameterIds.h"

namespace
{
    /** The host type, asked of JUCE once per process. */
    const juce::PluginHostType& hostType()
    {
        static const juce::PluginHostType host;
        return host;
    }

    /** A kit widget's float x in its parent: its whole-pixel x plus its fractional offset. */
    float floatX (const juce::Component& component, const FloatPrecision& widget)
    {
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
    checkWrappersAndType();
    monoAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, PLUGIN_MONO_ID,
                                                                                             monoButton);

    // The stand-alone app's tools, each after its own test. Their keys (R, M, T) come to the
    // editor in the app's window; a plug-in leaves the keyboard to its host.
    if (isStandalone)
        setWantsKeyboardFocus (true);

    if (isStandalone)
        standaloneTools.link (processor.recorder, processor.metronome, apvts);
}

VanticLegacyUpdatedEditor::~VanticLegacyUpdatedEditor()
{
    // The members go one by one from here; one that holds the keys hands them on as it goes,
    // and that must not reach the recording popups' controls (focusGained), gone already.
    closing = true;

    // First of all the audio side stops reaching this editor; the swap waits for a prepare
    // that is calling the old callback right now.
    processor.setMonoAvailableEditorUpdate ([] {});
    processor.editorIsOpen.exchange (false);

    // A take still running ends before any member goes (the tools would end it themselves,
    // but only once the members after them have gone).
    standaloneTools.recordingManager.stopRecording();

    // The attachment goes before the button it listens to.
    monoAttachment.reset();
}

void VanticLegacyUpdatedEditor::checkWrappersAndType()
{
    isStandalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;

    const auto& host = hostType();
    hostIsAbletonLive = host.isAbletonLive();

    if (! hostIsAbletonLive)
        hostIsCubase = host.isCubase();

    isVST3 = processor.wrapperType == juce::AudioProcessor::wrapperType_VST3;
}

//==============================================================================
void VanticLegacyUpdatedEditor::initLegacyUI()
{
    setupSections();
    addSections();
    addComponents();

    addLegacyUpdateComponents();

    setLambdas();
    setAttachments();
    refreshUIOnInit();
    refreshUI();

    monoAvailableUpdate();
    resized();

    // The news strip lies above everything; the news are collected half a second from now,
    // unless the editor has gone by then.
    siteInfoPopupHeightMultiplier = 0.035f;
    newsPopup.backgroundColour = juce::Colours::maroon;
    addChildComponent (newsPopup);
    placeSiteInfoPopup();
    WebsiteNewsManager::checkWebsiteNewsAsync (newsManager);

    processor.editorIsOpen.exchange (true);
}

void VanticLegacyUpdatedEditor::addLegacyUpdateComponents()
{
    setLegacyLambdas();
    addLegacyButtons();
    addRecorderComponents();
    addMetronomeComponents();
    addStudioEnvComponents();
    addPresetManager();
    addComponentsOnTop();
    addLegacyPopups();
}

void VanticLegacyUpdatedEditor::setLegacyLambdas()
{
    veil.callbackOnMouseDown = [this] { onVeilClicked(); };

    aboutButton.onClick = [this] { openAbout(); };
    aboutWindow.onWindowOpen = [this] {
        showVeil();
        placeLegacyPopups();
    };
    aboutWindow.onWindowClose = [this] { hideVeil(); };

    const auto learnFromSection = [this] (juce::String id, VanticMidiMenu* menu) {
        midiEditorManager.controllerMidiLearnStarted (apvts, id, menu);
    };

    for (auto* section : sections)
        section->midiLearnClicked = learnFromSection;

    bottomSection.midiLearnClicked = learnFromSection;

    midiEditorManager.setAllMidiMenusVisible = [this] (bool pinned) {
        for (auto* section : sections)
            section->setAllMidiMenusVisible (pinned);

        bottomSection.setAllMidiMenusVisible (pinned);

        for (auto* menu : { &previousPresetMidiMenu, &nextPresetMidiMenu, &currentPresetMidiMenu })
        {
            menu->alwaysVisible = pinned;
            menu->setVisible (pinned);
        }
    };

    midiEditorManager.placeMidiLearnWindow = [this] { placeLegacyPopups(); };
    midiEditorManager.setLambdas();

    tunerManager.placeTunerWindow = [this] { placeLegacyPopups(); };
    tunerManager.setLambdas();

    if (isStandalone)
    {
        settingsButton.onClick = [this] { openStandaloneSettings(); };
        settingsWindow.onWindowOpen = [this] {
            showVeil();
            placeLegacyPopups();
        };
        settingsWindow.onWindowClose = [this] { hideVeil(); };
    }

    manualButton.onClick = [this] { openManualFile(); };

    processor.setMonoAvailableEditorUpdate ([this] { monoAvailabilityChanged.store (true); });

    connectNewsStrip (*newsManager, newsPopup, [this] (bool visible) { setSiteInfoPopupVisible (visible); });
}

void VanticLegacyUpdatedEditor::addLegacyButtons()
{
    addAndMakeVisible (aboutButton);
    addAndMakeVisible (tunerButton);

    if (isStandalone)
        addAndMakeVisible (settingsButton);

    addAndMakeVisible (manualButton);
    addAndMakeVisible (midiMapButton);

    addChildComponent (monoButton);
    showMonoButtonWhenAvailable();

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
    // The old bar (if any) goes first: it unregisters itself from the state manager, and the
    // new one registers itself as it is built.
    presetBar.reset();
    presetBar = std::make_unique<PluginPresetManagerComponent> (*this, &processor.presetManager, true);

    presetBar->onSavePopupOpen = [this] { showVeil(); };
    presetBar->onDeletePopupOpen = [this] { showVeil(); };
    presetBar->onSavePopupClose = [this] { hideVeil(); };
    presetBar->onDeletePopupClose = [this] { hideVeil(); };
    presetBar->uiUpdateOnChange = [this] { updateOnPresetChange(); };

    addAndMakeVisible (*presetBar);
    presetBar->addButtonTooltips();

    // A right click shows the control's menu (a second one leaves it shown); the menu hides
    // itself a second after the pointer has left the control, unless the pointer is on it.
    presetBar->onPreviousPresetRightClick = [this] { previousPresetMidiMenu.setVisible (true); };
    presetBar->onNextPresetRightClick = [this] { nextPresetMidiMenu.setVisible (true); };
    presetBar->onCurrentPresetRightClick = [this] { currentPresetMidiMenu.setVisible (true); };
    presetBar->previousButton.addMouseListener (&previousMenuHider, true);
    presetBar->nextButton.addMouseListener (&nextMenuHider, true);
    presetBar->presetList.addMouseListener (&currentMenuHider, true);

    midiEditorManager.setupPresetMidiMenu (previousPresetMidiMenu, "switch_preset_previous");
    midiEditorManager.setupPresetMidiMenu (nextPresetMidiMenu, "switch_preset_next");
    midiEditorManager.setupPresetMidiMenu (currentPresetMidiMenu, presetMidiId (presetBar->getCurrentPresetName()));

    addChildComponent (previousPresetMidiMenu);
    addChildComponent (nextPresetMidiMenu);
    addChildComponent (currentPresetMidiMenu);
}

void VanticLegacyUpdatedEditor::addLegacyPopups()
{
    // Added after everything else and in this order, so every popup lies above the veil.
    addChildComponent (veil);
    addChildComponent (aboutWindow);

    if (isVST3)
        aboutWindow.setVstLineShown (true);

    addChildComponent (midiLearnPopup);
    addChildComponent (tunerWindow);

    if (isStandalone)
    {
        addRecorderPopupWindow();
        addChildComponent (settingsWindow);
    }
}

//==============================================================================
void VanticLegacyUpdatedEditor::monoAvailableUpdate()
{
    if (! monoAvailabilityChanged.exchange (false))
        return;

    showMonoButtonWhenAvailable();
    placeLegacyButtons();
}

void VanticLegacyUpdatedEditor::showMonoButtonWhenAvailable()
{
    const auto available = processor.monoAvailable.load();
    monoButton.setVisible (available);
    monoButton.setToggleState (available && apvts.getRawParameterValue (PLUGIN_MONO_ID)->load() >= 0.5f,
                               juce::dontSendNotification);
}

bool VanticLegacyUpdatedEditor::baseTimerCallbacks()
{
    monoAvailableUpdate();
    tunerPollStep();
    resetVST3InitSize();
    learnDoneStep();
    recordingEndedStep();
    return presetBarPollStep();
}

void VanticLegacyUpdatedEditor::tunerPollStep()
{
    tunerManager.getTunerPitch();
}

void VanticLegacyUpdatedEditor::learnDoneStep()
{
    if (! midiEditorManager.takeLearnDone())
        return;

    midiLearnPopup.closeWindow();
}

bool VanticLegacyUpdatedEditor::presetBarPollStep()
{
    return processor.presetManager.pollBarRequests();
}

bool VanticLegacyUpdatedEditor::timerStepsAtRest() const
{
    return ! monoAvailabilityChanged.load()
           && ! tunerWindow.isVisible()
           && ! midiLearnPopup.isVisible()
           && ! midiEditorManager.isLearning()
           && (! isVST3 || vst3InitSizeReset);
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
    if (aboutWindow.isVisible())
        aboutWindow.closeWindow();

    if (settingsWindow.isVisible())
        settingsWindow.closeWindow();

    // The learn ends without storing anything; its menu hides unless pinned.
    if (midiLearnPopup.isVisible())
        midiEditorManager.cancelMidiLearn();

    if (tunerWindow.isVisible())
        tunerWindow.closeWindow();

    // The discard confirmation, then the save popup: the take is not saved.
    if (isStandalone)
        standaloneTools.recordingPopupControls.closeOnVeilClick();

    onVeilClickedAdditional();

    // The bar's popups go without their close hooks: the veil is hidden here.
    if (presetBar != nullptr)
    {
        if (presetBar->savePopupOpen)
        {
            hideVeil();
            presetBar->closeSavePopup();
        }

        if (presetBar->deletePopupOpen)
        {
            hideVeil();
            presetBar->closeDeletePopup();
        }
    }
}

void VanticLegacyUpdatedEditor::openManualFile()
{
    openLink (VanticLinks::manualAddress (JucePlugin_Name));
}

void VanticLegacyUpdatedEditor::updateOnPresetChange()
{
    refreshUI();

    if (presetBar != nullptr)
        midiEditorManager.setupPresetMidiMenu (currentPresetMidiMenu, presetMidiId (presetBar->getCurrentPresetName()));
}

juce::String VanticLegacyUpdatedEditor::presetMidiId (const juce::String& shownName)
{
    // The list shows a modified preset with a trailing "*"; the preset itself has no mark.
    const auto name = shownName.endsWithChar ('*') ? shownName.dropLastCharacters (1) : shownName;
    return "set_preset_" + name.replace (" ", "-_-");
}

void VanticLegacyUpdatedEditor::setDarkModeForLegacyComponents (bool dark)
{
    vanticColors->setDarkMode (dark);
    aboutWindow.setDarkMode (dark);

    tunerWindow.titleLabel.setColour (juce::Label::textColourId, vanticColors->slot (95));
    tunerWindow.minusCentsLabel.setColour (juce::Label::textColourId, vanticColors->slot (96));
    tunerWindow.plusCentsLabel.setColour (juce::Label::textColourId, vanticColors->slot (96));
    tunerWindow.repaint();

    if (isStandalone)
        settingsWindow.lookAndFeel.refreshTheme();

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
    if (! isStandalone)
        return;

    if (auto* shell = StandaloneShell::find())
        shell->setMuteNotificationHeightMultiplier (m);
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
        const auto width = EditorSizeRule::narrowestWidthReaching (storedHeight, ratio);
        setSize (width, EditorSizeRule::heightForWidth (width, ratio));
    }
    else
    {
        setSize (storedWidth, EditorSizeRule::heightForWidth (storedWidth, ratio));
    }

    if (! isStandalone)
        if (auto* c = getConstrainer())
            c->setFixedAspectRatio (1.0 / (double) ratio);

    // The limits squeeze the editor to its minimum before the stored size is applied: a host
    // saving meanwhile (on a thread of its own) must not find that size in the state. From
    // here on every size the editor settles at is stored.
    sizeSettled = true;
    storeSize();
}

EditorSizeRule::Request VanticLegacyUpdatedEditor::makeSizeRequest (int width, int height) const
{
    EditorSizeRule::Request request;
    request.size = { width, height };
    request.ratio = aspectRatio;
    request.limits = sizeLimits;
    request.hostIsAbletonLive = hostIsAbletonLive;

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

    vst3InitSizeReset = true;

    const auto width = getWidth();
    const auto wider = width + 1;
    const auto widerFits = EditorSizeRule::limitSize (makeSizeRequest (wider, EditorSizeRule::heightForWidth (wider, aspectRatio))).width == wider;

    // The nudge's passing sizes are not stored; the size it ends at is.
    const auto wasSettled = sizeSettled;

    {
        const juce::ScopedValueSetter<bool> nudging (sizeSettled, false);

        for (const auto w : { widerFits ? width + 1 : width - 1, widerFits ? width - 1 : width - 2, width })
            setSize (w, EditorSizeRule::heightForWidth (w, aspectRatio));
    }

    if (wasSettled)
        storeSize();
}

void VanticLegacyUpdatedEditor::resized()
{
    if (getWidth() < 1)
        return;

    if (limitSizeWhenResizing())
        return;

    setupMidiMenuH();
    placeSections();
    placeComponents();
    placeLegacyButtons();
    placePresetStateComponents();
    placeLegacyPopups();
    placeSiteInfoPopup();

    if (sizeSettled)
        storeSize();
}

void VanticLegacyUpdatedEditor::storeSize()
{
    processor.presetManager.lastUIWidth = getWidth();
    processor.presetManager.lastUIHeight = getHeight();
}

//==============================================================================
void VanticLegacyUpdatedEditor::setupMidiMenuH()
{
    const auto m = 0.045f * (float) getHeight();
    midiEditorManager.midiMenuH = m;

    const auto setUp = [m] (VanticEditorSection& section) {
        section.midiMenuHeight = m;
        section.setMidiMenuHForSubsections();
        section.placeAllMidiMenus();
    };

    for (auto* section : sections)
        setUp (*section);

    setUp (bottomSection);
}

void VanticLegacyUpdatedEditor::placeLegacyButtons()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto g = 0.023f * H, s = 0.029f * H, y = 0.017f * H;

    aboutButton.setBoundsFloat (g, y, s, s);
    tunerButton.setBoundsFloat (W - g - s, y, s, s);
    midiMapButton.setBoundsFloat (W - 2.0f * g - 2.0f * s, y, s, s);

    if (monoButton.isVisible())
        monoButton.setBoundsFloat (W - 3.0f * g - 2.0f * s - 1.3f * s, y, 1.3f * s, s);

    if (isStandalone)
    {
        placeRecordingButtons();
        placeMetronomeButtons();
        placeStudioEnvButtons();
    }

    manualButton.setBoundsFloat (2.0f * g + s, y, s, s);

    if (isStandalone)
        settingsButton.setBoundsFloat (3.0f * g + 2.0f * s, y, s, s);

    // Tooltips of buttons on the left open to the right, those on the right to the left.
    const auto t = 0.85f * s;
    const auto tooltipY = y + 0.55f * s - t;

    const auto toRight = [&] (VanticTooltipPopup& tooltip, const juce::Button& button, const FloatPrecision& b, float width) {
        tooltip.setBoundsFloat (floatX (button, b) + 0.75f * b.widthFloat, tooltipY, width, t);
    };

    const auto toLeft = [&] (VanticTooltipPopup& tooltip, const juce::Button& button, const FloatPrecision& b,
                             float share, float width) {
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
    // 30 % of the width, centred, at the height of the top-bar buttons.
    if (presetBar != nullptr)
    {
        const auto W = (float) getWidth(), H = (float) getHeight();
        presetBar->setBoundsFloat (0.5f * W - 0.15f * W, 0.017f * H, 0.3f * W, 0.029f * H);
    }
}

void VanticLegacyUpdatedEditor::placeSiteInfoPopup()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto h = siteInfoPopupHeightMultiplier * H;
    newsPopup.setBoundsFloat (0.0f, H - h, W, h);
}

void VanticLegacyUpdatedEditor::setSiteInfoPopupVisible (bool visible)
{
    newsPopup.setVisible (visible);
}

void VanticLegacyUpdatedEditor::placeLegacyPopups()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto cx = 0.5f * W, cy = 0.5f * H;

    const auto centre = [cx, cy] (FloatPrecision& popup, float w, float h) {
        popup.setBoundsFloat (cx - w / 2.0f, cy - h / 2.0f, w, h);
    };

    if (midiLearnPopup.isVisible())
    {
        const auto h = 0.28f * H;
        centre (midiLearnPopup, 4.0f * h, h);
    }

    // The preset menus, m high and 2.3 m wide, hang a quarter of m below their control's top:
    // over the right end of the previous and next buttons, the left end of the list.
    if (presetBar != nullptr)
    {
        const auto m = midiEditorManager.midiMenuH, a = 2.3f * m;

        const auto place = [m, a] (VanticMidiMenu& menu, juce::Rectangle<float> control, bool atRightEnd) {
            const auto x = atRightEnd ? control.getX() + control.getWidth() - 0.75f * a - 0.5f * a
                                      : control.getX() - 0.25f * a + 0.5f * a;
            menu.setBoundsFloat (x, control.getY() - 0.75f * m + m, a, m);
        };

        place (previousPresetMidiMenu, presetBar->getPrevButtonFloatRect(), true);
        place (nextPresetMidiMenu, presetBar->getNextButtonFloatRect(), true);
        place (currentPresetMidiMenu, presetBar->getPresetListFloatRect(), false);
    }

    if (isStandalone && settingsWindow.isVisible())
    {
        const auto b = VanticStandaloneSettingsWindow::getBoundsInEditor (W, H, ! isVertical, settingsWindowWidthMultiplier,
                                                                          settingsWindowHeightMultiplier);
        settingsWindow.setBoundsFloat (b.getX(), b.getY(), b.getWidth(), b.getHeight());
    }

    veil.setBoundsFloat (0.0f, 0.0f, W, H);

    if (aboutWindow.isVisible())
    {
        const auto n = (float) aboutWindow.getNumOptionalLinesShown();
        const auto line = isVertical ? 0.085f * W : 0.075f * H;
        const auto base = isVertical ? 0.35f * H : 0.45f * H;
        auto h = base + n * line;
        auto w = (isVertical ? 1.2f : 1.6f) * base;

        if (! juce::exactlyEqual (aboutWindowWidthMultiplier, 1.0f))
        {
            w *= aboutWindowWidthMultiplier;
            h *= aboutWindowHeightMultiplier;
        }

        centre (aboutWindow, w, h);
    }

    if (tunerWindow.isVisible())
    {
        const auto b = TunerWindow::getBoundsInEditor (W, H);
        tunerWindow.setBoundsFloat (b.getX(), b.getY(), b.getWidth(), b.getHeight());
    }

    if (isStandalone)
        placeRecordingPopup();
}

//==============================================================================
VanticLegacyUpdatedEditor::HistoryKey VanticLegacyUpdatedEditor::historyKeyFor (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (! mods.isCommandDown() && ! mods.isCtrlDown())
        return HistoryKey::none;

    const auto description = key.getTextDescription().toLowerCase();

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
    juce::Component::keyPressed (key);

    // Stand-alone app: bare R, M and T click the record (or stop), metronome and tap-tempo buttons.
    if (isStandalone && standaloneTools.keyPressed (key))
        return true;

    // Undo and redo go to the preset bar's buttons while they are enabled; the key counts as
    // handled either way.
    const auto history = historyKeyFor (key);

    if (history == HistoryKey::none)
        return false;

    if (presetBar != nullptr)
    {
        if (history == HistoryKey::undo && presetBar->undoButton.isEnabled())
            presetBar->undoClicked();
        else if (history == HistoryKey::redo && presetBar->redoButton.isEnabled())
            presetBar->redoClicked();
    }

    return true;
}
