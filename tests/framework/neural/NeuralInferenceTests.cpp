// Inference of the compiled LSTM / GRU models against an independent double-precision
// reference, on every instruction set this processor runs, through the file format.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/framework/neural/NeuralTestSupport.h"

namespace
{
    using namespace nntest;
    using vantic::nn::Isa;
    using vantic::nn::LoadStatus;

    // Gives the lowercase layer name used in trace messages, printed cases and generated test
    // names; any type other than lstm prints as "gru".
    const char* typeName (LayerType t)
    {
        return t == LayerType::lstm ? "lstm" : "gru";
    }

    // ------------------------------------------------------------------ reference comparison

    struct RefCase
    {
        // Layer kind, which together with units selects the compiled model that withModel hands to
        // the test.
        LayerType type;
        // Hidden units of the recurrent layer; each value listed in referenceCases must map to a
        // compiled model size.
        int units;
        // Sample rate in Hz; delayForRate turns it into the delay-line length, and it also feeds
        // the random seed.
        double rate;
    };

    // Lets gtest and PrintToString show a case compactly; for example, { lstm, 32, 48000.0 }
    // prints as "lstm32@48000".
    std::ostream& operator<< (std::ostream& os, const RefCase& c)
    {
        return os << typeName (c.type) << c.units << "@" << c.rate;
    }

    // Fixture with no members, so that TEST_P can take a RefCase parameter.
    class MatchesReference : public ::testing::TestWithParam<RefCase>
    {
    };

    // Loads random weights from their file text, runs 3000 samples in three ways (blocks with a
    // gain per sample, blocks at one gain, single samples) and compares every output with the
    // reference, which runs the same inputs in one go.
    TEST_P (MatchesReference, OnEveryInstructionSet)
    {
        const RefCase c = GetParam();
        // The seed differs per case, so each size and rate gets its own weights; for 32 units at
        // 48000 Hz it is 1000 + 224 + 48000 = 49224.
        const Weights w = randomWeights (c.type, c.units, 1000u + static_cast<unsigned> (c.units) * 7u + static_cast<unsigned> (c.rate));
        // The weights become model file text and are loaded from that text below, so the JSON
        // reader lies on the path under test.
        const std::string text = toText (documentOf (w));
        const float delay = delayForRate (c.rate);

        std::vector<float> audio, gain;
        // 3000 samples of audio and a per-sample gain, both from seed 77.
        makeSignal (3000, 77u, audio, gain);
        const float constGain = 0.37f;
        // Samples 1200..1999 get the single gain that the one-gain block calls use below, so the
        // reference sees the same input those calls do.
        for (std::size_t i = 1200; i < 2000; ++i)
            gain[i] = constGain;

        std::vector<double> expected (audio.size());
        {
            // The reference is stepped sample by sample in double precision, inside its own scope,
            // so it is gone before the models run.
            Reference ref (w, static_cast<double> (delay));
            for (std::size_t i = 0; i < audio.size(); ++i)
                expected[i] = ref.step (audio[i], gain[i]);
        }
        // the comparison means something only if the network does something
        double mean = 0.0, var = 0.0;
        for (double y : expected)
            mean += y / static_cast<double> (expected.size());
        for (double y : expected)
            var += (y - mean) * (y - mean) / static_cast<double> (expected.size());
        ASSERT_GT (std::sqrt (var), 0.02) << "test network output too flat to compare";

        // withModel runs the generic lambda with the compiled model type for this type and unit
        // count; the case fails unless it returns true. An ASSERT inside the lambda ends only the
        // lambda.
        const bool sized = withModel (c.type, c.units, [&]<class Model>() {
            auto model = std::make_unique<Model>();
            ASSERT_EQ (vantic::nn::loadModelJson (*model, text), LoadStatus::ok);
            // The delay is set before any processing, and delay() must report back exactly the
            // requested value for these rates.
            model->prepare (delay);
            EXPECT_FLOAT_EQ (model->delay(), delay);

            // One loaded model is switched through every instruction set the processor runs, and
            // each run is compared with the same reference.
            for (Isa isa : supportedIsas())
            {
                SCOPED_TRACE (vantic::nn::isaName (isa));
                // setIsa must take effect: isa() has to report the requested set.
                model->setIsa (isa);
                ASSERT_EQ (model->isa(), isa);
                // Clears the state left by the previous instruction set's run; without it, the
                // next run would start from old state and drift from the reference, which starts
                // fresh.
                model->reset();

                // The buffer is filled with NaN, so a sample that no call writes shows up as the
                // worst error.
                std::vector<float> out (audio.size(), std::numeric_limits<float>::quiet_NaN());
                // gain per sample, uneven block lengths
                const int blocks[] = { 1, 7, 64, 128, 3, 500, 497 };
                std::size_t pos = 0;
                for (int len : blocks)
                {
                    model->process (audio.data() + pos, gain.data() + pos, out.data() + pos, len);
                    pos += static_cast<std::size_t> (len);
                }
                // Guards the table: if the lengths stopped summing to 1200, the later ranges would
                // overlap or leave gaps.
                ASSERT_EQ (pos, 1200u);
                // one gain for the block
                model->process (audio.data() + 1200, constGain, out.data() + 1200, 300);
                model->process (audio.data() + 1500, constGain, out.data() + 1500, 500);
                // single samples
                for (std::size_t i = 2000; i < audio.size(); ++i)
                {
                    // forward takes the two network inputs, audio then gain, and returns one
                    // output; it steps through the last 1000 samples one at a time.
                    const float in2[2] = { audio[i], gain[i] };
                    out[i] = model->forward (in2);
                }

                double worst = 0.0;
                std::size_t worstAt = 0;
                for (std::size_t i = 0; i < out.size(); ++i)
                {
                    // Absolute error against the double-precision reference.
                    const double err = std::fabs (static_cast<double> (out[i]) - expected[i]);
                    // Every comparison with NaN is false, so a NaN error always replaces the
                    // current worst and gets reported.
                    if (! (err <= worst)) // NaN counts as worst
                    {
                        worst = err;
                        worstAt = i;
                    }
                }
                // Setting NN_TEST_VERBOSE prints the worst error per case and instruction set,
                // next to the reference output's standard deviation (labelled rms) for scale.
                if (std::getenv ("NN_TEST_VERBOSE"))
                    std::printf ("%s %s worst %.3g rms %.3g\n", ::testing::PrintToString (c).c_str(), vantic::nn::isaName (isa), worst, std::sqrt (var));
                // Absolute tolerance of 1e-5 over all 3000 samples; the message gives the index
                // and both values of the worst sample.
                EXPECT_LE (worst, 1e-5) << "at sample " << worstAt << ": " << out[worstAt] << " vs " << expected[worstAt];
            }
        });
        ASSERT_TRUE (sized);
    }

