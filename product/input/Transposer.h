#pragma once

#include <juce_dsp/juce_dsp.h>

#include "input/PitchShifter.h"
#include "processor/VanticBuffer.h"
#include "processor/PrepareRecord.h"

/** Transposes the guitar by whole semitones right after the input gain.

    At 0 semitones the block passes untouched and costs nothing. Otherwise the pitch shifter
    runs and a fourth-order 30 Hz high-pass (two second-order sections) cleans its output.
    Switching the transposition on or off crossfades between the dry and the shifted signal
    over a few milliseconds; switching it on starts the shifter afresh, so nothing it heard
    before comes back.
*/
class Transposer : public juce::dsp::ProcessorBase
{
public:
    using HighPass = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    Transposer();

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}

    /** Clears the high-passes and the shifter; does not allocate. */
    void reset() override;

    void prepareWithVanticSpec (const VanticSpec& spec);

    /** Sets the semitone count (the owner passes the integer part of the transpose value) and,
        for a non-zero count, the shifter's pitch ratio 2^(semitones / 12). Acts from the next
        block on. */
    void setSemitones (int newSemitones);

    void processBuffer (VanticBuffer& buffer);

    /** The shifter's fixed delay; the output is this late while transposing. */
    int getLatencySamples() const noexcept { return pitchShifter.getLatencySamples(); }

    double sampleRate = 44100.0;
    PitchShifter pitchShifter;
    HighPass highPass1, highPass2;
    int semitones = 0;

private:
    void processSlice (juce::dsp::AudioBlock<float> block);

    juce::AudioBuffer<float> dryCopy;
    int maximumBlockSize = 0;
    int crossfadeSamples = 1;
    float wetGain = 0.0f;
    bool shifterRunning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Transposer)
};
