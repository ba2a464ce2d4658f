#include "dsp/VanticConvolution.h"


#include "processor/DecibelGain.h"
#include "dsp/ImpulseResponseLoading.h"

namespace
{
    using Convolution = juce::dsp::Convolution;

    /** The factor JUCE scales a response by when it normalises it (to an L2 norm of 0.125),
        from the response's sum of squares. */
    float normalisationFactor (float sumOfSquares) noexcept
    {
        return sumOfSquares < 1.0e-8f ? 1.0f : 0.125f / std::sqrt (sumOfSquares);
    }

    float sumOfSquares (const float* samples, int numSamples) noexcept
    {
        float sum = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            sum += samples[i] * samples[i];

        return sum;
    }
}

//==============================================================================
VanticConvolution::VanticConvolution()
{
    zeroBuffer.clear();
    pendingIR.clear();
}

VanticConvolution::VanticConvolution (const Convolution::NonUniform& nonUniform) : convolution (nonUniform)
{
    zeroBuffer.clear();
    pendingIR.clear();
}

float VanticConvolution::sampleRateCompensationDb (double rate) noexcept
{
    const auto ratio = (float) (44100.0 / rate);

    if (! (ratio > 0.0f) || ! std::isfinite (ratio))
        return -50.0f;

    const auto decibels = 20.0f * std::log10 (ratio);
    return decibels > DecibelGain::silenceDb ? decibels * 0.5f : -50.0f;
}

float VanticConvolution::getOutputGain() const noexcept
{
    auto gain = 1.0f;

    if (! juce::exactlyEqual (sampleRate, 44100.0))
        gain *= DecibelGain::toFactor (sampleRateGainDb);

    if (applyExtraGain)
        gain *= DecibelGain::toFactor (extraGainDb);

    return gain;
}

void VanticConvolution::setPendingIR (const juce::AudioBuffer<float>& ir)
{
    pendingIR.makeCopyOf (ir);
    loadBuffer.makeCopyOf (pendingIR);
    irPending = true;
}

void VanticConvolution::loadIntoConvolution (Convolution& target, juce::AudioBuffer<float>&& ir, bool normaliseIt)
{
    target.loadImpulseResponse (std::move (ir), irSampleRate,
                                isStereo ? Convolution::Stereo::yes : Convolution::Stereo::no,
                                Convolution::Trim::no,
                                normaliseIt ? Convolution::Normalise::yes : Convolution::Normalise::no);
}

void VanticConvolution::processSafe (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! enabled)
        return;

    if (irPending)
    {
        // loadBuffer was filled by setPendingIR; only its ownership moves here.
        loadIntoConvolution (convolution, std::move (loadBuffer), normalise != 0);
        irPending = false;
    }

    convolution.process (context);

    const auto gain = getOutputGain();

    if (! juce::exactlyEqual (gain, 1.0f))
        context.getOutputBlock().multiplyBy (gain);
}

void VanticConvolution::runZeroBuffer()
{
    zeroBuffer.setNotClear();
    juce::dsp::AudioBlock<float> block (zeroBuffer);
    processSafe (juce::dsp::ProcessContextReplacing<float> (block));
}

void VanticConvolution::passZerosThroughPre (int numChannels, int numSamples)
{
    runZeroBuffer();

    if (zeroBuffer.getNumChannels() != numChannels || zeroBuffer.getNumSamples() != numSamples)
        zeroBuffer.setSize (numChannels, numSamples, false, true, false);

    zeroBuffer.clear();
}

//==============================================================================
int mixTwoMonoBuffers (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float mixValue,
                       juce::AudioBuffer<float>& result) noexcept
{
    const auto lengthA = a.getNumChannels() > 0 ? a.getNumSamples() : 0;
    const auto lengthB = b.getNumChannels() > 0 ? b.getNumSamples() : 0;
    const auto length = juce::jmin (juce::jmax (lengthA, lengthB), result.getNumSamples());

    if (result.getNumChannels() < 1 || length < 1)
        return 0;

    auto* out = result.getWritePointer (0);
    juce::FloatVectorOperations::clear (out, length);

    if (lengthA > 0)
        juce::FloatVectorOperations::addWithMultiply (out, a.getReadPointer (0), 1.0f - mixValue, juce::jmin (lengthA, length));

    if (lengthB > 0)
        juce::FloatVectorOperations::addWithMultiply (out, b.getReadPointer (0), mixValue, juce::jmin (lengthB, length));

    return length;
}

