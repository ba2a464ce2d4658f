#include <gtest/gtest.h>

#include "framework/processor/ParameterIds.h"
#include "framework/state/StateAndPresetManager.h"
#include "product/PluginProcessor.h"
#include "tests/lv2/Lv2TestInstance.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/GuitarSignal.h"
#include "tests/support/NoNewsFromTheNetwork.h"
#include "tests/support/ProcessorTestHelpers.h"
#include "tests/support/WrapperTypes.h"

#include <cmath>
#include <thread>

static testing::Environment* const noNewsFromTheNetwork = testing::AddGlobalTestEnvironment (new NoNewsFromTheNetwork);

namespace
{
    constexpr double rate = 48000.0;
    constexpr int maxBlock = 64;

    std::vector<float> guitar (int numSamples)
    {
        std::vector<float> samples ((size_t) numSamples);

        for (int i = 0; i < numSamples; ++i)
            samples[(size_t) i] = testhelpers::guitarLikeSample (rate, i);

        return samples;
    }

    /** Both output channels of the last run, one after the other. */
    std::vector<float> outputsOf (const Lv2TestInstance& instance, int numSamples)
    {
        std::vector<float> result;

        for (int channel = 0; channel < instance.getNumOutputs(); ++channel)
            result.insert (result.end(), instance.output (channel).begin(), instance.output (channel).begin() + numSamples);

        return result;
    }

    float plainValueOf (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
                return ranged->convertFrom0to1 (ranged->getValue());

        ADD_FAILURE() << "no parameter " << id;
        return 0.0f;
    }

    float defaultOf (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
                return ranged->convertFrom0to1 (ranged->getDefaultValue());

        return 0.0f;
    }
}

TEST (LV2PluginInstance, ParameterSetsTakeEffectAtTheirFrames)
{
    // One run with parameter sets at frames 17 and 40 sounds exactly like a host that splits the
    // block at 17 and 40 and sends each set at the start of its part.
    const auto input = guitar (maxBlock * 5);
    Lv2TestInstance inOneRun (rate, maxBlock), split (rate, maxBlock), unchanged (rate, maxBlock);
    ASSERT_EQ (inOneRun.getNumInputs(), 1);

    for (int block = 0; block < 4; ++block)
        for (auto* instance : { &inOneRun, &split, &unchanged })
            instance->run (&input[(size_t) (block * maxBlock)], maxBlock);

    const auto* last = &input[(size_t) (4 * maxBlock)];

    inOneRun.setParameterAt (17, OUTPUT_GAIN_ID, -6.0f);
    inOneRun.setParameterAt (40, STOMP_GAIN.id, 9.0f);
    inOneRun.run (last, maxBlock);

    // The host that splits, and one that splits alike but changes nothing (gains ramp and glide
    // block by block, so only a split reference compares).
    std::vector<std::vector<float>> parts (2), unchangedParts (2);
    const auto playPart = [&] (int start, int end)
    {
        for (auto [instance, kept] : { std::pair { &split, &parts }, std::pair { &unchanged, &unchangedParts } })
        {
            instance->run (last + start, end - start);

            for (int channel = 0; channel < 2; ++channel)
                (*kept)[(size_t) channel].insert ((*kept)[(size_t) channel].end(), instance->output (channel).begin(),
                                                  instance->output (channel).begin() + (end - start));
        }
    };

    playPart (0, 17);
    split.setParameterAt (0, OUTPUT_GAIN_ID, -6.0f);
    playPart (17, 40);
    split.setParameterAt (0, STOMP_GAIN.id, 9.0f);
    playPart (40, maxBlock);

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < maxBlock; ++i)
            ASSERT_EQ (inOneRun.output (channel)[(size_t) i], parts[(size_t) channel][(size_t) i]) << "channel " << channel << " frame " << i;

        // The sets did change the sound, from frame 17 on and not before.
        for (int i = 0; i < 17; ++i)
            ASSERT_EQ (inOneRun.output (channel)[(size_t) i], unchangedParts[(size_t) channel][(size_t) i]) << "frame " << i;

        EXPECT_NE (inOneRun.output (channel)[20], unchangedParts[(size_t) channel][20]);
    }
}

