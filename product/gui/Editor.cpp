#include "product/gui/Editor.h"

#include "product/PluginProcessor.h"

Editor::Editor (Processor& p)
    : VanticLegacyUpdatedEditor (p, p.apvts),
      morvaldenProcessor (p),
      mainSection (p.apvts),
      sectionsBarSection (p.apvts)
{
    setLookAndFeel (&newLookAndFeel);
    setTopBarHeightMultiplier (0.028f);
    setHorizontalUI (0.565f, 1000, 565, 4000, 2260);
    initLegacyUI();
    morvaldenProcessor.zeroOutLevels();

    // This timer polls the audio side anyway: it delivers the preset bar's requests too, so
    // the state manager needs no timer of its own beside it.
    morvaldenProcessor.presetManager.handBarPollingToEditor();
    blocksAtLastTick = morvaldenProcessor.getProcessedBlockCount();
    startTimerHz (activeTimerHz);
}

Editor::~Editor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void Editor::paint (juce::Graphics& g)
{
    g.fillAll (vanticColors->slot (110));
}

void Editor::addSections()
{
    sections.clear();
    sections.add (&mainSection);

    // Hidden until the first refresh: by then every picture is decoded.
    addChildComponent (mainSection);
    addAndMakeVisible (topSection);
    addAndMakeVisible (bottomSection);
    addAndMakeVisible (sectionsBarSection);
}

void Editor::placeSections()
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    // The value labels' size first, so the panels place them for this size.
    mainSection.setPopupLabelHeight (0.03f * H);
    mainSection.setBoundsFloat (0.0f, 0.0f, W, H);

    topSection.setBoundsFloat (0.0f, 0.04f * H, W, 0.125f * H);
    bottomSection.setBoundsFloat (0.0f, 0.84f * H, W, 0.16f * H);

    const auto barW = 0.225f * W, barH = 0.085f * H;
    sectionsBarSection.setBoundsFloat (0.5f * W - barW / 2.0f, 0.945f * H - barH / 2.0f, barW, barH);
}

void Editor::refreshUIOnInit()
{
    if (mainSection.assetsRequested)
        return;

    mainSection.assetsRequested = true;
    mainSection.getAssets (true);
}

void Editor::refreshUI()
{
    mainSection.setVisible (true);
    mainSection.refreshUI();
    mainSection.repaint();
}

void Editor::timerCallback()
{
    // A step with something pending when the tick began (a mono-availability change, say)
    // counts as a change even once this tick has handled it.
    const auto stepsWereAtRest = timerStepsAtRest();

    const auto barRequestsDelivered = baseTimerCallbacks();
    topSection.setInOutLevels (morvaldenProcessor.getInputPeak(), morvaldenProcessor.getOutputPeak());

    // Without audio and with the meters decayed, a tick has nothing to show; whatever
    // changes is seen at the next resting tick, which goes back to the full rate.
    const auto blocks = morvaldenProcessor.getProcessedBlockCount();
    const auto atRest = blocks == blocksAtLastTick && ! barRequestsDelivered
                        && topSection.metersAtRest() && stepsWereAtRest && timerStepsAtRest();
    blocksAtLastTick = blocks;

    const auto interval = atRest ? restingIntervalMs : 1000 / activeTimerHz;

    if (getTimerInterval() != interval)
        startTimer (interval);
}
