/*
 * Sets up, retunes and clears a spring reverb tank. prepare sizes and designs every piece for the
 * rate, then runs setParameters and reset once on default settings. setParameters passes each
 * setting to its stage and calls designLanes, which turns decay and tension into per-lane
 * dispersion targets, shelf and loop gain. While snapNext is set, the next setParameters jumps to
 * its values instead of gliding. The clearing helpers are layered, so that one lane, all lanes or
 * the whole tank can be silenced.
 */
#include "space/engines/Spring.h"

#include "space/engines/SpringLanes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace brisquel::space::engines
{
namespace
{
constexpr double pi = std::numbers::pi;

// Supported rates: at 8 kHz the shortest lane read (about 107 samples) still clears the
// interpolator's minimum plus the kernel's read-ahead (65) with margin, while a few kHz
// lower it would not; above 768 kHz the lines grow for no use.
constexpr double fallbackRate = 48000.0;
constexpr double lowestRate = 8000.0;
constexpr double highestRate = 768000.0;

// The dispersion is voiced for a chain of one-sample stages running at this rate.
constexpr double nominalChainRate = 9600.0;

// Middle coefficients of the Butterworth polynomials: about the square root of 2 for a single
// second-order section, and the 4a and 4b values for the two sections that make up a fourth-order
// filter.
constexpr double butterworth2 = 1.4142271248762552;
constexpr double butterworth4a = 1.8477590655217213;
constexpr double butterworth4b = 0.7653668441552379;

// NaN, infinity, zero and negative rates become 48 kHz; other rates are held to the limits, so
// 4000 becomes 8000.
[[nodiscard]] double sanitiseRate (double sampleRate) noexcept
{
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return fallbackRate;
    return std::clamp (sampleRate, lowestRate, highestRate);
}

// Gives c with a * a + c * c = 1, for example 0.8 for 0.6. The magnitude of a must not exceed 1,
// which the 0.75 cap in designLanes ensures.
[[nodiscard]] float companionOf (float a) noexcept
{
    return static_cast<float> (std::sqrt (1.0 - static_cast<double> (a) * a));
}

// How many of the 64 stages take B + 1 samples so that the chain's group-delay curve best
// matches the nominal chain's (relative to 500 Hz), over a spread of coefficients.
[[nodiscard]] int chooseLongStages (double rate, int b)
{
    constexpr double referenceHz = 500.0;
    constexpr double probeHz[] { 1000.0, 2000.0, 3000.0, 3500.0, 4000.0 };
    constexpr int coefficientSteps = 15;
    constexpr double coefficientSpacing = 0.05;
    // Group delay in samples of a first-order all-pass with coefficient w whose unit delay is
    // stretched to m samples.
    const auto tau = [] (double m, double w, double hz, double atRate) {
        return m * (1.0 - w * w) / (1.0 + 2.0 * w * std::cos (2.0 * pi * hz * m / atRate) + w * w);
    };
    const int stages = DispersionChain::stageCount;
    int best = 0;
    double bestError = std::numeric_limits<double>::infinity();
    // Tries all 65 splits, which is affordable because this runs only from prepare.
    for (int c = 0; c <= stages; ++c)
    {
        double error = 0.0;
        for (int r = 1; r <= coefficientSteps; ++r)
        {
            // The coefficient starts at 0.05, not 0: without dispersion the ideal difference below
            // would be 0 and the ratio undefined.
            const double w = coefficientSpacing * r;
            for (const double f : probeHz)
            {
                const double longPart = tau (b + 1, w, f, rate) - tau (b + 1, w, referenceHz, rate);
                const double shortPart = tau (b, w, f, rate) - tau (b, w, referenceHz, rate);
                // Both sides are in seconds, so chains running at different rates can be compared.
                const double actual = (c * longPart + (stages - c) * shortPart) / rate;
                const double ideal = (tau (1, w, f, nominalChainRate) - tau (1, w, referenceHz, nominalChainRate))
                                     * stages / nominalChainRate;
                const double ratio = actual / ideal - 1.0;
                error += ratio * ratio;
            }
        }
        // The strict comparison keeps the smaller count on a tie.
        if (error < bestError)
        {
            bestError = error;
            best = c;
        }
    }
    return best;
}
} // namespace

Spring::Spring() = default;
Spring::~Spring() = default;

// Takes effect at the next prepare; disabling does not remove a ring that already exists.
void Spring::setProbeEnabled (bool enabled) noexcept { probeEnabled = enabled; }

void Spring::setVectorPathLimit (VectorPath widest) noexcept { vectorPathLimit = widest; }

VectorPath Spring::vectorPath() const noexcept { return path; }

Spring::Probe* Spring::probe() const noexcept { return probeWriter.ring(); }

double Spring::sampleRate() const noexcept { return rate; }

// A tank still fading toward its lock accepts strikes; only a completed lock refuses them.
bool Spring::canStrike() const noexcept { return strike.length() > 0 && ! lock.isFullyLocked(); }

void Spring::prepare (double sampleRate)
{
    rate = sanitiseRate (sampleRate);
    // The vector path is chosen here once for every piece, never per sample.
    path = vectorPathLimit == VectorPath::avx2 ? widestVectorPath() : VectorPath::sse2;

    input.prepare (rate, true);
    strike.prepare (rate);

    // At 48 kHz the ratio is exactly 5, so every stage takes 5 samples. At 44.1 kHz it is about
    // 4.59, so stages of 4 and 5 samples are mixed. Below 9600 Hz the floor would be 0, hence the
    // minimum of 1.
    stretch = std::max (1, static_cast<int> (std::floor (rate / nominalChainRate)));
    stretchLong = stretch + 1;
    longStages = static_cast<double> (stretch) != rate / nominalChainRate ? chooseLongStages (rate, stretch) : 0;

    constexpr int laneMargin = 16;
    for (int t = 0; t < laneCount; ++t)
    {
        const int length = static_cast<int> (std::ceil (rate * lanes::baseSeconds[t])) + laneMargin;
        lineA[t].prepare (length);
        lineB[t].prepare (length);
        // Kept unrounded, because the read delay and the loss per lap are worked out from the
        // exact length.
        laneLength[t] = lanes::baseSeconds[t] * rate;
    }
    dispersion.prepare (stretch, longStages, path);

    constexpr double dcBlockHz = 20.0;
    constexpr double outputLowPassHz = 4500.0;
    constexpr double chirpFeedHz = 4800.0;
    dcBlock.prepare (rate, 1);
    dcBlock.designHighPass (std::min (0.49 * rate, dcBlockHz), butterworth2);
    // The 0.45 * rate term takes over below 10 kHz; at 8 kHz the cutoff is 3600 Hz.
    const double lowCutoff = std::min (0.49 * rate, std::clamp (0.45 * rate, 1.0, outputLowPassHz));
    lowA.prepare (rate, 2);
    lowA.designLowPass (lowCutoff, butterworth4a);
    lowB.prepare (rate, 2);
    lowB.designLowPass (lowCutoff, butterworth4b);
    chirpFeed.prepare (rate, 1);
    chirpFeed.designHighPass (std::min (0.49 * rate, chirpFeedHz), butterworth2);

    chirps.prepare (rate, path);
    dwell.prepare (rate);
    constexpr double rampSeconds = 0.05;
    // A one-pole smoother moving by this fraction per sample covers about 63 % of the way in 50
    // ms.
    rampCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (rampSeconds * rate)));
    tone.prepare (rate);

    // About +2.9 dB and -17.1 dB: the chirps sit exactly 20 dB below the lanes.
    laneOutputGain = static_cast<float> (std::pow (10.0, 0.145));
    chirpOutputGain = static_cast<float> (std::pow (10.0, -0.855));
    laneFades.prepare (rate);
    lock.prepare (rate);

    probeWriter.prepare (rate, probeEnabled);

    // In-loop low-pass shared by the lanes: a Butterworth-Q biquad.
    constexpr double loopLowPassHz = 8000.0;
    const double w = 2.0 * pi * std::min (0.45 * rate, loopLowPassHz) / rate;
    const double alpha = std::sin (w) / std::numbers::sqrt2;
    const double a0 = 1.0 + alpha;
    lowPassB0 = lowPassB2 = static_cast<float> ((1.0 - std::cos (w)) / 2.0 / a0);
    lowPassB1 = static_cast<float> ((1.0 - std::cos (w)) / a0);
    lowPassA1 = static_cast<float> (-2.0 * std::cos (w) / a0);
    lowPassA2 = static_cast<float> ((1.0 - alpha) / a0);
    {
        // The low-pass's own gain at 1 kHz in dB, from the rounded coefficients the loop uses.
        // designLanes subtracts it from the wanted loss, so it must be known before setParameters
        // runs below.
        const double ck = std::cos (2.0 * pi * 1000.0 / rate);
        const double c2 = std::cos (4.0 * pi * 1000.0 / rate);
        const double b0 = lowPassB0, b1 = lowPassB1, b2 = lowPassB2, a1 = lowPassA1, a2 = lowPassA2;
        const double num = b0 * b0 + b1 * b1 + b2 * b2 + 2.0 * (b0 * b1 + b1 * b2) * ck + 2.0 * b0 * b2 * c2;
        const double den = 1.0 + a1 * a1 + a2 * a2 + 2.0 * (a1 + a1 * a2) * ck + 2.0 * a2 * c2;
        lowPassPowerDb = 10.0 * std::log10 (num / den);
    }

    prepared = true;
    // Fallbacks for setParameters, which keeps the last finite value when it is given NaN or
    // infinity.
    lastPreDelayMs = 10.0;
    lastLowCutHz = 250.0;
    lastToneHz = 10000.0;
    lastDecay = 2.6;
    lastTension = 0.5;
    lastDwell = 0.0;
    snapNext = true;
    setParameters (Settings {}, 2.6, TankSettings {});
    reset();
    // The setParameters call above used up the flag; setting it again makes the caller's first
    // settings jump too.
    snapNext = true;
}

