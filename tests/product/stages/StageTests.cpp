#include "tests/product/ChainTestSupport.h"

using namespace chaintest;

namespace
{
    const float notANumber = std::numeric_limits<float>::quiet_NaN();

    std::atomic<float>& raw (Processor& p, const juce::String& id) { return *p.apvts.getRawParameterValue (id); }
}

TEST (CachedParameter, ChangedWhenTheRawValueDiffersAndAlwaysWhenItIsNotANumber)
{
    std::atomic<float> value { 3.0f };
    CachedParameter record;
    record.raw = &value;
    record.last = 3.0f;

    struct Step
    {
        float raw;
        bool changed;
    };
    const Step steps[] = {
        { 3.0f, false },      // unchanged
        { 3.5f, true },       // moved
        { 3.5f, false },      // taken, so unchanged again
        { notANumber, true }, // not a number differs from a number...
        { notANumber, true }, // ...and from itself, every time
        { 0.0f, true },
        { -0.0f, false }, // the same value
        { 1.0f, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << "raw " << step.raw);
        value = step.raw;
        EXPECT_EQ (record.hasChanged(), step.changed);
        EXPECT_EQ (record.takeIfChanged(), step.changed);
        EXPECT_FALSE (record.hasChanged() && ! std::isnan (step.raw));
        if (! std::isnan (step.raw))
        {
            EXPECT_EQ (record.last, step.raw);
        }
    }
}

TEST (InOutStage, KeepsTheGateThresholdAndTransposeItApplied)
{
    Processor p;
    auto& stage = p.inOutStage;

    EXPECT_EQ (stage.getLastGateThreshold(), -100.0f);
    EXPECT_FALSE (stage.isGateInUse());
    EXPECT_EQ (stage.lastInputGainDb, -100.0f);
    EXPECT_EQ (stage.lastOutputGainDb, -100.0f);
    EXPECT_EQ (stage.inputGain, p.apvts.getRawParameterValue (INPUT_GAIN_ID));
    EXPECT_EQ (stage.outputGain, p.apvts.getRawParameterValue (OUTPUT_GAIN_ID));

    // A change is taken at the next update, an unchanged value leaves the record alone.
    setParameter (p, GATE_THRESHOLD_ID, -40.0f);
    stage.updateParametersAsNeeded();
    EXPECT_FLOAT_EQ (stage.getLastGateThreshold(), -40.0f);
    EXPECT_TRUE (stage.isGateInUse());

    setParameter (p, GATE_THRESHOLD_ID, -30.0f);
    setParameter (p, INPUT_TRANSPOSE_ID, 7.0f);
    stage.updateParametersAsNeeded();
    EXPECT_FLOAT_EQ (stage.getLastGateThreshold(), -30.0f);
    EXPECT_EQ (stage.getLastTranspose(), 7.0f);

    // -99.9 is in use, -100 is not.
    setParameter (p, GATE_THRESHOLD_ID, -99.9f);
    juce::dsp::AudioBlock<float> noAudio;
    stage.process (juce::dsp::ProcessContextReplacing<float> (noAudio)); // JUCE's entry only applies changes
    EXPECT_TRUE (stage.isGateInUse());
    setParameter (p, GATE_THRESHOLD_ID, -100.0f);
    stage.updateParametersAsNeeded();
    EXPECT_FALSE (stage.isGateInUse());

    // Preparing applies the current values even when the records already hold them.
    raw (p, GATE_THRESHOLD_ID) = -12.0f;
    raw (p, INPUT_TRANSPOSE_ID) = -5.0f;
    p.prepareToPlay (48000.0, 64);
    EXPECT_EQ (stage.getLastGateThreshold(), -12.0f);
    EXPECT_EQ (stage.getLastTranspose(), -5.0f);

    // The processor's ramps own the gain memories: a block moves them to the current gains.
    setParameter (p, INPUT_GAIN_ID, 3.0f);
    setParameter (p, OUTPUT_GAIN_ID, -4.0f);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    p.processBlock (block, midi);
    EXPECT_FLOAT_EQ (stage.lastInputGainDb, 3.0f);
    EXPECT_FLOAT_EQ (stage.lastOutputGainDb, -4.0f);
}

