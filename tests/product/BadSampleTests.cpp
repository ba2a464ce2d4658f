#include <gtest/gtest.h>

#include "framework/standalone/StudioEnv.h"
#include "tests/support/ProcessorTestHelpers.h"
#include "tests/support/WrapperTypes.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using testhelpers::setParameter;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    /** A bad input: its value and whether it fills a whole block or takes one sample. */
    struct BadInput
    {
        const char* name;
        float value;
        bool wholeBlock;
    };

    const BadInput badInputs[] {
        { "one NaN", std::numeric_limits<float>::quiet_NaN(), false },
        { "one +Inf", std::numeric_limits<float>::infinity(), false },
        { "one -Inf", -std::numeric_limits<float>::infinity(), false },
        { "a block of NaN", std::numeric_limits<float>::quiet_NaN(), true },
        { "one sample of 1e30", 1.0e30f, false },
    };

    /** Stereo 220 Hz at 0.5 for `length` samples; the bad input at `badAt` on the first channel
        (on both for a whole block, which then starts there). `clean` gives what a clean host
        would have sent: 0 in place of the bad samples. */
    juce::AudioBuffer<float> makeInput (int length, int badAt, const BadInput& bad, bool clean)
    {
        juce::AudioBuffer<float> input (2, length);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                input.setSample (channel, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate));

        const auto value = clean ? 0.0f : bad.value;

        if (bad.wholeBlock)
            for (int channel = 0; channel < 2; ++channel)
                for (int i = badAt; i < badAt + blockSize; ++i)
                    input.setSample (channel, i, value);
        else
            input.setSample (0, badAt, value);

        return input;
    }

    /** Runs the input through `process` in blocks of blockSize, in place. */
    void runInBlocks (juce::AudioBuffer<float>& signal, const std::function<void (juce::AudioBuffer<float>&)>& process)
    {
        for (int start = 0; start + blockSize <= signal.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, blockSize);
            process (block);
        }
    }

    /** Index of the first sample that is not finite, or -1. */
    int firstNonFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return i;

        return -1;
    }

    double rmsOf (const juce::AudioBuffer<float>& buffer, int from)
    {
        double sum = 0.0;
        int count = 0;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = from; i < buffer.getNumSamples(); ++i, ++count)
                sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);

        return std::sqrt (sum / juce::jmax (1, count));
    }

    /** The processor settings of the table. */
    struct Setting
    {
        const char* name;
        juce::AudioProcessor::WrapperType wrapper;
        std::function<void (Processor&)> apply;
    };

    std::unique_ptr<Processor> makePrepared (const Setting& setting)
    {
        auto p = testhelpers::makeProcessorFor<Processor> (setting.wrapper);
        setting.apply (*p);

        // Offline the transposer builds its shifter on the spot: both instances of a pair
        // transpose from the same sample.
        p->setNonRealtime (true);
        p->prepareToPlay (rate, blockSize);
        return p;
    }
}

