/*
 * Sizes and zeroes a ring of samples and makes runs of four-point Hermite reads from it. A run
 * goes straight through memory when its taps do not cross the ring's end, and otherwise falls back
 * to readHermite, which masks every position. prepare has to come first, since the ring is empty
 * until then.
 */
#include "space/engines/DelayLine.h"

#include <algorithm>

namespace brisquel::space::engines
{
void DelayLine::prepare (int minimumLength)
{
    std::size_t length = 1;
    // A power-of-two length lets the mask replace a modulo, even once the unsigned index wraps: a
    // minimum of 100 gives length 128 and mask 127.
    while (length < static_cast<std::size_t> (std::max (minimumLength, 1)))
        length <<= 1;
    data.assign (length, 0.0f);
    mask = static_cast<std::uint32_t> (length - 1);
    index = 0;
}

void DelayLine::readHermiteRun (double delay, int count, float* out, int stride, VectorPath path) const noexcept
{
    const int whole = static_cast<int> (delay);
    // Oldest tap of the first read and newest tap of the last: positions w - 2 .. w + count.
    const std::uint32_t first = (index - static_cast<std::uint32_t> (whole) - 2u) & mask;
    int j = 0;
#if BRISQUEL_SPACE_SSE2
    // The last read's newest tap is at first + count + 2 and must stay inside the ring: with 1024
    // samples and count 64, first may be at most 957.
    if (first + static_cast<std::uint32_t> (count) + 2u <= mask)
    {
        // Each sample's delay - j has the same fraction as delay, and its taps sit one
        // position later than the previous sample's.
        const float* taps = data.data() + first;
#if BRISQUEL_SPACE_AVX2
        if (path == VectorPath::avx2)
            j = readHermiteTapsAvx2 (taps, delay - whole, count, out, stride);
#endif
        const __m128d f = _mm_set1_pd (delay - whole);
        const __m128d half = _mm_set1_pd (0.5), onePointFive = _mm_set1_pd (1.5);
        const __m128d two = _mm_set1_pd (2.0), twoPointFive = _mm_set1_pd (2.5);
        const auto load = [] (const float* p) {
            return _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))));
        };
        for (; j + 2 <= count; j += 2)
        {
            // The low lane serves read j and the high lane read j + 1.
            const __m128d y2 = load (taps + j);
            const __m128d y1 = load (taps + j + 1);
            const __m128d y0 = load (taps + j + 2);
            const __m128d ym = load (taps + j + 3);
            const __m128d c3 = _mm_add_pd (_mm_mul_pd (half, _mm_sub_pd (y2, ym)), _mm_mul_pd (onePointFive, _mm_sub_pd (y0, y1)));
            const __m128d c2 = _mm_sub_pd (_mm_sub_pd (_mm_add_pd (_mm_mul_pd (two, y1), ym), _mm_mul_pd (twoPointFive, y0)),
                                           _mm_mul_pd (half, y2));
            const __m128d c1 = _mm_mul_pd (half, _mm_sub_pd (y1, ym));
            const __m128 r = _mm_cvtpd_ps (
                _mm_add_pd (y0, _mm_mul_pd (f, _mm_add_pd (c1, _mm_mul_pd (f, _mm_add_pd (c2, _mm_mul_pd (f, c3)))))));
            out[j * stride] = _mm_cvtss_f32 (r);
            out[(j + 1) * stride] = _mm_cvtss_f32 (_mm_shuffle_ps (r, r, 1));
        }
    }
#else
    (void) first;
#endif
    (void) path;
    // Picks up at the first read not yet made: an odd last one, or the whole run when its taps
    // wrap.
    for (; j < count; ++j)
        out[j * stride] = static_cast<float> (readHermite (delay - j));
}

void DelayLine::clear() noexcept
{
    std::fill (data.begin(), data.end(), 0.0f);
    index = 0;
}
} // namespace brisquel::space::engines