TEST (StageParameters, ChangesMadeWhileAStageIsOffAreInEffectWhenItComesBack)
{
    // Two processors hear the same input; one gets its knobs while the amp is off, the other
    // had them from the start. Once the amp is on again they must sound the same.
    Processor changedWhileOff, setFromTheStart;

    for (auto* p : { &changedWhileOff, &setFromTheStart })
    {
        useLayout (*p, Set::mono(), Set::mono());
        setParameter (*p, STOMP_ON.id, 0.0f);
        setParameter (*p, CAB_ON.id, 0.0f);
    }

    const std::pair<juce::String, float> knobs[] = {
        { POWERAMP_PRESENCE.id, 8.0f },
        { POWERAMP_RESONANCE.id, 3.0f },
        { STOMP_LOW.id, 1.0f },
        { STOMP_HIGH.id, 9.0f },
        { STOMP_MID.id, 2.0f },
        { STOMP_VOLUME.id, 7.0f },
    };

    for (const auto& [id, value] : knobs)
        setParameter (setFromTheStart, id, value);

    for (auto* p : { &changedWhileOff, &setFromTheStart })
        p->prepareToPlay (48000.0, 128);

    juce::MidiBuffer midi;
    auto run = [&] (int blockIndex) {
        std::array<juce::AudioBuffer<float>, 2> blocks { juce::AudioBuffer<float> (1, 128), juce::AudioBuffer<float> (1, 128) };
        for (auto& b : blocks)
            testhelpers::fillSine (b, 1000.0, 48000.0, 0.3f, blockIndex * 128);
        changedWhileOff.processBlock (blocks[0], midi);
        setFromTheStart.processBlock (blocks[1], midi);
        return blocks;
    };

    run (0);

    for (const auto& [id, value] : knobs)
        setParameter (changedWhileOff, id, value);

    run (1);

    for (auto* p : { &changedWhileOff, &setFromTheStart })
        setParameter (*p, STOMP_ON.id, 1.0f);

    for (int blockIndex = 2; blockIndex < 6; ++blockIndex)
    {
        const auto blocks = run (blockIndex);
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ (blocks[0].getSample (0, i), blocks[1].getSample (0, i)) << "block " << blockIndex << " sample " << i;
    }
}

TEST (StageParameters, AKnobMoveKeepsTheFilterMemory)
{
    // Three power amps hear the same 3 kHz tone. At one block one of them moves "presence"
    // from 10 to 9.9: its output must continue smoothly from its kept state, close to the
    // one that stayed at 10, unlike one whose filters start again from an empty memory.
    Processor moved, unchanged, restarted;
    std::vector<Processor*> all { &moved, &unchanged, &restarted };

    for (auto* p : all)
    {
        setParameter (*p, POWERAMP_PRESENCE.id, 10.0f);
        p->prepareToPlay (48000.0, 64);
    }

    VanticBuffer block (1, 64);
    auto run = [&] (Processor& p, int blockIndex) {
        block.setNotClear();
        testhelpers::fillSine (block, 3000.0, 48000.0, 0.5f, blockIndex * 64);
        p.powerampStage.processBuffer (block);
        return std::vector<float> (block.getReadPointer (0), block.getReadPointer (0) + 64);
    };

    for (int blockIndex = 0; blockIndex < 40; ++blockIndex)
        for (auto* p : all)
            run (*p, blockIndex);

    setParameter (moved, POWERAMP_PRESENCE.id, 9.9f);
    setParameter (restarted, POWERAMP_PRESENCE.id, 9.9f);
    restarted.powerampStage.reset();

    const auto a = run (moved, 40), b = run (unchanged, 40), c = run (restarted, 40);
    float movedDistance = 0.0f, restartedDistance = 0.0f;

    for (int i = 0; i < 8; ++i)
    {
        movedDistance = std::max (movedDistance, std::abs (a[(size_t) i] - b[(size_t) i]));
        restartedDistance = std::max (restartedDistance, std::abs (c[(size_t) i] - b[(size_t) i]));
    }

    EXPECT_LT (movedDistance, 0.01f);
    EXPECT_GT (restartedDistance, 0.1f);
    EXPECT_GT (movedDistance, 0.0f); // the move did take effect
}

TEST (StageParameters, AKnobThatIsNotANumberLeavesTheSoundFiniteUntilAValueReturns)
{
    Processor p;
    useLayout (p, Set::mono(), Set::mono());
    p.prepareToPlay (48000.0, 256);

    for (const auto& id : { POWERAMP_PRESENCE.id, POWERAMP_RESONANCE.id, STOMP_LOW.id, STOMP_MID.id, STOMP_HIGH.id,
                            STOMP_VOLUME.id, STOMP_GAIN.id, CAB_MIX.id })
        raw (p, id) = notANumber;

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (1, 256);

    for (int blockIndex = 0; blockIndex < 20; ++blockIndex)
    {
        testhelpers::fillSine (block, 440.0, 48000.0, 0.3f, blockIndex * 256);
        p.processBlock (block, midi);
        ASSERT_TRUE (testhelpers::allNormalOrZero (block)) << blockIndex;
    }

    EXPECT_GT (block.getMagnitude (0, 256), 0.01f);

    // A real value is taken again at once: presence 10 gives its +3 dB at 3 kHz.
    setParameter (p, POWERAMP_PRESENCE.id, 10.0f);
    setParameter (p, POWERAMP_RESONANCE.id, 0.0f);
    const auto gain = sineGainDb (48000.0, 3000.0, [&] (VanticBuffer& b) { p.powerampStage.processBuffer (b); });
    EXPECT_NEAR (gain, 3.0, 0.02);
}
