/*
 * Runs eight signal paths through a cascade of 64 all-pass stages, one sample per call, in scalar,
 * SSE2 or AVX2 form with the same arithmetic. prepare sizes the rings and picks the vector path,
 * so it must come before processing. currentSlots then finds the states that are due, the sample
 * code reads and overwrites them in place, and advance moves both ring positions on. Each block
 * hands its output to the next through latched, so a sample entering block 0 leaves block 3 three
 * calls later at the earliest.
 */
#include "space/engines/DispersionChain.h"

#include "space/engines/Numerics.h"
#include "space/engines/SimdSupport.h"

#include <algorithm>
#include <cmath>
#include <iterator>


namespace brisquel::space::engines
{
namespace
{
[[nodiscard]] inline float flushDenormal (float x) noexcept
{
    return std::abs (x) < DispersionChain::outputFloor ? 0.0f : x;
}
} // namespace

// May allocate, so it belongs outside the audio thread. Coefficients set earlier survive. With B =
// 5 and C = 20 the rings take 6 * 20 + 5 * 44 = 340 slots.
void DispersionChain::prepare (int stretch, int longStages, VectorPath vectorPath)
{
    shortDelay = std::max (1, stretch);
    longCount = std::clamp (longStages, 0, stageCount);
    path = vectorPath == VectorPath::avx2 && processorRunsAvx2() ? VectorPath::avx2 : VectorPath::sse2;
    const int longRing = (shortDelay + 1) * longCount;
    const int shortRing = shortDelay * (stageCount - longCount);
    states.assign (static_cast<std::size_t> (longRing + shortRing), Slot {});
    // The positions must return to 0 here, since one left from a longer ring could lie past the
    // end of the new one.
    clear();
}

void DispersionChain::clear() noexcept
{
    std::fill (states.begin(), states.end(), Slot {});
    shortPosition = longPosition = 0;
    for (auto& block : latched)
        std::fill (std::begin (block), std::end (block), 0.0f);
}

// Both halves of each slot are cleared for the lane's two paths. The ring positions stay, because
// the other lanes share them.
void DispersionChain::clearLane (int lane) noexcept
{
    for (Slot& slot : states)
        slot.state[lane] = slot.state[lane + laneCount] = 0.0f;
    for (auto& block : latched)
        block[lane] = block[lane + laneCount] = 0.0f;
}

// The squares of the two values must sum to 1 for a stage to be all-pass. The initial pair, 0 and
// 1, makes a stage a plain delay of M samples.
void DispersionChain::setCoefficient (int lane, float coefficient, float companion) noexcept
{
    a[lane] = coefficient;
    e[lane] = companion;
}

// Example with B = 5, C = 20 and shortPosition = 2: the long ring fills slots 0 to 119, the short
// run starts at 120 + 2 * 44 = 208 and the returned base is 188, so stage 20 lands on 208.
DispersionChain::Slots DispersionChain::currentSlots() noexcept
{
    Slot* const base = states.data();
    const int longRing = (shortDelay + 1) * longCount;
    const int shortSlot = longRing + shortPosition * (stageCount - longCount);
    // Short stage k lives at shortSlot + k - C; the - C is folded into the base (shortSlot
    // >= longRing >= C, so the base stays inside the storage).
    return { base + longPosition * longCount, base + shortSlot - longCount };
}

// A slot comes up again after as many calls as its ring has positions, which is what gives the
// stages their delays of B and B + 1. It must run once per sample, after the states are written.
void DispersionChain::advance() noexcept
{
    if (++shortPosition >= shortDelay)
        shortPosition = 0;
    if (++longPosition >= shortDelay + 1)
        longPosition = 0;
}

void DispersionChain::processScalar (const float* in, float* out) noexcept
{
    // The latched inputs are copied before any block stores a new output, so no block sees a value
    // from the current sample.
    float x[blockCount][pathCount];
    for (int p = 0; p < pathCount; ++p)
    {
        x[0][p] = in[p];
        for (int b = 1; b < blockCount; ++b)
            x[b][p] = latched[b - 1][p];
    }
    const Slots slots = currentSlots();
    for (int b = blockCount - 1; b >= 0; --b)
    {
        for (int j = 0; j < stagesPerBlock; ++j)
        {
            float* s = slots.stage (b * stagesPerBlock + j, longCount)->state;
            for (int p = 0; p < pathCount; ++p)
            {
                const float ca = a[p % laneCount];
                const float ce = e[p % laneCount];
                const float old = s[p];
                const float y = ca * x[b][p] + ce * old;
                s[p] = biased (ce * x[b][p] - ca * old);
                x[b][p] = y;
            }
        }
        for (int p = 0; p < pathCount; ++p)
        {
            const float y = flushDenormal (x[b][p]);
            if (b == blockCount - 1)
                out[p] = y;
            else
                latched[b][p] = y;
        }
    }
    advance();
}

#if BRISQUEL_SPACE_SSE2
namespace
{
struct Lattice
{
    __m128 a, e, bias;

