/*
 * Links the tool managers to the processor, binds the studio toggle, routes key presses to the
 * groups and ends a running take on destruction.
 */
#include "framework/gui/standalone/StandaloneTools.h"

#include "framework/processor/ParameterIds.h"

StandaloneTools::~StandaloneTools()
{
    recordingManager.stopRecording();
}

void StandaloneTools::link (Recorder& recorder, Metronome& metronome, juce::AudioProcessorValueTreeState& parameters)
{
    recordingManager.setup (&recorder);
    metronomeManager.setup (&metronome);
    studioEnvAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, STUDIO_ENV_ID,
                                                                                                  studioEnvButton);
}

bool StandaloneTools::keyPressed (const juce::KeyPress& key)
{
    // The metronome group sees the key only when the recorder group did not take it.
    return recorderControls.keyPressed (key) || metronomeControls.keyPressed (key);
}
