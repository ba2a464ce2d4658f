#pragma once

#include "gui/MainSection.h"
#include "gui/NewLookAndFeel.h"
#include "gui/SectionsBar.h"
#include "gui/VanticLegacyUpdatedEditor.h"

class Processor;

/** The amp's editor: the framework window with the amp, power-amp and cabinet panels
    between its top and bottom bars and the section bar at the bottom centre, everything
    placed in proportion to the window's size.

    The panels' pictures are decoded before the window first shows: the main section stays
    hidden until the first refresh, which follows the decoding. A 30 Hz timer polls the
    audio side. Message thread only. */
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

    /** The timer's steps: mono availability, tuner, the VST3 size nudge, the level meters,
        the end of a MIDI learn. */
    void timerCallback() override;

    Processor& morvaldenProcessor;
    MainSection mainSection;
    SectionsBarSection sectionsBarSection;
    NewLookAndFeel newLookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
