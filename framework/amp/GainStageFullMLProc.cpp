/*
 * Runs a recurrent model per channel on up to two channels, adds its output to the input, and
 * high-passes the sum at 10 Hz. Models holds, for each entry of unitCounts, two LSTM and two GRU
 * models created up front. visit maps the current type and size to one of those pairs and hands it
 * to a lambda, so loading, reset, delay lookup and processing all reach the same pair. setNewModel
 * raises the loading flag and copies weights into both channel models; only reset lowers the flag,
 * so processBlock passes audio unchanged between a load and the next reset. prepare must run
 * before processing, since it sizes the scratch buffers that set the chunk length.
 */
#include "framework/amp/GainStageFullMLProc.h"

namespace nn = vantic::nn;

namespace
{
    // Sizes 0 to 12 map to 8 + 2 × value units (8 to 32). Positions 13 and 14 hold 48 and 64.
    constexpr std::array<int, 15> unitCounts { 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 48, 64 };

    /** Position of a size in unitCounts, -1 for none. */
    int indexOf (GainStageFullMLProc::ModelSize size) noexcept
    {
        // For example, units32 (12) maps to position 12 (32 units) and units48 (14) to position 13
        // (48 units). noModel (13) and any value outside the list give -1.
        const auto value = (int) size;

        if (value >= 0 && value <= 12)
            return value;

        if (value == 14 || value == 15)
            return value - 1;

        return -1;
    }
}

struct GainStageFullMLProc::Models
{
    /** The two channel models of each type at one size. */
    template <int N>
    struct Pairs
    {
        std::array<nn::LstmModel<N>, 2> lstm;
        std::array<nn::GruModel<N>, 2> gru;
    };

    // Only declared, for its return type: the tuple with one Pairs per unit count that forms the
    // type of pairs.
    template <std::size_t... I>
    static auto makePairs (std::index_sequence<I...>) -> std::tuple<Pairs<unitCounts[I]>...>;

    // All 15 sizes are built at once for both types and both channels, so loading any of them
    // needs no allocation.
    decltype (makePairs (std::make_index_sequence<unitCounts.size()>())) pairs;

    /** Calls fn with the two channel models of the type and size, if there are such. */
    template <typename Fn>
    bool visit (ModelType type, ModelSize size, Fn&& fn)
    {
        // An index of -1 matches no position, so fn is not called and visit returns false.
        return visit (indexOf (size), type, fn, std::make_index_sequence<unitCounts.size()>());
    }

private:
    template <typename Fn, std::size_t... I>
    bool visit (int index, ModelType type, Fn& fn, std::index_sequence<I...>)
    {
        if (type != LSTM && type != GRU)
            return false;

        bool found = false;
        ((index == (int) I ? (found = true, type == LSTM ? fn (std::get<I> (pairs).lstm) : fn (std::get<I> (pairs).gru), 0) : 0), ...);
        return found;
    }
};

int GainStageFullMLProc::unitsOf (ModelSize size) noexcept
{
    const auto index = indexOf (size);
    return index < 0 ? 0 : unitCounts[(size_t) index];
}

GainStageFullMLProc::GainStageFullMLProc() : models (std::make_unique<Models>())
{
}

GainStageFullMLProc::~GainStageFullMLProc() = default;

void GainStageFullMLProc::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;

    highPass.prepare (sampleRate, 10.0f);

    // The glide length is in samples: 0.2 s, e.g. 9600 at 48 kHz or 8820 at 44.1 kHz.
    for (auto& smoother : gainSmoothers)
        smoother.reset (glideLength());

    // At least one sample each, so a block size of 0 still gives a nonzero chunk. processChannels
    // works in chunks of this length, which lets longer blocks through as well.
    gainScratch.assign ((size_t) juce::jmax (1, blockSize), 0.0f);
    outputScratch.assign ((size_t) juce::jmax (1, blockSize), 0.0f);
}

void GainStageFullMLProc::setGain (float gain)
{
    for (auto& smoother : gainSmoothers)
        smoother.setTargetValue (gain);
}

bool GainStageFullMLProc::setNewModel (const char* data, int size, ModelType type, ModelSize size_, bool resetAfterLoad)
{
    nn::ModelWeights weights;

    // A null pointer, a size of 0 or less, or a failed parse returns false before any state
    // changes.
    if (data == nullptr || size <= 0 || nn::parseModelJson (data, (std::size_t) size, weights) != nn::LoadStatus::ok)
        return false;

    return setNewModel (weights, type, size_, resetAfterLoad);
}

bool GainStageFullMLProc::setNewModel (const nn::ModelWeights& weights, ModelType type, ModelSize size_, bool resetAfterLoad)
{
    // Raised before the copy so processBlock leaves audio alone. With resetAfterLoad false it
    // stays raised until reset is called. Type and size are stored even when the load fails, so
    // later visits use them.
    isLoadingModel = true;
    modelType = type;
    modelSize = size_;

    const auto loaded = loadModel (weights, type, size_);

    if (resetAfterLoad)
        reset();

    return loaded;
}

