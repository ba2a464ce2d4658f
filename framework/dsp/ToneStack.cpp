#include "dsp/ToneStack.h"

ToneStack::ToneStack()
{
    for (auto* filter : { &bassFilter, &midFilter, &trebleFilter })
        FilterDesign::assign (*filter, FilterDesign::passThrough());
}

void ToneStack::prepareWithVanticSpec (const VanticSpec& spec)
{
    sampleRate = spec.sampleRate;

    for (auto* filter : { &bassFilter, &midFilter, &trebleFilter })
    {
        filter->reset();
        filter->prepare (spec);
    }
}

void ToneStack::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    bassFilter.process (context);
    midFilter.process (context);
    trebleFilter.process (context);
}

void ToneStack::reset()
{
    bassFilter.reset();
    midFilter.reset();
    trebleFilter.reset();
}
