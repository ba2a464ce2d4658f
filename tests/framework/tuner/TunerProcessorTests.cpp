#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "product/PluginProcessor.h"
#include "tests/support/TestHelpers.h"
#include "tests/framework/tuner/TunerTestSupport.h"

namespace
{
    using Set = juce::AudioChannelSet;

    void setParameter (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float plainValue)
    {
        auto* parameter = apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** The framework processor on its own, to run its generic block road. */
    struct FrameworkProcessor : VanticLegacyUpdatedProcessor
    {
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    };

    /** Runs a stereo sine through processBlock in blocks of blockSize (both channels the same),
        analysing a waiting window after every block. Returns the results and, in loudest,
        the largest output sample of the blocks that start at or after ignoredSamples (the
        chain's filters and convolutions ring on for a moment after their input stops). */
    std::vector<float> play (juce::AudioProcessor& processor, double frequency, double sampleRate, int numSamples, int blockSize,
                             float amplitude, float& loudest, int ignoredSamples = 0)
    {
        auto& tuner = dynamic_cast<VanticLegacyUpdatedProcessor&> (processor).tuner;
        const auto signal = tunertest::sine (frequency, sampleRate, numSamples, amplitude);
        std::vector<float> pitches;
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        loudest = 0.0f;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, numSamples - start);
            block.setSize (2, n, false, false, true);
            block.copyFrom (0, 0, signal.data() + start, n);
            block.copyFrom (1, 0, signal.data() + start, n);
            processor.processBlock (block, midi);
            if (start >= ignoredSamples)
                loudest = juce::jmax (loudest, block.getMagnitude (0, n));

            if (auto pitch = tuner.analysePendingWindow())
                pitches.push_back (*pitch);
        }

        return pitches;
    }
}

TEST (TunerInProcessor, PrepareSetsTheDetectorRateToTheWholeHostRate)
{
    const double rates[] = { 44100.0, 48000.9, 88200.0, 96000.0 };

    for (const auto rate : rates)
    {
        Processor p;
        p.prepareToPlay (rate, 256);
        EXPECT_EQ (p.tuner.getPitchDetector().getSampleRate(), (float) std::trunc (rate));

        FrameworkProcessor base;
        base.prepareToPlay (rate, 256);
        EXPECT_EQ (base.tuner.getPitchDetector().getSampleRate(), (float) std::trunc (rate));
    }
}

TEST (TunerInProcessor, TheTunerHearsTheRawInputBeforeTheChain)
{
    // A sine just above the silence test, with "mono-input" on (which scales the host's
    // input channels in place by 10^-0.3) and both gains at their lowest: only the raw
    // host input is loud enough to be collected. Blocks longer than prepared are sliced.
    Processor p;
    p.prepareToPlay (44100.0, 256);
    setParameter (p.apvts, INPUT_GAIN_ID, -12.0f);
    setParameter (p.apvts, OUTPUT_GAIN_ID, -12.0f);
    setParameter (p.apvts, PLUGIN_MONO_ID, 1.0f);
    p.tuner.setEnabled (true);

    float loudest = 0.0f;
    const auto pitches = play (p, 146.83, 44100.0, 5 * Tuner::collectionLength, 1000, 1.5e-4f, loudest);

    EXPECT_LT (loudest, Tuner::silenceThreshold);
    EXPECT_FALSE (p.tuner.isInputSilent());
    ASSERT_GE (pitches.size(), 4u);
    for (const auto pitch : pitches)
        EXPECT_NEAR (tunertest::cents (pitch / 2.0, 146.83), 0.0, 0.5);
}

TEST (TunerInProcessor, MuteSilencesTheWholeChainWhileTheTunerIsOpen)
{
    struct Case
    {
        const char* road;
        float amplitude;
        int blockSize;
    };
    const Case cases[] = {
        { "product", 0.5f, 128 },
        { "product", 5.0e-5f, 128 }, // below the silence test
        { "product", 0.5f, 700 },    // longer than prepared: sliced
        { "framework", 0.5f, 128 },
        { "framework", 5.0e-5f, 128 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.road << " road, amplitude " << c.amplitude << ", blocks of " << c.blockSize);
        std::unique_ptr<VanticLegacyUpdatedProcessor> p;

        if (juce::String (c.road) == "product")
            p = std::make_unique<Processor>();
        else
            p = std::make_unique<FrameworkProcessor>();

        p->prepareToPlay (48000.0, 256);
        p->tuner.setMuteOutput (true);

        // MUTE acts only while the tuner is open.
        float loudest = 0.0f;
        play (*p, 220.0, 48000.0, 4096, c.blockSize, c.amplitude, loudest);
        EXPECT_GT (loudest, 0.0f);

        // Once the chain's memory of the sound before has run out (well within 4096 samples),
        // the output is exactly silent.
        p->tuner.setEnabled (true);
        const auto pitches = play (*p, 220.0, 48000.0, 3 * Tuner::collectionLength, c.blockSize, c.amplitude, loudest, 4096);
        EXPECT_EQ (loudest, 0.0f);

        if (c.amplitude > Tuner::silenceThreshold)
        {
            ASSERT_FALSE (pitches.empty());
            EXPECT_NEAR (tunertest::cents (pitches.back() / 2.0, 220.0), 0.0, 0.5);
        }

        p->tuner.setEnabled (false);
        play (*p, 220.0, 48000.0, 4096, c.blockSize, c.amplitude, loudest);
        EXPECT_GT (loudest, 0.0f);
    }
}

TEST (TunerInProcessor, BlocksWithTheTunerOpenDoNotAllocate)
{
    Processor p;
    p.prepareToPlay (48000.0, 512);
    p.tuner.setEnabled (true);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> storage (2, 512);
    int position = 0;

    for (int round = 0; round < 60; ++round)
    {
        const int n = round % 2 == 0 ? 512 : 97;
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, n);
        testhelpers::fillSine (block, 110.0, 48000.0, 0.5f, position);
        position += n;
        p.tuner.setMuteOutput (round % 7 == 0);

        AllocationCounter allocations;
        p.processBlock (block, midi);
        ASSERT_EQ (allocations.count(), 0u) << "block " << round;
    }
}