    // Both layer types times five sizes times three rates give 30 cases; the five extra cases
    // below make 35.
    std::vector<RefCase> referenceCases()
    {
        std::vector<RefCase> cases;
        for (LayerType t : { LayerType::lstm, LayerType::gru })
            for (int n : { 8, 10, 18, 32, 64 })
                for (double rate : { 44100.0, 48000.0, 96000.0 })
                    cases.push_back ({ t, n, rate });
        // whole-step delay, a long delay, a rate below the training rate
        cases.push_back ({ LayerType::lstm, 32, 88200.0 });
        cases.push_back ({ LayerType::gru, 32, 88200.0 });
        cases.push_back ({ LayerType::lstm, 16, 192000.0 });
        cases.push_back ({ LayerType::gru, 48, 192000.0 });
        cases.push_back ({ LayerType::lstm, 48, 22050.0 });
        return cases;
    }

    // Test names are built from type, units and the rate truncated to int, for example
    // lstm32_88200; gtest needs these names to be unique and made of letters, digits and
    // underscores.
    INSTANTIATE_TEST_SUITE_P (Neural, MatchesReference, ::testing::ValuesIn (referenceCases()),
                              [] (const ::testing::TestParamInfo<RefCase>& info) {
                                  std::ostringstream s;
                                  s << typeName (info.param.type) << info.param.units << "_"
                                    << static_cast<int> (info.param.rate);
                                  return s.str();
                              });

    // ------------------------------------------------------------------ delay-line convention

    // Networks on unit 0 only. GRU: z = 0, h~ = tanh(x), so s[n] = tanh(x[n]); with z = 1/2
    // instead, s[n] = (tanh(x[n]) + zh[n-1]) / 2. LSTM: i = f = o = 1, c~ = tanh(x), so
    // c'[n] = zc[n-1] + tanh(x[n]) (the cell state runs through the delay line and is fed back
    // interpolated) and h'[n] = tanh(c'[n]).
    struct ConventionCase
    {
        // Sample rate in Hz for delayForRate. The table's numbers fit a delay of rate/44100 steps:
        // nearLag is its whole part minus one, and wFar is its fraction.
        double rate;
        int nearLag; // whole steps between the newest raw state and the nearer tap
        double wFar; // weight of the farther tap (one step older)
    };

