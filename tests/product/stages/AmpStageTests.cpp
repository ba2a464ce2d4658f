#include "tests/product/ChainTestSupport.h"

using namespace chaintest;

TEST (MorvaldenStage, AVolumeTurnRampsAcrossTheNextBlockToTheKnobsLevel)
{
    // Two amps hear the same guitar; one turns its volume from 5 (0 dB) to another setting. The
    // volume is the last step of the amp, so the ratio of the two outputs is the ramp itself:
    // from 1 at the block's first sample towards the knob's level (12 dB either way at the
    // ends of its travel, never silence), then that level.
    const std::pair<float, float> turns[] = { { 0.0f, -12.0f }, { 2.5f, -6.0f }, { 7.5f, 6.0f }, { 10.0f, 12.0f } };

    for (const auto& [knob, decibels] : turns)
    {
        SCOPED_TRACE (testing::Message() << "volume " << knob);
        Processor steady, turned;
        for (auto* p : { &steady, &turned })
            p->prepareToPlay (48000.0, 100);

        VanticBuffer a (1, 100), b (1, 100);
        auto run = [&] (int blockIndex) {
            for (auto* buffer : { &a, &b })
            {
                buffer->setNotClear();
                testhelpers::fillSine (*buffer, 220.0, 48000.0, 0.3f, blockIndex * 100);
            }
            steady.morvaldenStage.processBuffer (a);
            turned.morvaldenStage.processBuffer (b);
        };

        for (int blockIndex = 0; blockIndex < 10; ++blockIndex)
            run (blockIndex);

        setParameter (turned, STOMP_VOLUME.id, knob);
        const auto target = std::pow (10.0f, decibels / 20.0f);

        for (int blockIndex = 10; blockIndex < 12; ++blockIndex)
        {
            run (blockIndex);
            for (int i = 0; i < 100; ++i)
            {
                if (std::abs (a.getSample (0, i)) < 1e-3f)
                    continue;
                const auto expected = blockIndex == 10 ? 1.0f + (float) i * (target - 1.0f) / 100.0f : target;
                ASSERT_NEAR (b.getSample (0, i) / a.getSample (0, i), expected, 1e-4f * target) << "block " << blockIndex << " sample " << i;
            }
        }
    }
}

TEST (MorvaldenStage, WithTheAmpOffOnlyTheCorrectionFilterAndItsPlus3dBShapeTheSound)
{
    // The amp section leaves the block exactly as it came...
    Processor p;
    setParameter (p, STOMP_ON.id, 0.0f);
    setParameter (p, STOMP_HIGH.id, 0.0f);
    setParameter (p, STOMP_VOLUME.id, 10.0f);
    p.prepareToPlay (44100.0, 256);

    VanticBuffer buffer (2, 256);
    testhelpers::fillSine (buffer, 440.0, 44100.0, 0.5f);
    const juce::AudioBuffer<float> input (buffer);
    p.morvaldenStage.processBuffer (buffer);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i));

    // ...while the correction filter still runs: its high-pass and the +3 dB that restores its
    // stored level (the figures of the filter's design).
    struct Case
    {
        double frequency, expectedDb;
    };
    const Case cases[] = { { 30.0, -8.4 }, { 100.0, -1.3 }, { 1000.0, 0.1 }, { 10000.0, -3.5 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequency);
        Processor fresh;
        setParameter (fresh, STOMP_ON.id, 0.0f);
        fresh.prepareToPlay (44100.0, 256);
        const auto gain = sineGainDb (44100.0, c.frequency, [&] (VanticBuffer& b) {
            fresh.morvaldenStage.processBuffer (b);
            fresh.morvaldenStage.processCorrectionEQ (b);
        });
        EXPECT_NEAR (gain, c.expectedDb, 0.1);
    }
}

TEST (MorvaldenStage, TheCorrectionFilterIsTheSameWhateverTheSwitches)
{
    // processCorrectionEQ is linear and does not look at any switch: the response to an
    // impulse is the same in every combination.
    std::vector<float> reference;

    for (int combination = 0; combination < 8; ++combination)
    {
        SCOPED_TRACE (combination);
        Processor p;
        setParameter (p, STOMP_ON.id, (combination & 1) ? 1.0f : 0.0f);
        setParameter (p, POWERAMP_ON.id, (combination & 2) ? 1.0f : 0.0f);
        setParameter (p, STOMP_BOOST.id, (combination & 4) ? 1.0f : 0.0f);
        p.prepareToPlay (48000.0, 128);

        const auto response = impulseResponse ([&] (VanticBuffer& b) { p.morvaldenStage.processCorrectionEQ (b); }, 1024, 128);

        if (reference.empty())
        {
            reference = response;
            float energy = 0.0f;
            for (auto x : response)
                energy += x * x;
            EXPECT_GT (energy, 0.01f);
        }
        else
        {
            for (size_t i = 0; i < response.size(); ++i)
                ASSERT_EQ (response[i], reference[i]) << i;
        }
    }
}

