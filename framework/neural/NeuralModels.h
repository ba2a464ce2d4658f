#pragma once

// Compile-time recurrent networks for the neural gain stage: LSTM and GRU layers with two
// inputs (audio sample, conditioning gain 0..1) and N units, a dense layer N -> 1 without
// activation, and the one-layer model built from them.
//
// Layer equations (exchange layout: gate blocks side by side, sigmoid gates, tanh):
//   LSTM, gates i, f, c, o:   a = Wx * [x, g] + b + U * h
//     i = sig(a_i)  f = sig(a_f)  c~ = tanh(a_c)  o = sig(a_o)
//     c' = f * c + i * c~       h' = o * tanh(c')
//   GRU (reset gate after the recurrent product), gates z, r, h:
//     z = sig(Wx_z [x, g] + bi_z + U_z h + br_z)
//     r = sig(Wx_r [x, g] + bi_r + U_r h + br_r)
//     h~ = tanh(Wx_h [x, g] + bi_h + r * (U_h h + br_h))
//     h' = (1 - z) * h~ + z * h
//   Dense: y = w . h + b
//
// Sample-rate correction (linear interpolation)
// ---------------------------------------------
// A model trained at 44.1 kHz and run at rate R is stepped with its recurrence stretched to
// d = max(R / 44100, 1) steps: prepare(d). With D = floor(d) and fr = d - D:
//
//   Step n computes a raw state s[n] from the state z[n-1] that was fed into it: for the LSTM
//   s[n] = (h'[n], c'[n]) with c'[n] = f * zc[n-1] + i * c~ and h'[n] = o * tanh(c'[n]) (the
//   raw h' is made from the raw c', not from an interpolated one); for the GRU s[n] = h'[n].
//   s[n] enters a delay line. The state fed into step n + 1 is the raw state taken d steps
//   before that step, i.e. at time n + 1 - d, interpolated linearly between its two whole-step
//   neighbours:
//
//       z[n] = (1 - fr) * s[n + 1 - D] + fr * s[n - D]        (s[k] = 0 for k < 0 after reset)
//
//   For the LSTM, h and c each have their own delay line and both are interpolated with these
//   same two weights: the next step starts from (zh[n], zc[n]); zh[n] is not recomputed from
//   zc[n].
//
//   The dense layer reads the raw h'[n] (GRU: s[n]) as the output of step n: the state made
//   from the input of step n. Only the recurrence is stretched; the output stays aligned with
//   the input at every rate, so a model adds no latency and its output can be summed with the
//   input sample it was made from. (Reading the fed-forward zh[n] instead would delay the
//   output by d - 1 samples: one at 88.2 and about 1.2 at 96 kHz, three at 176.4 and about
//   3.4 at 192 kHz.)
//
//   44.1 kHz (d = 1):          z[n] = s[n], the plain recurrence
//   48 kHz (d = 1.08844):      z[n] = 0.91156 s[n]   + 0.08844 s[n-1]
//   88.2 kHz (d = 2):          z[n] = s[n-1]
//   96 kHz (d = 2.17687):      z[n] = 0.82313 s[n-1] + 0.17687 s[n-2]
//
// d is clamped to [1, kMaxDelaySteps]; prepare resets the state. reset() clears the state and
// the delay lines and keeps the weights and the delay.
//
// Real-time use: forward/process allocate nothing and make no virtual calls. The instruction
// set (SSE2, AVX2+FMA or AVX-512) is chosen at construction and tested once per call.
// setWeights and setParams only copy into fixed arrays.
//
// Compiled layout (Params): every gate block padded to a multiple of 8 units with zeros, and
// the sigmoid gates' columns halved (exact), since the kernels take sigmoid(a) as
// (1 + tanh(a / 2)) / 2.

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "framework/neural/NeuralCpu.h"
#include "framework/neural/NeuralWeights.h"
#include "framework/neural/detail/NeuralKernels.h"

VANTIC_NN_BEGIN

namespace detail
{
    template <int N>
    struct LstmTraits
    {
        static constexpr int units = N;
        static constexpr LayerType type = LayerType::lstm;
        using Params = LstmParams<N>;
        using State = RecurrentState<N, 2>;

