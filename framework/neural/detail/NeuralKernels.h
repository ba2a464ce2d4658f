#pragma once

// Stamps out the recurrent kernels once per instruction set:
//   kernels_base  for the instruction set the translation unit is compiled for (SSE2 on a
//                 plain x86-64 build), usable on every x86-64 processor
//   kernels_avx2  AVX2 + FMA through the target attribute; only called after
//                 cpuSupports(Isa::avx2) said yes
//   kernels_avx512  AVX-512F, likewise; used for unit counts whose padded width is a
//                 multiple of 16 (16, 32, 48, 64, ...), the others run the AVX2 kernels
// No compiler flag is needed for either.

#include <immintrin.h>

#include "framework/neural/detail/NeuralParams.h"

VANTIC_NN_BEGIN
namespace detail
{
    namespace kernels_base
    {
#define VANTIC_NN_OP inline __attribute__ ((always_inline))
#define VANTIC_NN_KERNEL __attribute__ ((noinline))
#include "framework/neural/detail/SimdSse2.inl"
#include "framework/neural/detail/RecurrentKernels.inl"
#undef VANTIC_NN_OP
#undef VANTIC_NN_KERNEL
    } // namespace kernels_base

    namespace kernels_avx2
    {
#define VANTIC_NN_OP inline __attribute__ ((always_inline, target ("avx2,fma")))
#define VANTIC_NN_KERNEL __attribute__ ((noinline, target ("avx2,fma")))
#include "framework/neural/detail/SimdAvx2.inl"
#include "framework/neural/detail/RecurrentKernels.inl"
#undef VANTIC_NN_OP
#undef VANTIC_NN_KERNEL
    } // namespace kernels_avx2

    namespace kernels_avx512
    {
#define VANTIC_NN_OP inline __attribute__ ((always_inline, target ("avx512f,avx2,fma")))
#define VANTIC_NN_KERNEL __attribute__ ((noinline, target ("avx512f,avx2,fma")))
#include "framework/neural/detail/SimdAvx512.inl"
#include "framework/neural/detail/RecurrentKernels.inl"
#undef VANTIC_NN_OP
#undef VANTIC_NN_KERNEL
    } // namespace kernels_avx512
} // namespace detail
VANTIC_NN_END
