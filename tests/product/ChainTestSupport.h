#pragma once

#include <gtest/gtest.h>

#include "BinaryData.h"
#include "framework/dsp/ImpulseResponseLoading.h"
#include "product/PluginProcessor.h"
#include "tests/support/ProcessorTestHelpers.h"
#include "tests/support/TestHelpers.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace chaintest
{
    using Set = juce::AudioChannelSet;

    using testhelpers::prepareWithLayout;
    using testhelpers::setParameter;
    using testhelpers::useLayout;

    inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

    /** Amplitude of the sine at `frequency` in samples [from, samples.size()), by a least-squares
        fit of a sine and a cosine: exact for a steady sine whatever the window length. */
    inline double sineAmplitude (const std::vector<float>& samples, double frequency, double rate, size_t from)
    {
        double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;

        for (size_t i = from; i < samples.size(); ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * frequency * (double) i / rate;
            const auto s = std::sin (phase), c = std::cos (phase), y = (double) samples[i];
            ss += s * s;
            cc += c * c;
            sc += s * c;
            ys += y * s;
            yc += y * c;
        }

        const auto det = ss * cc - sc * sc;
        const auto a = (ys * cc - yc * sc) / det;
        const auto b = (yc * ss - ys * sc) / det;
        return std::sqrt (a * a + b * b);
    }

    /** Gain in dB of a sine through `process`, which is called block by block on a one-channel
        buffer; measured over the second half of `seconds` of signal, after the filters settled. */
    inline double sineGainDb (double rate, double frequency, const std::function<void (VanticBuffer&)>& process,
                              int blockSize = 256, double seconds = 0.5, float amplitude = 0.25f)
    {
        const auto total = (size_t) (rate * seconds);
        std::vector<float> in, out;
        VanticBuffer block (1, blockSize);

        for (size_t done = 0; done < total; done += (size_t) blockSize)
        {
            block.setNotClear();
            testhelpers::fillSine (block, frequency, rate, amplitude, (int) done);
            for (int i = 0; i < blockSize; ++i)
                in.push_back (block.getSample (0, i));
            process (block);
            for (int i = 0; i < blockSize; ++i)
                out.push_back (block.getSample (0, i));
        }

        return toDb (sineAmplitude (out, frequency, rate, out.size() / 2) / sineAmplitude (in, frequency, rate, in.size() / 2));
    }

    /** The first `length` output samples for a unit impulse at sample 0, in blocks. */
    inline std::vector<float> impulseResponse (const std::function<void (VanticBuffer&)>& process, int length,
                                               int blockSize = 256, int numChannels = 1)
    {
        std::vector<float> response;
        VanticBuffer block (numChannels, blockSize);

        for (int done = 0; done < length; done += blockSize)
        {
            block.clear();
            block.setNotClear();
            if (done == 0)
                for (int channel = 0; channel < numChannels; ++channel)
                    block.setSample (channel, 0, 1.0f);
            process (block);
            for (int i = 0; i < blockSize; ++i)
                response.push_back (block.getSample (0, i));
        }

        response.resize ((size_t) length);
        return response;
    }

    /** An embedded cabinet response decoded at `rate`, as the loader of the product gives it. */
    inline std::vector<float> cabinetResponse (int which, double rate)
    {
        VanticBuffer ir;
        juce::WavAudioFormat wav;
        const auto* data = which == 1 ? BinaryData::cab_1_wav : BinaryData::cab_2_wav;
        const auto size = which == 1 ? BinaryData::cab_1_wavSize : BinaryData::cab_2_wavSize;
        EXPECT_TRUE (loadDataToBuffer (data, (size_t) size, ir, rate, wav, 0));
        return { ir.getReadPointer (0), ir.getReadPointer (0) + ir.getNumSamples() };
    }

    /** Weights of a one-layer model with random values of a plausible scale. */
    inline vantic::nn::ModelWeights randomModel (vantic::nn::LayerType type, int units, unsigned seed)
    {
        std::mt19937 random (seed);
        const auto scale = 1.2f / std::sqrt ((float) units);
        std::uniform_real_distribution<float> input (-1.0f, 1.0f), recurrent (-scale, scale), bias (-0.3f, 0.3f);

        vantic::nn::ModelWeights w;
        w.type = type;
        w.units = units;
        const auto columns = (size_t) (vantic::nn::gateCount (type) * units);
        w.kernel.resize (2 * columns);
        w.recurrent.resize ((size_t) units * columns);
        w.bias.resize (type == vantic::nn::LayerType::lstm ? columns : 2 * columns);
        w.denseKernel.resize ((size_t) units);

        for (auto& x : w.kernel)
            x = input (random);
        for (auto& x : w.recurrent)
            x = recurrent (random);
        for (auto& x : w.bias)
            x = bias (random);
        for (auto& x : w.denseKernel)
            x = 0.5f * input (random);
        w.denseBias = 0.01f;
        return w;
    }
}
