#pragma once

// Build configuration shared by every header of the neural inference.
//
// The kernels are compiled twice in each translation unit that includes them: once for the
// instruction set the unit is built for (x86-64 baseline, SSE2) and once for AVX2 with FMA,
// chosen at run time. All of it lives in an inline namespace whose name depends on the
// instruction-set flags of the translation unit, so that a unit built with, say, -mavx2
// can never lend its copy of an inline function to a unit built for the baseline (the
// linker would otherwise be free to pick either copy).

#if ! (defined(__x86_64__) || defined(__i386__))
#error "vantic::nn: the kernels are written for x86 processors"
#endif
#if ! (defined(__GNUC__) || defined(__clang__))
#error "vantic::nn: needs GCC or Clang (function target attributes)"
#endif

#if defined(__AVX512F__)
#define VANTIC_NN_ABI abi_avx512
#elif defined(__AVX2__)
#define VANTIC_NN_ABI abi_avx2
#elif defined(__AVX__)
#define VANTIC_NN_ABI abi_avx
#elif defined(__SSE4_1__)
#define VANTIC_NN_ABI abi_sse41
#elif defined(__SSSE3__)
#define VANTIC_NN_ABI abi_ssse3
#else
#define VANTIC_NN_ABI abi_sse2
#endif

#define VANTIC_NN_BEGIN \
    namespace vantic::nn \
    { \
        inline namespace VANTIC_NN_ABI \
        {
#define VANTIC_NN_END \
    } \
    }
