#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include "processor/VanticBuffer.h"
#include "processor/PrepareRecord.h"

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
    a loaded response (to an L2 norm of 0.125), followed by the corrections of the base. Since
    convolution is linear, the blend is made at the output: A and B run in two convolutions and
    their outputs are weighted, the weights carrying the normaliser of the blend. So a change
    of mix loads nothing and allocates nothing; the weights glide to the new blend across the
    next block that runs.
*/
class VanticDoubleIRConvolution : public VanticConvolution
{
public:
    VanticDoubleIRConvolution();

    /** Decodes two WAV images into irA and irB at the current rate and loads them. Allocates
        and decodes: call it off the audio thread, before prepareConvolutions. */
    void setIRs (const char* dataA, size_t sizeA, const char* dataB, size_t sizeB, juce::WavAudioFormat& format);

    /** Resets and prepares both convolutions (which makes the responses loaded so far current
        at once) and sizes the scratch for the spec. */
    void prepareConvolutions (const juce::dsp::ProcessSpec& spec);

    /** Sets the blend (0 gives A, 1 gives B). Safe on the audio thread. */
    void setMix (float newMix) noexcept;

    /** Makes the weights of the current blend the ones in use, without a glide. */
    void snapToMix() noexcept { currentWeights = targetWeights; }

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

    void loadResponses();

    juce::dsp::Convolution convolutionB;
    juce::AudioBuffer<float> blend;
    int blendLength = 0;
    juce::AudioBuffer<float> scratch;
    Weights currentWeights, targetWeights;
};
