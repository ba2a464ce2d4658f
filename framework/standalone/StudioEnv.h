#pragma once

#include "dsp/VanticConvolution.h"

/** The stand-alone application's studio environment: puts the output in a room by a fully
    wet stereo convolution with the embedded room response, raised by 5 dB.

    The convolution keeps the wrapper's own settings at their initial values, so processSafe
    adds neither a rate correction nor an extra gain of its own.
*/
class StudioEnv : public VanticConvolution
{
public:
    StudioEnv();

    /** Prepare time: hands the room response (whole, stereo, as recorded) to the convolution,
        then prepares it for the prepare record, which makes the room current at once. */
    void prepareWithVanticSpec (const VanticSpec& spec);

    /** Audio thread: replaces the block by the room's response to it, +5 dB. */
    void processBuffer (juce::AudioBuffer<float>& buffer);

    static constexpr float roomGainDb = 5.0f;
};
