#include "tests/product/ChainTestSupport.h"

#include "tests/support/AllocationCounter.h"
#include "framework/amp/VanticNNDistortionFullGain.h"

using namespace chaintest;
namespace nn = vantic::nn;

namespace
{
    using Stage = GainStageFullMLProc;

    const auto lstm32 = randomModel (nn::LayerType::lstm, 32, 1);
    const auto otherLstm32 = randomModel (nn::LayerType::lstm, 32, 2);

    /** What the gain stage must do, computed step by step from the network itself: the model
        warmed up on 16 silent frames at the gain, x + model (x, gain) per sample, then a 10 Hz
        high-pass. The gain glides linearly over floor (0.2 x rate) samples. */
    struct Reference
    {
        Reference (const nn::ModelWeights& w, double sampleRate, float gain)
        {
            model.setWeights (w);
            model.prepare ((float) std::max (sampleRate / 44100.0, 1.0));
            model.reset();
            glide.reset ((int) std::floor (sampleRate * 0.2));
            glide.setCurrentAndTargetValue (gain);
            for (int i = 0; i < 16; ++i)
            {
                const float in[2] { 0.0f, gain };
                model.forward (in);
            }
            highPass.prepare ({ sampleRate, 4096, 1 });
            highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
            highPass.setCutoffFrequency (10.0f);
        }

        float next (float x)
        {
            const float in[2] { x, glide.getNextValue() };
            return highPass.processSample (0, x + model.forward (in));
        }

        nn::LstmModel<32> model;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> glide;
        juce::dsp::StateVariableTPTFilter<float> highPass;
    };

    void fillGuitar (juce::AudioBuffer<float>& block, double /* the signal is made per sample, whatever the rate */, int position, float scale = 1.0f)
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (channel, i, scale * (channel == 0 ? 1.0f : -0.6f) * (float) std::sin (0.01 * (position + i)) * (0.5f + 0.4f * (float) std::sin (0.0003 * (position + i))));
    }

    /** Prepares a stage, sets its gain and loads the first test model into it. */
    void prepareWithModel (Stage& stage, double sampleRate, int maxBlockSize, float gain)
    {
        stage.prepare (sampleRate, maxBlockSize);
        stage.setGain (gain);
        ASSERT_TRUE (stage.setNewModel (lstm32, Stage::LSTM, Stage::units32, true));
    }

    bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (! juce::exactlyEqual (a.getSample (channel, i), b.getSample (channel, i)))
                    return false;
        return true;
    }
}

TEST (GainStageFullMLProc, FollowsTheNetworkStepByStepIncludingTheGainGlide)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        Stage stage;
        stage.prepare (rate, 256);
        stage.setGain (0.7f);
        ASSERT_TRUE (stage.setNewModel (lstm32, Stage::LSTM, Stage::units32, true));
        EXPECT_FALSE (stage.isLoading());
        EXPECT_FLOAT_EQ (stage.getModelDelay(), (float) std::max (rate / 44100.0, 1.0));

        Reference reference (lstm32, rate, 0.7f);
        juce::AudioBuffer<float> block (1, 256);
        const int glideLength = (int) std::floor (rate * 0.2);

        for (int b = 0; b < 2 * glideLength / 256 + 4; ++b)
        {
            if (b == 3)
            {
                stage.setGain (0.2f);
                reference.glide.setTargetValue (0.2f);
            }

            fillGuitar (block, rate, b * 256);
            std::vector<float> expected (256);
            for (int i = 0; i < 256; ++i)
                expected[(size_t) i] = reference.next (block.getSample (0, i));

            stage.processBlock (block);

            for (int i = 0; i < 256; ++i)
                ASSERT_NEAR (block.getSample (0, i), expected[(size_t) i], 2e-5f) << "block " << b << " sample " << i;
        }
    }
}

