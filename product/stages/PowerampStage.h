#pragma once

#include "framework/dsp/FilterDesign.h"
#include "framework/processor/ParameterConnectedProcessor.h"

class VanticBuffer;

/** The power amp: a low shelf at 100 Hz for "power-amp-resonance" and a high shelf at 3 kHz
    for "power-amp-presence", both boost-only (knob 0..10 gives 0..+6 dB, Q 0.7). It acts only
    while both "power-amp-on" and "stomp-on" are on.
*/
class PowerampStage : public ParameterConnectedProcessor
{
public:
    explicit PowerampStage (juce::AudioProcessorValueTreeState& tree);

    void reset() override;
    void prepareWithVanticSpec (const VanticSpec& spec) override;
    void connectAllParameters() override;
    void updateAllParameters() override;
    void updateParametersAsNeeded() override;

    /** Applies changed knobs, then runs both shelves when the stage is on. */
    void processBuffer (VanticBuffer& buffer);

    void resetResoFilter();
    void resetPresFilter();

private:
    using Maker = std::array<float, 6> (*) (double, float, float, float);

    /** Designs a shelf for a knob value (nothing below 1000 Hz or for a value that is not a number). */
    void designShelf (FilterDesign::SharedBiquad& filter, Maker maker, float frequency, float knob);

    double sampleRate = 44100.0;
    std::atomic<float>* stompOn = nullptr;
    std::atomic<float>* powerAmpOn = nullptr;
    CachedParameter resonance, presence;
    FilterDesign::SharedBiquad resonanceFilter, presenceFilter;
    FilterDesign::BiquadCascade<2> shelves { { &resonanceFilter, &presenceFilter } };
};
