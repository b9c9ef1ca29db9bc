// The dispersion chain's sample on all eight paths at once, for processors with AVX2.
//
// This unit alone is compiled for AVX2 (see space/CMakeLists.txt) and runs only where the
// engine's prepare found a processor with it. It therefore calls nothing but intrinsics and
// code of its own anonymous namespace: an inline function or template of a shared header
// compiled here could be the copy the linker keeps for the whole program, and would then run
// AVX2 instructions on any processor (a test checks the symbols this object defines).
//
// The operations and their order are those of the scalar and SSE2 code (no FMA, no
// reassociation), so the results are identical bit for bit.

#include "space/engines/DispersionChain.h"
#include "space/engines/Numerics.h"

#include <immintrin.h>

namespace brisquel::space::engines
{
namespace
{
struct Lattice8
{
    __m256 a, e, bias;

    // One stage on eight paths: y = a x + e s, s' = ((e x - a s) + bias) - bias.
    [[nodiscard]] inline __m256 step (__m256 x, float* s) const noexcept
    {
        const __m256 old = _mm256_load_ps (s);
        const __m256 y = _mm256_add_ps (_mm256_mul_ps (a, x), _mm256_mul_ps (e, old));
        const __m256 next = _mm256_sub_ps (_mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (e, x), _mm256_mul_ps (a, old)), bias), bias);
        _mm256_store_ps (s, next);
        return y;
    }
};

// `count` stages on the four blocks; each block's states start at its pointer and step by one
// slot per stage. The values and coefficients are local copies, so that they stay in
// registers however the states are stored.
[[gnu::always_inline]] inline void runStages (const Lattice8 lattice, __m256 (&x)[DispersionChain::blockCount], float* s0,
                                              float* s1, float* s2, float* s3, int count) noexcept
{
    constexpr int slot = DispersionChain::pathCount;
    __m256 x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
    for (int j = 0; j < count; ++j, s0 += slot, s1 += slot, s2 += slot, s3 += slot)
    {
        x0 = lattice.step (x0, s0);
        x1 = lattice.step (x1, s1);
        x2 = lattice.step (x2, s2);
        x3 = lattice.step (x3, s3);
    }
    x[0] = x0;
    x[1] = x1;
    x[2] = x2;
    x[3] = x3;
}

[[nodiscard]] inline __m256 flushBelowFloor (__m256 x) noexcept
{
    const __m256 magnitude = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), x);
    const __m256 tiny = _mm256_cmp_ps (magnitude, _mm256_set1_ps (DispersionChain::outputFloor), _CMP_LT_OQ);
    return _mm256_andnot_ps (tiny, x);
}
} // namespace

void DispersionChain::processAvx2 (Slot* longStages, Slot* shortStages, int longCount, const float* a, const float* e,
                                   float (*latched)[pathCount], const float* in, float* out) noexcept
{
    static_assert (blockCount == 4 && pathCount == 8);
    // Paths t and 4 + t share lane t's coefficient: the four lanes' values, twice.
    const Lattice8 lattice { _mm256_broadcast_ps (reinterpret_cast<const __m128*> (a)),
                             _mm256_broadcast_ps (reinterpret_cast<const __m128*> (e)), _mm256_set1_ps (stateBias) };
    __m256 x[blockCount] { _mm256_loadu_ps (in), _mm256_load_ps (latched[0]), _mm256_load_ps (latched[1]),
                           _mm256_load_ps (latched[2]) };

    // The four blocks at once: four independent dependency chains keep the pipeline full, and
    // the working set stays in registers. Each block's slot pointer steps from stage to stage,
    // except in the block that holds the last B + 1 stage, whose pointer passes to the B ring
    // there: the stages run in two segments split at that stage.
    const auto stage = [longStages, shortStages, longCount] (int k) noexcept {
        return (k < longCount ? longStages : shortStages)[k].state;
    };
    const int split = longCount % stagesPerBlock;
    constexpr int n = stagesPerBlock;
    runStages (lattice, x, stage (0), stage (n), stage (2 * n), stage (3 * n), split);
    runStages (lattice, x, stage (split), stage (n + split), stage (2 * n + split), stage (3 * n + split), n - split);

    _mm256_store_ps (latched[0], flushBelowFloor (x[0]));
    _mm256_store_ps (latched[1], flushBelowFloor (x[1]));
    _mm256_store_ps (latched[2], flushBelowFloor (x[2]));
    _mm256_storeu_ps (out, flushBelowFloor (x[3]));
}
} // namespace brisquel::space::engines