TEST (GainStageFullMLProc, TheNetworkOutputMeetsTheInputItWasMadeFromAtEveryRate)
{
    // A network that cancels its input: on unit 0, i = o = 1, f = 0 and c~ = tanh (a x), so
    // h = tanh (tanh (a x)), read back as y = -h / a = -x + (2/3) a^2 x^3 + ... The stage's sum
    // x + y is then only that small rest (below -80 dB here), at every rate, as long as y
    // belongs to the same sample as x. A y that came late by a sample or a fraction of one
    // would leave the difference of the input and its delayed copy: a comb-like residue of
    // the high frequencies.
    constexpr float a = 0.02f;
    const int units = 32;
    nn::ModelWeights cancel;
    cancel.type = nn::LayerType::lstm;
    cancel.units = units;
    cancel.kernel.assign (2 * 4 * units, 0.0f);
    cancel.recurrent.assign ((size_t) units * 4 * units, 0.0f);
    cancel.bias.assign (4 * units, 0.0f);
    cancel.denseKernel.assign (units, 0.0f);
    cancel.kernel[2 * units] = a;   // c~ from the audio
    cancel.bias[0] = 60.0f;         // i = 1
    cancel.bias[units] = -60.0f;    // f = 0
    cancel.bias[3 * units] = 60.0f; // o = 1
    cancel.denseKernel[0] = -1.0f / a;

    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        Stage stage;
        stage.prepare (rate, 256);
        ASSERT_TRUE (stage.setNewModel (cancel, Stage::LSTM, Stage::units32, true));

        // 1 kHz and 5 kHz, 0.1 s; the second half is measured.
        const int length = (int) (0.1 * rate);
        juce::AudioBuffer<float> block (1, 256);
        double in = 0, out = 0;
        for (int start = 0; start < length; start += 256)
        {
            for (int i = 0; i < 256; ++i)
            {
                const auto t = (double) (start + i) / rate;
                block.setSample (0, i, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t) + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 5000.0 * t)));
            }
            for (int i = 0; i < 256 && start >= length / 2; ++i)
                in += juce::square ((double) block.getSample (0, i));

            stage.processBlock (block);

            for (int i = 0; i < 256 && start >= length / 2; ++i)
                out += juce::square ((double) block.getSample (0, i));
        }

        EXPECT_LT (std::sqrt (out / in), 1.0e-4);
    }
}

TEST (GainStageFullMLProc, SilentBlocksPassUntouchedAndNothingAdvancesMeanwhile)
{
    Stage heard, interrupted;
    for (auto* stage : { &heard, &interrupted })
    {
        prepareWithModel (*stage, 48000.0, 128, 0.5f);
        stage->setGain (0.9f); // gliding
    }

    juce::AudioBuffer<float> a (2, 128), b (2, 128);
    for (int block = 0; block < 10; ++block)
    {
        fillGuitar (a, 48000.0, block * 128);
        fillGuitar (b, 48000.0, block * 128);
        heard.processBlock (a);
        interrupted.processBlock (b);
    }

    // Blocks at or below -130 dBFS, and blocks of zeros, come out bit for bit as they went in.
    for (float level : { 3.0e-7f, 0.0f })
    {
        fillGuitar (b, 48000.0, 0, level / 0.9f);
        const juce::AudioBuffer<float> quiet (b);
        interrupted.processBlock (b);
        EXPECT_TRUE (sameSamples (b, quiet)) << level;
    }

    // The next loud block continues exactly where the interrupted stage left off.
    fillGuitar (a, 48000.0, 10 * 128);
    fillGuitar (b, 48000.0, 10 * 128);
    heard.processBlock (a);
    interrupted.processBlock (b);
    EXPECT_TRUE (sameSamples (a, b));
}