        template <bool Interp, bool VarGain, bool Out, class... A>
        static void runBase (A&&... a) noexcept
        {
            kernels_base::lstmRun<N, Interp, VarGain, Out> (a...);
        }
        template <bool Interp, bool VarGain, bool Out, class... A>
        static void runAvx2 (A&&... a) noexcept
        {
            kernels_avx2::lstmRun<N, Interp, VarGain, Out> (a...);
        }
        template <bool Interp, bool VarGain, bool Out, class... A>
        static void runAvx512 (A&&... a) noexcept
        {
            kernels_avx512::lstmRun<N, Interp, VarGain, Out> (a...);
        }

        // Exchange layout -> padded gate blocks, sigmoid-gate columns halved (exact; the kernels
        // take sigmoid(a) as (1 + tanh(a / 2)) / 2). `w` must fit (type, units, sizes).
        static void pack (const ModelWeights& w, Params& p) noexcept
        {
            constexpr std::size_t P = Params::P;
            constexpr std::size_t n = N;
            constexpr std::size_t K = 4 * n; // source columns
            for (std::size_t q = 0; q < 4; ++q)
            {
                const float scale = q == 2 ? 1.0f : 0.5f; // i, f, o: sigmoid gates
                for (std::size_t j = 0; j < P; ++j)
                {
                    const std::size_t d = q * P + j;
                    const std::size_t s = q * n + j;
                    const bool used = j < n;
                    p.wAudio[d] = used ? scale * w.kernel[s] : 0.0f;
                    p.wGain[d] = used ? scale * w.kernel[K + s] : 0.0f;
                    p.bias[d] = used ? scale * w.bias[s] : 0.0f;
                }
            }
            for (std::size_t k = 0; k < n; ++k)
                for (std::size_t q = 0; q < 4; ++q)
                {
                    const float scale = q == 2 ? 1.0f : 0.5f;
                    for (std::size_t j = 0; j < P; ++j)
                        p.recurrent[k][q * P + j] = j < n ? scale * w.recurrent[k * K + q * n + j] : 0.0f;
                }
        }
    };

    template <int N>
    struct GruTraits
    {
        static constexpr int units = N;
        static constexpr LayerType type = LayerType::gru;
        using Params = GruParams<N>;
        using State = RecurrentState<N, 1>;

        template <bool Interp, bool VarGain, bool Out, class... A>
        static void runBase (A&&... a) noexcept
        {
            kernels_base::gruRun<N, Interp, VarGain, Out> (a...);
        }
        template <bool Interp, bool VarGain, bool Out, class... A>
        static void runAvx2 (A&&... a) noexcept
        {
            kernels_avx2::gruRun<N, Interp, VarGain, Out> (a...);
        }
        template <bool Interp, bool VarGain, bool Out, class... A>
        static void runAvx512 (A&&... a) noexcept
        {
            kernels_avx512::gruRun<N, Interp, VarGain, Out> (a...);
        }

        // Exchange layout -> padded gate blocks; z and r columns halved as for the LSTM, their two
        // biases added. `w` must fit (type, units, sizes).
        static void pack (const ModelWeights& w, Params& p) noexcept
        {
            constexpr std::size_t P = Params::P;
            constexpr std::size_t n = N;
            constexpr std::size_t K = 3 * n;
            const float* biasIn = w.bias.data();
            const float* biasRec = w.bias.data() + K;
            for (std::size_t q = 0; q < 3; ++q)
            {
                const float scale = q == 2 ? 1.0f : 0.5f; // z, r: sigmoid gates
                for (std::size_t j = 0; j < P; ++j)
                {
                    const std::size_t d = q * P + j;
                    const std::size_t s = q * n + j;
                    const bool used = j < n;
                    p.wAudio[d] = used ? scale * w.kernel[s] : 0.0f;
                    p.wGain[d] = used ? scale * w.kernel[K + s] : 0.0f;
                    if (q < 2)
                        p.biasIn[d] = used ? scale * (biasIn[s] + biasRec[s]) : 0.0f;
                    else
                    {
                        p.biasIn[d] = used ? biasIn[s] : 0.0f;
                        p.biasRecH[j] = used ? biasRec[s] : 0.0f;
                    }
                }
            }
            for (std::size_t k = 0; k < n; ++k)
                for (std::size_t q = 0; q < 3; ++q)
                {
                    const float scale = q == 2 ? 1.0f : 0.5f;
                    for (std::size_t j = 0; j < P; ++j)
                        p.recurrent[k][q * P + j] = j < n ? scale * w.recurrent[k * K + q * n + j] : 0.0f;
                }
        }
    };
} // namespace detail

template <class Recurrent>
class Model1L;

