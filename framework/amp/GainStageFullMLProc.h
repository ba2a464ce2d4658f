#pragma once

#include <juce_dsp/juce_dsp.h>

#include "framework/dsp/Dynamics.h"
#include "framework/neural/VanticNeural.h"

/** The distortion core of a neural amp: one recurrent network per channel (at most two),
    conditioned on a gain between 0 and 1, whose output is added to the input sample; the sum
    is high-passed at 10 Hz.

    Above the models' training rate (44.1 kHz) their recurrence is stretched to span the same
    time, but each output still belongs to the sample that went in, so the sum with the input
    is aligned at every rate and the stage adds no latency.

    Any one-layer LSTM or GRU of 8 to 32 (even counts), 48 or 64 units can be loaded. Loading
    weights that were read beforehand is a plain copy, so a model can change on the audio
    thread; reading a model document parses and allocates and belongs elsewhere.
*/
class GainStageFullMLProc
{
public:
    enum ModelType : int { LSTM = 0,
                           GRU = 1 };

    /** 0 to 12 select 8 + 2 x value units, 13 no model, 14 and 15 select 48 and 64 units. */
    enum ModelSize : int { units32 = 12,
                           noModel = 13,
                           units48 = 14,
                           units64 = 15 };

    /** The unit count of a size, 0 for no model or a size outside the list. */
    static int unitsOf (ModelSize size) noexcept;

    GainStageFullMLProc();
    ~GainStageFullMLProc();

    /** Stores the rate and block size, prepares the 10 Hz high-pass and gives the gain glide
        its length (0.2 s). The models keep their weights; load again for a new rate. */
    void prepare (double newSampleRate, int newBlockSize);

    /** The conditioning gain the models glide to over 0.2 s. */
    void setGain (float gain);

    /** Reads a model document and loads it. Parses and allocates: not for the audio thread. */
    bool setNewModel (const char* data, int size, ModelType type, ModelSize size_, bool resetAfterLoad);

    /** Loads weights read beforehand into both channel models; a copy, safe on the audio
        thread. Until the following reset the stage passes audio unchanged. Weights that do
        not fit the chosen type and size leave the models as they were; false then. */
    bool setNewModel (const vantic::nn::ModelWeights& weights, ModelType type, ModelSize size_, bool resetAfterLoad);

    /** Clears both models, snaps the gain glide to its target and warms each model up on 16
        frames of silence at that gain. */
    void reset();

    /** Processes the block in place. Leaves it untouched while a model is loading, and in
        silence: a block at or below -130 dBFS once at least `silenceBeforeSkipping` such
        samples have come in a row, where nothing advances. (A short quiet block inside a
        sound, such as the single sample at a zero crossing that a host sending one-sample
        blocks delivers, is processed like any other.) Before the first prepare the block
        passes unchanged. */
    void processBlock (juce::AudioBuffer<float>& buffer);

    ModelType getModelType() const noexcept { return modelType; }
    ModelSize getModelSize() const noexcept { return modelSize; }
    bool isLoading() const noexcept { return isLoadingModel.load(); }
    double getSampleRate() const noexcept { return sampleRate; }

    /** The correction delay of the models (sample rate over the training rate, at least 1). */
    float getModelDelay() const noexcept;

    static constexpr double modelSampleRate = 44100.0;
    static constexpr int warmUpFrames = 16;
    static constexpr int silenceBeforeSkipping = 64;

private:
    bool loadModel (const vantic::nn::ModelWeights& weights, ModelType type, ModelSize size_);
    /** The current model plus the input, high-passed, on up to two channels in place. */
    void processChannels (juce::AudioBuffer<float>& buffer);
    int glideLength() const noexcept { return (int) std::floor (sampleRate * 0.2); }

    struct Models;

    double sampleRate = 44100.0;
    int blockSize = 512;
    std::unique_ptr<Models> models; // every type and size, for both channels
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 2> gainSmoothers;
    ModelType modelType = LSTM;
    ModelSize modelSize = units32;
    std::atomic<bool> isLoadingModel { false };
    Dynamics::StateVariableHighPass highPass;
    std::vector<float> gainScratch, outputScratch;
    int silentRun = 0; // quiet samples in a row, up to the block just seen

    JUCE_DECLARE_NON_COPYABLE (GainStageFullMLProc)
};