TEST (GainStageFullMLProc, TheSoundDoesNotDependOnTheBlockSize)
{
    // One-sample blocks put single zero samples (zero crossings) into blocks of their own:
    // those are part of the sound, not silence, and must be processed like any other.
    Stage whole, single;
    for (auto* stage : { &whole, &single })
        prepareWithModel (*stage, 44100.0, 441, 0.5f);

    juce::AudioBuffer<float> block (1, 441), one (1, 1);
    for (int b = 0; b < 10; ++b)
    {
        testhelpers::fillSine (block, 100.0, 44100.0, 0.1f, b * 441); // sample 0 of every block is 0
        std::vector<float> singles;
        for (int i = 0; i < 441; ++i)
        {
            one.setSample (0, 0, block.getSample (0, i));
            single.processBlock (one);
            singles.push_back (one.getSample (0, 0));
        }
        whole.processBlock (block);

        for (int i = 0; i < 441; ++i)
            ASSERT_NEAR (singles[(size_t) i], block.getSample (0, i), 1e-6f) << b << ":" << i;
    }
}

TEST (GainStageFullMLProc, AnUnpreparedStagePassesAudioUnchanged)
{
    // A model loaded, but prepare never called: the block comes back as it went in.
    Stage stage;
    stage.setGain (0.5f);
    ASSERT_TRUE (stage.setNewModel (lstm32, Stage::LSTM, Stage::units32, true));

    juce::AudioBuffer<float> block (2, 256);
    fillGuitar (block, 44100.0, 0);
    const juce::AudioBuffer<float> input (block);

    stage.processBlock (block);
    EXPECT_TRUE (sameSamples (block, input));
}

TEST (GainStageFullMLProc, ABlockWhileAModelIsLoadingPassesUnchanged)
{
    Stage stage;
    stage.prepare (44100.0, 64);
    stage.setNewModel (lstm32, Stage::LSTM, Stage::units32, false);
    EXPECT_TRUE (stage.isLoading());

    juce::AudioBuffer<float> block (2, 64);
    fillGuitar (block, 44100.0, 0);
    const juce::AudioBuffer<float> input (block);
    stage.processBlock (block);
    EXPECT_TRUE (sameSamples (block, input));

    stage.reset();
    EXPECT_FALSE (stage.isLoading());
    stage.processBlock (block);
    EXPECT_FALSE (sameSamples (block, input));
}

TEST (GainStageFullMLProc, LoadingReadyWeightsAllocatesNothingAndUnfitWeightsChangeNothing)
{
    Stage stage, reference;
    for (auto* s : { &stage, &reference })
        prepareWithModel (*s, 48000.0, 128, 0.4f);

    {
        AllocationCounter allocations;
        EXPECT_TRUE (stage.setNewModel (otherLstm32, Stage::LSTM, Stage::units32, true));
        EXPECT_TRUE (stage.setNewModel (lstm32, Stage::LSTM, Stage::units32, true));
        EXPECT_EQ (allocations.count(), 0u);
    }

    // A GRU, a model of another size and a document that is not a model are all refused.
    EXPECT_FALSE (stage.setNewModel (randomModel (nn::LayerType::gru, 32, 3), Stage::LSTM, Stage::units32, true));
    EXPECT_FALSE (stage.setNewModel (randomModel (nn::LayerType::lstm, 16, 4), Stage::LSTM, Stage::units32, true));
    const char notAModel[] = "{ \"in_shape\": [null, null, 2], \"layers\": [] }";
    EXPECT_FALSE (stage.setNewModel (notAModel, (int) sizeof (notAModel) - 1, Stage::LSTM, Stage::units32, true));
    EXPECT_FALSE (stage.setNewModel (nullptr, 10, Stage::LSTM, Stage::units32, true));

    juce::AudioBuffer<float> a (1, 128), b (1, 128);
    fillGuitar (a, 48000.0, 0);
    fillGuitar (b, 48000.0, 0);
    stage.processBlock (a);
    reference.processBlock (b);
    EXPECT_TRUE (sameSamples (a, b));
}