bool GainStageFullMLProc::loadModel (const nn::ModelWeights& weights, ModelType type, ModelSize size_)
{
    // Rate over 44100, at least 1: 48 kHz gives about 1.0884, 96 kHz about 2.1769, and 44.1 kHz or
    // below gives 1.
    const auto delay = (float) juce::jmax (sampleRate / modelSampleRate, 1.0);
    bool loaded = false;

    models->visit (type, size_, [&] (auto& channelModels) {
        // The && stops at the first rejection, so channel 1 is not tried if channel 0 refuses.
        // Both models are prepared either way.
        loaded = channelModels[0].setWeights (weights) && channelModels[1].setWeights (weights);

        for (auto& model : channelModels)
            model.prepare (delay);
    });

    return loaded;
}

float GainStageFullMLProc::getModelDelay() const noexcept
{
    float delay = 0.0f;
    // Channel 0 stands for both, since loadModel prepares both channels with the same delay. The
    // result is 0 when no model matches.
    models->visit (modelType, modelSize, [&] (auto& channelModels) { delay = channelModels[0].delay(); });
    return delay;
}

void GainStageFullMLProc::reset()
{
    models->visit (modelType, modelSize, [&] (auto& channelModels) {
        for (size_t channel = 0; channel < 2; ++channel)
        {
            auto& model = channelModels[channel];
            auto& smoother = gainSmoothers[channel];
            model.reset();
            smoother.reset (glideLength());

            // The warm-up frames feed silence at the target gain, so the recurrent state has
            // already run on quiet input before real audio arrives.
            const float silence[2] { 0.0f, smoother.getTargetValue() };
            for (int frame = 0; frame < warmUpFrames; ++frame)
                model.forward (silence);
        }
    });

    highPass.reset();
    // Lowering the flag here is what lets processBlock run the models again after a load.
    isLoadingModel = false;
}

void GainStageFullMLProc::processChannels (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = juce::jmin (Dynamics::StateVariableHighPass::maxChannels, buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();
    const auto chunk = (int) outputScratch.size();

    // Each chunk is high-passed, all channels together, right after the models' output is
    // added, while it is still in the cache.
    const auto modelRan = models->visit (modelType, modelSize, [&] (auto& channelModels) {
        for (int start = 0; start < numSamples; start += chunk)
        {
            const auto n = juce::jmin (chunk, numSamples - start);
            std::array<float*, Dynamics::StateVariableHighPass::maxChannels> chunkChannels {};

            for (int channel = 0; channel < numChannels; ++channel)
            {
                auto& model = channelModels[(size_t) channel];
                auto& smoother = gainSmoothers[(size_t) channel];
                auto* samples = chunkChannels[(size_t) channel] = buffer.getWritePointer (channel, start);

                // While the gain glides, one value per sample fills gainScratch. Otherwise the
                // current value goes in once, through the per-block overload.
                if (smoother.isSmoothing())
                {
                    for (int i = 0; i < n; ++i)
                        gainScratch[(size_t) i] = smoother.getNextValue();

                    model.process (samples, gainScratch.data(), outputScratch.data(), n);
                }
                else
                {
                    model.process (samples, smoother.getCurrentValue(), outputScratch.data(), n);
                }

                // The model output is added to the dry samples, so the stage's result is input
                // plus model.
                juce::FloatVectorOperations::add (samples, outputScratch.data(), n);
            }

            highPass.process (chunkChannels.data(), numChannels, n);
        }
    });

    // Without a model (noModel or an unknown type), only the high-pass runs on the block.
    if (! modelRan)
        highPass.process (buffer.getArrayOfWritePointers(), numChannels, numSamples);

    highPass.snapToZero();
}

void GainStageFullMLProc::processBlock (juce::AudioBuffer<float>& buffer)
{
    // Unprepared (no scratch space yet), the stage passes the block unchanged.
    if (outputScratch.empty() || isLoadingModel.load() || buffer.hasBeenCleared()
        || buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0)
        return;

    // The largest absolute sample across all channels of the block.
    const auto magnitude = buffer.getMagnitude (0, buffer.getNumSamples());

    // -130 dBFS is about 3.2e-7. A zero or NaN magnitude fails the > 0 test and also counts as
    // quiet.
    if (! (magnitude > 0.0f) || 20.0f * std::log10 (magnitude) <= -130.0f)
    {
        // Capped at silenceBeforeSkipping, so the count cannot grow without limit. With 16-sample
        // quiet blocks the run reaches 16, 32, 48, then 64: three are processed and the fourth is
        // skipped. A single quiet block of 64 or more is skipped at once.
        silentRun = juce::jmin (silentRun + buffer.getNumSamples(), silenceBeforeSkipping);

        if (silentRun >= silenceBeforeSkipping)
            return;
    }
    else
    {
        silentRun = 0;
    }

    buffer.setNotClear();
    processChannels (buffer);
}
