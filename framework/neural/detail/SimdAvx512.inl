// Lane operations for AVX-512F (sixteen lanes).
// Included by NeuralKernels.h inside the kernel namespace of this instruction set;
// VANTIC_NN_OP is defined by the includer and carries target("avx512f").

inline constexpr int kLanes = 16;
inline constexpr int kMaxAccumulators = 16; // accumulator vectors kept in registers per pass

using V = __m512;

VANTIC_NN_OP V vload (const float* p) { return _mm512_loadu_ps (p); }
VANTIC_NN_OP void vstore (float* p, V v) { _mm512_storeu_ps (p, v); }
VANTIC_NN_OP V vset (float x) { return _mm512_set1_ps (x); }
VANTIC_NN_OP V vzero() { return _mm512_setzero_ps(); }
VANTIC_NN_OP V vadd (V a, V b) { return _mm512_add_ps (a, b); }
VANTIC_NN_OP V vsub (V a, V b) { return _mm512_sub_ps (a, b); }
VANTIC_NN_OP V vmul (V a, V b) { return _mm512_mul_ps (a, b); }
// (masked forms with all lanes set: the plain ones trip a false uninitialised-value warning in GCC 12)
VANTIC_NN_OP V vmin (V a, V b) { return _mm512_mask_min_ps (a, static_cast<__mmask16> (0xFFFF), a, b); }
VANTIC_NN_OP V vmax (V a, V b) { return _mm512_mask_max_ps (a, static_cast<__mmask16> (0xFFFF), a, b); }

// a * b + c with one rounding
VANTIC_NN_OP V vfma (V a, V b, V c) { return _mm512_fmadd_ps (a, b, c); }

VANTIC_NN_OP V vdiv (V a, V b) { return _mm512_div_ps (a, b); }

// (through memory: GCC 12's 512-to-256-bit extracts trip a false uninitialised-value warning;
// the dense output is off the recurrence's critical path)
VANTIC_NN_OP float vsum (V v)
{
    alignas (64) float t[16];
    _mm512_store_ps (t, v);
    const __m256 s8 = _mm256_add_ps (_mm256_load_ps (t), _mm256_load_ps (t + 8));
    __m128 s = _mm_add_ps (_mm256_castps256_ps128 (s8), _mm256_extractf128_ps (s8, 1));
    s = _mm_add_ps (s, _mm_movehl_ps (s, s));
    s = _mm_add_ss (s, _mm_shuffle_ps (s, s, 1));
    return _mm_cvtss_f32 (s);
}
