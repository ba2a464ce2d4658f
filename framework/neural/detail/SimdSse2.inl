// Lane operations for the x86-64 baseline (SSE2, four lanes, no FMA).
// Included by NeuralKernels.h inside the kernel namespace of this instruction set;
// VANTIC_NN_OP is defined by the includer.

inline constexpr int kLanes = 4;
inline constexpr int kMaxAccumulators = 12; // accumulator vectors kept in registers per pass

using V = __m128;

VANTIC_NN_OP V vload (const float* p) { return _mm_loadu_ps (p); }
VANTIC_NN_OP void vstore (float* p, V v) { _mm_storeu_ps (p, v); }
VANTIC_NN_OP V vset (float x) { return _mm_set1_ps (x); }
VANTIC_NN_OP V vzero() { return _mm_setzero_ps(); }
VANTIC_NN_OP V vadd (V a, V b) { return _mm_add_ps (a, b); }
VANTIC_NN_OP V vsub (V a, V b) { return _mm_sub_ps (a, b); }
VANTIC_NN_OP V vmul (V a, V b) { return _mm_mul_ps (a, b); }
VANTIC_NN_OP V vmin (V a, V b) { return _mm_min_ps (a, b); }
VANTIC_NN_OP V vmax (V a, V b) { return _mm_max_ps (a, b); }

// a * b + c (two roundings here; one with FMA)
VANTIC_NN_OP V vfma (V a, V b, V c) { return _mm_add_ps (_mm_mul_ps (a, b), c); }

VANTIC_NN_OP V vdiv (V a, V b) { return _mm_div_ps (a, b); }

VANTIC_NN_OP float vsum (V v)
{
    V s = _mm_add_ps (v, _mm_movehl_ps (v, v));
    s = _mm_add_ss (s, _mm_shuffle_ps (s, s, 1));
    return _mm_cvtss_f32 (s);
}