    // Builds weights in which only unit 0 acts: all other weights stay zero, and the dense layer
    // reads unit 0 alone with weight 1. The gates of unit 0 sit at columns 0, units, 2*units and
    // so on, so kernel index 2*units is the third gate of unit 0 among the first cols entries.
    vantic::nn::ModelWeights conventionModel (LayerType type, int units, bool gruFeedsBack = false)
    {
        vantic::nn::ModelWeights m;
        m.type = type;
        m.units = units;
        // cols is the width of one row of the packed matrices; for an 8-unit LSTM it is 4*8 = 32,
        // as the hand-written document in the loader tests also shows.
        const int G = vantic::nn::gateCount (type);
        const int cols = G * units;
        m.kernel.assign (static_cast<std::size_t> (2 * cols), 0.0f);
        m.recurrent.assign (static_cast<std::size_t> (units * cols), 0.0f);
        // A GRU keeps two bias rows and an LSTM one; the loader tests refuse a GRU bias that has
        // only one row.
        m.bias.assign (static_cast<std::size_t> (type == LayerType::lstm ? cols : 2 * cols), 0.0f);
        m.denseKernel.assign (static_cast<std::size_t> (units), 0.0f);
        m.denseKernel[0] = 1.0f;
        if (type == LayerType::gru)
        {
            // A bias of -60 pushes the update gate's sigmoid to practically zero, so the output is
            // the candidate alone; a bias of 0 gives sigmoid(0) = 1/2 and mixes in the fed-back
            // state equally.
            m.bias[0] = gruFeedsBack ? 0.0f : -60.0f;              // z of unit 0 -> 1/2 or 0
            m.kernel[static_cast<std::size_t> (2 * units)] = 1.0f; // h~ of unit 0 from the audio input
        }
        else
        {
            // +60 saturates these sigmoids to practically 1, so the cell is the full fed-back cell
            // plus the full candidate, and the output is tanh of the cell.
            m.bias[0] = 60.0f;                                     // i
            m.bias[static_cast<std::size_t> (units)] = 60.0f;      // f
            m.bias[static_cast<std::size_t> (3 * units)] = 60.0f;  // o
            m.kernel[static_cast<std::size_t> (2 * units)] = 1.0f; // c~ from the audio input
        }
        return m;
    }

