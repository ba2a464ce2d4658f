#pragma once

#include "framework/processor/DecibelGain.h"
#include "framework/plugin/VanticLegacyUpdatedProcessor.h"
#include "product/stages/CabStage.h"
#include "product/stages/InOutStage.h"
#include "product/stages/MorvaldenStage.h"
#include "product/stages/PowerampStage.h"

/** The Morvalden processor: the framework processor with the amp's block road. */
class Processor : public VanticLegacyUpdatedProcessor
{
public:
    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    /** Lets go of what only playing needs (the transposer's shifter); the stand-alone app's
        recorder then knows that no audio runs. */
    void releaseResources() override;

    /** Offline, the transposer builds its shifter on the spot rather than in the background. */
    void setNonRealtime (bool isNonRealtime) noexcept override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using VanticLegacyUpdatedProcessor::processBlock;
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    void updateStandaloneTempo() override {}

    /** Level meters: the largest absolute sample since the last read; reading resets it. */
    void zeroOutLevels() noexcept;
    float getInputPeak() noexcept { return inputPeak.exchange (0.0f); }
    float getOutputPeak() noexcept { return outputPeak.exchange (0.0f); }

    /** How many blocks processBlock has been called for (wrapping): the editor compares it
        from tick to tick to tell whether audio runs. */
    juce::uint32 getProcessedBlockCount() const noexcept { return processedBlocks.load (std::memory_order_relaxed); }

    /** Makes the stereo copy of a mono working buffer on the way out. */
    void configureMonoStereoBuffer();

private:
    /** Installs the product's state hooks; this product keeps nothing beyond the parameters. */
    void setupStateAndPresetManager();

    /** The block road for a block no longer than the prepared maximum. */
    void processSlice (juce::AudioBuffer<float>& buffer, int ins, int outs);

    static void raisePeak (std::atomic<float>& peak, float magnitude) noexcept;

    juce::AudioBuffer<float> stereoOutBuffer;

public:
    // The chain, in the order the signal passes it.
    InOutStage inOutStage { apvts };
    MorvaldenStage morvaldenStage { apvts };
    PowerampStage powerampStage { apvts };
    CabStage cabStage { apvts };

private:
    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f };
    std::atomic<juce::uint32> processedBlocks { 0 };

    // "mono-input", read once per block on the audio thread.
    std::atomic<float>* monoInput = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
