#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include "framework/dsp/UniformConvolution.h"
#include "framework/processor/VanticBuffer.h"
#include "framework/processor/PrepareRecord.h"

/** The loader queue every convolution of the process shares: one background thread prepares
    the loaded responses of all of them, instead of one thread per convolution. Hold it in a
    member declared before the convolutions that use it, so it outlives them. */
using SharedConvolutionQueue = juce::SharedResourcePointer<juce::dsp::ConvolutionMessageQueue>;

/** A juce::dsp::Convolution with a deferred impulse-response load and gain corrections.

    A response made pending with setPendingIR is handed to the convolution by the next
    processSafe; JUCE prepares it on the convolution's own loader thread and switches to it
    when it is ready. After convolving, processSafe applies the sample-rate correction (when
    the rate is not 44100 Hz) and, when asked for, an extra gain.

    processSafe neither allocates nor locks: setPendingIR makes the copy that is handed over,
    on the thread that calls it.
*/
class VanticConvolution
{
protected:
    SharedConvolutionQueue loaderQueue; // first member: built before, and gone after, the convolutions

public:
    VanticConvolution();
    explicit VanticConvolution (const juce::dsp::Convolution::NonUniform& nonUniform);
    virtual ~VanticConvolution() = default;

    /** Loads a pending response, convolves the block in place and applies the gain corrections. */
    virtual void processSafe (const juce::dsp::ProcessContextReplacing<float>& context);

    /** Runs the silent zeroBuffer through processSafe with its current shape, then gives it
        the shape numChannels x numSamples and clears it. */
    void passZerosThroughPre (int numChannels, int numSamples);

    /** Makes ir the response that the next processSafe loads. Copies: call it off the audio thread. */
    void setPendingIR (const juce::AudioBuffer<float>& ir);

    /** The correction for the rate: half the level ratio of 44100 Hz to the rate (the square
        root of 44100 / rate as a factor), -50 dB for a rate that gives no ratio. */
    static float sampleRateCompensationDb (double rate) noexcept;

    /** The factor processSafe applies after convolving: the rate correction (unless the rate
        is 44100 Hz) times the extra gain (when applied). */
    float getOutputGain() const noexcept;

    juce::dsp::Convolution convolution;
    juce::AudioBuffer<float> loadBuffer { 1, 1024 };
    bool enabled = true;
    bool irPending = false;
    bool applyExtraGain = false;
    float extraGainDb = 1.0f;
    float sampleRateGainDb = 1.0f;
    bool isStereo = false;
    double sampleRate = 44100.0;
    double irSampleRate = 44100.0;
    juce::AudioBuffer<float> zeroBuffer { 1, 128 };
    juce::AudioBuffer<float> pendingIR { 1, 1024 };
    int normalise = 1;

protected:
    /** Hands a response to the convolution; the buffer's storage goes with it. */
    void loadIntoConvolution (juce::dsp::Convolution& target, juce::AudioBuffer<float>&& ir, bool normaliseIt);

    void runZeroBuffer();
};

/** Writes (1 - mixValue) x a + mixValue x b into channel 0 of result, sample by sample over
    the longer of the two lengths (past its end the shorter one counts as silent), and returns
    that length. result must already hold that many samples: nothing is allocated. */
int mixTwoMonoBuffers (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float mixValue,
                       juce::AudioBuffer<float>& result) noexcept;

/** A convolution with a blend of two impulse responses.

    The response heard is the blend (1 - mix) x A + mix x B, normalised the way JUCE normalises
    a loaded response (to an L2 norm of 0.125), followed by the corrections of the base. The
    responses are short, so they run in a UniformConvolution (partitioned about the length of
    the host's blocks, no latency) that holds the spectra of both and plays their weighted sum, the weights
    carrying the blend's normaliser and the corrections. So a change of mix loads nothing and
    allocates nothing, and costs nothing in the blocks after it: the weights glide to the new
    blend across the next block that runs.
*/
class VanticDoubleIRConvolution : public VanticConvolution
{
public:
    VanticDoubleIRConvolution();

    /** Decodes two WAV images into irA and irB at the current rate. Allocates and decodes:
        call it off the audio thread, before prepareConvolutions. */
    void setIRs (const char* dataA, size_t sizeA, const char* dataB, size_t sizeB, juce::WavAudioFormat& format);

    /** Prepares the convolution for the spec with the responses decoded so far, current at
        once, at the blend and corrections set so far. */
    void prepareConvolutions (const juce::dsp::ProcessSpec& spec);

    /** Sets the blend (0 gives A, 1 gives B). Safe on the audio thread. */
    void setMix (float newMix) noexcept;

    /** Makes the weights of the current blend the ones in use, without a glide. */
    void snapToMix() noexcept;

    void processSafe (const juce::dsp::ProcessContextReplacing<float>& context) override;

    void resetConvolutions() noexcept;

    /** The blended response, before normalisation, as last made by setMix. */
    const juce::AudioBuffer<float>& getBlend() const noexcept { return blend; }
    int getBlendLength() const noexcept { return blendLength; }

    VanticBuffer irA, irB;
    float mix = 0.1f;

private:
    struct Weights
    {
        float a = 0.0f, b = 0.0f;
        bool operator== (const Weights&) const = default;
    };

    /** Hands the target weights, with the output gain, to the convolution. */
    void applyWeights() noexcept;

    UniformConvolution blendedConvolution;
    juce::AudioBuffer<float> blend;
    int blendLength = 0;
    Weights currentWeights, targetWeights;
};
