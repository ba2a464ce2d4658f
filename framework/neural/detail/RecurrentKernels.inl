// Per-sample recurrent kernels, written once against the lane operations (V, kLanes, vload,
// vfma, ...). NeuralKernels.h includes this file once per instruction set, inside that
// instruction set's namespace, with VANTIC_NN_OP (always inlined helper) and VANTIC_NN_KERNEL
// (out-of-line entry point) carrying the matching target attribute.
//
// Template flags of the entry points:
//   Interp   run the sample-rate correction delay line (false: plain recurrence)
//   VarGain  a conditioning value per sample; false: one value for the whole call, folded into
//            the bias once (fma(gain, wGain, bias) is the same expression either way, so both
//            forms give identical results)
//   Out      evaluate the dense output layer for every step

// tanh x = x P(x^2) / Q(x^2), P and Q of degree 4: a minimax fit of the absolute error on
// [0, 9] (within 3e-7 in float); inputs are clamped to +-9, where tanh is 1 - 3e-8.
VANTIC_NN_OP V vtanh (V x)
{
    x = vmin (vmax (x, vset (-9.0f)), vset (9.0f));
    const V y = vmul (x, x);
    V p = vfma (y, vset (1.290548946e-08f), vset (2.024910553e-05f));
    p = vfma (y, p, vset (3.472082336e-03f));
    p = vfma (y, p, vset (1.336066276e-01f));
    p = vfma (y, p, vset (9.999999078e-01f));
    V q = vfma (y, vset (7.582268277e-07f), vset (3.248356408e-04f));
    q = vfma (y, q, vset (2.578580546e-02f));
    q = vfma (y, q, vset (4.669394565e-01f));
    q = vfma (y, q, vset (1.0f));
    return vdiv (vmul (x, p), q);
}

// sigmoid(a) = (1 + tanh(a / 2)) / 2. The sigmoid gates' weights are stored halved (exact),
// so the kernels hold a / 2 and call this.
VANTIC_NN_OP V vsigmoidOfHalf (V halfA)
{
    return vfma (vset (0.5f), vtanh (halfA), vset (0.5f));
}

// For every row k < N: acc[q * NU + u] += h[k] * rows[k][q * P + (U0 + u) * kLanes ...],
// i.e. the recurrent product for gate blocks q < G, lane groups U0 .. U0 + NU - 1.
template <int G, int NU, int U0, int N, int P>
VANTIC_NN_OP void accumulateGroups (V (&acc)[dim (G * NU)], const float* h, const float (*rows)[dim (G * P)])
{
    for (int k = 0; k < N; ++k)
    {
        const V hk = vset (h[k]);
        const float* row = rows[k] + U0 * kLanes;
#pragma GCC unroll 16
        for (int q = 0; q < G; ++q)
#pragma GCC unroll 16
            for (int u = 0; u < NU; ++u)
                acc[q * NU + u] = vfma (hk, vload (row + q * P + u * kLanes), acc[q * NU + u]);
    }
}

// Lane groups handled per pass over the recurrent kernel: at most kMaxAccumulators / G, so
// the G * NU accumulators stay in registers, with the passes as even as possible.
template <int G, int PV, int U0>
constexpr int groupCount()
{
    constexpr int limit = kMaxAccumulators / G > 0 ? kMaxAccumulators / G : 1;
    constexpr int passes = (PV + limit - 1) / limit;
    constexpr int even = (PV + passes - 1) / passes;
    return even < PV - U0 ? even : PV - U0;
}

// Dense output layer on the raw state of a step: the state made from this step's input, so
// the output belongs to the sample that went in (also while the correction feeds an older,
// interpolated state into the next step).
template <int N>
VANTIC_NN_OP float denseOut (const DenseParams<N>& d, const float* h)
{
    constexpr int PV = DenseParams<N>::P / kLanes;
    V acc = vmul (vload (d.w), vload (h));
#pragma GCC unroll 16
    for (int u = 1; u < PV; ++u)
        acc = vfma (vload (d.w + u * kLanes), vload (h + u * kLanes), acc);
    return vsum (acc) + d.b;
}

