/*
 * Soft-clips a signal and scales the result so that its smoothed power follows the input's.
 * Without a snap, setDwell only sets targets; tick moves the drive towards them, clips, updates
 * the two power followers and the level histogram, and derives the make-up. While the drive ramps,
 * correctPower uses the histogram to rescale powerOut for the new drive, which the follower alone
 * would track only with its 50 ms lag. prepare must run first, as it sets the smoothing and ramp
 * rates.
 */
#include "space/engines/DwellStage.h"

#include "space/engines/Numerics.h"

#include <algorithm>
#include <iterator>
#include <bit>
#include <cmath>
#include <cstdint>

namespace brisquel::space::engines
{
namespace
{
constexpr double dbToLog = 0.115129255;  // ln(10) / 20
constexpr float clipRange = 3.0f;

// At u = 3 the curve reaches 3 * 36 / 108 = 1 with zero slope. Beyond that it would rise again, so
// callers limit u to the clip range.
[[nodiscard]] float saturate (float u) noexcept
{
    return u * (u * u + 27.0f) / (9.0f * u * u + 27.0f);
}
} // namespace

void DwellStage::prepare (double sampleRate) noexcept
{
    driveGain = 8.0f;
    inverseGain = 0.125f;
    limit = 1.0f;
    currentDb = targetDb = topDb;
    targetGain = 8.0;
    targetInverse = 0.125f;
    targetLimit = 1.0f;
    ramping = false;
    rampSteps = 0;
    correctedInverse = 0.125f;
    constexpr double smoothingSeconds = 0.05;
    smoothing = static_cast<float> (1.0 - std::exp (-1.0 / (smoothingSeconds * sampleRate)));
    // The weight grows as fast as the power followers forget, so the histogram ages like them
    // without its bins being scaled down on each sample.
    growth = 1.0 / (1.0 - static_cast<double> (smoothing));
    constexpr double rampDbPerSecond = 320.0;
    rampStep = rampDbPerSecond / sampleRate;
    clearStatistics();
}

void DwellStage::setDwell (double dwell, bool snap) noexcept
{
    // Higher dwell lowers the drive and with it the clipping ceiling. Example: dwell 0.125 gives
    // 18 - 48 * 0.5 = -6 dB, a gain near 0.5 and a make-up limit of 24 dB, about 15.8.
    constexpr double dwellRangeDb = 48.0;
    const double e = topDb - dwellRangeDb * std::cbrt (std::clamp (dwell, 0.0, 1.0));
    const double g = std::pow (10.0, e / 20.0);
    if (g == targetGain && ! snap)
        return;
    targetGain = g;
    targetInverse = static_cast<float> (1.0 / g);
    targetLimit = static_cast<float> (std::pow (10.0, (topDb - e) / 20.0));
    targetDb = e;
    if (snap)
        jumpToTarget();
    else
        ramping = true;
}

void DwellStage::snapToTarget() noexcept
{
    jumpToTarget();
    clearStatistics();
}

void DwellStage::jumpToTarget() noexcept
{
    driveGain = static_cast<float> (targetGain);
    inverseGain = targetInverse;
    limit = targetLimit;
    currentDb = targetDb;
    // The new drive becomes the reference for the next prediction; powerOut is not rescaled on a
    // jump.
    correctedInverse = inverseGain;
    ramping = false;
    rampSteps = 0;
}

void DwellStage::clearStatistics() noexcept
{
    powerIn = powerOut = 0.0f;
    weight = 1.0;
    std::fill (std::begin (energy), std::end (energy), 0.0);
    std::fill (std::begin (levelEnergy), std::end (levelEnergy), 0.0);
    belowRange = 0.0;
    makeUpGain = 1.0f;
}

float DwellStage::tick (float x) noexcept
{
    if (ramping)
        stepRamp();

    const float u = std::clamp (x * inverseGain, -clipRange, clipRange);
    const float y = driveGain * saturate (u);

    powerIn += (x * x - powerIn) * smoothing;
    powerOut += (y * y - powerOut) * smoothing;
    if (powerIn < flushFloor)
        powerIn = 0.0f;
    if (powerOut < flushFloor)
        powerOut = 0.0f;

    weight *= growth;
    const float ax = std::abs (x);
    const double e = static_cast<double> (x) * x * weight;
    constexpr float histogramFloor = 0x1p-10f;
    constexpr float histogramTop = 14.0f;
    if (ax >= histogramFloor)
    {
        // Quarter-octave bins straight from the float's exponent and top two mantissa bits.
        constexpr int binOfFloor = 468;
        // For 1.0 the shifted bits are 127 * 4 = 508, giving bin 40; 14.0 gives 523 and so bin 55,
        // the last, which also takes louder samples.
        const int bin = ax >= histogramTop ? binCount - 1
                                           : static_cast<int> (std::bit_cast<std::uint32_t> (ax) >> 21) - binOfFloor;
        energy[bin] += e;
        levelEnergy[bin] += ax * e;
    }
    else
    {
        belowRange = flush (belowRange + e);
    }
    constexpr double renormaliseAbove = 1e15;
    if (weight > renormaliseAbove)
        renormalise();

    if (limit > 1.0f)
    {
        constexpr float powerFloor = 1e-12f;
        // The small constant makes the ratio 1 in silence, where both powers are 0.
        makeUpGain = std::clamp (std::sqrt ((powerIn + powerFloor) / (powerOut + powerFloor)), 1.0f, limit);
        return makeUpGain * y;
    }
    makeUpGain = 1.0f;
    return y;
}

void DwellStage::stepRamp() noexcept
{
    if (std::abs (targetDb - currentDb) <= rampStep)
    {
        driveGain = static_cast<float> (targetGain);
        inverseGain = targetInverse;
        limit = targetLimit;
        currentDb = targetDb;
        ramping = false;
        correctPower();
        return;
    }
    applyDb (currentDb + (targetDb > currentDb ? rampStep : -rampStep));
    constexpr int correctEvery = 8;
    if (++rampSteps >= correctEvery)
        correctPower();
}

void DwellStage::applyDb (double dB) noexcept
{
    currentDb = dB;
    const double g = std::exp (dB * dbToLog);
    driveGain = static_cast<float> (g);
    inverseGain = static_cast<float> (1.0 / g);
    limit = static_cast<float> (std::exp ((topDb - dB) * dbToLog));
}

void DwellStage::correctPower() noexcept
{
    // Predicted clipper output power for the new and for the previously corrected drive:
    // each bin's energy times the clipper's power ratio at the bin's mean level.
    double now = belowRange;
    double before = belowRange;
    const auto ratio = [] (double level, float inverse) {
        const double v = level * inverse;
        if (v <= 1e-6)
            return 1.0;
        // Above the clip range the clipper's output stays at 1, so for v = 6 the power ratio is (1
        // / 6)^2 = 1 / 36.
        const double f = saturate (static_cast<float> (std::min (v, 3.0))) / v;
        return f * f;
    };
    for (int b = 0; b < binCount; ++b)
    {
        const double e = energy[b];
        if (e <= 0.0)
            continue;
        const double level = levelEnergy[b] / e;
        now += e * ratio (level, inverseGain);
        before += e * ratio (level, correctedInverse);
    }
    // Both sums carry the same weight scale, which cancels in the quotient; only this relative
    // change is applied to the measured power.
    if (now > 0.0 && before > 0.0)
        powerOut = static_cast<float> (powerOut * (now / before));
    correctedInverse = inverseGain;
    rampSteps = 0;
}

// At 48 kHz the weight passes 1e15 after about 83000 samples. Dividing the sums by it keeps the
// ratios between bins, and a bin's two sums are dropped together so that its mean level stays
// meaningful.
void DwellStage::renormalise() noexcept
{
    const double old = weight;
    weight = 1.0;
    constexpr double dropBelow = 1e-30;
    for (int b = 0; b < binCount; ++b)
    {
        energy[b] /= old;
        levelEnergy[b] /= old;
        if (energy[b] < dropBelow || levelEnergy[b] < dropBelow)
            energy[b] = levelEnergy[b] = 0.0;
    }
    belowRange /= old;
    if (belowRange < dropBelow)
        belowRange = 0.0;
}
} // namespace brisquel::space::engines
