#pragma once

#include <juce_dsp/juce_dsp.h>

/** The prepare record handed to every stage of the chain.

    Same fields, order and types as juce::dsp::ProcessSpec, so it can be passed
    unchanged to any JUCE prepare call.
*/
struct VanticSpec
{
    double sampleRate = 44100.0;
    juce::uint32 maximumBlockSize = 128;
    juce::uint32 numChannels = 2;

    operator juce::dsp::ProcessSpec() const noexcept { return { sampleRate, maximumBlockSize, numChannels }; }
};

static_assert (sizeof (VanticSpec) == sizeof (juce::dsp::ProcessSpec));
static_assert (offsetof (VanticSpec, sampleRate) == offsetof (juce::dsp::ProcessSpec, sampleRate));
static_assert (offsetof (VanticSpec, maximumBlockSize) == offsetof (juce::dsp::ProcessSpec, maximumBlockSize));
static_assert (offsetof (VanticSpec, numChannels) == offsetof (juce::dsp::ProcessSpec, numChannels));
