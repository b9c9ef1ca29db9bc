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
// Block outputs below the smallest normal float are stored as 0.
constexpr float smallestNormal = 0x1p-126f;

[[nodiscard]] inline float flushDenormal (float x) noexcept
{
    return std::abs (x) < smallestNormal ? 0.0f : x;
}
} // namespace

// Every slot of eight states starts on a 16-byte boundary (the allocator's default
// alignment), so the vector code uses aligned loads and stores.
static_assert (__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16);

void DispersionChain::prepare (int stretch, int longStages)
{
    shortDelay = std::max (1, stretch);
    longCount = std::clamp (longStages, 0, stageCount);
    const int longRing = (shortDelay + 1) * longCount * pathCount;
    const int shortRing = shortDelay * (stageCount - longCount) * pathCount;
    states.assign (static_cast<std::size_t> (longRing + shortRing), 0.0f);
    clear();
}

void DispersionChain::clear() noexcept
{
    std::fill (states.begin(), states.end(), 0.0f);
    shortPosition = longPosition = 0;
    for (auto& block : latched)
        std::fill (std::begin (block), std::end (block), 0.0f);
}

void DispersionChain::clearLane (int lane) noexcept
{
    // Every run of pathCount floats is one stage's eight paths.
    for (std::size_t i = 0; i < states.size(); i += pathCount)
    {
        states[i + static_cast<std::size_t> (lane)] = 0.0f;
        states[i + static_cast<std::size_t> (lane + laneCount)] = 0.0f;
    }
    for (auto& block : latched)
        block[lane] = block[lane + laneCount] = 0.0f;
}

void DispersionChain::setCoefficient (int lane, float coefficient, float companion) noexcept
{
    a[lane] = coefficient;
    e[lane] = companion;
}

DispersionChain::Slots DispersionChain::currentSlots() noexcept
{
    float* const base = states.data();
    const int longRing = (shortDelay + 1) * longCount * pathCount;
    const int shortSlot = longRing + shortPosition * (stageCount - longCount) * pathCount;
    // Short stage k lives at shortSlot + (k - C) pathCount; the - C is folded into the base
    // (shortSlot >= longRing >= C pathCount, so the base stays inside the storage).
    return { base + longPosition * longCount * pathCount, base + shortSlot - longCount * pathCount };
}

void DispersionChain::advance() noexcept
{
    if (++shortPosition >= shortDelay)
        shortPosition = 0;
    if (++longPosition >= shortDelay + 1)
        longPosition = 0;
}

void DispersionChain::processScalar (const float* in, float* out) noexcept
{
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
            float* s = slots.stage (b * stagesPerBlock + j, longCount);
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
        const __m128 next = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (_mm_mul_ps (e, x), _mm_mul_ps (a, old)), bias), bias);
        _mm_store_ps (s, next);
        return y;
    }
};

[[nodiscard]] inline __m128 flushDenormal (__m128 x) noexcept
{
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x);
    const __m128 tiny = _mm_cmplt_ps (magnitude, _mm_set1_ps (smallestNormal));
    return _mm_andnot_ps (tiny, x);
}
} // namespace

void DispersionChain::process (const float* in, float* out) noexcept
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
    const auto segment = [&lattice] (__m128* x, float* s0, float* s1, int count) noexcept {
        __m128 x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
#if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC unroll 4
#endif
        for (int j = 0; j < count; ++j, s0 += pathCount, s1 += pathCount)
        {
            x0 = lattice.step (x0, s0);
            x1 = lattice.step (x1, s0 + laneCount);
            x2 = lattice.step (x2, s1);
            x3 = lattice.step (x3, s1 + laneCount);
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
    advance();
}
#else
void DispersionChain::process (const float* in, float* out) noexcept
{
    processScalar (in, out);
}
#endif
} // namespace brisquel::space::engines