TEST (ProcessorBadSamples, OneBadInputNeitherSilencesNorPoisonsTheOutput)
{
    // A host (or the plug-in before us) glitches once. Every output sample must stay finite,
    // and 200 ms after the bad input the output must be what a fresh processor gives for the
    // clean input (the bad samples as 0).
    //
    // How close: the processor cleans its input before anything with memory sees it (samples
    // that are no number, or beyond +60 dBFS, become 0), so every state of the chain hears
    // exactly the clean signal and nothing may differ at all. The one legitimate difference
    // between two instances is the denoiser's dither (seeds drawn per instance, below one unit
    // in the last place of the input; about 2e-7 at the output with the gate on), which the
    // amp's gain would raise: hence a bound of 1e-3. A stage that had to clear its state
    // instead would miss far more 200 ms later: the room rings for 4.4 s, the gate's adaptive
    // release runs to 5 s and the amp's compressor releases over 150 ms, each of the order of
    // the signal.
    const Setting settings[] {
        { "defaults", juce::AudioProcessor::wrapperType_VST3, [] (Processor&) {} },
        { "gate on, amp off", juce::AudioProcessor::wrapperType_VST3, [] (Processor& p) {
             setParameter (p, GATE_THRESHOLD_ID, -60.0f);
             setParameter (p, STOMP_ON.id, 0.0f);
         } },
        { "transposer +5, amp off", juce::AudioProcessor::wrapperType_VST3, [] (Processor& p) {
             setParameter (p, INPUT_TRANSPOSE_ID, 5.0f);
             setParameter (p, STOMP_ON.id, 0.0f);
         } },
        { "every stage off", juce::AudioProcessor::wrapperType_VST3, [] (Processor& p) {
             for (const auto& id : { STOMP_ON.id, POWERAMP_ON.id, CAB_ON.id })
                 setParameter (p, id, 0.0f);
         } },
        { "stand-alone, room on", juce::AudioProcessor::wrapperType_Standalone, [] (Processor& p) {
             setParameter (p, STUDIO_ENV_ID, 1.0f);
         } },
    };

    constexpr int length = (int) rate;      // 1 s
    constexpr int badAt = (int) (rate / 2); // in the middle of a block
    const auto compareFrom = badAt + blockSize + (int) (0.2 * rate);
    juce::MidiBuffer midi;

    for (const auto& setting : settings)
    {
        for (const auto& bad : badInputs)
        {
            SCOPED_TRACE (juce::String (setting.name) + ", " + bad.name);
            auto hit = makePrepared (setting);
            auto fresh = makePrepared (setting);

            auto out = makeInput (length, bad.wholeBlock ? badAt / blockSize * blockSize : badAt, bad, false);
            auto expected = makeInput (length, bad.wholeBlock ? badAt / blockSize * blockSize : badAt, bad, true);
            runInBlocks (out, [&] (auto& block) { hit->processBlock (block, midi); });
            runInBlocks (expected, [&] (auto& block) { fresh->processBlock (block, midi); });

            ASSERT_EQ (firstNonFinite (out), -1);
            ASSERT_GT (rmsOf (expected, compareFrom), 0.01) << "the setting plays the tone";

            auto largest = 0.0f;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = compareFrom; i < length; ++i)
                    largest = juce::jmax (largest, std::abs (out.getSample (channel, i) - expected.getSample (channel, i)));

            EXPECT_LT (largest, 1.0e-3f);
        }
    }
}

