#pragma once

#include "space/engines/SimdSupport.h"

#include <cstdint>
#include <vector>

namespace brisquel::space::engines
{
/** A ring of floats whose length is a power of two, with a write index that only grows
    (positions are taken with the mask, so it may wrap). Delay 1 is the newest sample. */
class DelayLine
{
public:
    /** Smallest delay a Hermite read may use: it also reads one sample newer than its base. */
    static constexpr double minimumHermiteDelay = 2.0;

    /** Sizes the ring to the smallest power of two at least minimumLength, zeroed, write index 0. */
    void prepare (int minimumLength);

    /** Zeroes every sample and returns the write index to 0. */
    void clear() noexcept;

    /** Stores x as the newest sample. */
    void write (float x) noexcept
    {
        data[index & mask] = x;
        ++index;
    }

    /** The sample written `delay` writes ago (1 = the newest). */
    [[nodiscard]] float read (int delay) const noexcept
    {
        return data[(index - static_cast<std::uint32_t> (delay)) & mask];
    }

    /** Four-point Hermite read at a fractional delay between minimumHermiteDelay and length - 2. */
    [[nodiscard]] double readHermite (double delay) const noexcept
    {
        const int whole = static_cast<int> (delay);
        const double f = delay - whole;
        const std::uint32_t w = index - static_cast<std::uint32_t> (whole);
        const double y0 = data[w & mask];
        const double y1 = data[(w - 1u) & mask];
        const double ym = data[(w + 1u) & mask];
        const double y2 = data[(w - 2u) & mask];
        return y0 + f * (0.5 * (y1 - ym) + f * (2.0 * y1 + ym - 2.5 * y0 - 0.5 * y2 + f * (0.5 * (y2 - ym) + 1.5 * (y0 - y1))));
    }

    /** Hermite reads of two lines at the same delay, as readHermite on each (same results),
        computed side by side. */
    static void readHermitePair (const DelayLine& p, const DelayLine& q, double delay, double& outP, double& outQ) noexcept
    {
#if BRISQUEL_SPACE_SSE2
        const int whole = static_cast<int> (delay);
        const __m128d f = _mm_set1_pd (delay - whole);
        const std::uint32_t wp = p.index - static_cast<std::uint32_t> (whole);
        const std::uint32_t wq = q.index - static_cast<std::uint32_t> (whole);
        const auto tap = [&] (std::uint32_t offset) {
            return _mm_set_pd (q.data[(wq + offset) & q.mask], p.data[(wp + offset) & p.mask]);
        };
        const __m128d y0 = tap (0u), y1 = tap (~0u), ym = tap (1u), y2 = tap (~1u);
        const __m128d half = _mm_set1_pd (0.5);
        // y0 + f (0.5 (y1 - ym) + f (2 y1 + ym - 2.5 y0 - 0.5 y2 + f (0.5 (y2 - ym) + 1.5 (y0 - y1))))
        const __m128d c3 = _mm_add_pd (_mm_mul_pd (half, _mm_sub_pd (y2, ym)), _mm_mul_pd (_mm_set1_pd (1.5), _mm_sub_pd (y0, y1)));
        const __m128d c2 = _mm_sub_pd (_mm_sub_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (2.0), y1), ym), _mm_mul_pd (_mm_set1_pd (2.5), y0)),
                                       _mm_mul_pd (half, y2));
        const __m128d c1 = _mm_mul_pd (half, _mm_sub_pd (y1, ym));
        const __m128d r = _mm_add_pd (y0, _mm_mul_pd (f, _mm_add_pd (c1, _mm_mul_pd (f, _mm_add_pd (c2, _mm_mul_pd (f, c3))))));
        outP = _mm_cvtsd_f64 (r);
        outQ = _mm_cvtsd_f64 (_mm_unpackhi_pd (r, r));
#else
        outP = p.readHermite (delay);
        outQ = q.readHermite (delay);
#endif
    }

    /** For j = 0 .. count - 1, out[j * stride] = readHermite (delay - j) as a float: the reads
        the next count samples will make at `delay`, taken now (valid while delay - count + 1
        stays at or above minimumHermiteDelay). Where the span does not wrap the ring, two
        reads at a time from contiguous taps, or four on the AVX2 path (the same results; ask
        for it only where processorRunsAvx2). */
    void readHermiteRun (double delay, int count, float* out, int stride, VectorPath path = VectorPath::sse2) const noexcept;

    /** Number of samples the ring holds. */
    [[nodiscard]] int length() const noexcept { return static_cast<int> (data.size()); }

private:
    // Reads of readHermiteRun four at a time from contiguous taps (taps[0] is the oldest tap
    // of the first read), compiled for AVX2 in a unit of its own; returns how many it made
    // (count rounded down to a multiple of four).
    static int readHermiteTapsAvx2 (const float* taps, double fraction, int count, float* out, int stride) noexcept;

    std::vector<float> data;
    std::uint32_t mask = 0;
    std::uint32_t index = 0;
};
} // namespace brisquel::space::engines
