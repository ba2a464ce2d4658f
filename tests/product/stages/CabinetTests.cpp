#include "tests/product/ChainTestSupport.h"

#include "tests/support/AllocationCounter.h"

#include <thread>

using namespace chaintest;

namespace
{
    /** What the cabinet must do to a unit impulse at `sampleRate`: the blend of the two responses
        decoded at that rate, over the longer length, normalised to an L2 norm of 0.125, raised
        by 12 dB and corrected by the square root of 44100 / sampleRate. */
    std::vector<double> expectedCabinetResponse (double sampleRate, double mix)
    {
        const auto a = cabinetResponse (1, sampleRate), b = cabinetResponse (2, sampleRate);
        std::vector<double> blend (std::max (a.size(), b.size()), 0.0);

        for (size_t i = 0; i < a.size(); ++i)
            blend[i] += (1.0 - mix) * a[i];
        for (size_t i = 0; i < b.size(); ++i)
            blend[i] += mix * b[i];

        double energy = 0.0;
        for (auto x : blend)
            energy += x * x;

        const auto gain = 0.125 / std::sqrt (energy) * std::pow (10.0, 12.0 / 20.0) * std::sqrt (44100.0 / sampleRate);
        for (auto& x : blend)
            x *= gain;
        return blend;
    }

    /** The cabinet's response to a unit impulse; allocations made by the cabinet while it
        plays are added to `allocations` when given. */
    std::vector<float> cabinetImpulseResponse (Processor& p, int length, std::size_t* allocations = nullptr)
    {
        return impulseResponse ([&] (VanticBuffer& b) {
            juce::dsp::AudioBlock<float> block (b);
            AllocationCounter counter;
            p.cabStage.convolution.processSafe (juce::dsp::ProcessContextReplacing<float> (block));
            if (allocations != nullptr)
                *allocations += counter.count();
        },
                                length);
    }

    void expectResponse (const std::vector<float>& actual, const std::vector<double>& expected)
    {
        ASSERT_GE (actual.size(), expected.size());
        double peak = 0.0;
        for (auto x : expected)
            peak = std::max (peak, std::abs (x));
        ASSERT_GT (peak, 0.01);

        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR (actual[i], expected[i], 2e-5 * peak) << "sample " << i;

        // Nothing after the response's end.
        for (size_t i = expected.size() + 1; i < actual.size(); ++i)
            ASSERT_NEAR (actual[i], 0.0f, 2e-5 * peak) << "sample " << i;
    }
}

TEST (CabStage, MixGivesResponseAOrBOrTheirBlendNormalisedAndRaisedBy12dB)
{
    for (double mix : { 0.0, 1.0, 0.5, 0.25 })
    {
        SCOPED_TRACE (testing::Message() << "cab-mix " << mix);
        Processor p;
        setParameter (p, CAB_MIX.id, (float) mix);
        p.prepareToPlay (44100.0, 256);
        expectResponse (cabinetImpulseResponse (p, 1536), expectedCabinetResponse (44100.0, mix));
    }
}

TEST (CabStage, ResponsesAreResampledAndLevelCorrectedForEveryRate)
{
    // One cabinet prepared again and again: each preparation resamples both responses to the
    // new rate before the first block, and corrects the level by sqrt (44100 / rate).
    struct Case
    {
        double rate;
        double correctionDb;
        double tolerance;
    };
    const Case cases[] = {
        { 48000.0, -0.37, 0.005 },
        { 88200.0, -3.01, 0.005 },
        { 96000.0, -3.38, 0.005 },
        { 44100.0, 0.0, 1e-5 },
        { 8000.0, 10.0 * std::log10 (44100.0 / 8000.0), 1e-4 },
        { 192000.0, 10.0 * std::log10 (44100.0 / 192000.0), 1e-4 },
        { 22050.0, 10.0 * std::log10 (2.0), 1e-4 },
    };

    Processor p;
    setParameter (p, CAB_MIX.id, 0.3f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz");
        p.prepareToPlay (c.rate, 256);
        auto& convolution = p.cabStage.convolution;

        EXPECT_NEAR (toDb (convolution.getOutputGain() / std::pow (10.0, 0.6)), c.correctionDb, c.tolerance);
        if (! juce::exactlyEqual (c.rate, 44100.0))
        {
            EXPECT_NEAR (convolution.sampleRateGainDb, c.correctionDb, c.tolerance);
        }

        const auto expected = expectedCabinetResponse (c.rate, 0.3);
        EXPECT_EQ (convolution.irA.getNumSamples(), (int) cabinetResponse (1, c.rate).size());
        expectResponse (cabinetImpulseResponse (p, (int) expected.size() + 512), expected);
    }
}