double Spring::chainDelayAtDc (double a) const noexcept
{
    // With 64 stages of 5 samples and a = 0.25, this is 320 * 0.75 / 1.25 = 192 samples.
    const double total = longStages * stretchLong + (DispersionChain::stageCount - longStages) * stretch;
    return total * (1.0 - a) / (1.0 + a);
}

double Spring::chainDelay (double a, double hz) const noexcept
{
    // The short and long stages' group delays at hz, summed; at 0 Hz this equals chainDelayAtDc.
    const double a2 = a * a;
    const double w = 2.0 * pi * hz / rate;
    const int shortStages = DispersionChain::stageCount - longStages;
    return shortStages * stretch * (1.0 - a2) / (1.0 + 2.0 * a * std::cos (w * stretch) + a2)
           + longStages * stretchLong * (1.0 - a2) / (1.0 + 2.0 * a * std::cos (w * stretchLong) + a2);
}

void Spring::setParameters (const Settings& settings, double decay, const TankSettings& tank) noexcept
{
    const bool snap = snapNext;
    const auto take = [] (double& kept, double value) {
        if (std::isfinite (value))
            kept = value;
    };
    take (lastPreDelayMs, settings.preDelayMs);
    take (lastLowCutHz, settings.lowCutHz);
    take (lastToneHz, settings.toneHz);
    take (lastDecay, decay);
    take (lastDwell, tank.dwell);
    take (lastTension, tank.tension);

    input.setPreDelay (lastPreDelayMs);
    input.setLowCut (lastLowCutHz);
    input.setSlope (settings.lowCutSlope, snap);
    strike.setLowCut (lastLowCutHz);
    strike.setSlope (settings.lowCutSlope, snap);

    constexpr double shortestDecay = 0.3;
    constexpr double longestDecay = 20.0;
    decaySeconds = std::clamp (lastDecay, shortestDecay, longestDecay);

    dwell.setDwell (lastDwell, snap);
    tone.setTone (lastToneHz, snap);

    // Clamped as setSpringCount does, so that a request for 1 spring compares equal to the 2 it
    // became and does not restart anything.
    const int count = std::clamp (tank.springs, 2, laneCount);
    // The snap case matters for 4 springs: LaneFades starts out with that count but with no lane
    // active, so comparing counts alone would leave the tank silent.
    if (count != laneFades.springCount() || snap)
        laneFades.setSpringCount (count);

    if (tank.lock != lock.isLocked() || snap)
        lock.setLocked (tank.lock);

    // Needs decaySeconds from above, and sets the target coefficients that snapDispersion copies.
    designLanes();
    if (snap)
    {
        snapDispersion();
        clearLanes (laneFades.reset());
    }
    chirps.setDecay (decaySeconds);
    snapNext = false;
}