    // One stage on four paths: y = a x + e s, s' = ((e x - a s) + bias) - bias, in the same
    // operation order as the scalar code, so the results are identical bit for bit.
    [[nodiscard]] inline __m128 step (__m128 x, float* s) const noexcept
    {
        const __m128 old = _mm_load_ps (s);
        const __m128 y = _mm_add_ps (_mm_mul_ps (a, x), _mm_mul_ps (e, old));
        // The sum and difference with bias must stay as written: they round states far smaller
        // than the bias to zero, and folding them away would let tails decay into denormals.
        const __m128 next = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (_mm_mul_ps (e, x), _mm_mul_ps (a, old)), bias), bias);
        _mm_store_ps (s, next);
        return y;
    }
};

[[nodiscard]] inline __m128 flushDenormal (__m128 x) noexcept
{
    // Clearing the sign bit gives the magnitude, and the mask then zeroes the small values. A NaN
    // compares false and passes through, as in the scalar version.
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x);
    const __m128 tiny = _mm_cmplt_ps (magnitude, _mm_set1_ps (DispersionChain::outputFloor));
    return _mm_andnot_ps (tiny, x);
}
} // namespace

void DispersionChain::processSse2 (const float* in, float* out) noexcept
{
    const Lattice lattice { _mm_load_ps (a), _mm_load_ps (e), _mm_set1_ps (stateBias) };
    const Slots slots = currentSlots();
    const int longStages = longCount;
    __m128 lo[blockCount], hi[blockCount];
    lo[0] = _mm_loadu_ps (in);
    hi[0] = _mm_loadu_ps (in + laneCount);
    for (int b = 1; b < blockCount; ++b)
    {
        lo[b] = _mm_load_ps (latched[b - 1]);
        hi[b] = _mm_load_ps (latched[b - 1] + laneCount);
    }
    // Two blocks at a time: their four dependency chains (two blocks by two halves) overlap
    // in the pipeline, and the working set stays in registers. Within a block pair the two
    // state pointers simply step from stage to stage, except where one of them passes from the
    // B + 1 stages to the B stages: the loop runs in up to three segments split there.
    const auto segment = [&lattice] (__m128* x, Slot* s0, Slot* s1, int count) noexcept {
        __m128 x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
#if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC unroll 4
#endif
        for (int j = 0; j < count; ++j, ++s0, ++s1)
        {
            x0 = lattice.step (x0, s0->state);
            x1 = lattice.step (x1, s0->state + laneCount);
            x2 = lattice.step (x2, s1->state);
            x3 = lattice.step (x3, s1->state + laneCount);
        }
        x[0] = x0;
        x[1] = x1;
        x[2] = x2;
        x[3] = x3;
    };
    for (int b = 0; b < blockCount; b += 2)
    {
        __m128 x[4] { lo[b], hi[b], lo[b + 1], hi[b + 1] };
        const int first = b * stagesPerBlock;
        const int second = first + stagesPerBlock;
        // Example with C = 20: for blocks 0 and 1 firstLong is 16 and secondLong is 4, so 4 stages
        // run with both blocks on the long ring, then 12 with block 1 on the short one. Blocks 2
        // and 3 get 0 and 0 and run 16 short stages in one segment.
        const int firstLong = std::clamp (longStages - first, 0, stagesPerBlock);
        const int secondLong = std::clamp (longStages - second, 0, stagesPerBlock);  // <= firstLong
        if (secondLong > 0)
            segment (x, slots.stage (first, longStages), slots.stage (second, longStages), secondLong);
        if (firstLong > secondLong)
            segment (x, slots.stage (first + secondLong, longStages), slots.stage (second + secondLong, longStages),
                     firstLong - secondLong);
        if (firstLong < stagesPerBlock)
            segment (x, slots.stage (first + firstLong, longStages), slots.stage (second + firstLong, longStages),
                     stagesPerBlock - firstLong);
        lo[b] = x[0];
        hi[b] = x[1];
        lo[b + 1] = x[2];
        hi[b + 1] = x[3];
    }
    for (int b = 0; b < blockCount - 1; ++b)
    {
        _mm_store_ps (latched[b], flushDenormal (lo[b]));
        _mm_store_ps (latched[b] + laneCount, flushDenormal (hi[b]));
    }
    _mm_storeu_ps (out, flushDenormal (lo[blockCount - 1]));
    _mm_storeu_ps (out + laneCount, flushDenormal (hi[blockCount - 1]));
}
#endif

void DispersionChain::process (const float* in, float* out) noexcept
{
#if BRISQUEL_SPACE_AVX2
    if (path == VectorPath::avx2)
    {
        const Slots slots = currentSlots();
        processAvx2 (slots.longStages, slots.shortStages, longCount, a, e, latched, in, out);
        advance();
        return;
    }
#endif
#if BRISQUEL_SPACE_SSE2
    processSse2 (in, out);
    advance();
#else
    processScalar (in, out);
#endif
}
} // namespace brisquel::space::engines
