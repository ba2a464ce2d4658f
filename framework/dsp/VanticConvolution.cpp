/*
 * Wraps juce::dsp::Convolution so that a response is loaded on the audio thread and the output
 * gets a gain for sample rate and extra level, and builds a two-response blend on top of it.
 * setPendingIR copies a response on the calling thread. The next processSafe hands that copy to
 * the convolution, convolves in place and scales by getOutputGain. The blend class mixes irA and
 * irB with mixTwoMonoBuffers only to find the normaliser. It then plays both responses in one
 * UniformConvolution whose weights carry the mix, that normaliser and the output gain, so setMix
 * changes weights and loads nothing.
 */
#include "framework/dsp/VanticConvolution.h"

#include "framework/processor/DecibelGain.h"
#include "framework/dsp/ImpulseResponseLoading.h"
#include "framework/dsp/SampleGuard.h"

namespace
{
    using Convolution = juce::dsp::Convolution;

    /** The factor JUCE scales a response by when it normalises it (to an L2 norm of 0.125),
        from the response's sum of squares. */
    float normalisationFactor (float sumOfSquares) noexcept
    {
        // Below 1e-8 the response counts as silent and is left unscaled, which also keeps the
        // division away from zero. Example: a sum of squares of 0.0625 is an L2 norm of 0.25,
        // giving 0.125 / 0.25 = 0.5.
        return sumOfSquares < 1.0e-8f ? 1.0f : 0.125f / std::sqrt (sumOfSquares);
    }

    // A plain running sum over the first numSamples values, zero when numSamples is zero or
    // negative.
    float sumOfSquares (const float* samples, int numSamples) noexcept
    {
        float sum = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            sum += samples[i] * samples[i];

        return sum;
    }
}

//==============================================================================
VanticConvolution::VanticConvolution() : convolution (*loaderQueue)
{
    // Both constructors give the convolution the shared loader queue and start with silent
    // buffers, so the first pass of zeroBuffer feeds zeros.
    zeroBuffer.clear();
    pendingIR.clear();
}

VanticConvolution::VanticConvolution (const Convolution::NonUniform& nonUniform) : convolution (nonUniform, *loaderQueue)
{
    zeroBuffer.clear();
    pendingIR.clear();
}

float VanticConvolution::sampleRateCompensationDb (double rate) noexcept
{
    // Example: at 88200 Hz the ratio is 0.5, which is about -6.02 dB, so the result is about -3.01
    // dB; at 22050 Hz it is about +3.01 dB.
    const auto ratio = (float) (44100.0 / rate);

    // A rate of zero makes the ratio infinite, a negative rate makes it negative and a NaN rate
    // fails the comparison, so each of these gives -50 dB.
    if (! (ratio > 0.0f) || ! std::isfinite (ratio))
        return -50.0f;

    const auto decibels = 20.0f * std::log10 (ratio);
    // Halving the decibels takes the square root of the amplitude ratio; a level at or below
    // DecibelGain::silenceDb becomes -50 dB.
    return decibels > DecibelGain::silenceDb ? decibels * 0.5f : -50.0f;
}

float VanticConvolution::getOutputGain() const noexcept
{
    auto gain = 1.0f;

    // At exactly 44100 Hz, sampleRateGainDb is not applied, whatever it holds.
    if (! juce::exactlyEqual (sampleRate, 44100.0))
        gain *= DecibelGain::toFactor (sampleRateGainDb);

    if (applyExtraGain)
        gain *= DecibelGain::toFactor (extraGainDb);

    return gain;
}

void VanticConvolution::setPendingIR (const juce::AudioBuffer<float>& ir)
{
    // pendingIR keeps a copy of the response, and loadBuffer gets the copy whose storage
    // processSafe gives away; irPending is raised only after both copies exist.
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
    // A disabled convolution leaves the block as it came in, and a pending response stays pending.
    if (! enabled)
        return;

    // Only the first block after setPendingIR loads. The move takes loadBuffer's storage, so every
    // new load needs a new setPendingIR.
    if (irPending)
    {
        // loadBuffer was filled by setPendingIR; only its ownership moves here.
        loadIntoConvolution (convolution, std::move (loadBuffer), normalise != 0);
        irPending = false;
    }

    convolution.process (context);

    const auto gain = getOutputGain();

    // Skipping the multiply when the factor is exactly 1 leaves the samples as convolved.
    if (! juce::exactlyEqual (gain, 1.0f))
        context.getOutputBlock().multiplyBy (gain);
}