TEST (LV2PluginInstance, MidiKeepsItsFramesWhenTheBlockIsSplit)
{
    const auto input = guitar (maxBlock);
    Lv2TestInstance instance (rate, maxBlock);

    instance.sendMidiAt (5, { 0x90, 60, 100 });
    instance.setParameterAt (17, OUTPUT_GAIN_ID, 3.0f);
    instance.sendMidiAt (17, { 0xb0, 7, 90 });
    instance.sendMidiAt (40, { 0x80, 60, 0 });
    instance.run (input.data(), maxBlock);

    using Event = std::pair<juce::int64, std::vector<juce::uint8>>;
    const std::vector<Event> expected { { 5, { 0x90, 60, 100 } }, { 17, { 0xb0, 7, 90 } }, { 40, { 0x80, 60, 0 } } };
    EXPECT_EQ (instance.outputMidi(), expected);
}

TEST (LV2PluginInstance, PatchGetIsAnsweredWithTheCurrentValues)
{
    // A host asks for the parameters' values (jalv does when it starts, for its controls).
    const auto input = guitar (maxBlock);
    Lv2TestInstance instance (rate, maxBlock);
    instance.setParameterAt (0, CAB_MIX.id, 0.2f);
    instance.run (input.data(), maxBlock);

    std::vector<std::pair<juce::String, float>> all;

    for (auto* parameter : instance.processor().getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            all.emplace_back (ranged->getParameterID(), ranged->convertFrom0to1 (ranged->getValue()));

    ASSERT_EQ (all.size(), 18u);

    instance.askForValuesAt (5);
    instance.run (input.data(), maxBlock);
    EXPECT_EQ (instance.outputParameterValues(), all);

    instance.askForValuesAt (0, CAB_MIX.id);
    instance.run (input.data(), maxBlock);
    const auto cabMix = std::find_if (all.begin(), all.end(), [] (const auto& entry) { return entry.first == CAB_MIX.id; });
    ASSERT_NE (cabMix, all.end());
    EXPECT_NEAR (cabMix->second, 0.2f, 1.0e-6f);
    EXPECT_EQ (instance.outputParameterValues(), (std::vector<std::pair<juce::String, float>> { *cabMix }));
}

TEST (LV2PluginInstance, HostValueThatIsNoNumberGivesTheDefault)
{
    const auto input = guitar (maxBlock);
    Lv2TestInstance instance (rate, maxBlock);

    struct Case
    {
        float sent, expected;
    };

    const auto fallback = defaultOf (instance.processor(), INPUT_GAIN_ID);
    const Case cases[] {
        { 4.5f, 4.5f },
        { std::numeric_limits<float>::quiet_NaN(), fallback },
        { std::numeric_limits<float>::infinity(), fallback },
        { -std::numeric_limits<float>::infinity(), fallback },
    };

    for (const auto& c : cases)
    {
        instance.setParameterAt (0, INPUT_GAIN_ID, 6.0f);
        instance.run (input.data(), maxBlock);
        instance.setParameterAt (3, INPUT_GAIN_ID, c.sent);
        instance.run (input.data(), maxBlock);

        EXPECT_NEAR (plainValueOf (instance.processor(), INPUT_GAIN_ID), c.expected, 1.0e-4f) << "sent " << c.sent;

        for (int channel = 0; channel < 2; ++channel)
            for (const auto sample : instance.output (channel))
                ASSERT_TRUE (std::isfinite (sample)) << "sent " << c.sent;
    }
}

TEST (LV2PluginInstance, BadInputSampleIsRecoveredWithinTheBlock)
{
    // The client checks input for NaNs only in debug builds: in the product the processor
    // takes a sample that is no audio as 0, as it does in the VST3.
    const auto input = guitar (maxBlock * 4);
    Lv2TestInstance withBadSamples (rate, maxBlock), clean (rate, maxBlock);

    for (int block = 0; block < 3; ++block)
        for (auto* instance : { &withBadSamples, &clean })
            instance->run (&input[(size_t) (block * maxBlock)], maxBlock);

    // A subnormal input sample is audio (it stays in both); what is no number becomes 0.
    std::vector<float> bad (input.begin() + 3 * maxBlock, input.end());
    bad[12] = 1.0e-40f;
    auto zeroed = bad;
    bad[10] = std::numeric_limits<float>::quiet_NaN();
    bad[11] = std::numeric_limits<float>::infinity();
    zeroed[10] = zeroed[11] = 0.0f;

    withBadSamples.run (bad.data(), maxBlock);
    clean.run (zeroed.data(), maxBlock);

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < maxBlock; ++i)
        {
            const auto sample = withBadSamples.output (channel)[(size_t) i];
            ASSERT_TRUE (std::isfinite (sample) && std::fpclassify (sample) != FP_SUBNORMAL) << "frame " << i;
            ASSERT_EQ (sample, clean.output (channel)[(size_t) i]) << "frame " << i;
        }
    }
}

