#include "product/stages/InOutStage.h"

#include "framework/processor/ParameterIds.h"

InOutStage::InOutStage (juce::AudioProcessorValueTreeState& tree) : ParameterConnectedProcessor (tree)
{
    connectAllParameters();

    // The parameter's own listener: called on whatever thread sets the value, without the
    // allocation the tree's listener list makes on its first call.
    transposeParameter = apvts.getParameter (INPUT_TRANSPOSE_ID);
    jassert (transposeParameter != nullptr);

    if (transposeParameter != nullptr)
        transposeParameter->addListener (this);
}

InOutStage::~InOutStage()
{
    if (transposeParameter != nullptr)
        transposeParameter->removeListener (this);
}

void InOutStage::parameterValueChanged (int, float newValue)
{
    if ((int) transposeParameter->convertFrom0to1 (newValue) != 0)
        transposer.wantShifter();
}

void InOutStage::connectAllParameters()
{
    gateThreshold.connect (apvts, GATE_THRESHOLD_ID);
    inputGain = apvts.getRawParameterValue (INPUT_GAIN_ID);
    outputGain = apvts.getRawParameterValue (OUTPUT_GAIN_ID);
    transpose.connect (apvts, INPUT_TRANSPOSE_ID);
}

void InOutStage::prepareWithVanticSpec (const VanticSpec& spec)
{
    gate.reset();
    gate.prepare (spec);
    gate.setRatio (10.0f);
    gate.setAttack (5.0f);
    gate.setRelease (250.0f);
    gate.setHighPassFrequency (300.0f);
    gate.setLowPassFrequency (3000.0f);
    gate.setAdaptiveReleaseOn (true);

    denoiser.sampleRate = spec.sampleRate;
    denoiser.reset();
    denoiser.thresholdParameter = 0.7f;

    // The semitone count first: prepared with transposition on, the transposer starts
    // building its shifter at once.
    updateAllParameters();
    transposer.prepareWithVanticSpec (spec);
}

void InOutStage::updateAllParameters()
{
    gate.setThreshold (gateThreshold.take());
    applyTranspose (transpose.take());
}

void InOutStage::updateParametersAsNeeded()
{
    if (gateThreshold.takeIfChanged())
        gate.setThreshold (gateThreshold.last);

    if (transpose.takeIfChanged())
        applyTranspose (transpose.last);
}

void InOutStage::applyTranspose (float value)
{
    // Whole semitones: the integer part of the value.
    transposer.setSemitones ((int) value);
}

void InOutStage::process (const juce::dsp::ProcessContextReplacing<float>&)
{
    updateParametersAsNeeded();
}

void InOutStage::reset()
{
    gate.reset();
    denoiser.reset();
    transposer.reset();
}
