/*
 * Runs the power amp's two boost-only shelves, resonance and presence. Both are cascaded on the
 * working buffer. prepareWithVanticSpec stores the rate before designing both shelves and then
 * clears the cascade state. processBuffer applies changed knobs on every block, even while the
 * stage is bypassed, so the filters are already current when it comes back. When a block is
 * repaired because it was not finite, the shelves restart.
 */
#include "product/stages/PowerampStage.h"

#include "framework/dsp/SampleGuard.h"
#include "framework/processor/DecibelGain.h"
#include "framework/processor/ParameterIds.h"
#include "framework/processor/VanticBuffer.h"

namespace
{
    constexpr float resonanceFrequency = 100.0f;
    constexpr float presenceFrequency = 3000.0f;
    // Both shelves share this Q. With shelfGain, a knob at 5 gives +3 dB, a factor of about 1.41,
    // and a knob at 10 gives +6 dB.
    constexpr float shelfQ = 0.7f;

    /** Knob 0..10 to 0..+6 dB, as a factor. */
    float shelfGain (float knob) noexcept { return DecibelGain::toFactor (knob * 0.1f * 6.0f); }
}

PowerampStage::PowerampStage (juce::AudioProcessorValueTreeState& tree) : ParameterConnectedProcessor (tree)
{
    connectAllParameters();
}

void PowerampStage::connectAllParameters()
{
    powerAmpOn = apvts.getRawParameterValue (POWERAMP_ON.id);
    stompOn = apvts.getRawParameterValue (STOMP_ON.id);
    resonance.connect (apvts, POWERAMP_RESONANCE.id);
    presence.connect (apvts, POWERAMP_PRESENCE.id);
}

void PowerampStage::prepareWithVanticSpec (const VanticSpec& spec)
{
    // The rate must be set before updateAllParameters, because designShelf reads it.
    sampleRate = spec.sampleRate;
    updateAllParameters();
    shelves.reset();
}

void PowerampStage::updateAllParameters()
{
    resonance.take();
    presence.take();
    resetResoFilter();
    resetPresFilter();
}

void PowerampStage::updateParametersAsNeeded()
{
    if (resonance.takeIfChanged())
        resetResoFilter();

    if (presence.takeIfChanged())
        resetPresFilter();
}

void PowerampStage::designShelf (FilterDesign::SharedBiquad& filter, Maker maker, float frequency, float knob)
{
    // When the rate cannot be designed at, or the knob is not a number, the shelf keeps its
    // previous coefficients.
    if (! FilterDesign::canDesignAt (sampleRate) || ! std::isfinite (knob))
        return;

    FilterDesign::assign (filter, maker (sampleRate, FilterDesign::limitFrequency (sampleRate, frequency), shelfQ, shelfGain (knob)));
}

void PowerampStage::resetResoFilter()
{
    designShelf (resonanceFilter, FilterDesign::Design::makeLowShelf, resonanceFrequency, resonance.last);
}

void PowerampStage::resetPresFilter()
{
    designShelf (presenceFilter, FilterDesign::Design::makeHighShelf, presenceFrequency, presence.last);
}

void PowerampStage::processBuffer (VanticBuffer& buffer)
{
    updateParametersAsNeeded();

    // The bypass check comes after the update, so a knob moved while the stage is off is still
    // heard when it turns on.
    if (powerAmpOn->load() < 0.5f || stompOn->load() < 0.5f)
        return;

    const juce::dsp::AudioBlock<float> block (buffer);
    shelves.process (block);

    // A filter state gone bad would stay bad: the block is made finite and the shelves start afresh.
    if (SampleGuard::repair (block))
        shelves.reset();
}

void PowerampStage::reset()
{
    shelves.reset();
}