TEST (CabStage, RateCorrectionFallsBackForRatesThatGiveNoRatio)
{
    EXPECT_EQ (VanticConvolution::sampleRateCompensationDb (0.0), -50.0f);
    EXPECT_EQ (VanticConvolution::sampleRateCompensationDb (-48000.0), -50.0f);
    EXPECT_NEAR (VanticConvolution::sampleRateCompensationDb (48000.0), -0.3680, 1e-4);
}

TEST (MixTwoMonoBuffers, BlendsOverTheLongerLength)
{
    auto buffer = [] (std::vector<float> samples) {
        juce::AudioBuffer<float> b (1, (int) samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            b.setSample (0, (int) i, samples[i]);
        return b;
    };

    struct Case
    {
        std::vector<float> a, b;
        float mix;
        std::vector<float> expected;
    };
    const Case cases[] = {
        { { 1, 2, 3 }, { 5, 6, 7 }, 0.0f, { 1, 2, 3 } }, // exactly A
        { { 1, 2, 3 }, { 5, 6, 7 }, 1.0f, { 5, 6, 7 } }, // exactly B
        { { 1, 2, 3 }, { 5, 6, 7 }, 0.5f, { 3, 4, 5 } },
        { { 4, 4, 4, 4 }, { 8, 8 }, 0.25f, { 5, 5, 3, 3 } }, // A longer: its tail keeps (1 - mix) A
        { { 4, 4 }, { 8, 8, 8, 8 }, 0.25f, { 5, 5, 2, 2 } }, // B longer: its tail keeps mix B
        { { 4, 4 }, { 8, 8, 8, 8 }, 1.0f, { 8, 8, 8, 8 } },
    };

    for (const auto& c : cases)
    {
        const auto a = buffer (c.a), b = buffer (c.b);
        juce::AudioBuffer<float> result (1, 8);
        result.clear();

        AllocationCounter allocations;
        const auto length = mixTwoMonoBuffers (a, b, c.mix, result);
        EXPECT_EQ (allocations.count(), 0u);

        ASSERT_EQ (length, (int) c.expected.size());
        for (int i = 0; i < length; ++i)
            EXPECT_FLOAT_EQ (result.getSample (0, i), c.expected[(size_t) i]) << "mix " << c.mix << " sample " << i;
    }
}

TEST (CabStage, AMixChangedWhileTheCabinetIsOffIsHeardAsSoonAsItIsOnAgain)
{
    Processor changedWhileOff, setBefore;

    for (auto* p : { &changedWhileOff, &setBefore })
    {
        useLayout (*p, Set::mono(), Set::mono());
        setParameter (*p, STOMP_ON.id, 0.0f);
        p->prepareToPlay (48000.0, 128);
    }

    juce::MidiBuffer midi;
    int blockIndex = 0;
    auto run = [&] {
        std::array<juce::AudioBuffer<float>, 2> blocks { juce::AudioBuffer<float> (1, 128), juce::AudioBuffer<float> (1, 128) };
        for (auto& b : blocks)
            testhelpers::fillSine (b, 330.0, 48000.0, 0.4f, blockIndex * 128);
        changedWhileOff.processBlock (blocks[0], midi);
        setBefore.processBlock (blocks[1], midi);
        ++blockIndex;
        return blocks;
    };

    for (int i = 0; i < 4; ++i)
        run();

    setParameter (setBefore, CAB_MIX.id, 0.0f);
    run(); // setBefore glides to the new blend while playing

    for (auto* p : { &changedWhileOff, &setBefore })
        setParameter (*p, CAB_ON.id, 0.0f);
    run();

    setParameter (changedWhileOff, CAB_MIX.id, 0.0f);
    run();
    EXPECT_EQ (changedWhileOff.cabStage.lastCabMix, 0.0f);
    EXPECT_EQ (changedWhileOff.cabStage.convolution.mix, 0.0f);

    for (auto* p : { &changedWhileOff, &setBefore })
        setParameter (*p, CAB_ON.id, 1.0f);

    for (int i = 0; i < 3; ++i)
    {
        const auto blocks = run();
        for (int s = 0; s < 128; ++s)
            ASSERT_EQ (blocks[0].getSample (0, s), blocks[1].getSample (0, s)) << "block " << i << " sample " << s;
    }
}

TEST (CabStage, MixChangesWhilePlayingGlideAcrossOneBlockWithoutAllocating)
{
    Processor p;
    useLayout (p, Set::mono(), Set::mono());
    setParameter (p, CAB_MIX.id, 0.0f);
    p.prepareToPlay (44100.0, 256);

    auto& convolution = p.cabStage.convolution;
    std::vector<float> response;

    // An impulse enters while the mix moves from 0 to 1: within that block the weights glide
    // from A to B, after it the response is B's.
    setParameter (p, CAB_MIX.id, 1.0f);
    std::size_t allocations = 0;
    {
        AllocationCounter counter;
        p.cabStage.updateParametersAsNeeded();
        allocations = counter.count();
    }
    response = cabinetImpulseResponse (p, 1536, &allocations);
    EXPECT_EQ (allocations, 0u);

    const auto a = expectedCabinetResponse (44100.0, 0.0), b = expectedCabinetResponse (44100.0, 1.0);
    EXPECT_NEAR (response[0], a[0], 1e-6);                          // first sample: A's weight
    EXPECT_NEAR (response[128], 0.5 * a[128] + 0.5 * b[128], 2e-5); // half way: both halves
    for (size_t i = 256; i < b.size(); ++i)
        ASSERT_NEAR (response[i], b[i], 2e-5) << i;

    EXPECT_EQ (convolution.mix, 1.0f);
    EXPECT_EQ (convolution.getBlendLength(), 1024);
}

TEST (VanticConvolution, APendingResponseIsLoadedByTheNextBlockWithoutAllocating)
{
    VanticConvolution convolution;
    convolution.normalise = 0;
    convolution.convolution.prepare ({ 44100.0, 64, 1 });

    juce::AudioBuffer<float> ir (1, 3);
    ir.setSample (0, 0, 0.5f);
    ir.setSample (0, 1, -0.25f);
    ir.setSample (0, 2, 0.125f);
    convolution.setPendingIR (ir);
    EXPECT_TRUE (convolution.irPending);

    // The convolution prepares the new response on its own thread; until it is ready the
    // previous one (a unit impulse) plays. (The time limit is only reached by a failure.)
    std::vector<float> response;
    const auto giveUpAt = juce::Time::getMillisecondCounterHiRes() + testhelpers::eventCapMs;
    while (juce::Time::getMillisecondCounterHiRes() < giveUpAt)
    {
        std::size_t allocations = 0;
        response = impulseResponse ([&] (VanticBuffer& b) {
            juce::dsp::AudioBlock<float> block (b);
            AllocationCounter counter;
            convolution.processSafe (juce::dsp::ProcessContextReplacing<float> (block));
            allocations += counter.count();
        },
                                    64, 64);
        EXPECT_EQ (allocations, 0u);
        EXPECT_FALSE (convolution.irPending);

        if (std::abs (response[0] - 0.5f) < 1e-6f)
            break;

        juce::Thread::sleep (10);
    }

    EXPECT_NEAR (response[0], 0.5f, 1e-6f);
    EXPECT_NEAR (response[1], -0.25f, 1e-6f);
    EXPECT_NEAR (response[2], 0.125f, 1e-6f);
    EXPECT_NEAR (response[3], 0.0f, 1e-6f);
}

TEST (CabStage, ABlockLongerThanPreparedIsConvolvedWholeIncludingAGlide)
{
    Processor p, reference;
    setParameter (p, CAB_MIX.id, 0.2f);
    setParameter (reference, CAB_MIX.id, 0.2f);
    p.prepareToPlay (44100.0, 64);
    reference.prepareToPlay (44100.0, 512);

    // Blocks of 512 into a cabinet prepared for 64 must sound as in one prepared for 512,
    // also in the block where the mix glides to a new value.
    for (int b = 0; b < 6; ++b)
    {
        if (b == 2)
            for (auto* processor : { &p, &reference })
            {
                setParameter (*processor, CAB_MIX.id, 0.9f);
                processor->cabStage.updateParametersAsNeeded();
            }

        VanticBuffer x (1, 512), y (1, 512);
        testhelpers::fillSine (x, 300.0 + 50.0 * b, 44100.0, 0.4f, b * 512);
        y.makeCopyOf (x);
        juce::dsp::AudioBlock<float> blockX (x), blockY (y);
        p.cabStage.convolution.processSafe (juce::dsp::ProcessContextReplacing<float> (blockX));
        reference.cabStage.convolution.processSafe (juce::dsp::ProcessContextReplacing<float> (blockY));

        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (x.getSample (0, i), y.getSample (0, i), 1e-5f) << "block " << b << " sample " << i;
    }
}

TEST (VanticConvolution, ConvolutionsFedFromSeveralThreadsShareTheLoaderQueueSafely)
{
    // Two convolutions on one process-wide loader queue, each loaded from its own thread (as
    // two plug-in instances are by their own audio threads) many times at once: every load
    // reaches the queue intact and each convolution ends with its own last response.
    SharedConvolutionQueue queue;
    juce::dsp::Convolution a (*queue), b (*queue);
    const juce::dsp::ProcessSpec spec { 44100.0, 64, 1 };
    a.prepare (spec);
    b.prepare (spec);

    const auto loadMany = [] (juce::dsp::Convolution& convolution, float last) {
        for (int i = 0; i < 300; ++i)
        {
            juce::AudioBuffer<float> ir (1, 2);
            ir.clear();
            ir.setSample (0, 0, i == 299 ? last : 0.1f);
            convolution.loadImpulseResponse (std::move (ir), 44100.0, juce::dsp::Convolution::Stereo::no,
                                             juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        }
    };

    std::thread first ([&] { loadMany (a, 0.5f); });
    std::thread second ([&] { loadMany (b, -0.25f); });
    first.join();
    second.join();

    for (auto* convolution : { &a, &b })
    {
        // A load the queue could not take yet is handed over by the next block; preparing then
        // runs every load still queued and makes the newest current.
        VanticBuffer block (1, 64);
        block.clear();
        juce::dsp::AudioBlock<float> audio (block);
        convolution->process (juce::dsp::ProcessContextReplacing<float> (audio));
        convolution->prepare (spec);
    }

    const auto first64 = [] (juce::dsp::Convolution& convolution) {
        return impulseResponse ([&] (VanticBuffer& x) {
            juce::dsp::AudioBlock<float> audio (x);
            convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
        },
                                64, 64);
    };

    EXPECT_NEAR (first64 (a)[0], 0.5f, 1e-6f);
    EXPECT_NEAR (first64 (b)[0], -0.25f, 1e-6f);
}
