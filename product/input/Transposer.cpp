#include "input/Transposer.h"

namespace
{
    constexpr double crossfadeSeconds = 0.01;
}

Transposer::Transposer() = default;

void Transposer::prepareWithVanticSpec (const VanticSpec& spec)
{
    sampleRate = spec.sampleRate;
    maximumBlockSize = juce::jmax (1, (int) spec.maximumBlockSize);

    for (auto* highPass : { &highPass1, &highPass2 })
    {
        highPass->reset();

        // Coefficients first, so preparing sizes each channel's filter state for them.
        if (sampleRate >= 1000.0)
            *highPass->state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (
                sampleRate, juce::jmin (30.0f, (float) (0.5 * sampleRate) - 1000.0f), 0.7f);

        highPass->prepare (spec);
    }

    dryCopy.setSize ((int) juce::jmax (1u, spec.numChannels), maximumBlockSize);
    crossfadeSamples = juce::jmax (1, juce::roundToInt (crossfadeSeconds * sampleRate));

    pitchShifter.prepare (spec);
    pitchShifter.setPitch (std::pow (2.0f, (float) semitones / 12.0f));

    wetGain = 0.0f;
    shifterRunning = false;
}

void Transposer::reset()
{
    highPass1.reset();
    highPass2.reset();
    pitchShifter.reset();
}

void Transposer::setSemitones (int newSemitones)
{
    semitones = newSemitones;

    // At 0 the shifter keeps its last pitch, so a fade back to the dry signal stays in tune.
    if (semitones != 0)
        pitchShifter.setPitch (std::pow (2.0f, (float) semitones / 12.0f));
}

void Transposer::processBuffer (VanticBuffer& buffer)
{
    if (semitones == 0 && ! shifterRunning)
        return;

    if (! shifterRunning)
    {
        // Whatever the shifter and the filters heard before the transposition went off is gone.
        reset();
        shifterRunning = true;
    }

    juce::dsp::AudioBlock<float> block (buffer);
    const auto numSamples = (int) block.getNumSamples();

    for (int start = 0; start < numSamples; start += maximumBlockSize)
        processSlice (block.getSubBlock ((size_t) start, (size_t) juce::jmin (maximumBlockSize, numSamples - start)));

    if (semitones == 0 && wetGain <= 0.0f)
        shifterRunning = false;
}

void Transposer::processSlice (juce::dsp::AudioBlock<float> block)
{
    const auto target = semitones != 0 ? 1.0f : 0.0f;
    const auto fading = ! juce::exactlyEqual (wetGain, target);
    const auto numChannels = juce::jmin ((int) block.getNumChannels(), dryCopy.getNumChannels());
    const auto numSamples = (int) block.getNumSamples();

    if (fading)
        for (int channel = 0; channel < numChannels; ++channel)
            dryCopy.copyFrom (channel, 0, block.getChannelPointer ((size_t) channel), numSamples);

    pitchShifter.process (block);

    juce::dsp::ProcessContextReplacing<float> context (block);
    highPass1.process (context);
    highPass2.process (context);

    if (! fading)
        return;

    const auto step = (target > wetGain ? 1.0f : -1.0f) / (float) crossfadeSamples;
    auto gain = wetGain;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* wet = block.getChannelPointer ((size_t) channel);
        const auto* dry = dryCopy.getReadPointer (channel);
        gain = wetGain;

        for (int i = 0; i < numSamples; ++i)
        {
            gain = juce::jlimit (0.0f, 1.0f, gain + step);
            wet[i] = dry[i] + gain * (wet[i] - dry[i]);
        }
    }

    if (numChannels == 0)
        gain = juce::jlimit (0.0f, 1.0f, wetGain + step * (float) numSamples);

    wetGain = gain;
}
