#include "StudioEnv.h"

#include "BinaryData.h"
#include "processor/DecibelGain.h"

StudioEnv::StudioEnv() : VanticConvolution (juce::dsp::Convolution::NonUniform { 4096 })
{
}

void StudioEnv::prepareWithVanticSpec (const VanticSpec& spec)
{
    convolution.loadImpulseResponse (BinaryData::STUDIO_ENV_wav, (size_t) BinaryData::STUDIO_ENV_wavSize,
                                     juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no, 0,
                                     juce::dsp::Convolution::Normalise::no);
    convolution.prepare (spec);
}

void StudioEnv::processBuffer (juce::AudioBuffer<float>& buffer)
{
    buffer.setNotClear();

    juce::dsp::AudioBlock<float> block (buffer);
    processSafe (juce::dsp::ProcessContextReplacing<float> (block));

    if (buffer.getNumChannels() > 0)
        buffer.applyGain (DecibelGain::toFactor (roomGainDb));
}
