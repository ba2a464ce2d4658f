// Lane operations for AVX2 with FMA (eight lanes).
// Included by NeuralKernels.h inside the kernel namespace of this instruction set;
// VANTIC_NN_OP is defined by the includer and carries target("avx2,fma").

inline constexpr int kLanes = 8;
inline constexpr int kMaxAccumulators = 12; // accumulator vectors kept in registers per pass

using V = __m256;

VANTIC_NN_OP V vload (const float* p) { return _mm256_loadu_ps (p); }
VANTIC_NN_OP void vstore (float* p, V v) { _mm256_storeu_ps (p, v); }
VANTIC_NN_OP V vset (float x) { return _mm256_set1_ps (x); }
VANTIC_NN_OP V vzero() { return _mm256_setzero_ps(); }
VANTIC_NN_OP V vadd (V a, V b) { return _mm256_add_ps (a, b); }
VANTIC_NN_OP V vsub (V a, V b) { return _mm256_sub_ps (a, b); }
VANTIC_NN_OP V vmul (V a, V b) { return _mm256_mul_ps (a, b); }
VANTIC_NN_OP V vmin (V a, V b) { return _mm256_min_ps (a, b); }
VANTIC_NN_OP V vmax (V a, V b) { return _mm256_max_ps (a, b); }

// a * b + c with one rounding
VANTIC_NN_OP V vfma (V a, V b, V c) { return _mm256_fmadd_ps (a, b, c); }

VANTIC_NN_OP V vdiv (V a, V b) { return _mm256_div_ps (a, b); }

VANTIC_NN_OP float vsum (V v)
{
    __m128 s = _mm_add_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
    s = _mm_add_ps (s, _mm_movehl_ps (s, s));
    s = _mm_add_ss (s, _mm_shuffle_ps (s, s, 1));
    return _mm_cvtss_f32 (s);
}
