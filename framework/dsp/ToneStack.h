#pragma once

#include "framework/dsp/FilterDesign.h"
#include "framework/processor/PrepareRecord.h"

/** A three-band equaliser: bass, mid and treble biquads in series. The base shapes nothing;
    a product's tone stack decides in the three setters what each knob does.
*/
class ToneStack : public juce::dsp::ProcessorBase
{
public:
    /** The three filters pass audio unchanged until their first design. */
    ToneStack() = default;

    void prepare (const juce::dsp::ProcessSpec&) override {}

    /** Runs the bass, mid and treble filters over the block (up to two channels, each with its own state). */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Clears the memory of every filter instance. */
    void reset() override;

    virtual void setBass (float) {}
    virtual void setMid (float) {}
    virtual void setTreble (float) {}

    /** Stores the rate and clears the filters. The coefficients are left for the owner to set. */
    void prepareWithVanticSpec (const VanticSpec& spec);

    double getSampleRate() const noexcept { return sampleRate; }

protected:
    /** The knob position as 0 to 1 across the knob range. */
    float normalisedKnob (float value) const noexcept { return (value - knobMinimum) / (knobMaximum - knobMinimum); }

    FilterDesign::SharedBiquad bassFilter, midFilter, trebleFilter;
    FilterDesign::BiquadCascade<3> filters { { &bassFilter, &midFilter, &trebleFilter } };
    float knobMinimum = 0.0f;
    float knobMaximum = 10.0f;
    double sampleRate = 0.0;
};