/** Dense layer N -> 1, no activation. */
template <int N>
class Dense
{
public:
    static constexpr int inputs = N;
    static constexpr int outputs = 1;
    using Params = detail::DenseParams<N>;

    Dense() noexcept { std::memset (&params_, 0, sizeof params_); }

    float forward (const float* in) const noexcept
    {
        float acc = 0.0f;
        for (int k = 0; k < N; ++k)
            acc += params_.w[k] * in[k];
        return acc + params_.b;
    }

    const Params& params() const noexcept { return params_; }
    void setParams (const Params& p) noexcept { params_ = p; }

    static void pack (const ModelWeights& w, Params& p) noexcept
    {
        for (std::size_t j = 0; j < static_cast<std::size_t> (Params::P); ++j)
            p.w[j] = j < static_cast<std::size_t> (N) ? w.denseKernel[j] : 0.0f;
        p.b = w.denseBias;
    }

private:
    template <class>
    friend class Model1L;
    Params params_;
};

namespace detail
{
    /** Recurrent layer with 2 inputs and T::units units (see the top of this file). */
    template <class T>
    class RecurrentLayer
    {
    public:
        static constexpr int inputs = 2;
        static constexpr int units = T::units;
        static constexpr LayerType type = T::type;
        using Params = typename T::Params;
        using State = typename T::State;
        static constexpr int paddedUnits = State::P;

        static_assert (std::is_trivially_copyable_v<Params> && std::is_trivially_copyable_v<State>);

        RecurrentLayer() noexcept : isa_ (bestIsa())
        {
            std::memset (&params_, 0, sizeof params_);
            reset();
        }

        /** Sets the sample-rate correction delay d (steps, clamped to [1, kMaxDelaySteps]) and resets. */
        void prepare (float delaySteps) noexcept
        {
            taps_ = makeDelayTaps (delaySteps);
            reset();
        }

        float delay() const noexcept { return taps_.delay; }

        /** Clears the state and the delay line; keeps weights and delay. */
        void reset() noexcept { std::memset (&state_, 0, sizeof state_); }

        /** One step on {audio, gain}; outputs() then holds the state the next layer reads. */
        void forward (const float* in2) noexcept { run<true, false> (nullptr, in2, in2 + 1, 0.0f, nullptr, 1); }

        /** Hidden state made by the last step (units values): the layer's output for that step's
        input, before the sample-rate correction (see the top of this file). */
        const float* outputs() const noexcept { return lastRaw(); }

        /** LSTM cell state made by the last step; GRU: same as outputs(). */
        const float* cellState() const noexcept { return lastRaw() + (State::P * (type == LayerType::lstm ? 1 : 0)); }

        /** Weights in the compiled layout (see the top of this file). */
        const Params& params() const noexcept { return params_; }
        void setParams (const Params& p) noexcept { params_ = p; }

        /** Exchange layout -> compiled layout; `w` must fit this layer (type, units, sizes). */
        static void packParams (const ModelWeights& w, Params& p) noexcept { T::pack (w, p); }

        /** Uses `isa` when this processor supports it, else the best supported one below it. */
        void setIsa (Isa isa) noexcept
        {
            while (isa != Isa::sse2 && ! cpuSupports (isa))
                isa = static_cast<Isa> (static_cast<int> (isa) - 1);
            isa_ = isa;
        }
        Isa isa() const noexcept { return isa_; }

        /** Runs n steps. VarGain: gain[i] per step, else gainConst for all. With Out, writes the
        dense layer's output of each step to out[i]. */
        template <bool VarGain, bool Out>
        void run (const DenseParams<units>* dense, const float* audio, const float* gain, float gainConst,
                  float* out, int n) noexcept
        {
            if (n <= 0)
                return;
            if constexpr (State::P % 16 == 0)
            {
                if (isa_ == Isa::avx512)
                {
                    if (taps_.interpolate)
                        T::template runAvx512<true, VarGain, Out> (params_, state_, taps_, dense, audio, gain, gainConst, out, n);
                    else
                        T::template runAvx512<false, VarGain, Out> (params_, state_, taps_, dense, audio, gain, gainConst, out, n);
                    return;
                }
            }
            if (isa_ != Isa::sse2) // AVX2, or AVX-512 for widths that are not whole 16-lane vectors
            {
                if (taps_.interpolate)
                    T::template runAvx2<true, VarGain, Out> (params_, state_, taps_, dense, audio, gain, gainConst, out, n);
                else
                    T::template runAvx2<false, VarGain, Out> (params_, state_, taps_, dense, audio, gain, gainConst, out, n);
            }
            else
            {
                if (taps_.interpolate)
                    T::template runBase<true, VarGain, Out> (params_, state_, taps_, dense, audio, gain, gainConst, out, n);
                else
                    T::template runBase<false, VarGain, Out> (params_, state_, taps_, dense, audio, gain, gainConst, out, n);
            }
        }

