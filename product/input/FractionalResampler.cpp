#include "product/input/FractionalResampler.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace
{
    constexpr double kaiserStopDb = 90.0;

    double besselI0 (double x)
    {
        double sum = 1.0, term = 1.0;

        for (int k = 1; k < 50 && term > 1.0e-12 * sum; ++k)
        {
            const auto t = x / (2.0 * k);
            term *= t * t;
            sum += term;
        }

        return sum;
    }

    double sinc (double x)
    {
        return std::abs (x) < 1.0e-12 ? 1.0 : std::sin (juce::MathConstants<double>::pi * x) / (juce::MathConstants<double>::pi * x);
    }

    /** Two dot products over the same input, four lanes at a time (rows are padded with
        zeros to a multiple of 8). The input need not be aligned. */
    inline void dotTwo (const float* x, const float* a, const float* b, int length, float& sumA, float& sumB) noexcept
    {
#if defined(__SSE2__) || defined(_M_X64)
        auto accA = _mm_setzero_ps(), accB = _mm_setzero_ps();

        for (int k = 0; k < length; k += 4)
        {
            const auto in = _mm_loadu_ps (x + k);
            accA = _mm_add_ps (accA, _mm_mul_ps (_mm_loadu_ps (a + k), in));
            accB = _mm_add_ps (accB, _mm_mul_ps (_mm_loadu_ps (b + k), in));
        }

        alignas (16) float lanesA[4], lanesB[4];
        _mm_store_ps (lanesA, accA);
        _mm_store_ps (lanesB, accB);
#elif defined(__ARM_NEON)
        auto accA = vdupq_n_f32 (0.0f), accB = vdupq_n_f32 (0.0f);

        for (int k = 0; k < length; k += 4)
        {
            const auto in = vld1q_f32 (x + k);
            accA = vmlaq_f32 (accA, vld1q_f32 (a + k), in);
            accB = vmlaq_f32 (accB, vld1q_f32 (b + k), in);
        }

        float lanesA[4], lanesB[4];
        vst1q_f32 (lanesA, accA);
        vst1q_f32 (lanesB, accB);
#else
        float lanesA[4] {}, lanesB[4] {};

        for (int k = 0; k < length; k += 4)
            for (int j = 0; j < 4; ++j)
            {
                lanesA[j] += a[k + j] * x[k + j];
                lanesB[j] += b[k + j] * x[k + j];
            }
#endif

        sumA = (lanesA[0] + lanesA[1]) + (lanesA[2] + lanesA[3]);
        sumB = (lanesB[0] + lanesB[1]) + (lanesB[2] + lanesB[3]);
    }
}

FractionalResampler::Design::Design (double inputRate, double outputRate, double passHz, double stopHz)
{
    jassert (inputRate > 0.0 && outputRate > 0.0 && stopHz > passHz);
    step = inputRate / outputRate;

    // Kaiser's estimates of the length and shape for the stop-band level and transition width.
    const auto cutoff = 0.5 * (passHz + stopHz) / inputRate;
    const auto width = (stopHz - passHz) / inputRate;
    const auto beta = 0.1102 * (kaiserStopDb - 8.7);
    const auto length = (kaiserStopDb - 7.95) / (2.285 * juce::MathConstants<double>::twoPi * width) + 1.0;
    half = juce::jmax (2, (int) std::ceil (0.5 * length));
    const auto numTaps = 2 * half;
    rowLength = (numTaps + 7) / 8 * 8;
    delaySeconds = (half + 1) / inputRate;

    // Row q holds the taps for an output that stands q / numPhases of an input sample after
    // input i: tap k weighs input i - half + 1 + k, at the distance q / numPhases + half - 1 - k.
    kernel.assign ((size_t) ((numPhases + 1) * rowLength), 0.0f);
    const auto norm = besselI0 (beta);
    std::vector<double> taps ((size_t) numTaps);

    for (int q = 0; q <= numPhases; ++q)
    {
        double sum = 0.0;

        for (int k = 0; k < numTaps; ++k)
        {
            const auto t = (double) q / numPhases + half - 1 - k;
            const auto x = t / half;
            const auto window = std::abs (x) < 1.0 ? besselI0 (beta * std::sqrt (1.0 - x * x)) / norm : 0.0;
            taps[(size_t) k] = 2.0 * cutoff * sinc (2.0 * cutoff * t) * window;
            sum += taps[(size_t) k];
        }

        // Unity gain at 0 Hz for every position.
        auto* row = kernel.data() + q * rowLength;

        for (int k = 0; k < numTaps; ++k)
            row[k] = (float) (taps[(size_t) k] / sum);
    }
}

int FractionalResampler::Design::maximumOutput (int numInput) const noexcept
{
    return (int) std::ceil (numInput / step) + 1;
}

void FractionalResampler::prepare (int maximumRowLength, int maximumInput)
{
    maxInput = juce::jmax (1, maximumInput);

    // What a call keeps (fewer than a row), the new input, and the zero padding of a row read
    // beyond it.
    history.assign ((size_t) (2 * maximumRowLength + maxInput), 0.0f);
    design = nullptr;
}

void FractionalResampler::use (const Design& newDesign) noexcept
{
    jassert ((size_t) (2 * newDesign.rowLength + maxInput) <= history.size());
    design = &newDesign;
    reset();
}

void FractionalResampler::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);

    // The first output stands at the first input; the half-kernel before it is silence.
    const auto half = design != nullptr ? design->half : 1;
    historyFill = half - 1;
    position = half - 1;
    fraction = 0.0;
}

int FractionalResampler::process (const float* input, int numInput, float* output) noexcept
{
    jassert (design != nullptr && numInput <= maxInput);
    const auto half = design->half;
    const auto rowLength = design->rowLength;
    const auto step = design->step;

    std::memcpy (history.data() + historyFill, input, sizeof (float) * (size_t) numInput);
    historyFill += numInput;

    int written = 0;

    while (position + half < historyFill)
    {
        const auto phase = fraction * numPhases;
        const auto row = juce::jmin (numPhases - 1, (int) phase);
        const auto along = (float) (phase - row);
        const auto* taps = design->kernel.data() + row * rowLength;
        float a = 0.0f, b = 0.0f;
        dotTwo (history.data() + position - half + 1, taps, taps + rowLength, rowLength, a, b);
        output[written++] = a + along * (b - a);

        fraction += step;
        const auto whole = (long long) fraction;
        position += whole;
        fraction -= (double) whole;
    }

    // Keep the inputs the next outputs still need.
    const auto first = (int) (position - half + 1);

    if (first > 0)
    {
        historyFill -= first;
        std::memmove (history.data(), history.data() + first, sizeof (float) * (size_t) juce::jmax (0, historyFill));
        position -= first;
    }

    return written;
}