// Ends a step: the raw states written to ring[pos] (all S state vectors) become history and
// `cur` receives the state that feeds the next step, interpolated from the two taps.
// Without the correction, cur = raw and the ring slot is reused.
template <bool Interp, int N, int S>
VANTIC_NN_OP void finishStep (RecurrentState<N, S>& st, int& pos, const DelayTaps& taps, V wNear, V wFar)
{
    constexpr int W = S * RecurrentState<N, S>::P;
    if constexpr (Interp)
    {
        const float* nearSlot = st.ring[(pos - taps.nearBack) & (kRingSize - 1)];
        const float* farSlot = st.ring[(pos - taps.farBack) & (kRingSize - 1)];
#pragma GCC unroll 16
        for (int o = 0; o < W; o += kLanes)
            vstore (st.cur + o, vfma (wNear, vload (nearSlot + o), vmul (wFar, vload (farSlot + o))));
        pos = (pos + 1) & (kRingSize - 1);
    }
    else
    {
        const float* raw = st.ring[pos];
#pragma GCC unroll 16
        for (int o = 0; o < W; o += kLanes)
            vstore (st.cur + o, vload (raw + o));
    }
}

// ---------------------------------------------------------------------------------- LSTM

// One pass over the recurrent kernel for the lane groups [U0, U0 + NU) of all four gates,
// then their raw step: c' = f c + i c~, h' = o tanh(c'). The pass for the next groups
// follows, so the activations of one pass overlap the products of the next.
template <int N, bool VarGain, int U0>
VANTIC_NN_OP void lstmGroups (const LstmParams<N>& p, const float* h, const float* c, V x, V g,
                              const float* fold, float* rawH, float* rawC)
{
    constexpr int P = LstmParams<N>::P;
    constexpr int PV = P / kLanes;
    constexpr int NU = groupCount<4, PV, U0>();
    V acc[dim (4 * NU)];
#pragma GCC unroll 16
    for (int q = 0; q < 4; ++q)
#pragma GCC unroll 16
        for (int u = 0; u < NU; ++u)
        {
            const int o = q * P + (U0 + u) * kLanes;
            V b;
            if constexpr (VarGain)
                b = vfma (g, vload (p.wGain + o), vload (p.bias + o));
            else
                b = vload (fold + o);
            acc[q * NU + u] = vfma (x, vload (p.wAudio + o), b);
        }
    accumulateGroups<4, NU, U0, N, P> (acc, h, p.recurrent);
#pragma GCC unroll 16
    for (int u = 0; u < NU; ++u)
    {
        const int o = (U0 + u) * kLanes;
        const V ig = vsigmoidOfHalf (acc[0 * NU + u]);
        const V fg = vsigmoidOfHalf (acc[1 * NU + u]);
        const V cg = vtanh (acc[2 * NU + u]);
        const V og = vsigmoidOfHalf (acc[3 * NU + u]);
        const V cn = vfma (fg, vload (c + o), vmul (ig, cg));
        vstore (rawC + o, cn);
        vstore (rawH + o, vmul (og, vtanh (cn)));
    }
    if constexpr (U0 + NU < PV)
        lstmGroups<N, VarGain, U0 + NU> (p, h, c, x, g, fold, rawH, rawC);
}

template <int N, bool Interp, bool VarGain, bool Out>
VANTIC_NN_KERNEL void lstmRun (const LstmParams<N>& p, RecurrentState<N, 2>& st, const DelayTaps& taps,
                               const DenseParams<N>* dense, const float* audio, const float* gain,
                               float gainConst, float* out, int n)
{
    constexpr int P = LstmParams<N>::P;
    constexpr int C = LstmParams<N>::C;
    static_assert (P % kLanes == 0, "gate blocks must be whole vectors");
    alignas (64) float fold[dim (VarGain ? kLanes : C)];
    if constexpr (! VarGain)
    {
        const V g = vset (gainConst);
        for (int o = 0; o < C; o += kLanes)
            vstore (fold + o, vfma (g, vload (p.wGain + o), vload (p.bias + o)));
    }

    const float* const h = st.cur;
    const float* const c = st.cur + P;
    int pos = st.pos;
    const V wNear = vset (taps.wNear);
    const V wFar = vset (taps.wFar);

    for (int s = 0; s < n; ++s)
    {
        const V x = vset (audio[s]);
        V g = vzero();
        if constexpr (VarGain)
            g = vset (gain[s]);

        float* const raw = st.ring[pos];
        lstmGroups<N, VarGain, 0> (p, h, c, x, g, fold, raw, raw + P);
        finishStep<Interp> (st, pos, taps, wNear, wFar);

        if constexpr (Out)
            out[s] = denseOut<N> (*dense, raw);
    }
    st.pos = pos;
}

