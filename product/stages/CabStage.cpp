#include "product/stages/CabStage.h"

#include "BinaryData.h"
#include "framework/processor/ParameterIds.h"

CabStage::CabStage (juce::AudioProcessorValueTreeState& tree) : ParameterConnectedProcessor (tree)
{
    connectAllParameters();
}

void CabStage::connectAllParameters()
{
    cabOn = apvts.getRawParameterValue (CAB_ON.id);
    cabMix = apvts.getRawParameterValue (CAB_MIX.id);
    lastCabMix = cabMix->load();
}

void CabStage::applyMix (float value) noexcept
{
    lastCabMix = value;

    // A mix that is not a number keeps the blend in use.
    if (std::isfinite (value))
        convolution.setMix (value);
}

void CabStage::updateAllParameters()
{
    applyMix (cabMix->load());
}

void CabStage::updateParametersAsNeeded()
{
    const auto value = cabMix->load();

    if (juce::exactlyEqual (value, lastCabMix))
        return;

    applyMix (value);

    // While the cabinet is off there is nothing to glide from: it starts with the new blend.
    if (! isOn())
        convolution.snapToMix();
}

void CabStage::prepareWithVanticSpec (const VanticSpec& spec)
{
    const auto numChannels = (int) spec.numChannels;
    const auto maxBlock = (int) spec.maximumBlockSize;

    // Whatever the convolution held is flushed at the shape it was prepared for.
    convolution.passZerosThroughPre (numChannels, maxBlock);

    convolution.sampleRate = spec.sampleRate;
    convolution.irSampleRate = spec.sampleRate;
    convolution.isStereo = spec.numChannels >= 2;
    convolution.applyExtraGain = true;
    convolution.extraGainDb = 12.0f;

    if (! juce::exactlyEqual (spec.sampleRate, 44100.0))
        convolution.sampleRateGainDb = VanticConvolution::sampleRateCompensationDb (spec.sampleRate);

    // Both responses at the new rate, loaded before the convolutions are prepared, so the
    // first block already runs them.
    updateAllParameters();
    convolution.setIRs (BinaryData::cab_1_wav, (size_t) BinaryData::cab_1_wavSize,
                        BinaryData::cab_2_wav, (size_t) BinaryData::cab_2_wavSize, wavFormat);
    convolution.prepareConvolutions (spec);

    // Prime the prepared convolutions with a block of silence.
    convolution.passZerosThroughPre (numChannels, maxBlock);
}

void CabStage::reset()
{
    convolution.resetConvolutions();
}