TEST (GainStageFullMLProc, EveryTypeAndSizeRuns)
{
    for (int size = 0; size <= 15; ++size)
        for (auto type : { Stage::LSTM, Stage::GRU })
        {
            SCOPED_TRACE (testing::Message() << "size " << size << (type == Stage::LSTM ? " LSTM" : " GRU"));
            const auto modelSize = (Stage::ModelSize) size;
            const auto units = Stage::unitsOf (modelSize);
            EXPECT_EQ (units, size <= 12 ? 8 + 2 * size : size == 14 ? 48
                                                      : size == 15   ? 64
                                                                     : 0);

            Stage stage;
            stage.prepare (44100.0, 64);
            stage.setGain (0.5f);
            const auto weights = randomModel (type == Stage::LSTM ? nn::LayerType::lstm : nn::LayerType::gru,
                                              units > 0 ? units : 8, (unsigned) (size + 10));
            EXPECT_EQ (stage.setNewModel (weights, type, modelSize, true), units > 0);

            juce::AudioBuffer<float> block (1, 64), highPassedOnly (1, 64);
            fillGuitar (block, 44100.0, 0);
            highPassedOnly.makeCopyOf (block);
            stage.processBlock (block);

            // Without a model only the high-pass acts.
            juce::dsp::StateVariableTPTFilter<float> highPass;
            highPass.prepare ({ 44100.0, 64, 1 });
            highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
            highPass.setCutoffFrequency (10.0f);
            juce::dsp::AudioBlock<float> only (highPassedOnly);
            highPass.process (juce::dsp::ProcessContextReplacing<float> (only));

            EXPECT_TRUE (testhelpers::allNormalOrZero (block));
            EXPECT_EQ (sameSamples (block, highPassedOnly), units == 0);
        }
}

TEST (VanticNNDistortionFullGain, ACrossfadeRunsBothSlotsForExactlyOneBlock)
{
    for (int numChannels : { 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << numChannels << " channel(s)");
        const int n = 100;

        // The crossfading distortion: slot 0 holds A and is current, then B goes into slot 1.
        // Two references run A alone and B alone from the same moment on.
        VanticNNDistortionFullGain fading (10.0f, 0.0f, -3.0f), onlyA (10.0f, 0.0f, -3.0f), onlyB (10.0f, 0.0f, -3.0f);
        for (auto* d : { &fading, &onlyA, &onlyB })
        {
            d->prepare ({ 48000.0, (juce::uint32) n, 2 });
            d->makeupGainDb[0] = -4.0f;
            d->makeupGainDb[1] = -6.0f;
            for (auto& slot : d->slots)
                slot.setGain (0.6f);
        }

        fading.slots[0].setNewModel (lstm32, Stage::LSTM, Stage::units32, true);
        fading.slots[1].setNewModel (otherLstm32, Stage::LSTM, Stage::units32, true);
        fading.currentSlot = 1;
        fading.crossfadePending = true;
        onlyA.slots[0].setNewModel (lstm32, Stage::LSTM, Stage::units32, true);
        onlyB.slots[1].setNewModel (otherLstm32, Stage::LSTM, Stage::units32, true);
        onlyB.currentSlot = 1;

        juce::AudioBuffer<float> block (numChannels, n), a (numChannels, n), b (numChannels, n);
        fillGuitar (block, 48000.0, 0);
        a.makeCopyOf (block);
        b.makeCopyOf (block);

        {
            AllocationCounter allocations;
            fading.processBuffer (block);
            EXPECT_EQ (allocations.count(), 0u);
        }
        onlyA.processBuffer (a);
        onlyB.processBuffer (b);
        EXPECT_FALSE (fading.crossfadePending);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            EXPECT_EQ (block.getSample (channel, 0), a.getSample (channel, 0)); // all old model
            for (int k = 0; k < n; ++k)
            {
                const auto w = (float) k / (float) n;
                ASSERT_NEAR (block.getSample (channel, k), (1.0f - w) * a.getSample (channel, k) + w * b.getSample (channel, k), 1e-6f)
                    << "channel " << channel << " sample " << k;
            }
        }

        // The next block runs the new slot alone.
        fillGuitar (block, 48000.0, n);
        b.makeCopyOf (block);
        fading.processBuffer (block);
        onlyB.processBuffer (b);
        EXPECT_TRUE (sameSamples (block, b));
    }
}