// ----------------------------------------------------------------------------------- GRU

// One pass for the lane groups [U0, U0 + NU) of the z, r and h gates, then their raw step:
// h~ = tanh(input part + r * (recurrent part + recurrent bias)), h' = (1 - z) h~ + z h.
template <int N, bool VarGain, int U0>
VANTIC_NN_OP void gruGroups (const GruParams<N>& p, const float* h, V x, V g, const float* fold, float* rawH)
{
    constexpr int P = GruParams<N>::P;
    constexpr int PV = P / kLanes;
    constexpr int NU = groupCount<3, PV, U0>();
    V acc[dim (3 * NU)];
#pragma GCC unroll 16
    for (int q = 0; q < 2; ++q)
#pragma GCC unroll 16
        for (int u = 0; u < NU; ++u)
        {
            const int o = q * P + (U0 + u) * kLanes;
            V b;
            if constexpr (VarGain)
                b = vfma (g, vload (p.wGain + o), vload (p.biasIn + o));
            else
                b = vload (fold + o);
            acc[q * NU + u] = vfma (x, vload (p.wAudio + o), b);
        }
#pragma GCC unroll 16
    for (int u = 0; u < NU; ++u)
        acc[2 * NU + u] = vload (p.biasRecH + (U0 + u) * kLanes);
    accumulateGroups<3, NU, U0, N, P> (acc, h, p.recurrent);
#pragma GCC unroll 16
    for (int u = 0; u < NU; ++u)
    {
        const int o = (U0 + u) * kLanes;
        const int oh = 2 * P + o;
        const V z = vsigmoidOfHalf (acc[0 * NU + u]);
        const V r = vsigmoidOfHalf (acc[1 * NU + u]);
        V b;
        if constexpr (VarGain)
            b = vfma (g, vload (p.wGain + oh), vload (p.biasIn + oh));
        else
            b = vload (fold + oh);
        const V xh = vfma (x, vload (p.wAudio + oh), b);
        const V cand = vtanh (vfma (r, acc[2 * NU + u], xh));
        vstore (rawH + o, vfma (z, vsub (vload (h + o), cand), cand));
    }
    if constexpr (U0 + NU < PV)
        gruGroups<N, VarGain, U0 + NU> (p, h, x, g, fold, rawH);
}

template <int N, bool Interp, bool VarGain, bool Out>
VANTIC_NN_KERNEL void gruRun (const GruParams<N>& p, RecurrentState<N, 1>& st, const DelayTaps& taps,
                              const DenseParams<N>* dense, const float* audio, const float* gain,
                              float gainConst, float* out, int n)
{
    constexpr int C = GruParams<N>::C;
    static_assert (GruParams<N>::P % kLanes == 0, "gate blocks must be whole vectors");
    alignas (64) float fold[dim (VarGain ? kLanes : C)];
    if constexpr (! VarGain)
    {
        const V g = vset (gainConst);
        for (int o = 0; o < C; o += kLanes)
            vstore (fold + o, vfma (g, vload (p.wGain + o), vload (p.biasIn + o)));
    }

    const float* const h = st.cur;
    int pos = st.pos;
    const V wNear = vset (taps.wNear);
    const V wFar = vset (taps.wFar);

    for (int s = 0; s < n; ++s)
    {
        const V x = vset (audio[s]);
        V g = vzero();
        if constexpr (VarGain)
            g = vset (gain[s]);

        float* const raw = st.ring[pos];
        gruGroups<N, VarGain, 0> (p, h, x, g, fold, raw);
        finishStep<Interp> (st, pos, taps, wNear, wFar);

        if constexpr (Out)
            out[s] = denseOut<N> (*dense, raw);
    }
    st.pos = pos;
}
