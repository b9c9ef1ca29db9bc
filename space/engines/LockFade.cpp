/*
 * Moves one position between open and locked and derives the gain from it. setLocked only turns
 * the direction, so reversing halfway takes half the fade time, and step reports a completed lock.
 */
#include "space/engines/LockFade.h"

#include "space/engines/Numerics.h"

namespace brisquel::space::engines
{
void LockFade::prepare (double sampleRate) noexcept
{
    constexpr double fadeSeconds = 0.06;
    stepSize = static_cast<float> (1.0 / (fadeSeconds * sampleRate));
}

void LockFade::setLocked (bool lock) noexcept
{
    locked = lock;
    target = locked ? 1.0f : 0.0f;
    if (positionNow != target)
        fading = true;
    if (! locked)
        fullyLocked = false;
}

void LockFade::reset() noexcept
{
    fading = false;
    positionNow = locked ? 1.0f : 0.0f;
    gainNow = locked ? 0.0f : 1.0f;
    fullyLocked = locked;
}

bool LockFade::step() noexcept
{
    positionNow = fadeToward (positionNow, target, stepSize);
    gainNow = 1.0f - smoothstep (positionNow);
    if (positionNow != target)
        return false;
    fading = false;
    if (! locked)
        return false;
    gainNow = 0.0f;
    fullyLocked = true;
    return true;
}

int LockFade::samplesUntilLocked (int limit) const noexcept
{
    if (! fading || ! locked)
        return 0;
    // Walking a copy repeats the rounding of step, where a division could be a sample off. From
    // 0.5 with a step of 0.25 the answer is 2, or 0 when limit is 1.
    float position = positionNow;
    for (int k = 1; k <= limit; ++k)
    {
        position = fadeToward (position, target, stepSize);
        if (position == target)
            return k;
    }
    return 0;
}
} // namespace brisquel::space::engines