TEST (ProcessorBadSamples, EveryStageWithMemoryRecoversFromABadSampleOfItsOwn)
{
    // Behind the processor's clean input, each stage with memory still guards itself: a value
    // that overflows its state, or a bad sample handed to it directly, makes it clear its state
    // within the block, so its output stays finite and comes back.
    //
    // A stage that cleared its state has forgotten what it heard before, so its output is not
    // that of a stage that never stopped; what must hold is that it plays on at the same level.
    // The level of the last 0.3 s (0.9 s after the bad sample) is compared with that of a stage
    // that heard the clean signal: within 1 dB. The longest memory here, the room's reverb,
    // holds most of its energy in its first few hundred milliseconds. A value such as 1e30 is
    // finite, and a stage may legitimately pass it on (a compressor ducks under it for seconds),
    // so for it only a finite output is required.
    struct Stage
    {
        const char* name;
        std::function<void (Processor&)> settings;
        std::function<void (Processor&, StudioEnv&, juce::AudioBuffer<float>&)> run;
    };

    const Stage stages[] {
        { "transposer +5", [] (Processor& p) { setParameter (p, INPUT_TRANSPOSE_ID, 5.0f); },
          [] (Processor& p, StudioEnv&, juce::AudioBuffer<float>& block) {
              VanticBuffer working (block.getArrayOfWritePointers(), block.getNumChannels(), block.getNumSamples());
              p.inOutStage.transposer.processBuffer (working);
          } },
        { "denoiser", [] (Processor&) {}, [] (Processor& p, StudioEnv&, juce::AudioBuffer<float>& block) { p.inOutStage.denoiser.process (block); } },
        { "gate", [] (Processor& p) { setParameter (p, GATE_THRESHOLD_ID, -60.0f); },
          [] (Processor& p, StudioEnv&, juce::AudioBuffer<float>& block) {
              juce::dsp::AudioBlock<float> view (block);
              p.inOutStage.updateParametersAsNeeded();
              p.inOutStage.gate.processEnvelope (juce::dsp::ProcessContextReplacing<float> (view));

              // The gate's output is its gains (applied further down the chain).
              for (int channel = 0; channel < block.getNumChannels(); ++channel)
                  block.copyFrom (channel, 0, p.inOutStage.gate.getGains(), channel, 0, block.getNumSamples());
          } },
        { "amp", [] (Processor&) {}, [] (Processor& p, StudioEnv&, juce::AudioBuffer<float>& block) {
              VanticBuffer working (block.getArrayOfWritePointers(), block.getNumChannels(), block.getNumSamples());
              p.morvaldenStage.processBuffer (working); } },
        { "power amp", [] (Processor& p) {
              setParameter (p, POWERAMP_RESONANCE.id, 8.0f);
              setParameter (p, POWERAMP_PRESENCE.id, 8.0f); },
          [] (Processor& p, StudioEnv&, juce::AudioBuffer<float>& block) {
              VanticBuffer working (block.getArrayOfWritePointers(), block.getNumChannels(), block.getNumSamples());
              p.powerampStage.processBuffer (working);
          } },
        { "correction filter", [] (Processor&) {}, [] (Processor& p, StudioEnv&, juce::AudioBuffer<float>& block) {
              VanticBuffer working (block.getArrayOfWritePointers(), block.getNumChannels(), block.getNumSamples());
              p.morvaldenStage.processCorrectionEQ (working); } },
        { "cabinet", [] (Processor&) {}, [] (Processor& p, StudioEnv&, juce::AudioBuffer<float>& block) {
              juce::dsp::AudioBlock<float> view (block);
              p.cabStage.convolution.processSafe (juce::dsp::ProcessContextReplacing<float> (view)); } },
        { "room", [] (Processor&) {}, [] (Processor&, StudioEnv& room, juce::AudioBuffer<float>& block) { room.processBuffer (block); } },
    };

    constexpr int length = (int) (1.5 * rate);
    constexpr int badAt = (int) (0.25 * rate) + 17;
    const auto levelFrom = length - (int) (0.3 * rate);

    for (const auto& stage : stages)
    {
        for (const auto& bad : badInputs)
        {
            SCOPED_TRACE (juce::String (stage.name) + ", " + bad.name);
            const auto at = bad.wholeBlock ? badAt / blockSize * blockSize : badAt;
            juce::AudioBuffer<float> outputs[2];

            for (auto clean : { false, true })
            {
                Processor p;
                testhelpers::useLayout (p, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
                setParameter (p, PLUGIN_MONO_ID, 0.0f);
                stage.settings (p);
                p.setNonRealtime (true);
                p.prepareToPlay (rate, blockSize);

                StudioEnv room;
                room.prepareWithVanticSpec ({ rate, (juce::uint32) blockSize, 2 });

                auto& signal = outputs[clean ? 1 : 0];
                signal = makeInput (length, at, bad, clean);
                runInBlocks (signal, [&] (auto& block) { stage.run (p, room, block); });
            }

            ASSERT_EQ (firstNonFinite (outputs[0]), -1);

            if (std::isfinite (bad.value))
                continue;

            const auto cleanLevel = rmsOf (outputs[1], levelFrom);
            ASSERT_GT (cleanLevel, 0.01);
            EXPECT_NEAR (20.0 * std::log10 (rmsOf (outputs[0], levelFrom) / cleanLevel), 0.0, 1.0);
        }
    }
}
