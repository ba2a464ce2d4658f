#pragma once

// Run-time choice of the instruction set the recurrent kernels use.

#include "framework/neural/detail/NeuralConfig.h"

VANTIC_NN_BEGIN

enum class Isa : int {
    sse2 = 0,  // x86-64 baseline, four lanes
    avx2 = 1,  // AVX2 with FMA, eight lanes
    avx512 = 2 // AVX-512F, sixteen lanes (AVX2 for unit counts that do not fill them)
};

/** True when this processor (and its operating system) can run kernels built for `isa`. */
inline bool cpuSupports (Isa isa) noexcept
{
    // Evaluated once; __builtin_cpu_supports also checks that the OS saves the vector registers.
    static const bool hasAvx2Fma = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }();
    static const bool hasAvx512 = [] {
        __builtin_cpu_init();
        return hasAvx2Fma && __builtin_cpu_supports ("avx512f");
    }();
    switch (isa)
    {
        case Isa::sse2:
            return true;
        case Isa::avx2:
            return hasAvx2Fma;
        case Isa::avx512:
            return hasAvx512;
    }
    return false;
}

/** True when AVX-512 is worth using by default: processors that also have the AVX-512 VBMI
    extension (Ice Lake and later, Zen 4 and later) run 512-bit arithmetic without the heavy
    clock reduction of the first AVX-512 generations, which would slow the whole core. */
inline bool cpuPrefersAvx512() noexcept
{
    static const bool prefer = [] {
        __builtin_cpu_init();
        return cpuSupports (Isa::avx512) && __builtin_cpu_supports ("avx512vbmi");
    }();
    return prefer;
}

/** The instruction set models use by default on this processor. */
inline Isa bestIsa() noexcept
{
    if (cpuPrefersAvx512())
        return Isa::avx512;
    return cpuSupports (Isa::avx2) ? Isa::avx2 : Isa::sse2;
}

inline const char* isaName (Isa isa) noexcept
{
    switch (isa)
    {
        case Isa::sse2:
            return "sse2";
        case Isa::avx2:
            return "avx2+fma";
        case Isa::avx512:
            return "avx512";
    }
    return "?";
}

VANTIC_NN_END
