#pragma once

#include "space/engines/SimdSupport.h"

namespace brisquel::space::engines
{
/** Trapezoidal (topology-preserving) state-variable filter for up to 16 channels sharing one
    design: g = tan(pi fc / rate), a1 = 1 / (1 + g (g + k)), a2 = g a1, a3 = g a2, with
    integrator states ic1eq and ic2eq per channel. The output mixes input, band and low:
    m = (0, 0, 1) is a low-pass, m = (1, -k, -1) a high-pass; at the cutoff either has gain 1/k. */
class Svf
{
public:
    /** Channels one block can hold. */
    static constexpr int maxChannels = 16;

    /** Takes the rate and channel count; zero states and coefficients. */
    void prepare (double sampleRate, int channels) noexcept;

    /** Sets the coefficients for cutoff fc (hertz) and damping k, keeping the states. */
    void design (double cutoff, double k) noexcept;

    /** Designs a low-pass (m = 0, 0, 1). */
    void designLowPass (double cutoff, double k) noexcept;

    /** Designs a high-pass (m = 1, -k, -1). */
    void designHighPass (double cutoff, double k) noexcept;

    /** One sample of channel c, computed in double. */
    [[nodiscard]] float tick (int c, float x) noexcept
    {
        const double v0 = x;
        const double s1 = ic1eq[c];
        const double s2 = ic2eq[c];
        const double v3 = v0 - s2;
        const double v1 = a1 * s1 + a2 * v3;
        const double v2 = s2 + a2 * s1 + a3 * v3;
        ic1eq[c] = static_cast<float> (2.0 * v1 - s1);
        ic2eq[c] = static_cast<float> (2.0 * v2 - s2);
        return static_cast<float> (m0 * v0 + m1 * v1 + m2 * v2);
    }

    /** Ticks channel cp of p with xp and channel cq of q with xq side by side, with the
        results of two tick calls. */
    static void tickSideBySide (Svf& p, int cp, float xp, Svf& q, int cq, float xq, float& yp, float& yq) noexcept
    {
#if BRISQUEL_SPACE_SSE2
        const __m128d v0 = _mm_set_pd (xq, xp);
        const __m128d s1 = _mm_set_pd (q.ic1eq[cq], p.ic1eq[cp]);
        const __m128d s2 = _mm_set_pd (q.ic2eq[cq], p.ic2eq[cp]);
        const __m128d a1 = _mm_set_pd (q.a1, p.a1), a2 = _mm_set_pd (q.a2, p.a2), a3 = _mm_set_pd (q.a3, p.a3);
        const __m128d v3 = _mm_sub_pd (v0, s2);
        const __m128d v1 = _mm_add_pd (_mm_mul_pd (a1, s1), _mm_mul_pd (a2, v3));
        const __m128d v2 = _mm_add_pd (_mm_add_pd (s2, _mm_mul_pd (a2, s1)), _mm_mul_pd (a3, v3));
        const __m128d two = _mm_set1_pd (2.0);
        const __m128 n1 = _mm_cvtpd_ps (_mm_sub_pd (_mm_mul_pd (two, v1), s1));
        const __m128 n2 = _mm_cvtpd_ps (_mm_sub_pd (_mm_mul_pd (two, v2), s2));
        const __m128d m0 = _mm_set_pd (q.m0, p.m0), m1 = _mm_set_pd (q.m1, p.m1), m2 = _mm_set_pd (q.m2, p.m2);
        const __m128 y = _mm_cvtpd_ps (_mm_add_pd (_mm_add_pd (_mm_mul_pd (m0, v0), _mm_mul_pd (m1, v1)), _mm_mul_pd (m2, v2)));
        p.ic1eq[cp] = _mm_cvtss_f32 (n1);
        q.ic1eq[cq] = _mm_cvtss_f32 (_mm_shuffle_ps (n1, n1, 1));
        p.ic2eq[cp] = _mm_cvtss_f32 (n2);
        q.ic2eq[cq] = _mm_cvtss_f32 (_mm_shuffle_ps (n2, n2, 1));
        yp = _mm_cvtss_f32 (y);
        yq = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, 1));
#else
        yp = p.tick (cp, xp);
        yq = q.tick (cq, xq);
#endif
    }

    /** Zeroes every state. */
    void clear() noexcept;

    /** Denormal and fault sweep: a channel with a non-finite state is zeroed, states below
        1e-15 in magnitude become 0. */
    void sweep() noexcept;

    /** True when every state of every channel is exactly 0. */
    [[nodiscard]] bool isSilent() const noexcept;

    /** Number of channels in use. */
    [[nodiscard]] int channels() const noexcept { return channelCount; }

private:
    double rate = 48000.0;
    int channelCount = 1;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double m0 = 0.0, m1 = 0.0, m2 = 0.0;
    float ic1eq[maxChannels] {};
    float ic2eq[maxChannels] {};
};
} // namespace brisquel::space::engines