void Spring::designLanes() noexcept
{
    constexpr double maxTension = 0.6;
    constexpr float maxCoefficient = 0.75f;
    constexpr double referenceTension = 0.3;
    constexpr double lossHz = 1000.0;
    const double s = maxTension * std::clamp (lastTension, 0.0, 1.0);
    // At 48 kHz and a decay of 2.6 s this is 120 / 124800, about 0.00096 dB per sample of lane
    // length.
    const double lossPerSample = 2.0 * 60.0 / (rate * decaySeconds);

    // The first-order shelf: gain 1 at DC, hf at the top, its corner at 1100 Hz.
    constexpr double shelfHz = 1100.0;
    const double f = std::tan (pi * std::min (0.45 * rate, shelfHz) / rate);
    const double g = f + 1.0;
    const double h = (f - 1.0) / g;
    const double k = std::cos (2.0 * pi * lossHz / rate);
    const double d = 2.0 * h * k + h * h + 1.0;
    // A trial shelf with a 1 dB cut at the top shows how much of such a cut is felt at 1 kHz; s0
    // is a tenth of that in dB and is negative.
    const double q = std::pow (10.0, -0.05);
    const double x = (f - q) / g;
    const double y = (f + q) / g;
    const double s0 = std::log10 ((x * x + y * y + 2.0 * x * y * k) / d);
    constexpr double shelfSpread = 11.0 / 9.0;

    for (int t = 0; t < laneCount; ++t)
    {
        // At tension 0.5, s is 0.3, the reference tension, so wanted and reference coincide.
        const auto wanted = static_cast<float> (std::min (s * lanes::factor[t], static_cast<double> (maxCoefficient)));
        if (wanted != targetCoefficient[t])
        {
            targetCoefficient[t] = wanted;
            dispersionRamp = true;
        }
        const double length = laneLength[t];
        // The lane length already includes the chain's delay at DC, so only the extra delay at 1
        // kHz is added to get the lap that must carry the loss.
        const double loss = (chainDelay (wanted, lossHz) - chainDelayAtDc (wanted) + length) * lossPerSample;
        const auto reference = static_cast<float> (std::min (referenceTension * lanes::factor[t], static_cast<double> (maxCoefficient)));
        const double referenceLoss = (chainDelay (reference, lossHz) - chainDelayAtDc (reference) + length) * lossPerSample;

        // Splits the reference loss between a flat part and a shelf whose top cut is 11/9 of it.
        // At 48 kHz the divisor is about 1.52, so 6 dB gives a top cut of about 4.8 dB. Using the
        // reference tension keeps the shelf the same while tension moves.
        const double hf = std::pow (10.0, (-referenceLoss / (1.0 - 10.0 * shelfSpread * s0)) * shelfSpread / 20.0);
        const double b1 = (f - hf) / g;
        const double b0 = (f + hf) / g;
        shelfB0[t] = static_cast<float> (b0);
        shelfB1[t] = static_cast<float> (b1);
        shelfA1[t] = static_cast<float> (h);
        const double shelfDb = 10.0 * std::log10 ((b1 * b1 + b0 * b0 + 2.0 * b0 * b1 * k) / d);
        constexpr double leastLossDb = 0.001;
        // The flat gain supplies what the two filters do not: a loss of 6 dB with a shelf at -2 dB
        // leaves about -4 dB, or 0.63. The floor of 0.001 dB keeps the gain just below 1, so the
        // loop cannot sustain itself through this gain.
        loopGain[t] = static_cast<float> (std::pow (10.0, -std::max (shelfDb + loss + lowPassPowerDb, leastLossDb) / 20.0));
    }
}

