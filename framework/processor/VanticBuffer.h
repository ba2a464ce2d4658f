#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The float buffer the chain works on. Adds operations, never data, so a
    VanticBuffer can be passed wherever a juce::AudioBuffer<float>& is expected.
*/
class VanticBuffer : public juce::AudioBuffer<float>
{
public:
    using juce::AudioBuffer<float>::AudioBuffer;

    /** Gives the buffer this shape and leaves it cleared. With avoidReallocating
        the existing storage is reused when it is large enough. */
    void setBufferConfig (int numSamples, int channelCount, bool avoidReallocating);

    /** Scales the source's channels in place by 10^-0.3 and makes channel 0 the
        sum of the scaled channels 0 and 1, over this buffer's length. */
    void makeMonoFromStereo (juce::AudioBuffer<float>& source);

    /** Copies source channel 0, and channel 1 when this buffer has two or more
        channels, over this buffer's length. */
    void copyAdaptiveFrom (juce::AudioBuffer<float>& source);

    /** Replaces the content with the source resampled by speedRatio (source
        samples per output sample), using five-point Lagrange interpolation. */
    void loadResampled (double speedRatio, juce::AudioBuffer<float>& source);
};

/** Copies a processed buffer into the host's block for every mono/stereo
    combination: stereo into stereo channel by channel, mono into both channels
    of a stereo block, and stereo summed into a mono block. */
void copyBufferForAllChannelConfigsFromTo (juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination);