    // The output of step n is the raw state s[n] (h'[n]): it belongs to the input of step n at
    // every rate, while the state fed back comes from the delay line.
    TEST (NeuralDelayLine, InterpolatesBetweenTheTwoWholeStepsAroundTheDelay)
    {
        // Each row gives the two taps for a delay of rate/44100 steps; for example, 96000 Hz is
        // 2.1769 steps, so the nearer tap is one step older than the newest state with weight
        // 0.823, and the farther tap is two steps older with 0.177.
        const ConventionCase cases[] = {
            { 44100.0, 0, 0.0 },       // plain recurrence
            { 48000.0, 0, 0.0884354 }, // 0.9116 newest + 0.0884 previous
            { 88200.0, 1, 0.0 },       // exactly two steps
            { 96000.0, 1, 0.1768707 }, // 0.823 one step older + 0.177 two steps older
            { 192000.0, 3, 0.3537415 },
        };
        // 200 steps of a two-tone input with |x| at most 0.03.
        const int steps = 200;
        std::vector<double> x (steps);
        for (int n = 0; n < steps; ++n)
            x[static_cast<std::size_t> (n)] = 0.02 * std::sin (0.37 * n) + 0.01 * std::cos (1.91 * n);

        for (const auto& cc : cases)
            for (LayerType type : { LayerType::gru, LayerType::lstm })
                for (Isa isa : supportedIsas())
                {
                    SCOPED_TRACE (std::string (typeName (type)) + " " + std::to_string (cc.rate) + " " + vantic::nn::isaName (isa));
                    // Generic lambda with an explicit template parameter; the parameter cannot be
                    // deduced from arguments, so the lambda is called through run.template
                    // operator()<Model>() below.
                    auto run = [&]<class Model>() {
                        auto model = std::make_unique<Model>();
                        // Model::units is 8 for both models used here; gruFeedsBack = true gives
                        // the GRU z = 1/2, so the delay line affects the output.
                        ASSERT_TRUE (model->setWeights (conventionModel (type, Model::units, true)));
                        model->setIsa (isa);
                        model->prepare (delayForRate (cc.rate));

                        const double wNear = 1.0 - cc.wFar;
                        // Interpolates the stored raw states at n - nearLag and one step older,
                        // reading indices below 0 as the zero initial state; at 48000 Hz this is
                        // 0.9116 s[n] + 0.0884 s[n-1].
                        const auto tap = [&] (const std::vector<double>& s, int n) {
                            const auto at = [&] (int k) { return k < 0 ? 0.0 : s[static_cast<std::size_t> (k)]; };
                            return wNear * at (n - cc.nearLag) + cc.wFar * at (n - cc.nearLag - 1);
                        };
                        std::vector<double> rawH, rawC;
                        // Starts at 0, the fed-back value before the first step.
                        double fed = 0.0; // GRU: zh, LSTM: zc
                        double worst = 0.0;
                        for (int n = 0; n < steps; ++n)
                        {
                            const double shaped = std::tanh (x[static_cast<std::size_t> (n)]);
                            if (type == LayerType::gru)
                            {
                                // GRU with z = 1/2: half the candidate tanh(x) plus half the
                                // fed-back state.
                                rawH.push_back (0.5 * (shaped + fed));
                                fed = tap (rawH, n);
                            }
                            else
                            {
                                // LSTM: the cell is the fed-back cell plus the candidate, and the
                                // output is tanh of the cell; the delay line carries the cell
                                // state, not h.
                                rawC.push_back (fed + shaped);
                                rawH.push_back (std::tanh (rawC.back()));
                                fed = tap (rawC, n);
                            }
                            const double expected = rawH.back();
                            // The gain input stays zero for the whole run.
                            const float in2[2] = { static_cast<float> (x[static_cast<std::size_t> (n)]), 0.0f };
                            worst = std::max (worst, std::fabs (model->forward (in2) - expected));
                        }
                        // Absolute tolerance of 2e-6 over 200 steps, for both layer types and
                        // every instruction set.
                        EXPECT_LE (worst, 2e-6);
                    };
                    if (type == LayerType::gru)
                        run.template operator()<vantic::nn::GruModel<8>>();
                    else
                        run.template operator()<vantic::nn::LstmModel<8>>();
                }
    }

    // The same GRU at the training rate outputs tanh of its input: a sweep over the whole range
    // checks the activation (the sigmoid gates use the same function at half the argument).
    TEST (NeuralActivation, TanhIsAccurateOverTheWholeRange)
    {
        for (Isa isa : supportedIsas())
        {
            SCOPED_TRACE (vantic::nn::isaName (isa));
            // With the default gruFeedsBack = false, z is practically 0, so the output is tanh of
            // the audio input.
            auto model = std::make_unique<vantic::nn::GruModel<8>>();
            ASSERT_TRUE (model->setWeights (conventionModel (LayerType::gru, 8)));
            model->setIsa (isa);
            // A delay of one step, the plain recurrence; with z practically 0, the previous state
            // adds practically nothing.
            model->prepare (1.0f);
            double worst = 0.0;
            float worstAt = 0.0f;
            // 120001 points spaced 2e-4 apart, from -12 to 12; the reference below uses the same
            // float x, so rounding in the product does not matter.
            for (int i = -60000; i <= 60000; ++i)
            {
                const float x = static_cast<float> (i) * 2.0e-4f; // -12 .. 12
                const float in2[2] = { x, 0.0f };
                const double err = std::fabs (static_cast<double> (model->forward (in2)) - std::tanh (static_cast<double> (x)));
                if (err > worst)
                {
                    worst = err;
                    worstAt = x;
                }
            }
            EXPECT_LE (worst, 5e-7) << "at " << worstAt;
        }
    }