TEST (LV2PluginInstance, StateStringIsCheckedBeforeItIsDecoded)
{
    const auto input = guitar (maxBlock);
    Lv2TestInstance saved (rate, maxBlock), restored (rate, maxBlock);

    saved.setParameterAt (0, INPUT_GAIN_ID, 4.5f);
    saved.setParameterAt (0, CAB_MIX.id, 0.2f);
    saved.run (input.data(), maxBlock);

    const auto text = saved.saveState();
    ASSERT_TRUE (text.has_value());
    ASSERT_EQ (restored.restoreState (*text), LV2_STATE_SUCCESS);
    EXPECT_EQ (restored.saveState(), text) << "the state comes back byte for byte";
    EXPECT_NEAR (plainValueOf (restored.processor(), CAB_MIX.id), 0.2f, 1.0e-6f);

    // The host's string is read only in the form the plug-in stores (MemoryBlock's text form:
    // the byte count, '.', the characters that many bytes take) and up to the form of the
    // processor's own cap; anything else is refused before a byte is decoded or allocated,
    // and the state stays as it was.
    const auto formOf = [] (size_t numBytes) { return juce::MemoryBlock (numBytes, true).toBase64Encoding().toStdString(); };
    const auto withZero = [] (std::string s) { return s + '\0'; };

    const auto before = restored.saveState();

    struct Case
    {
        const char* what;
        std::string value;
        LV2_State_Status expected;
    };

    const Case cases[] {
        { "the form of the largest state read", withZero (formOf (StateAndPresetManager::maxStateBytes)), LV2_STATE_SUCCESS },
        { "the form of one byte more", withZero (formOf (StateAndPresetManager::maxStateBytes + 1)), LV2_STATE_ERR_UNKNOWN },
        { "a count far beyond its characters", withZero ("2000000000.Aa"), LV2_STATE_ERR_UNKNOWN },
        { "a count its characters do not fill", withZero ("1000.Aa"), LV2_STATE_ERR_UNKNOWN },
        { "a negative count", withZero ("-5.Aa"), LV2_STATE_ERR_UNKNOWN },
        { "no count", withZero (".Aa"), LV2_STATE_ERR_UNKNOWN },
        { "no dot", withZero ("Aa"), LV2_STATE_ERR_UNKNOWN },
        { "no terminating zero", formOf (3), LV2_STATE_SUCCESS },
        { "nothing", "", LV2_STATE_ERR_UNKNOWN },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (restored.restoreState (c.value), c.expected) << c.what;
        EXPECT_EQ (restored.saveState(), before) << c.what;
    }
}

