#include "framework/processor/VanticBuffer.h"

namespace
{
    // The AudioBuffer copy and add operations already carry the clear-flag rules
    // (a clear source clears the destination, a clear destination takes a copy).
    void copyChannel (juce::AudioBuffer<float>& dest, int destChannel,
                      const juce::AudioBuffer<float>& source, int sourceChannel, int numSamples)
    {
        if (numSamples > 0)
            dest.copyFrom (destChannel, 0, source, sourceChannel, 0, numSamples);
    }
}

void VanticBuffer::setBufferConfig (int numSamples, int channelCount, bool avoidReallocating)
{
    if (getNumChannels() != channelCount || getNumSamples() != numSamples)
        setSize (channelCount, numSamples, false, true, avoidReallocating);

    clear();
}

void VanticBuffer::makeMonoFromStereo (juce::AudioBuffer<float>& source)
{
    const auto gain = std::pow (10.0f, -0.3f);
    const auto length = getNumSamples();

    if (source.getNumChannels() > 0 && ! source.hasBeenCleared())
        source.applyGain (gain);

    copyChannel (*this, 0, source, 0, length);

    if (length > 0 && ! source.hasBeenCleared())
        addFrom (0, 0, source, 1, 0, length);
}

void VanticBuffer::copyAdaptiveFrom (juce::AudioBuffer<float>& source)
{
    const auto length = getNumSamples();

    copyChannel (*this, 0, source, 0, length);

    if (getNumChannels() >= 2)
        copyChannel (*this, 1, source, 1, length);
}

void VanticBuffer::loadResampled (double speedRatio, juce::AudioBuffer<float>& source)
{
    const auto channelCount = source.getNumChannels();
    const auto exactLength = speedRatio > 0.0 ? (double) source.getNumSamples() / speedRatio : 0.0;

    // A ratio that is not a positive number, or one that would ask for more than an int of
    // samples, gives an empty result instead of an undefined length.
    const auto numOut = std::isfinite (exactLength) && exactLength < (double) std::numeric_limits<int>::max()
                            ? (int) exactLength
                            : 0;

    if (getNumChannels() != channelCount || getNumSamples() != numOut)
        setSize (channelCount, numOut, false, false, false);

    clear();

    for (int channel = 0; channel < channelCount; ++channel)
    {
        juce::LagrangeInterpolator interpolator;
        interpolator.process (speedRatio, source.getReadPointer (channel), getWritePointer (channel), numOut);
    }
}

void copyBufferForAllChannelConfigsFromTo (juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination)
{
    const auto length = destination.getNumSamples();

    if (length < 1)
        return;

    copyChannel (destination, 0, source, 0, length);

    if (destination.getNumChannels() >= 2)
        copyChannel (destination, 1, source, source.getNumChannels() >= 2 ? 1 : 0, length);
    else if (source.getNumChannels() >= 2)
        destination.addFrom (0, 0, source, 1, 0, length);
}
