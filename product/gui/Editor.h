#pragma once

#include "product/gui/MainSection.h"
#include "product/gui/NewLookAndFeel.h"
#include "product/gui/SectionsBar.h"
#include "framework/gui/editor/VanticLegacyUpdatedEditor.h"

class Processor;

/** The amp's editor: the framework window with the amp, power-amp and cabinet panels
    between its top and bottom bars and the section bar at the bottom centre, everything
    placed in proportion to the window's size.

    The panels' pictures are decoded before the window first shows: the main section stays
    hidden until the first refresh, which follows the decoding. A 30 Hz timer polls the
    audio side, the preset bar's requests from other threads included. While nothing at all
    can change (no audio block since the last tick, both meters decayed, the framework's
    steps at rest) it ticks four times a second instead; the first tick that finds a change
    handles it and goes back to 30 Hz. Message thread only. */
class Editor : public VanticLegacyUpdatedEditor,
               private juce::Timer
{
public:
    explicit Editor (Processor&);
    ~Editor() override;

    void paint (juce::Graphics&) override;
    void addSections() override;
    void placeSections() override;
    void setLambdas() override {}
    /** Decodes the panels' pictures, once per editor. */
    void refreshUIOnInit() override;
    /** Shows the main section and refreshes the panels (start-up, preset loads, undo, redo). */
    void refreshUI() override;

    /** The timer's steps: the framework's (mono availability, tuner, the VST3 size nudge, the
        end of a MIDI learn, the preset bar's requests), the level meters; then the pace of
        the next tick. */
    void timerCallback() override;

    static constexpr int activeTimerHz = 30;
    /** The interval of the resting ticks. */
    static constexpr int restingIntervalMs = 250;
    /** The interval the timer runs at now, in milliseconds. */
    int getTickIntervalMs() const noexcept { return getTimerInterval(); }

    Processor& morvaldenProcessor;
    MainSection mainSection;
    SectionsBarSection sectionsBarSection;
    NewLookAndFeel newLookAndFeel;

private:
    juce::uint32 blocksAtLastTick = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
