#pragma once

// Fixed-size weight and state blocks of the recurrent layers. Plain, trivially copyable
// structs: swapping a model on the audio thread is a copy of one of these.

#include <cmath>
#include <cstddef>

#include "framework/neural/detail/NeuralConfig.h"

VANTIC_NN_BEGIN

/** Largest sample-rate correction delay, in steps (15 x 44.1 kHz = 661.5 kHz). */
inline constexpr int kMaxDelaySteps = 15;

namespace detail
{
    // Every gate block is padded to a multiple of eight floats, so that a vector never spans two
    // gates; the padding weights stay zero, which keeps the padded state lanes at exactly zero.
    inline constexpr int kPadFloats = 8;

    constexpr int paddedUnits (int units)
    {
        return (units + kPadFloats - 1) / kPadFloats * kPadFloats;
    }

    // Array extent from an int constant
    constexpr std::size_t dim (int n)
    {
        return static_cast<std::size_t> (n);
    }

    // Raw states of the most recent steps (a power of two above kMaxDelaySteps).
    inline constexpr int kRingSize = 16;
    static_assert (kRingSize > kMaxDelaySteps && (kRingSize & (kRingSize - 1)) == 0);

    // Gate columns: i, f, c, o blocks of P floats each. wAudio and wGain are the two input-kernel
    // rows, recurrent[k] the recurrent-kernel row of unit k.
    template <int N>
    struct LstmParams
    {
        static constexpr int P = paddedUnits (N);
        static constexpr int C = 4 * P;
        alignas (64) float wAudio[dim (C)];
        alignas (64) float wGain[dim (C)];
        alignas (64) float bias[dim (C)];
        alignas (64) float recurrent[dim (N)][dim (C)];
    };

    // Gate columns: z, r, h blocks of P floats each. For z and r, biasIn holds the input bias
    // plus the recurrent bias; for h it holds the input bias alone and biasRecH the recurrent
    // bias, which sits inside the reset gate's product.
    template <int N>
    struct GruParams
    {
        static constexpr int P = paddedUnits (N);
        static constexpr int C = 3 * P;
        alignas (64) float wAudio[dim (C)];
        alignas (64) float wGain[dim (C)];
        alignas (64) float biasIn[dim (C)];
        alignas (64) float biasRecH[dim (P)];
        alignas (64) float recurrent[dim (N)][dim (C)];
    };

    template <int N>
    struct DenseParams
    {
        static constexpr int P = paddedUnits (N);
        alignas (64) float w[dim (P)];
        float b;
    };

    // S state vectors per step (LSTM: h then c; GRU: h). `cur` is the state that feeds the next
    // step (after the sample-rate correction); `ring` holds the raw states of the last steps.
    template <int N, int S>
    struct RecurrentState
    {
        static constexpr int P = paddedUnits (N);
        alignas (64) float cur[dim (S * P)];
        alignas (64) float ring[kRingSize][dim (S * P)];
        int pos; // ring slot the next raw state goes to
    };

    // Taps of the correction delay line: the state fed forward is
    //   wNear * raw[newest - nearBack] + wFar * raw[newest - farBack].
    struct DelayTaps
    {
        int nearBack = 0;
        int farBack = 1;
        float wNear = 1.0f;
        float wFar = 0.0f;
        bool interpolate = false; // false: plain recurrence (delay exactly 1)
        float delay = 1.0f;       // the delay in steps after clamping
    };

    inline DelayTaps makeDelayTaps (float delaySteps) noexcept
    {
        float d = delaySteps;
        if (! (d >= 1.0f)) // also NaN
            d = 1.0f;
        if (d > static_cast<float> (kMaxDelaySteps))
            d = static_cast<float> (kMaxDelaySteps);

        const float whole = std::floor (d);
        const float frac = d - whole; // exact in float
        const int D = static_cast<int> (whole);

        DelayTaps t;
        t.nearBack = D - 1;
        t.farBack = D;
        t.wNear = 1.0f - frac;
        t.wFar = frac;
        t.interpolate = D > 1 || frac > 0.0f;
        t.delay = d;
        return t;
    }
} // namespace detail

VANTIC_NN_END
