/*
 * Low-passes a stereo sample in place while the cutoff glides and the filter fades in or out.
 * setTone only sets targets, unless the filter is faded out or a snap is asked for; tick then
 * moves towards them one step per sample. The cutoff is held as g, and whatever changes g must
 * call updateCoefficients afterwards.
 */
#include "space/engines/ToneStage.h"

#include "space/engines/Numerics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brisquel::space::engines
{
void ToneStage::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    constexpr double topHz = 10000.0;
    highestHz = std::min (0.45 * rate, topHz);
    g = gTarget = 0.0f;
    gliding = false;
    constexpr double glideOctavesPerSecond = 80.0;
    // At 48 kHz this is 2^(1/600), so g doubles in 600 samples, or 12.5 ms.
    glideUp = static_cast<float> (std::pow (2.0, glideOctavesPerSecond / rate));
    glideDown = 1.0f / glideUp;
    constexpr double fadeSeconds = 0.02;
    onStep = static_cast<float> (1.0 / (fadeSeconds * rate));
    onPosition = onTarget = weight = 0.0f;
    clear();
    updateCoefficients();
}

void ToneStage::setTone (double hz, bool snapNow) noexcept
{
    if (hz < offAtHz)
    {
        onTarget = 1.0f;
        const double cutoff = std::clamp (hz, minimumHz, highestHz);
        const auto wanted = static_cast<float> (std::tan (std::numbers::pi * cutoff / rate));
        if (wanted != gTarget)
        {
            gTarget = wanted;
            gliding = true;
        }
        // With nothing of the filter heard, the cutoff can jump. It has to after prepare: g is 0
        // there, and multiplying by glideUp would never leave 0.
        if (weight == 0.0f)
        {
            g = gTarget;
            gliding = false;
            updateCoefficients();
        }
    }
    else
    {
        // gTarget stays, so the fade-out keeps the last cutoff.
        onTarget = 0.0f;
    }
    if (snapNow)
        snap();
}

void ToneStage::snap() noexcept
{
    g = gTarget;
    gliding = false;
    onPosition = onTarget;
    weight = smoothstep (onPosition);
    if (weight == 0.0f)
        clear();
    updateCoefficients();
}

void ToneStage::clear() noexcept
{
    ic1eq[0] = ic1eq[1] = ic2eq[0] = ic2eq[1] = 0.0f;
}

void ToneStage::tick (float& left, float& right) noexcept
{
    if (gliding)
    {
        if (g < gTarget)
        {
            g *= glideUp;
            if (g >= gTarget)
                g = gTarget;
        }
        else
        {
            g *= glideDown;
            if (g <= gTarget)
                g = gTarget;
        }
        // Exact comparison works, since g is set to gTarget itself once it reaches or passes it.
        gliding = g != gTarget;
        updateCoefficients();
    }
    if (onPosition != onTarget)
    {
        onPosition = fadeToward (onPosition, onTarget, onStep);
        weight = smoothstep (onPosition);
        // The filter stops running at 0, and states left over would sound at the next fade-in.
        if (onPosition == 0.0f)
            clear();
    }
    if (onPosition == 0.0f)
        return;
    const float l = filter (0, left);
    const float r = filter (1, right);
    if (onPosition < 1.0f)
    {
        left += (l - left) * weight;
        right += (r - right) * weight;
    }
    else
    {
        left = l;
        right = r;
    }
}

float ToneStage::filter (int c, float x) noexcept
{
    const float s1 = ic1eq[c];
    const float s2 = ic2eq[c];
    // q is the low-pass output and q1 the band; both read the old states, so the stores come
    // after.
    const float q = s2 + a2 * s1 + a3 * (x - s2);
    const float q1 = a1 * s1 + a2 * (x - s2);
    ic1eq[c] = flush (2.0f * q1 - s1);
    ic2eq[c] = flush (2.0f * q - s2);
    return q;
}

void ToneStage::updateCoefficients() noexcept
{
    constexpr float butterworth = 1.4142135f;
    a1 = 1.0f / ((g + butterworth) * g + 1.0f);
    a2 = g * a1;
    a3 = g * a2;
}
} // namespace brisquel::space::engines