TEST (VanticNNDistortionFullGain, AMakeUpGainAtMinus100SilencesThatSlot)
{
    VanticNNDistortionFullGain distortion (10.0f, 0.0f, 0.0f);
    distortion.prepare ({ 44100.0, 64, 1 });
    distortion.slots[0].setNewModel (lstm32, Stage::LSTM, Stage::units32, true);
    distortion.slots[1].setNewModel (otherLstm32, Stage::LSTM, Stage::units32, true);
    distortion.makeupGainDb[0] = -100.0f;
    distortion.makeupGainDb[1] = -100.0f;

    juce::AudioBuffer<float> block (1, 64);
    fillGuitar (block, 44100.0, 0);
    distortion.processBuffer (block);
    EXPECT_EQ (block.getMagnitude (0, 64), 0.0f);

    // Fading from a silenced slot to an audible one: only the new slot's share is heard.
    distortion.makeupGainDb[1] = 0.0f;
    distortion.currentSlot = 1;
    distortion.crossfadePending = true;
    fillGuitar (block, 44100.0, 64);
    distortion.processBuffer (block);
    EXPECT_EQ (block.getSample (0, 0), 0.0f);
    EXPECT_GT (block.getMagnitude (0, 64), 0.01f);
}

TEST (VanticNNDistortionFullGain, TheCompressorRunsAtRatio100With10msAttackAnd150msRelease)
{
    for (float threshold : { -3.0f, 0.0f, -12.0f })
    {
        SCOPED_TRACE (threshold);
        // Slots without weights add nothing, so what comes out is the compressor and the
        // slots' 10 Hz high-pass: a JUCE compressor set up alike must give the same samples.
        VanticNNDistortionFullGain distortion (10.0f, 0.0f, threshold);
        distortion.prepare ({ 48000.0, 256, 1 });

        juce::dsp::Compressor<float> compressor;
        compressor.prepare ({ 48000.0, 256, 1 });
        compressor.setThreshold (threshold);
        compressor.setRatio (100.0f);
        compressor.setAttack (10.0f);
        compressor.setRelease (150.0f);
        juce::dsp::StateVariableTPTFilter<float> highPass;
        highPass.prepare ({ 48000.0, 256, 1 });
        highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
        highPass.setCutoffFrequency (10.0f);

        juce::AudioBuffer<float> block (1, 256);
        for (int b = 0; b < 50; ++b)
        {
            testhelpers::fillSine (block, 1000.0, 48000.0, 1.0f, b * 256);
            std::vector<float> expected (256);
            for (int i = 0; i < 256; ++i)
                expected[(size_t) i] = highPass.processSample (0, compressor.processSample (0, block.getSample (0, i)));

            distortion.processBuffer (block);
            for (int i = 0; i < 256; ++i)
                ASSERT_NEAR (block.getSample (0, i), expected[(size_t) i], 1e-6f) << b << ":" << i;
        }

        // A steady full-scale sine settles lower by close to the threshold (JUCE's detector
        // follows the signal's RMS with these times, so a little less than the threshold).
        const auto gain = sineGainDb (
            48000.0, 1000.0, [&] (VanticBuffer& b) { distortion.processBuffer (b); }, 256, 1.0, 1.0f);
        EXPECT_LE (gain, 0.001);
        EXPECT_GE (gain, 1.0 * threshold - 0.001);
        if (threshold < 0.0f)
        {
            EXPECT_LT (gain, 0.6 * threshold);
        }
    }
}