TEST (MorvaldenStage, TheSwitchesChooseTheModelAndItsMakeUpGain)
{
    struct Case
    {
        bool boost, powerAmp;
        const char* model;
        float makeupDb;
    };
    const Case cases[] = {
        { true, true, "BOOST_PWR_json", -6.0f },
        { false, true, "FLAT_PWR_json", -6.0f },
        { true, false, "BOOST_json", -4.0f },
        { false, false, "FLAT_json", -4.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        Processor p;
        setParameter (p, STOMP_BOOST.id, c.boost ? 1.0f : 0.0f);
        setParameter (p, POWERAMP_ON.id, c.powerAmp ? 1.0f : 0.0f);
        p.prepareToPlay (48000.0, 128);

        // Preparing loads the model into both slots and crossfades once between them.
        const auto& distortion = p.morvaldenStage.getDistortion();
        for (int slot = 0; slot < 2; ++slot)
        {
            EXPECT_STREQ (p.morvaldenStage.getSlotModelName (slot), c.model);
            EXPECT_EQ (distortion.makeupGainDb[slot], c.makeupDb);
        }
        EXPECT_TRUE (distortion.crossfadePending);
        EXPECT_EQ (distortion.compressorThresholdDb, -3.0f);

        VanticBuffer buffer (1, 128);
        testhelpers::fillSine (buffer, 220.0, 48000.0, 0.3f);
        p.morvaldenStage.processBuffer (buffer);
        EXPECT_FALSE (distortion.crossfadePending);
    }
}

TEST (MorvaldenStage, SwitchChangesInOneBlockMakeOneModelChangeToTheNewPair)
{
    struct Change
    {
        float boost, powerAmp;
        const char* model;
        float makeupDb;
        bool changes;
    };
    const Change changes[] = {
        { 1.0f, 1.0f, "BOOST_PWR_json", -6.0f, true }, // boost alone: the other model of the row
        { 0.0f, 0.0f, "FLAT_json", -4.0f, true },      // both in one block: one change, to the new pair
        { 0.0f, 0.0f, "FLAT_json", -4.0f, false },     // nothing moved: no change
        { 1.0f, 0.0f, "BOOST_json", -4.0f, true },
        { 0.0f, 1.0f, "FLAT_PWR_json", -6.0f, true }, // both again
        { 0.0f, 1.0f, "FLAT_PWR_json", -6.0f, false },
    };

    Processor p;
    setParameter (p, STOMP_GAIN.id, 7.0f);
    p.prepareToPlay (44100.0, 64);
    const auto& distortion = p.morvaldenStage.getDistortion();
    VanticBuffer buffer (2, 64);
    int position = 0;

    auto runBlock = [&] {
        buffer.setNotClear();
        testhelpers::fillSine (buffer, 110.0, 44100.0, 0.3f, position);
        position += 64;
        p.morvaldenStage.processBuffer (buffer);
        ASSERT_TRUE (testhelpers::allNormalOrZero (buffer));
    };

    runBlock();

    for (const auto& c : changes)
    {
        SCOPED_TRACE (testing::Message() << "boost " << c.boost << ", power amp " << c.powerAmp);
        setParameter (p, STOMP_BOOST.id, c.boost);
        setParameter (p, POWERAMP_ON.id, c.powerAmp);

        const int before = distortion.currentSlot;
        const auto* keptModel = p.morvaldenStage.getSlotModelName (before);
        p.morvaldenStage.updateParametersAsNeeded();

        const int now = distortion.currentSlot;
        EXPECT_EQ (now != before, c.changes);
        EXPECT_EQ (distortion.crossfadePending, c.changes);
        EXPECT_STREQ (p.morvaldenStage.getSlotModelName (now), c.model);
        EXPECT_EQ (distortion.makeupGainDb[now], c.makeupDb);
        if (c.changes)
        {
            EXPECT_STREQ (p.morvaldenStage.getSlotModelName (before), keptModel); // the old model fades out from its slot
        }
        EXPECT_EQ (distortion.compressorThresholdDb, -3.0f);

        // That block crossfades, the next one does not.
        runBlock();
        EXPECT_FALSE (distortion.crossfadePending);
        EXPECT_EQ ((int) distortion.currentSlot, now);
    }
}
