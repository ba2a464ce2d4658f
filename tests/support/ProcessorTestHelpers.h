/*
 * Drives a Processor from tests. Parameters are set in plain units, the processor gets a single
 * input and output bus, and prepareWithLayout applies both before prepareToPlay.
 */
#pragma once

#include <gtest/gtest.h>

#include "product/PluginProcessor.h"

namespace testhelpers
{
    inline void setParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plainValue)
    {
        auto* parameter = tree.getParameter (id);
        /* ASSERT_NE returns only from this helper, not from the calling test; the failure names
           the id. */
        ASSERT_NE (parameter, nullptr) << id;
        /* Plain values are mapped to 0..1 first; on a range of −12 to 12, 0 becomes 0.5. */
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    inline void setParameter (Processor& p, const juce::String& id, float plainValue) { setParameter (p.apvts, id, plainValue); }

    inline void useLayout (Processor& p, const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        /* Fails when the processor refuses the layout. */
        ASSERT_TRUE (p.setBusesLayout (layout));
    }

    /** Gives the processor a bus layout and a "mono-input" setting, then prepares it. */
    inline void prepareWithLayout (Processor& p, const juce::AudioChannelSet& in, const juce::AudioChannelSet& out,
                                   bool monoInput, double rate, int blockSize)
    {
        useLayout (p, in, out);
        setParameter (p, PLUGIN_MONO_ID, monoInput ? 1.0f : 0.0f);
        /* Called last, so preparation sees the layout and the mono setting. */
        p.prepareToPlay (rate, blockSize);
    }
}
