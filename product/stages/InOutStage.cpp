#include "InOutStage.h"

#include "ParameterIds.h"

InOutStage::InOutStage (juce::AudioProcessorValueTreeState& tree) : ParameterConnectedProcessor (tree)
{
    connectAllParameters();
}

void InOutStage::connectAllParameters()
{
    gateThreshold.connect (apvts, GATE_THRESHOLD_ID);
    inputGain = apvts.getRawParameterValue (INPUT_GAIN_ID);
    outputGain = apvts.getRawParameterValue (OUTPUT_GAIN_ID);
    transpose.connect (apvts, INPUT_TRANSPOSE_ID);
}

void InOutStage::prepareWithVanticSpec (const VanticSpec&)
{
    updateAllParameters();
}

void InOutStage::updateAllParameters()
{
    gateThreshold.take();
    transpose.take();
}

void InOutStage::updateParametersAsNeeded()
{
    gateThreshold.takeIfChanged();
    transpose.takeIfChanged();
}

void InOutStage::process (const juce::dsp::ProcessContextReplacing<float>&)
{
    updateParametersAsNeeded();
}

void InOutStage::reset()
{
}
