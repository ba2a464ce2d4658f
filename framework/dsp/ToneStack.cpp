/*
 * Runs the bass, mid and treble cascade in place over each block, and clears its memory when
 * preparing or resetting.
 */
#include "framework/dsp/ToneStack.h"

void ToneStack::prepareWithVanticSpec (const VanticSpec& spec)
{
    sampleRate = spec.sampleRate;
    filters.reset();
}

void ToneStack::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    filters.process (context.getOutputBlock());
}

void ToneStack::reset()
{
    filters.reset();
}
