/*
 * Turns a spring count into fades of each lane's feed and output weights and of lane 1's rotation.
 * setSpringCount only sets targets and wakes lanes; step then moves everything one sample at a
 * time, while reset jumps to the end. A lane switched off stays in the active list until both its
 * level and its cross-fade have finished, and only then does step hand its bit to the owner.
 */
#include "space/engines/LaneFades.h"

#include "space/engines/Numerics.h"
#include "space/engines/SpringLanes.h"

#include <algorithm>
#include <cmath>

namespace brisquel::space::engines
{
void LaneFades::prepare (double sampleRate) noexcept
{
    // At 48 kHz the step is 1 / 7200 of the fade per sample.
    constexpr double fadeSeconds = 0.15;
    stepSize = static_cast<float> (1.0 / (fadeSeconds * sampleRate));
}

void LaneFades::setSpringCount (int count) noexcept
{
    springs = std::clamp (count, 2, laneCount);
    for (int t = 0; t < laneCount; ++t)
    {
        const bool on = t == 0 || t == 2 || (t == 1 && springs >= 3) || (t == 3 && springs == 4);
        targetLevels[t] = on ? 1.0f : 0.0f;
        float l = 0.0f, r = 0.0f;
        if (on)
        {
            l = springs >= 3 ? lanes::leftWeight[t] : lanes::twoSpringLeft[t];
            r = springs >= 3 ? lanes::rightWeight[t] : lanes::twoSpringRight[t];
        }
        // The cross-fade starts from the weights reached so far, so a change in mid-fade does not
        // jump. Three and four springs share one table, so going between them leaves the weights
        // of lanes 0 to 2 alone.
        if (l != newL[t] || r != newR[t])
        {
            oldL[t] = weightL[t];
            oldR[t] = weightR[t];
            newL[t] = l;
            newR[t] = r;
            crossfade[t] = 0.0f;
        }
        if (on)
            active[t] = true;
    }
    for (int t = 0; t < laneCount; ++t)
        if (levels[t] != targetLevels[t] || crossfade[t] < 1.0f)
            fading = true;
    rebuildActiveList();
}

unsigned LaneFades::reset() noexcept
{
    // With 2 springs the mask is binary 1010, lanes 1 and 3, whether or not they were sounding.
    unsigned off = 0;
    for (int t = 0; t < laneCount; ++t)
    {
        levels[t] = targetLevels[t];
        inputWeights[t] = smoothstep (levels[t]);
        weightL[t] = oldL[t] = newL[t];
        weightR[t] = oldR[t] = newR[t];
        crossfade[t] = 1.0f;
        if (targetLevels[t] == 0.0f)
        {
            active[t] = false;
            off |= 1u << t;
        }
    }
    rebuildActiveList();
    fading = false;
    rotationC = lanes::rotationCos;
    rotationS = lanes::rotationSin;
    return off;
}

unsigned LaneFades::step() noexcept
{
    unsigned faded = 0;
    bool done = true;
    for (int t = 0; t < laneCount; ++t)
    {
        if (levels[t] != targetLevels[t])
        {
            levels[t] = fadeToward (levels[t], targetLevels[t], stepSize);
            inputWeights[t] = smoothstep (levels[t]);
        }
        if (crossfade[t] < 1.0f)
        {
            crossfade[t] = std::min (1.0f, crossfade[t] + stepSize);
            if (crossfade[t] < 1.0f)
            {
                const float w = smoothstep (crossfade[t]);
                weightL[t] = oldL[t] + (newL[t] - oldL[t]) * w;
                weightR[t] = oldR[t] + (newR[t] - oldR[t]) * w;
            }
            else
            {
                weightL[t] = newL[t];
                weightR[t] = newR[t];
            }
        }
        // The level has already moved, so a lane just switched on is above 0 here. The exact
        // comparison works because the clamp lands on 0, and the active test makes each fade-out
        // report once.
        if (levels[t] == 0.0f && crossfade[t] >= 1.0f && active[t])
        {
            active[t] = false;
            faded |= 1u << t;
        }
        if (levels[t] != targetLevels[t] || crossfade[t] < 1.0f)
            done = false;
    }
    const float w = inputWeights[1];
    if (w > 0.0f && w < 1.0f)
    {
        // Lane 1's mixing rotation grows with its fade: angle direction (s w, 1 - (1 - c) w).
        const float sn = lanes::rotationSin * w;
        const float cs = 1.0f - (1.0f - lanes::rotationCos) * w;
        // Dividing by the length puts the pair back on the unit circle, so the rotation does not
        // change the energy it mixes.
        const float norm = std::sqrt (sn * sn + cs * cs);
        rotationS = sn / norm;
        rotationC = cs / norm;
    }
    if (faded != 0)
        rebuildActiveList();
    if (done)
        fading = false;
    return faded;
}

void LaneFades::rebuildActiveList() noexcept
{
    activeLaneCount = 0;
    for (int t = 0; t < laneCount; ++t)
        if (active[t])
            activeLanes[activeLaneCount++] = t;
}
} // namespace brisquel::space::engines
