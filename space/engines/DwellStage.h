#pragma once

namespace brisquel::space::engines
{
/** The input drive: a soft clipper u (u^2 + 27) / (9 u^2 + 27) fed `gain` times hotter than
    unity, with automatic make-up that keeps the smoothed output power at the input's.

    A drive change ramps in dB. Because the clipper's power ratio depends on the level, the
    stage keeps an exponentially weighted histogram of input levels (quarter-octave bins from
    2^-10 up) and, while ramping, re-predicts the output power for the new gain from it, so the
    make-up does not lag the ramp. */
class DwellStage
{
public:
    /** Histogram bins: quarter octaves from 2^-10 to 14, the last one open-ended. */
    static constexpr int binCount = 56;
    /** Drive at dwell 0, in dB. */
    static constexpr double topDb = 18.0;

    /** Takes the rate's coefficients and returns to the neutral drive with cleared statistics. */
    void prepare (double sampleRate) noexcept;

    /** Sets the drive for a dwell 0..1 (held to that range); with snap it jumps, otherwise it
        ramps when the target changed. */
    void setDwell (double dwell, bool snap) noexcept;

    /** Current values jump to the targets, no ramp, statistics cleared, make-up 1. */
    void snapToTarget() noexcept;

    /** Clears the smoothed powers and the level histogram. */
    void clearStatistics() noexcept;

    /** One sample through ramp, clipper, statistics and make-up. */
    [[nodiscard]] float tick (float x) noexcept;

    /** Current drive gain in front of the clipper. */
    [[nodiscard]] float gain() const noexcept { return driveGain; }
    /** Current drive in dB. */
    [[nodiscard]] double driveDb() const noexcept { return currentDb; }
    /** The make-up factor of the last sample. */
    [[nodiscard]] float makeUp() const noexcept { return makeUpGain; }
    /** The largest make-up the current drive allows. */
    [[nodiscard]] float makeUpLimit() const noexcept { return limit; }
    /** Smoothed input power. */
    [[nodiscard]] float inputPower() const noexcept { return powerIn; }
    /** Smoothed clipper output power (before make-up). */
    [[nodiscard]] float outputPower() const noexcept { return powerOut; }
    /** True while the drive ramps. */
    [[nodiscard]] bool isRamping() const noexcept { return ramping; }

private:
    // Takes the target drive at once, keeping the level statistics.
    void jumpToTarget() noexcept;
    void stepRamp() noexcept;
    void applyDb (double dB) noexcept;
    void correctPower() noexcept;
    void renormalise() noexcept;

    float driveGain = 8.0f, inverseGain = 0.125f, limit = 1.0f;
    double currentDb = topDb, targetDb = topDb;
    double targetGain = 8.0;
    float targetInverse = 0.125f, targetLimit = 1.0f;
    bool ramping = false;
    int rampSteps = 0;
    double rampStep = 0.0;
    float correctedInverse = 0.125f;

    float smoothing = 0.0f;
    float powerIn = 0.0f, powerOut = 0.0f;
    double weight = 1.0, growth = 1.0;
    double energy[binCount] {};
    double levelEnergy[binCount] {};
    double belowRange = 0.0;
    float makeUpGain = 1.0f;
};
} // namespace brisquel::space::engines