    private:
        template <class>
        friend class vantic::nn::Model1L;

        // The ring slot of the last step: with the correction the write position has moved on
        // past it, without it the slot is reused and stays put.
        const float* lastRaw() const noexcept
        {
            return state_.ring[taps_.interpolate ? (state_.pos - 1) & (kRingSize - 1) : state_.pos];
        }

        Params params_;
        State state_;
        DelayTaps taps_;
        Isa isa_;
    };
} // namespace detail

/** LSTM layer, 2 inputs, N units. */
template <int N>
class Lstm final : public detail::RecurrentLayer<detail::LstmTraits<N>>
{
};

/** GRU layer (reset gate after the recurrent product), 2 inputs, N units. */
template <int N>
class Gru final : public detail::RecurrentLayer<detail::GruTraits<N>>
{
};

/** Recurrent layer followed by a dense layer to one output. Input 0 is the audio sample,
    input 1 the conditioning gain. */
template <class Recurrent>
class Model1L
{
public:
    static constexpr int inputs = 2;
    static constexpr int units = Recurrent::units;
    static constexpr LayerType type = Recurrent::type;

    /** All weights in the compiled layout: what a model swap copies. */
    struct Params
    {
        typename Recurrent::Params recurrent;
        typename Dense<units>::Params dense;
    };

    void prepare (float delaySteps) noexcept { rec_.prepare (delaySteps); }
    float delay() const noexcept { return rec_.delay(); }
    void reset() noexcept { rec_.reset(); }

    /** One sample: in2[0] audio, in2[1] conditioning gain. */
    float forward (const float* in2) noexcept
    {
        float y = 0.0f;
        rec_.template run<true, true> (&dense_.params_, in2, in2 + 1, 0.0f, &y, 1);
        return y;
    }

    /** n samples with a gain per sample. out may alias audio. */
    void process (const float* audio, const float* gain, float* out, int n) noexcept
    {
        rec_.template run<true, true> (&dense_.params_, audio, gain, 0.0f, out, n);
    }

    /** n samples at one gain (folded into the bias once; same result as a constant gain array). */
    void process (const float* audio, float gain, float* out, int n) noexcept
    {
        rec_.template run<false, true> (&dense_.params_, audio, nullptr, gain, out, n);
    }

    /** True when `w` is a model of this type and size with consistent arrays. */
    static bool fits (const ModelWeights& w) noexcept
    {
        return w.type == type && w.units == units && w.isConsistent();
    }

    /** Applies weights read from a model file. No allocation. Returns false, changing
        nothing, when they do not fit this model. The state is kept (call reset). */
    bool setWeights (const ModelWeights& w) noexcept
    {
        if (! fits (w))
            return false;
        Recurrent::packParams (w, rec_.params_);
        Dense<units>::pack (w, dense_.params_);
        return true;
    }

    /** Converts fitting weights to the compiled layout (for setParams). */
    static bool pack (const ModelWeights& w, Params& p) noexcept
    {
        if (! fits (w))
            return false;
        Recurrent::packParams (w, p.recurrent);
        Dense<units>::pack (w, p.dense);
        return true;
    }

    /** Plain copy of ready weights: the audio-thread part of a model swap. */
    void setParams (const Params& p) noexcept
    {
        rec_.setParams (p.recurrent);
        dense_.setParams (p.dense);
    }

    void getParams (Params& p) const noexcept
    {
        p.recurrent = rec_.params();
        p.dense = dense_.params();
    }

    void setIsa (Isa isa) noexcept { rec_.setIsa (isa); }
    Isa isa() const noexcept { return rec_.isa(); }

    Recurrent& recurrent() noexcept { return rec_; }
    const Recurrent& recurrent() const noexcept { return rec_; }
    const Dense<units>& dense() const noexcept { return dense_; }

private:
    Recurrent rec_;
    Dense<units> dense_;
};

template <int N>
using LstmModel = Model1L<Lstm<N>>;

template <int N>
using GruModel = Model1L<Gru<N>>;

VANTIC_NN_END
