#include "MorvaldenStage.h"

#include "BinaryData.h"
#include "DecibelGain.h"
#include "ParameterIds.h"
#include "VanticBuffer.h"

namespace
{
    /** The correction filter is followed by +3 dB. */
    const float correctionGain = std::pow (10.0f, 0.15f);
}

MorvaldenStage::MorvaldenStage (juce::AudioProcessorValueTreeState& tree) : ParameterConnectedProcessor (tree)
{
    connectAllParameters();
}

void MorvaldenStage::connectAllParameters()
{
    stompOn = apvts.getRawParameterValue (STOMP_ON.id);
    boost.connect (apvts, STOMP_BOOST.id);
    powerAmpOn.connect (apvts, POWERAMP_ON.id);
    volume.connect (apvts, STOMP_VOLUME.id);
    gain.connect (apvts, STOMP_GAIN.id);
    low.connect (apvts, STOMP_LOW.id);
    mid.connect (apvts, STOMP_MID.id);
    high.connect (apvts, STOMP_HIGH.id);
}

void MorvaldenStage::prepareWithVanticSpec (const VanticSpec& spec)
{
    // The correction filter: its response is decoded and made current by the second prepare.
    correctionEQ.prepare (spec);
    correctionEQ.loadImpulseResponse (BinaryData::morvalden_eq_wav, (size_t) BinaryData::morvalden_eq_wavSize,
                                      juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no, 0,
                                      juce::dsp::Convolution::Normalise::no);
    correctionEQ.prepare (spec);

    toneStack.prepareWithVanticSpec (spec);

    updateAllParameters();
}

void MorvaldenStage::updateAllParameters()
{
    boost.take();
    powerAmpOn.take();
    gain.take();

    toneStack.setBass (low.take());
    toneStack.setMid (mid.take());
    toneStack.setTreble (high.take());

    volume.take();
    applyVolume();
}

void MorvaldenStage::updateParametersAsNeeded()
{
    boost.takeIfChanged();
    powerAmpOn.takeIfChanged();
    gain.takeIfChanged();

    if (low.takeIfChanged())
        toneStack.setBass (low.last);

    if (mid.takeIfChanged())
        toneStack.setMid (mid.last);

    if (high.takeIfChanged())
        toneStack.setTreble (high.last);

    if (volume.takeIfChanged())
        applyVolume();
}

void MorvaldenStage::applyVolume() noexcept
{
    // A volume that is not a number keeps the level in use.
    if (std::isfinite (volume.last))
        volumeDb = volumeToDb (volume.last);
}

void MorvaldenStage::processBuffer (VanticBuffer& buffer)
{
    updateParametersAsNeeded();

    if (stompOn->load() < 0.5f)
        return;

    juce::dsp::AudioBlock<float> block (buffer);
    toneStack.process (juce::dsp::ProcessContextReplacing<float> (block));

    if (buffer.getNumSamples() > 0)
        buffer.applyGainRamp (0, buffer.getNumSamples(), DecibelGain::toFactor (previousVolumeDb), DecibelGain::toFactor (volumeDb));

    previousVolumeDb = volumeDb;
}

void MorvaldenStage::processCorrectionEQ (VanticBuffer& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    correctionEQ.process (juce::dsp::ProcessContextReplacing<float> (block));
    buffer.applyGain (correctionGain);
}

void MorvaldenStage::reset()
{
    correctionEQ.reset();
    toneStack.reset();
}
