#include <gtest/gtest.h>

#include <juce_audio_processors/utilities/juce_PluginDescriptionScope.h>

#include "product/PluginProcessor.h"
#include "tests/support/FreshHome.h"
#include "tests/support/GuitarSignal.h"
#include "tests/support/NoNewsFromTheNetwork.h"
#include "tests/support/ProcessorTestHelpers.h"
#include "tests/support/WrapperTypes.h"

namespace
{
    using Set = juce::AudioChannelSet;

    /** Plays the guitar on a host's track of one channel through p: the guitar on the first
        input, silence on any other, as hosts feed a plug-in with more inputs than the track. */
    std::vector<float> playOneChannelTrack (Processor& p, double rate, int blockSize, int numBlocks)
    {
        p.prepareToPlay (rate, blockSize);
        std::vector<float> result;
        juce::MidiBuffer midi;
        long long index = 0;

        for (int b = 0; b < numBlocks; ++b)
        {
            juce::AudioBuffer<float> block (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize);
            block.clear();

            for (int i = 0; i < blockSize; ++i)
                block.setSample (0, i, testhelpers::guitarLikeSample (rate, index++));

            p.processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                result.insert (result.end(), block.getReadPointer (channel), block.getReadPointer (channel) + blockSize);
        }

        return result;
    }
}

TEST (ProcessorFrame, OneChannelTrackIsAsLoudInTheLV2AsOnTheVST3sMonoBus)
{
    // An LV2 plug-in cannot agree on a layout with its host: its ports are fixed at build time.
    auto lv2 = testhelpers::makeProcessorFor<Processor> (juce::AudioProcessor::wrapperType_LV2);
    EXPECT_EQ (lv2->getChannelLayoutOfBus (true, 0).getDescription(), Set::mono().getDescription());
    EXPECT_EQ (lv2->getChannelLayoutOfBus (false, 0).getDescription(), Set::stereo().getDescription());

    // A VST3 host gives a one-channel track a mono input bus.
    auto vst3 = testhelpers::makeProcessorFor<Processor> (juce::AudioProcessor::wrapperType_VST3);
    EXPECT_EQ (vst3->getChannelLayoutOfBus (true, 0).getDescription(), Set::stereo().getDescription());
    testhelpers::useLayout (*vst3, Set::mono(), Set::stereo());

    const auto fromLV2 = playOneChannelTrack (*lv2, 48000.0, 512, 40);
    const auto fromVST3 = playOneChannelTrack (*vst3, 48000.0, 512, 40);

    ASSERT_EQ (fromLV2.size(), fromVST3.size());
    const auto peak = *std::max_element (fromVST3.begin(), fromVST3.end());
    ASSERT_GT (peak, 0.01f) << "the track must be heard";

    for (size_t i = 0; i < fromLV2.size(); ++i)
        ASSERT_EQ (fromLV2[i], fromVST3[i]) << "sample " << i;
}

TEST (ProcessorFrame, ProcessorMadeToDescribeThePluginLeavesTheUserFoldersAndTheNetworkAlone)
{
    // The LV2 build makes a processor to write the plug-in's TTL files, on the builder's machine.
    {
        const FreshHome home;
        const juce::PluginDescriptionScope describing;
        auto p = testhelpers::makeProcessorFor<Processor> (juce::AudioProcessor::wrapperType_LV2);

        EXPECT_FALSE (p->websiteNewsGetter.hasPendingInitNews());
        EXPECT_FALSE (p->websiteNewsGetter.hasPendingWebsiteNews());
        EXPECT_FALSE (p->websiteNewsGetter.getFeedSource().has_value());
        p.reset();
        EXPECT_TRUE (home.contents().isEmpty()) << "the home folder gets " << home.contents().joinIntoString (", ");
    }

    // An instance in a host is a whole one: its folders and its news check (here on a closed
    // port of this machine).
    {
        const FreshHome home;
        NoNewsFromTheNetwork().SetUp();
        auto p = testhelpers::makeProcessorFor<Processor> (juce::AudioProcessor::wrapperType_LV2);

        EXPECT_TRUE (p->websiteNewsGetter.hasPendingInitNews() || p->websiteNewsGetter.hasPendingWebsiteNews());
        EXPECT_TRUE (StateAndPresetManager::getPresetDirectory().isDirectory());
        EXPECT_TRUE (StateFiles::getProductDocumentsFolder().getChildFile ("MidiMap.xml").existsAsFile());
    }
}
