/*
 * Prepares a pre-delay and runs a low cut with a slope of 6, 12 or 24 dB per octave. tick computes
 * all three slopes on every sample, so a slope change only fades between outputs whose filters are
 * already running. prepare comes first, and the pre-delay and cutoff are set again after it, since
 * both are converted with the sample rate.
 */
#include "space/engines/InputStage.h"

#include "space/engines/Numerics.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <numbers>

namespace brisquel::space::engines
{
namespace
{
// Dampings of a 12 dB/oct Butterworth section and of the two sections of a 24 dB/oct one.
constexpr double butterworth2 = 1.4142271248762552;
constexpr double butterworth4a = 1.8477590655217213;
constexpr double butterworth4b = 0.7653668441552379;
} // namespace

void InputStage::prepare (double sampleRate, bool withRing)
{
    rate = sampleRate;
    if (withRing)
    {
        constexpr int ringMargin = 10;
        ring.prepare (static_cast<int> (std::ceil (maxPreDelayMs * 0.001 * rate)) + ringMargin);
    }
    svfA.prepare (rate, 1);
    svfB.prepare (rate, 1);
    svfC.prepare (rate, 1);
    // An impossible cutoff makes the next setLowCut design the filters for the new rate, even if
    // its frequency is unchanged.
    cutoff = -1.0;
    firstOrderB = 0.0;
    previousX = previousY = 0.0f;
    constexpr double glideSeconds = 0.003;
    glide = static_cast<float> (1.0 - std::exp (-1.0 / (glideSeconds * rate)));
    slope = slope12;
    settle();
}

void InputStage::setPreDelay (double ms) noexcept
{
    const double clamped = std::clamp (ms, 0.0, maxPreDelayMs);
    // At 48 kHz, 20 ms become 960 samples, while 0 ms still becomes 1.
    delaySamples = std::max (1, static_cast<int> (std::lround (clamped * 0.001 * rate)));
}

void InputStage::setLowCut (double hz) noexcept
{
    if (hz == cutoff)
        return;
    cutoff = hz;
    const double svfCutoff = std::clamp (hz, 1.0, 0.49 * rate);
    svfA.designHighPass (svfCutoff, butterworth2);
    svfB.designHighPass (svfCutoff, butterworth4a);
    svfC.designHighPass (svfCutoff, butterworth4b);
    // The first-order corner has the same lower bound as the Svfs: a corner at or below 0 Hz
    // would put the bilinear pole at or beyond the unit circle.
    const double t = std::tan (std::numbers::pi * std::clamp (hz, 1.0, 0.45 * rate) / rate);
    // A corner at a quarter of the rate gives t = 1 and a coefficient of 0; lower corners move it
    // towards 1.
    firstOrderB = (1.0 - t) / (1.0 + t);
}

void InputStage::setSlope (int dbPerOctave, bool snap) noexcept
{
    const int index = dbPerOctave == 6 ? slope6 : dbPerOctave == 24 ? slope24 : slope12;
    if (index == slope && ! snap)
        return;
    slope = index;
    if (snap)
        settle();
    else
        settled = false;
}

// Takes over the blend alone; cutoff and filter memories stay this stage's own.
void InputStage::copySlopeFader (const InputStage& other) noexcept
{
    std::copy (std::begin (other.weights), std::end (other.weights), std::begin (weights));
    glide = other.glide;
    slope = other.slope;
    settled = other.settled;
}

void InputStage::clear() noexcept
{
    ring.clear();
    svfA.clear();
    svfB.clear();
    svfC.clear();
    previousX = previousY = 0.0f;
    settle();
}

float InputStage::tick (float x) noexcept
{
    float sA = 0.0f, sB = 0.0f;
    Svf::tickSideBySide (svfA, 0, x, svfB, 0, x, sA, sB);
    // This section takes the output of svfB, and the two in series make the 24 dB slope.
    const float s4 = svfC.tick (0, sB);
    const float y = static_cast<float> ((firstOrderB + 1.0) * 0.5 * (static_cast<double> (x) - previousX)
                                        + firstOrderB * previousY);
    previousX = x;
    previousY = flush (y);

    if (settled)
        return slope == slope6 ? y : slope == slope24 ? s4 : sA;

    constexpr float settleTolerance = 1e-4f;
    bool done = true;
    for (int k = 0; k < 4; ++k)
    {
        const float target = k == slope ? 1.0f : 0.0f;
        // Each weight closes the same fraction of its gap, so their sum stays 1. A full fade takes
        // about 9.2 time constants, or 28 ms, to come within the tolerance.
        weights[k] += (target - weights[k]) * glide;
        if (std::abs (target - weights[k]) > settleTolerance)
            done = false;
    }
    const float out = weights[0] * sA + weights[1] * y + weights[2] * sA + weights[3] * s4;
    if (done)
        settle();
    return out;
}

void InputStage::sweep() noexcept
{
    svfA.sweep();
    svfB.sweep();
    svfC.sweep();
}

// Looks at the filter memories alone; the pre-delay ring may still hold signal.
bool InputStage::isSilent() const noexcept
{
    return svfA.isSilent() && svfB.isSilent() && svfC.isSilent() && previousX == 0.0f && previousY == 0.0f;
}

void InputStage::settle() noexcept
{
    for (int k = 0; k < 4; ++k)
        weights[k] = k == slope ? 1.0f : 0.0f;
    settled = true;
}
} // namespace brisquel::space::engines
