/*
 * Sets the coefficients and looks after the states that the header's tick works on. prepare comes
 * first, since design divides by its rate. It also zeroes the mix, so tick returns 0 until a
 * low-pass or high-pass is designed.
 */
#include "space/engines/Svf.h"

#include "space/engines/Numerics.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <numbers>

namespace brisquel::space::engines
{
void Svf::prepare (double sampleRate, int channels) noexcept
{
    rate = sampleRate;
    channelCount = std::clamp (channels, 1, maxChannels);
    a1 = a2 = a3 = 0.0;
    m0 = m1 = m2 = 0.0;
    clear();
}

void Svf::design (double cutoff, double k) noexcept
{
    // The cutoff must stay below half the rate, where tan diverges. At a quarter of the rate g =
    // 1, so k = 1 gives a1 = 1/3.
    const double g = std::tan (std::numbers::pi * cutoff / rate);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void Svf::designLowPass (double cutoff, double k) noexcept
{
    design (cutoff, k);
    m0 = 0.0;
    m1 = 0.0;
    m2 = 1.0;
}

void Svf::designHighPass (double cutoff, double k) noexcept
{
    design (cutoff, k);
    m0 = 1.0;
    m1 = -k;
    m2 = -1.0;
}

void Svf::clear() noexcept
{
    std::fill (std::begin (ic1eq), std::end (ic1eq), 0.0f);
    std::fill (std::begin (ic2eq), std::end (ic2eq), 0.0f);
}

void Svf::sweep() noexcept
{
    for (int c = 0; c < channelCount; ++c)
    {
        // Fed back by tick, a NaN would otherwise stay for good.
        if (! std::isfinite (ic1eq[c]) || ! std::isfinite (ic2eq[c]))
        {
            ic1eq[c] = ic2eq[c] = 0.0f;
            continue;
        }
        ic1eq[c] = flush (ic1eq[c]);
        ic2eq[c] = flush (ic2eq[c]);
    }
}

bool Svf::isSilent() const noexcept
{
    for (int c = 0; c < channelCount; ++c)
        if (ic1eq[c] != 0.0f || ic2eq[c] != 0.0f)
            return false;
    return true;
}
} // namespace brisquel::space::engines
