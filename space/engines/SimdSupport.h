#pragma once

// The engine's vector code uses SSE2 (part of every x86-64 processor) everywhere, and on
// x86-64 processors that have AVX2 a wider form of its busiest loops, compiled in a
// translation unit of its own and chosen once when the engine is prepared. Elsewhere the
// same arithmetic runs as plain scalar code. Every path gives identical results bit for bit.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #include <emmintrin.h>
    #define BRISQUEL_SPACE_SSE2 1
#else
    #define BRISQUEL_SPACE_SSE2 0
#endif

// Set by the build where the AVX2 unit is compiled in (x86-64 with GCC or Clang).
#ifndef BRISQUEL_SPACE_AVX2
    #define BRISQUEL_SPACE_AVX2 0
#endif

namespace brisquel::space::engines
{
/** The instruction sets the engine's kernels come in. */
enum class VectorPath
{
    sse2,  ///< The baseline every x86-64 processor runs (plain scalar code elsewhere).
    avx2   ///< Eight-wide kernels, where the build has them and the processor runs them.
};

/** True when this build has the AVX2 kernels and the processor runs them. */
[[nodiscard]] bool processorRunsAvx2() noexcept;

/** The widest path this machine runs: AVX2 where processorRunsAvx2, unless the environment
    variable VERDELL_ENGINE_SIMD is "sse2" (so that both paths can be compared on one machine). */
[[nodiscard]] VectorPath widestVectorPath() noexcept;

/** "sse2" or "avx2". */
[[nodiscard]] const char* vectorPathName (VectorPath path) noexcept;
} // namespace brisquel::space::engines