    TEST (NeuralDelayLine, PrepareClampsTheDelay)
    {
        // Each row pairs a requested delay with the one prepare must use: values below 1, zero,
        // negatives and NaN become 1; values above 15 and infinity become 15; values in between
        // stay as they are.
        struct
        {
            float requested;
            float used;
        } const cases[] = {
            { 1.0f, 1.0f },
            { 0.5f, 1.0f },
            { 0.0f, 1.0f },
            { -3.0f, 1.0f },
            { std::numeric_limits<float>::quiet_NaN(), 1.0f },
            { 2.5f, 2.5f },
            { 15.0f, 15.0f },
            { 40.0f, 15.0f },
            { std::numeric_limits<float>::infinity(), 15.0f },
        };
        // One set of weights serves every row.
        const Weights w = randomWeights (LayerType::lstm, 16, 5u);
        std::vector<float> audio, gain;
        makeSignal (400, 3u, audio, gain);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.requested);
            // Model a is prepared with the requested value and model b with the expected clamped
            // one; bit-identical output on 400 samples shows the clamp is the only effect.
            auto a = std::make_unique<vantic::nn::LstmModel<16>>();
            auto b = std::make_unique<vantic::nn::LstmModel<16>>();
            ASSERT_TRUE (a->setWeights (toModelWeights (w)));
            ASSERT_TRUE (b->setWeights (toModelWeights (w)));
            a->prepare (c.requested);
            b->prepare (c.used);
            // Exact float equality, because the clamped value must be exactly 1 or 15.
            EXPECT_EQ (a->delay(), c.used);
            std::vector<float> ya (audio.size()), yb (audio.size());
            a->process (audio.data(), gain.data(), ya.data(), static_cast<int> (audio.size()));
            b->process (audio.data(), gain.data(), yb.data(), static_cast<int> (audio.size()));
            EXPECT_EQ (0, std::memcmp (ya.data(), yb.data(), ya.size() * sizeof (float)));
        }
    }

    // ------------------------------------------------------------------ state handling

    struct StateCase
    {
        LayerType type;
        int units;
        double rate;
    };

    TEST (NeuralState, ResetRestoresTheFreshStateAndKeepsWeightsAndDelay)
    {
        // The cases cover both types, three sizes, and delays that are fractional (96000, 48000)
        // or a whole step (44100).
        const StateCase cases[] = {
            { LayerType::lstm, 32, 96000.0 },
            { LayerType::gru, 18, 48000.0 },
            { LayerType::lstm, 10, 44100.0 },
        };
        std::vector<float> audio, gain, other, otherGain;
        makeSignal (600, 11u, audio, gain);
        // A second, longer signal from another seed puts the model into a different state before
        // the reset.
        makeSignal (900, 12u, other, otherGain);
        for (const auto& c : cases)
            for (Isa isa : supportedIsas())
            {
                SCOPED_TRACE (std::string (typeName (c.type)) + std::to_string (c.units) + " " + vantic::nn::isaName (isa));
                withModel (c.type, c.units, [&]<class Model>() {
                    auto model = std::make_unique<Model>();
                    ASSERT_TRUE (model->setWeights (toModelWeights (randomWeights (c.type, c.units, 9u))));
                    model->setIsa (isa);
                    model->prepare (delayForRate (c.rate));
                    const int n = static_cast<int> (audio.size());
                    std::vector<float> fresh (audio.size()), again (audio.size()), scratch (other.size());
                    model->process (audio.data(), gain.data(), fresh.data(), n);
                    model->process (other.data(), otherGain.data(), scratch.data(), static_cast<int> (other.size()));
                    // reset must restore the state right after prepare, so the rerun has to match
                    // the first run bit for bit.
                    model->reset();
                    model->process (audio.data(), gain.data(), again.data(), n);
                    EXPECT_EQ (0, std::memcmp (fresh.data(), again.data(), fresh.size() * sizeof (float)));
                    // reset leaves the prepared delay unchanged.
                    EXPECT_EQ (model->delay(), delayForRate (c.rate));
                    // and the state did matter: without reset the same input gives other outputs
                    model->process (audio.data(), gain.data(), again.data(), n);
                    EXPECT_NE (0, std::memcmp (fresh.data(), again.data(), fresh.size() * sizeof (float)));
                });
            }
    }

    // One gain for a block is folded into the bias once; it must give exactly what a gain per
    // sample with the same value gives, and per-sample forward exactly what process gives.
    TEST (NeuralState, FoldedGainAndSingleSamplesAreBitIdenticalToBlocks)
    {
        const StateCase cases[] = {
            { LayerType::lstm, 32, 48000.0 },
            { LayerType::gru, 10, 96000.0 },
            { LayerType::gru, 64, 44100.0 },
        };
        std::vector<float> audio, gain;
        makeSignal (500, 21u, audio, gain);
        for (const auto& c : cases)
            for (Isa isa : supportedIsas())
            {
                SCOPED_TRACE (std::string (typeName (c.type)) + std::to_string (c.units) + " " + vantic::nn::isaName (isa));
                withModel (c.type, c.units, [&]<class Model>() {
                    auto model = std::make_unique<Model>();
                    ASSERT_TRUE (model->setWeights (toModelWeights (randomWeights (c.type, c.units, 4u))));
                    model->setIsa (isa);
                    model->prepare (delayForRate (c.rate));
                    const int n = static_cast<int> (audio.size());
                    const float g = 0.61f;
                    // same holds 0.61 for every sample, to feed the per-sample-gain overload; a, b
                    // and s collect the three runs.
                    std::vector<float> same (audio.size(), g), a (audio.size()), b (audio.size()), s (audio.size());
                    // Scalar-gain overload first; a reset before each later run makes all three
                    // start from the fresh state.
                    model->process (audio.data(), g, a.data(), n);
                    model->reset();
                    model->process (audio.data(), same.data(), b.data(), n);
                    model->reset();
                    for (std::size_t i = 0; i < audio.size(); ++i)
                    {
                        const float in2[2] = { audio[i], g };
                        s[i] = model->forward (in2);
                    }
                    // Both checks require bitwise equality, not closeness.
                    EXPECT_EQ (0, std::memcmp (a.data(), b.data(), a.size() * sizeof (float)));
                    EXPECT_EQ (0, std::memcmp (a.data(), s.data(), a.size() * sizeof (float)));
                });
            }
    }

    // The layers on their own: stepping the recurrent layer and reading its outputs into the
    // dense layer gives the model's output (up to the order of the dense sum).
    TEST (NeuralState, LayersComposeToTheModel)
    {
        const Weights w = randomWeights (LayerType::gru, 16, 6u);
        const vantic::nn::ModelWeights mw = toModelWeights (w);
        auto model = std::make_unique<vantic::nn::GruModel<16>>();
        // A standalone Gru<16> with Params packed by packParams from the same ModelWeights, plus a
        // Dense<16> packed the same way.
        auto layer = std::make_unique<vantic::nn::Gru<16>>();
        auto layerParams = std::make_unique<vantic::nn::Gru<16>::Params>();
        vantic::nn::Dense<16> dense;
        vantic::nn::Dense<16>::Params denseParams;
        ASSERT_TRUE (model->setWeights (mw));
        vantic::nn::Gru<16>::packParams (mw, *layerParams);
        layer->setParams (*layerParams);
        vantic::nn::Dense<16>::pack (mw, denseParams);
        dense.setParams (denseParams);
        // Model and layer are both prepared for 96000 Hz so that their delay lines match; the
        // dense layer has no prepare.
        model->prepare (delayForRate (96000.0));
        layer->prepare (delayForRate (96000.0));

        std::vector<float> audio, gain;
        makeSignal (400, 8u, audio, gain);
        double worst = 0.0;
        for (std::size_t i = 0; i < audio.size(); ++i)
        {
            const float in2[2] = { audio[i], gain[i] };
            // Steps the layer, feeds its outputs() to the dense layer, and compares the result
            // with the model's own step on the same input.
            layer->forward (in2);
            worst = std::max (worst, static_cast<double> (std::fabs (dense.forward (layer->outputs()) - model->forward (in2))));
        }
        // The tolerance is 1e-6 rather than exact, because the dense sum may be added in a
        // different order than inside the model.
        EXPECT_LE (worst, 1e-6);
    }

    // A ready Params block copied into another model gives that model the same outputs.
    TEST (NeuralState, SetParamsCopiesAModelCompletely)
    {
        const Weights w = randomWeights (LayerType::lstm, 32, 8u);
        vantic::nn::LstmModel<32>::Params ready;
        // pack turns ModelWeights into a Params block and reports success; it must succeed on
        // these random weights.
        ASSERT_TRUE (vantic::nn::LstmModel<32>::pack (toModelWeights (w), ready));
        auto fromWeights = std::make_unique<vantic::nn::LstmModel<32>>();
        auto fromParams = std::make_unique<vantic::nn::LstmModel<32>>();
        ASSERT_TRUE (fromWeights->setWeights (toModelWeights (w)));
        // setParams takes the ready block directly, without going through setWeights.
        fromParams->setParams (ready);
        fromWeights->prepare (delayForRate (48000.0));
        fromParams->prepare (delayForRate (48000.0));
        std::vector<float> audio, gain;
        makeSignal (300, 2u, audio, gain);
        std::vector<float> a (audio.size()), b (audio.size());
        fromWeights->process (audio.data(), gain.data(), a.data(), 300);
        fromParams->process (audio.data(), gain.data(), b.data(), 300);
        EXPECT_EQ (0, std::memcmp (a.data(), b.data(), a.size() * sizeof (float)));
        // A nonzero last output shows the model produced a signal, so the bitwise match compares
        // real output.
        EXPECT_NE (a[299], 0.0f);
    }
} // namespace