//==============================================================================
VanticDoubleIRConvolution::VanticDoubleIRConvolution()
{
    for (auto* ir : { &irA, &irB })
    {
        ir->setSize (1, 1024);
        ir->clear();
    }
}

void VanticDoubleIRConvolution::setIRs (const char* dataA, size_t sizeA, const char* dataB, size_t sizeB,
                                        juce::WavAudioFormat& format)
{
    loadDataToBuffer (dataA, sizeA, irA, sampleRate, format, 0);
    loadDataToBuffer (dataB, sizeB, irB, sampleRate, format, 0);

    blend.setSize (1, juce::jmax (1, irA.getNumSamples(), irB.getNumSamples()), false, true, false);
    blend.clear();

    setMix (mix);
    snapToMix();
    loadResponses();
}

void VanticDoubleIRConvolution::loadResponses()
{
    // The responses are loaded as they are; the blend's normaliser is applied at the output.
    loadIntoConvolution (convolution, juce::AudioBuffer<float> (irA), false);
    loadIntoConvolution (convolutionB, juce::AudioBuffer<float> (irB), false);
}

void VanticDoubleIRConvolution::prepareConvolutions (const juce::dsp::ProcessSpec& spec)
{
    for (auto* c : { &convolution, &convolutionB })
    {
        c->reset();
        c->prepare (spec);
    }

    scratch.setSize ((int) juce::jmax (1u, spec.numChannels), (int) spec.maximumBlockSize, false, true, false);
    scratch.clear();
}

void VanticDoubleIRConvolution::resetConvolutions() noexcept
{
    convolution.reset();
    convolutionB.reset();
}

void VanticDoubleIRConvolution::setMix (float newMix) noexcept
{
    mix = newMix;

    blendLength = mixTwoMonoBuffers (irA, irB, mix, blend);
    const auto normaliser = blendLength > 0 ? normalisationFactor (sumOfSquares (blend.getReadPointer (0), blendLength))
                                            : 1.0f;

    targetWeights = { (1.0f - mix) * normaliser, mix * normaliser };
}

void VanticDoubleIRConvolution::processSafe (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! enabled)
        return;

    auto& output = context.getOutputBlock();
    const auto numChannels = juce::jmin (output.getNumChannels(), (size_t) scratch.getNumChannels());
    const auto total = output.getNumSamples();
    const auto chunk = (size_t) scratch.getNumSamples();

    if (numChannels == 0 || total == 0 || chunk == 0)
        return;

    // The weights glide across the whole block from the ones in use to the new blend's; a
    // block longer than the scratch is convolved in pieces.
    const auto gain = getOutputGain();
    const auto from = currentWeights;
    const auto stepA = (targetWeights.a - from.a) / (float) total;
    const auto stepB = (targetWeights.b - from.b) / (float) total;
    const auto gliding = ! (currentWeights == targetWeights);

    for (size_t start = 0; start < total; start += chunk)
    {
        const auto numSamples = juce::jmin (chunk, total - start);
        auto main = output.getSubsetChannelBlock (0, numChannels).getSubBlock (start, numSamples);
        auto second = juce::dsp::AudioBlock<float> (scratch).getSubsetChannelBlock (0, numChannels).getSubBlock (0, numSamples);
        second.copyFrom (main);

        convolution.process (juce::dsp::ProcessContextReplacing<float> (main));
        convolutionB.process (juce::dsp::ProcessContextReplacing<float> (second));

        const auto n = (int) numSamples;

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto* out = main.getChannelPointer (channel);
            const auto* b = second.getChannelPointer (channel);

            if (! gliding)
            {
                juce::FloatVectorOperations::multiply (out, from.a * gain, n);
                juce::FloatVectorOperations::addWithMultiply (out, b, from.b * gain, n);
                continue;
            }

            for (int i = 0; i < n; ++i)
            {
                const auto k = (float) (start + (size_t) i);
                out[i] = gain * ((from.a + k * stepA) * out[i] + (from.b + k * stepB) * b[i]);
            }
        }
    }

    currentWeights = targetWeights;
}
