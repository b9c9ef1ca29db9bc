// Runs of Hermite reads four at a time, for processors with AVX2.
//
// Compiled for AVX2 alone, like the dispersion chain's unit (see DispersionChainAvx2.cpp for
// why it calls nothing but intrinsics and code of its own). The operations and their order
// are those of DelayLine::readHermite, in double as there, so the results are identical.

#include "space/engines/DelayLine.h"

#include <immintrin.h>

namespace brisquel::space::engines
{
int DelayLine::readHermiteTapsAvx2 (const float* taps, double fraction, int count, float* out, int stride) noexcept
{
    // Read j uses taps j .. j + 3 (y2, y1, y0, ym): four reads take four overlapping loads.
    const __m256d f = _mm256_set1_pd (fraction);
    const __m256d half = _mm256_set1_pd (0.5), onePointFive = _mm256_set1_pd (1.5);
    const __m256d two = _mm256_set1_pd (2.0), twoPointFive = _mm256_set1_pd (2.5);
    int j = 0;
    for (; j + 4 <= count; j += 4)
    {
        const __m256d y2 = _mm256_cvtps_pd (_mm_loadu_ps (taps + j));
        const __m256d y1 = _mm256_cvtps_pd (_mm_loadu_ps (taps + j + 1));
        const __m256d y0 = _mm256_cvtps_pd (_mm_loadu_ps (taps + j + 2));
        const __m256d ym = _mm256_cvtps_pd (_mm_loadu_ps (taps + j + 3));
        // y0 + f (0.5 (y1 - ym) + f (2 y1 + ym - 2.5 y0 - 0.5 y2 + f (0.5 (y2 - ym) + 1.5 (y0 - y1))))
        const __m256d c3 = _mm256_add_pd (_mm256_mul_pd (half, _mm256_sub_pd (y2, ym)), _mm256_mul_pd (onePointFive, _mm256_sub_pd (y0, y1)));
        const __m256d c2 = _mm256_sub_pd (_mm256_sub_pd (_mm256_add_pd (_mm256_mul_pd (two, y1), ym), _mm256_mul_pd (twoPointFive, y0)),
                                          _mm256_mul_pd (half, y2));
        const __m256d c1 = _mm256_mul_pd (half, _mm256_sub_pd (y1, ym));
        const __m128 r = _mm256_cvtpd_ps (
            _mm256_add_pd (y0, _mm256_mul_pd (f, _mm256_add_pd (c1, _mm256_mul_pd (f, _mm256_add_pd (c2, _mm256_mul_pd (f, c3)))))));
        _mm_store_ss (out + j * stride, r);
        _mm_store_ss (out + (j + 1) * stride, _mm_shuffle_ps (r, r, 1));
        _mm_store_ss (out + (j + 2) * stride, _mm_shuffle_ps (r, r, 2));
        _mm_store_ss (out + (j + 3) * stride, _mm_shuffle_ps (r, r, 3));
    }
    return j;
}
} // namespace brisquel::space::engines