void VanticConvolution::runZeroBuffer()
{
    // The buffer was cleared, so it holds zeros; setNotClear drops its clear flag before it is
    // wrapped as a block and processed like any input.
    zeroBuffer.setNotClear();
    juce::dsp::AudioBlock<float> block (zeroBuffer);
    processSafe (juce::dsp::ProcessContextReplacing<float> (block));
}

void VanticConvolution::passZerosThroughPre (int numChannels, int numSamples)
{
    // Zeros first run with the present shape, so a pending response is loaded and the convolution
    // advances on silence before the shape changes.
    runZeroBuffer();

    // The buffer is resized only when its shape differs, without keeping old content; the clear
    // afterwards makes every sample zero for the next run.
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
    // Example: with a of 100 samples, b of 200 and result of 150, the length is 150; a is added
    // over 100 samples and b over 150. A buffer with no channels counts as length zero.
    const auto length = juce::jmin (juce::jmax (lengthA, lengthB), result.getNumSamples());

    if (result.getNumChannels() < 1 || length < 1)
        return 0;

    auto* out = result.getWritePointer (0);
    // The output is cleared because both inputs are added onto it; with mixValue 0.25, each sample
    // ends as 0.75 a + 0.25 b.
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
    // Both responses start as 1024 silent samples, so setMix and prepareConvolutions have a
    // response to work on before setIRs runs.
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

    // blend gets the longer response's length, at least one sample, so mixTwoMonoBuffers in setMix
    // has room for the whole blend without allocating.
    blend.setSize (1, juce::jmax (1, irA.getNumSamples(), irB.getNumSamples()), false, true, false);
    blend.clear();

    // New responses need a new normaliser, so the weights are recomputed at the current mix and
    // taken at once.
    setMix (mix);
    snapToMix();
}

void VanticDoubleIRConvolution::prepareConvolutions (const juce::dsp::ProcessSpec& spec)
{
    // The responses are taken as they are; the blend's normaliser is in the weights.
    blendedConvolution.prepare ((int) spec.maximumBlockSize, (int) juce::jmax (1u, spec.numChannels),
                                juce::jmax (irA.getNumSamples(), irB.getNumSamples()));
    // The responses are set before applyWeights and snapToMix, so the first block after preparing
    // plays the current blend with no glide from older weights.
    blendedConvolution.setResponse (0, irA);
    blendedConvolution.setResponse (1, irB);
    applyWeights();
    snapToMix();
}

void VanticDoubleIRConvolution::resetConvolutions() noexcept
{
    blendedConvolution.reset();
}

void VanticDoubleIRConvolution::applyWeights() noexcept
{
    const auto gain = getOutputGain();
    // The output gain goes into the weights because this class's processSafe never multiplies the
    // block by it.
    blendedConvolution.setWeights (targetWeights.a * gain, targetWeights.b * gain);
}

void VanticDoubleIRConvolution::snapToMix() noexcept
{
    currentWeights = targetWeights;
    blendedConvolution.snapToWeights();
}

void VanticDoubleIRConvolution::setMix (float newMix) noexcept
{
    mix = newMix;

    blendLength = mixTwoMonoBuffers (irA, irB, mix, blend);
    // Both responses share the normaliser, so the heard response is normaliser x ((1 - mix) A +
    // mix B). Example: a blend with a sum of squares of 0.25 gives 0.125 / 0.5 = 0.25, so mix 0.5
    // gives weights of 0.125 and 0.125.
    const auto normaliser = blendLength > 0 ? normalisationFactor (sumOfSquares (blend.getReadPointer (0), blendLength))
                                            : 1.0f;

    targetWeights = { (1.0f - mix) * normaliser, mix * normaliser };
    applyWeights();
}

void VanticDoubleIRConvolution::processSafe (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! enabled)
        return;

    blendedConvolution.process (context);
    // Once a block has run, currentWeights follows the target, matching the glide that block
    // performed.
    currentWeights = targetWeights;

    // An overlap gone bad would stay bad: the block is made finite and the convolution forgets.
    if (SampleGuard::repair (context.getOutputBlock()))
        blendedConvolution.reset();
}