TEST (LV2PluginInstance, SessionRestoredBeforeActivationStartsAtItsValues)
{
    // A host loading a session instantiates, restores the state, then activates and plays: the
    // first blocks sound as in a VST3 restored before it is activated, not as a glide from the
    // defaults to the restored values (gains, the amp's gain input, a model change).
    const auto input = guitar (maxBlock * 8);
    Lv2TestInstance saved (rate, maxBlock), loaded (rate, maxBlock);

    for (const auto& [id, value] : { std::pair { INPUT_GAIN_ID, 4.5f }, { STOMP_GAIN.id, 9.0f }, { STOMP_BOOST.id, 1.0f },
                                     { OUTPUT_GAIN_ID, -3.0f } })
        saved.setParameterAt (0, id, value);

    saved.run (input.data(), maxBlock);
    const auto text = saved.saveState();
    ASSERT_TRUE (text.has_value());
    ASSERT_EQ (loaded.restoreState (*text), LV2_STATE_SUCCESS);

    // The VST3 as a host sets it up (prepared once), restores the session, then activates it
    // (prepared again, with the restored values).
    juce::MemoryBlock state;
    saved.processor().getStateInformation (state);
    auto vst3 = testhelpers::makeProcessorFor<Processor> (juce::AudioProcessor::wrapperType_VST3);
    testhelpers::useLayout (*vst3, juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo());
    vst3->prepareToPlay (rate, maxBlock);
    vst3->setStateInformation (state.getData(), (int) state.getSize());
    vst3->prepareToPlay (rate, maxBlock);

    for (int block = 0; block < 8; ++block)
    {
        const auto* samples = &input[(size_t) (block * maxBlock)];
        loaded.run (samples, maxBlock);

        juce::AudioBuffer<float> buffer (2, maxBlock);
        buffer.clear();
        buffer.copyFrom (0, 0, samples, maxBlock);
        juce::MidiBuffer midi;
        vst3->processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < maxBlock; ++i)
                ASSERT_EQ (loaded.output (channel)[(size_t) i], buffer.getSample (channel, i)) << "block " << block << " channel " << channel << " frame " << i;
    }
}

TEST (LV2PluginInstance, RunAllocatesNothingAfterTheFirstCalls)
{
    const auto input = guitar (maxBlock);
    Lv2TestInstance instance (rate, maxBlock);

    // Every kind of event and a few block lengths, first to let everything reach its size, then
    // counted.
    const auto playWithEvents = [&] (int numSamples, float gain)
    {
        instance.setParameterAt (0, INPUT_GAIN_ID, gain);
        instance.setParameterAt (numSamples / 2, OUTPUT_GAIN_ID, -gain);
        instance.setParameterAt (numSamples - 1, STOMP_BOOST.id, gain > 0.0f ? 1.0f : 0.0f);
        instance.sendMidiAt (numSamples / 3, { 0xb0, 20, 64 });
        instance.sendMidiAt (numSamples / 2, { 0x90, 64, 90 });

        AllocationCounter counter;
        instance.run (input.data(), numSamples);
        return counter.count();
    };

    for (int round = 0; round < 3; ++round)
        for (const auto length : { maxBlock, 1, 17 })
            playWithEvents (length, round % 2 == 0 ? 1.0f : -1.0f);

    size_t allocations = 0;

    for (int round = 0; round < 4; ++round)
        for (const auto length : { maxBlock, 1, 17, 33 })
            allocations += playWithEvents (length, round % 2 == 0 ? 1.5f : -1.5f);

    EXPECT_EQ (allocations, 0u);
}

TEST (LV2PluginInstance, BlockIsSilentWhileTheCallbackLockIsHeldElsewhere)
{
    const auto input = guitar (maxBlock);
    Lv2TestInstance instance (rate, maxBlock);
    instance.run (input.data(), maxBlock);

    juce::WaitableEvent held, release, played;
    std::thread holder ([&]
    {
        const juce::ScopedLock lock (instance.processor().getCallbackLock());
        held.signal();
        release.wait (-1);
    });

    held.wait (-1);
    std::thread player ([&]
    {
        instance.run (input.data(), maxBlock);
        played.signal();
    });

    // The audio thread must not wait for the lock: a generous limit, for a loaded machine.
    const auto playedWithoutWaiting = played.wait (10000);
    release.signal();
    holder.join();
    player.join();

    ASSERT_TRUE (playedWithoutWaiting) << "run waited for the callback lock";

    for (int channel = 0; channel < 2; ++channel)
        for (const auto sample : instance.output (channel))
            ASSERT_EQ (sample, 0.0f);

    // Once the lock is free the amp plays again.
    instance.run (input.data(), maxBlock);
    const auto played2 = outputsOf (instance, maxBlock);
    EXPECT_GT (*std::max_element (played2.begin(), played2.end()), 0.0f);
}
