#include "product/input/RateReducer.h"

#include <algorithm>
#include <cstring>

namespace
{
    // The last halving passes up to 0.84 of the reduced Nyquist frequency and stops from 1.16
    // of it on. Earlier ones, at higher rates, keep all of that and only have to stop what
    // would fold onto it, so their transition bands are much wider.
    constexpr double passBandEdge = 0.84, stopBandEdge = 1.16;
    constexpr float halfBandStopDb = -90.0f;

    int divideRoundingUp (int a, int b) { return (a + b - 1) / b; }
}

int RateReducer::stagesFor (double sampleRate) noexcept
{
    int count = 0;

    while (sampleRate / (double) (2 << count) >= 22000.0)
        ++count;

    return count;
}

void RateReducer::Stage::prepare (const std::vector<float>& taps, int maximumDownInput, int maximumUpInput)
{
    // Taps 0, 2, ..., 2 n of the 4 n + 3; the rest of the odd offsets from the centre are zero
    // and the other half mirrors these.
    sideTaps.clear();

    for (size_t i = 0; 2 * i < taps.size() / 2; ++i)
        sideTaps.push_back (taps[2 * i]);

    downHistory.assign ((size_t) (2 * delay() + maximumDownInput), 0.0f);
    upHistory.assign ((size_t) (delay() + maximumUpInput), 0.0f);
    reset();
}

void RateReducer::Stage::reset() noexcept
{
    std::fill (downHistory.begin(), downHistory.end(), 0.0f);
    std::fill (upHistory.begin(), upHistory.end(), 0.0f);
    parity = 0;
}

int RateReducer::Stage::decimate (const float* input, int numInput, float* output) noexcept
{
    // The history holds the last 4 n + 2 inputs, then this call's. Inputs at even positions
    // since the reset each complete one output.
    const auto span = 2 * delay();
    auto* x = downHistory.data();
    std::memcpy (x + span, input, sizeof (float) * (size_t) numInput);

    const auto numTaps = sideTaps.size();
    int written = 0;

    for (int i = parity; i < numInput; i += 2)
    {
        const auto* newest = x + span + i;
        auto sum = 0.5f * newest[-delay()];

        for (size_t k = 0; k < numTaps; ++k)
            sum += sideTaps[k] * (newest[-(int) (2 * k)] + newest[-(span - (int) (2 * k))]);

        output[written++] = sum;
    }

    parity = (parity + numInput) & 1;
    std::memmove (x, x + numInput, sizeof (float) * (size_t) span);
    return written;
}

void RateReducer::Stage::interpolate (const float* input, int numInput, float* output) noexcept
{
    // With a zero between the input samples, the centre tap alone makes every second output
    // (a delayed copy), the side taps the others; twice the taps make up for the zeros.
    const auto span = delay();
    const auto half = span / 2;
    auto* z = upHistory.data();
    std::memcpy (z + span, input, sizeof (float) * (size_t) numInput);

    const auto numTaps = sideTaps.size();

    for (int j = 0; j < numInput; ++j)
    {
        const auto* newest = z + span + j;
        auto sum = 0.0f;

        for (size_t k = 0; k < numTaps; ++k)
            sum += sideTaps[k] * (newest[-(int) k] + newest[-(span - (int) k)]);

        output[2 * j] = 2.0f * sum;
        output[2 * j + 1] = newest[-half];
    }

    std::memmove (z, z + numInput, sizeof (float) * (size_t) span);
}

void RateReducer::prepare (int newNumStages, int maximumBlockSize)
{
    numStages = juce::jlimit (0, 4, newNumStages);
    maximumBlockSize = juce::jmax (1, maximumBlockSize);
    stages.resize ((size_t) numStages);
    latency = 0;

    // Going down, stage s takes at most ceil (maximumBlockSize / 2^s) samples (each stage keeps
    // at most the rounded-up half of what it gets). Coming up, the stages do not undo that
    // rounding: the last one starts from up to ceil (maximumBlockSize / factor) reduced samples
    // and each one doubles them, so stage s takes up to that many times 2^(stages - 1 - s),
    // which is more than half of its way-down input whenever the block is not a multiple of
    // the factor.
    maxReducedBlock = divideRoundingUp (maximumBlockSize, 1 << numStages);

    for (int s = 0; s < numStages; ++s)
    {
        // Stage s runs at 2^(stages - s) times the reduced rate. A half-band filter's pass band
        // ends at (1 - 2 width) of half its rate: for the last stage, half its rate is the
        // reduced Nyquist frequency and the width 0.08.
        const auto keep = s == numStages - 1 ? passBandEdge : stopBandEdge;
        const auto transitionWidth = 0.5 * (1.0 - keep / (double) (1 << (numStages - 1 - s)));
        const auto design = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod ((float) transitionWidth, halfBandStopDb);
        const auto* raw = design->getRawCoefficients();
        const std::vector<float> taps (raw, raw + design->getFilterOrder() + 1);

        auto& stage = stages[(size_t) s];
        stage.prepare (taps, divideRoundingUp (maximumBlockSize, 1 << s), maxReducedBlock << (numStages - 1 - s));

        // Down and up, each delays by the centre tap's position at this stage's input rate.
        latency += 2 * stage.delay() * (1 << s);
    }

    // The way up fills a whole multiple of the factor: maxReducedBlock * factor samples.
    workA.assign ((size_t) (maxReducedBlock * getFactor()), 0.0f);
    workB.assign (workA.size(), 0.0f);
    ahead.assign ((size_t) getFactor(), 0.0f);
    reset();
}

void RateReducer::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();

    aheadCount = 0;
}

int RateReducer::reduce (const float* input, int numSamples, float* reduced) noexcept
{
    if (numStages == 0)
    {
        std::memmove (reduced, input, sizeof (float) * (size_t) numSamples);
        return numSamples;
    }

    const auto* source = input;
    auto count = numSamples;

    for (int s = 0; s < numStages; ++s)
    {
        auto* destination = s == numStages - 1 ? reduced : (s % 2 == 0 ? workA.data() : workB.data());
        count = stages[(size_t) s].decimate (source, count, destination);
        source = destination;
    }

    return count;
}

void RateReducer::restore (const float* reduced, int numReduced, float* output, int numSamples) noexcept
{
    if (numStages == 0)
    {
        std::memmove (output, reduced, sizeof (float) * (size_t) numSamples);
        return;
    }

    const auto* source = reduced;
    auto count = numReduced;

    for (int s = numStages - 1; s >= 0; --s)
    {
        auto* destination = source == workA.data() ? workB.data() : workA.data();
        stages[(size_t) s].interpolate (source, count, destination);
        source = destination;
        count *= 2;
    }

    // The reduced-rate samples reach to the block's end or up to factor - 1 samples beyond it:
    // those wait for the next block.
    jassert (aheadCount + count >= numSamples);
    const auto fromAhead = juce::jmin (aheadCount, numSamples);
    std::memcpy (output, ahead.data(), sizeof (float) * (size_t) fromAhead);
    std::memmove (ahead.data(), ahead.data() + fromAhead, sizeof (float) * (size_t) (aheadCount - fromAhead));
    aheadCount -= fromAhead;

    const auto fromNew = numSamples - fromAhead;
    std::memcpy (output + fromAhead, source, sizeof (float) * (size_t) fromNew);

    const auto left = count - fromNew;
    jassert (aheadCount + left <= (int) ahead.size());
    std::memcpy (ahead.data() + aheadCount, source + fromNew, sizeof (float) * (size_t) left);
    aheadCount += left;
}