void Spring::snapDispersion() noexcept
{
    for (int t = 0; t < laneCount; ++t)
    {
        coefficient[t] = targetCoefficient[t];
        companion[t] = companionOf (coefficient[t]);
        // Taking the chain's DC delay and latency off the read keeps the low-frequency lap at
        // laneLength whatever the tension.
        readDelay[t] = laneLength[t] - chainDelayAtDc (coefficient[t]) - DispersionChain::latency;
        jumpGain[t] = 1.0f;
        dispersion.setCoefficient (t, coefficient[t], companion[t]);
    }
    dispersionRamp = false;
}

// Bit t selects lane t, as in the masks from LaneFades; 10 clears lanes 1 and 3.
void Spring::clearLanes (unsigned lanes) noexcept
{
    for (int t = 0; t < laneCount; ++t)
    {
        if ((lanes & (1u << t)) == 0)
            continue;
        clearLaneLoop (t);
        dispersion.clearLane (t);
    }
}

// Leaves the dispersion chain to the callers, which clear it for one lane or as a whole.
void Spring::clearLaneLoop (int t) noexcept
{
    lineA[t].clear();
    lineB[t].clear();
    shelfState[t] = 0.0f;
    lowPassState1[t] = lowPassState2[t] = 0.0f;
}

void Spring::clearLaneStates() noexcept
{
    for (int t = 0; t < laneCount; ++t)
        clearLaneLoop (t);
    dispersion.clear();
    dcBlock.clear();
    chirpFeed.clear();
}

void Spring::clearOutputStages() noexcept
{
    chirps.clear();
    lowA.clear();
    lowB.clear();
    tone.clear();
}

// Without the output stages, the chirps, the output low-passes and the tone filter keep their
// states. The input stage is untouched either way.
void Spring::clearTank (bool withOutputStages) noexcept
{
    clearLaneStates();
    if (withOutputStages)
        clearOutputStages();
    dwell.clearStatistics();
    strike.reset();
}

void Spring::reset() noexcept
{
    input.clear();
    sweepCounter = 0;
    snapDispersion();
    clearLaneStates();
    clearOutputStages();
    dwell.snapToTarget();
    strike.reset();
    tone.snap();
    tone.clear();
    // The lanes are already clear; this call is here to end the fades at their targets.
    clearLanes (laneFades.reset());
    // Here the lock jumps to its setting, whereas setParameters only starts its fade.
    lock.reset();
    if (lock.isFullyLocked())
        clearTank (true);
    probeWriter.reset();
}

void Spring::startStrike (double gain) noexcept
{
    // A gain that is not finite, or a strike the tank cannot take, is dropped without a report.
    if (! std::isfinite (gain) || ! canStrike())
        return;
    strike.start (gain, input);
}
} // namespace brisquel::space::engines
