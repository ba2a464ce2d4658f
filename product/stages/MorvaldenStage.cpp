#include "product/stages/MorvaldenStage.h"

#include "BinaryData.h"
#include "framework/dsp/ImpulseResponseLoading.h"
#include "framework/dsp/SampleGuard.h"
#include "framework/processor/DecibelGain.h"
#include "framework/processor/ParameterIds.h"
#include "framework/processor/VanticBuffer.h"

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
    distortion.prepare (spec);

    // The correction filter: the stereo response as a JUCE convolution would play it (resampled
    // to the rate, not normalised), current at once, with the +3 dB that follows it.
    const auto response = loadResponseAsConvolutionDoes (BinaryData::morvalden_eq_wav, (size_t) BinaryData::morvalden_eq_wavSize,
                                                         spec.sampleRate);
    correctionEQ.prepare ((int) spec.maximumBlockSize, (int) spec.numChannels, response.getNumSamples());
    correctionEQ.setResponse (0, response);
    correctionEQ.setWeights (correctionGain, 0.0f);
    correctionEQ.snapToWeights();

    toneStack.prepareWithVanticSpec (spec);

    updateAllParameters();
}

void MorvaldenStage::updateAllParameters()
{
    boost.take();
    powerAmpOn.take();
    resetModels (true);

    gain.take();
    applyGain();

    toneStack.setBass (low.take());
    toneStack.setMid (mid.take());
    toneStack.setTreble (high.take());

    volume.take();
    applyVolume();
}

void MorvaldenStage::updateParametersAsNeeded()
{
    // Either switch, or both in one block: one model change, to the model of the new pair.
    const auto boostChanged = boost.takeIfChanged();
    const auto powerAmpChanged = powerAmpOn.takeIfChanged();

    if (boostChanged || powerAmpChanged)
    {
        resetModels (false);
        gain.takeIfChanged();
        applyGain(); // the freshly loaded slot gets the gain too
    }
    else if (gain.takeIfChanged())
    {
        applyGain();
    }

    if (low.takeIfChanged())
        toneStack.setBass (low.last);

    if (mid.takeIfChanged())
        toneStack.setMid (mid.last);

    if (high.takeIfChanged())
        toneStack.setTreble (high.last);

    if (volume.takeIfChanged())
        applyVolume();
}

void MorvaldenStage::resetModels (bool loadBothSlots)
{
    // From the first model on, the compressor works at -3 dB.
    distortion.compressorThresholdDb = -3.0f;
    distortion.compressor.setThreshold (distortion.compressorThresholdDb);

    const auto& model = ampModels->choose (isSwitchOn (boost.last), isSwitchOn (powerAmpOn.last));
    const int loaded = 1 - distortion.currentSlot;
    const int other = 1 - loaded;
    distortion.currentSlot = (juce::uint8) loaded;

    for (auto slot : { loaded, other })
    {
        if (slot == other && ! loadBothSlots)
            break;

        if (model.isLoaded)
            distortion.slots[(size_t) slot].setNewModel (model.weights, AmpModels::modelType, AmpModels::modelSize, true);

        distortion.makeupGainDb[slot] = model.makeupGainDb;
        slotModelNames[(size_t) slot] = model.resourceName;
    }

    distortion.crossfadePending = true;
}

void MorvaldenStage::applyGain()
{
    // A gain that is not a number keeps the one in use.
    if (! std::isfinite (gain.last))
        return;

    for (auto& slot : distortion.slots)
        slot.setGain (gain.last / distortion.gainDivisor);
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

    distortion.processBuffer (buffer);

    juce::dsp::AudioBlock<float> block (buffer);
    toneStack.process (juce::dsp::ProcessContextReplacing<float> (block));

    if (buffer.getNumSamples() > 0)
        buffer.applyGainRamp (0, buffer.getNumSamples(), DecibelGain::toFactor (previousVolumeDb), DecibelGain::toFactor (volumeDb));

    previousVolumeDb = volumeDb;

    // A state gone bad (a sample that is no number taken in, or one that overflowed the
    // compressor's detector) would stay bad: the block is made finite and the section starts
    // afresh.
    if (SampleGuard::repair (buffer) || ! distortion.compressor.hasFiniteState())
    {
        distortion.reset();
        toneStack.reset();
    }
}

void MorvaldenStage::processCorrectionEQ (VanticBuffer& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    correctionEQ.process (juce::dsp::ProcessContextReplacing<float> (block));

    if (SampleGuard::repair (block))
        correctionEQ.reset();
}

void MorvaldenStage::reset()
{
    distortion.reset();
    correctionEQ.reset();
    toneStack.reset();
}
