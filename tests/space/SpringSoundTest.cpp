// What the engine sounds like, measured at its outputs against the frequency responses its
// pieces are made of: each lane's first pass with its stereo weights through the output
// low-pass at the lanes' gain, the second passes through the loop filters and the mixing
// rotation, the chirp loops, the tone stage's threshold, corner and glide, and the tension
// and dwell curves and the input limit, at 48 and 96 kHz where the rate matters.
//
// With tension 0 every dispersion chain is a pure delay, so an impulse comes out of each
// lane as the lane's read of it (a Hermite read at the lane's fractional delay) through the
// output filters, once per pass, in windows that do not overlap.

#include "tests/space/SpringFixture.h"
#include "tests/space/SpringInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

using namespace brisquel::space::engines;
using namespace brisquel::space::test;

namespace
{
constexpr double pi = std::numbers::pi;
constexpr double rates[] { 48000.0, 96000.0 };

// Small enough that the drive's clipper passes it linearly (to 1e-6).
constexpr float impulseLevel = 0.1f;

const double laneGain = std::pow (10.0, 0.145);
const double chirpGain = std::pow (10.0, -0.855);
constexpr double laneSeconds[4] { 0.0298, 0.0316, 0.0425, 0.057 };
constexpr double inputSign[4] { 1.0, -1.0, 1.0, 1.0 };
constexpr double chirpSeconds[2] { 0.0139, 0.0153 };
constexpr double rotationCos = 0.921061, rotationSin = 0.38941833;

/** The output weights {left, right} of lane t with a spring count. */
struct Weights
{
    double left[4], right[4];
};
Weights weightsFor (int springs)
{
    if (springs == 2)
        return { { 1.129, 0, 0, 0 }, { 0, 0, -1.23, 0 } };
    if (springs == 3)
        return { { 1.0, 0, 0.5, 0 }, { 0, 1.0, -0.5, 0 } };
    return { { 1.0, 0, 0.5, 0.35 }, { 0, 1.0, -0.5, 0.35 } };
}

/** An impulse of impulseLevel through a fresh engine with tension 0, no pre-delay, the low
    cut at 1 Hz and the tone stage off, unless the setup says otherwise. */
Stereo impulseResponse (double rate, double seconds, const EngineSetup& setup)
{
    Stereo input (static_cast<std::size_t> (rate * seconds));
    input.left[0] = input.right[0] = impulseLevel;
    return renderFresh (rate, setup, input);
}

EngineSetup plainSetup (int springs = 2, double decay = 2.6)
{
    EngineSetup s;
    s.settings.preDelayMs = 0.0;
    s.settings.lowCutHz = 1.0;
    s.settings.toneHz = 20000.0;
    s.decay = decay;
    s.tank.tension = 0.0;
    s.tank.springs = springs;
    return s;
}

/** The spectrum at hz of x over [start, start + length), per unit of the impulse. */
std::complex<double> spectrumAt (const std::vector<float>& x, long start, long length, double hz, double rate)
{
    std::complex<double> sum = 0.0;
    for (long n = std::max (start, 0L); n < std::min<long> (start + length, static_cast<long> (x.size())); ++n)
        sum += static_cast<double> (x[static_cast<std::size_t> (n)]) * std::polar (1.0, -2.0 * pi * hz * static_cast<double> (n) / rate);
    return sum / static_cast<double> (impulseLevel);
}

/** The sign of the largest-magnitude sample in [start, start + length). */
double peakSign (const std::vector<float>& x, long start, long length)
{
    float peak = 0.0f;
    for (long n = start; n < start + length; ++n)
        if (std::abs (x[static_cast<std::size_t> (n)]) > std::abs (peak))
            peak = x[static_cast<std::size_t> (n)];
    return peak > 0.0f ? 1.0 : peak < 0.0f ? -1.0 : 0.0;
}

/** |response| at hz of a four-point Hermite read at fraction f: the read's formula applied
    to the taps one newer, at, one and two older than the whole delay. */
double hermiteGain (double f, double hz, double rate)
{
    const auto read = [f] (double ym, double y0, double y1, double y2) {
        return y0 + f * (0.5 * (y1 - ym) + f * (2.0 * y1 + ym - 2.5 * y0 - 0.5 * y2 + f * (0.5 * (y2 - ym) + 1.5 * (y0 - y1))));
    };
    const double w = 2.0 * pi * hz / rate;
    const std::complex<double> h = read (1, 0, 0, 0) * std::polar (1.0, w) + read (0, 1, 0, 0)
                                   + read (0, 0, 1, 0) * std::polar (1.0, -w) + read (0, 0, 0, 1) * std::polar (1.0, -2.0 * w);
    return std::abs (h);
}

/** Bilinear Butterworth magnitudes, as the trapezoidal filters and the cookbook biquad make them. */
double butterworthLowPass (int order, double hz, double cornerHz, double rate)
{
    const double r = std::tan (pi * hz / rate) / std::tan (pi * cornerHz / rate);
    return 1.0 / std::sqrt (1.0 + std::pow (r, 2 * order));
}
double butterworthHighPass2 (double hz, double cornerHz, double rate)
{
    const double r = std::tan (pi * hz / rate) / std::tan (pi * cornerHz / rate);
    return r * r / std::sqrt (1.0 + std::pow (r, 4));
}
/** The chirp loops' damping: a one-pole low-pass y += (x − y)·(1 − e^(−2π·fc/rate)). */
double onePoleLowPass (double hz, double cornerHz, double rate)
{
    const double a = 1.0 - std::exp (-2.0 * pi * cornerHz / rate);
    return std::abs (a / (1.0 - (1.0 - a) * std::polar (1.0, -2.0 * pi * hz / rate)));
}

/** Where a lane's pass shows at the output: its length in samples (plus the pre-delay's one
    sample), and the fraction of its Hermite read (the chain's 64 delays of B and its latency
    of 3 are whole). */
double laneLength (int t, double rate) { return laneSeconds[t] * rate; }
double laneReadFraction (int t, double rate)
{
    const double d = laneLength (t, rate) - 64.0 * std::floor (rate / 9600.0) - 3.0;
    return d - std::floor (d);
}

/** Measurement windows: 2 ms from a sixth of a millisecond before the pass (the output
    filters' ringing is inside; the next pass is not). */
long windowStart (double arrival, double rate) { return static_cast<long> (arrival + 1.0 - rate / 6000.0); }
long windowLength (double rate, double seconds = 0.002) { return static_cast<long> (seconds * rate); }

/** |response| at hz of lane t's feedback filters at tension 0 and a decay, from their design:
    the in-loop low-pass (a cookbook biquad at 8 kHz), the first-order shelf from 1 at DC to
    its top gain (corner 1100 Hz) and the loop gain that makes a round trip lose the decay's
    share at 1 kHz. */
double loopFilterGain (int t, double decay, double hz, double rate)
{
    const int b = static_cast<int> (std::floor (rate / 9600.0));  // whole multiples: every stage b long
    const auto tau = [&] (double a, double f) {
        return 64.0 * b * (1.0 - a * a) / (1.0 + 2.0 * a * std::cos (2.0 * pi * f * b / rate) + a * a);
    };
    const double length = laneLength (t, rate);
    const double lossDb = (tau (0.0, 1000.0) - tau (0.0, 0.0) + length) * 2.0 * 60.0 / (rate * decay);
    constexpr double factor[4] { 1.0, 0.92, 1.08, 1.5 };
    const auto reference = static_cast<float> (std::min (0.3 * factor[t], 0.75));
    const double referenceDb = (tau (reference, 1000.0) - tau (reference, 0.0) + length) * 2.0 * 60.0 / (rate * decay);

    const double f = std::tan (pi * std::min (0.45 * rate, 1100.0) / rate), g = f + 1.0, h = (f - 1.0) / g;
    const double k = std::cos (2.0 * pi * 1000.0 / rate), d = 2.0 * h * k + h * h + 1.0;
    const double q = std::pow (10.0, -0.05), x = (f - q) / g, y = (f + q) / g;
    const double s0 = std::log10 ((x * x + y * y + 2.0 * x * y * k) / d);
    const double top = std::pow (10.0, (-referenceDb / (1.0 - 10.0 * (11.0 / 9.0) * s0)) * (11.0 / 9.0) / 20.0);
    const double b0 = (f + top) / g, b1 = (f - top) / g;

    const double wl = 2.0 * pi * std::min (0.45 * rate, 8000.0) / rate, alpha = std::sin (wl) / std::sqrt (2.0);
    const double lb0 = (1.0 - std::cos (wl)) / 2.0 / (1.0 + alpha), lb1 = 2.0 * lb0;
    const double la1 = -2.0 * std::cos (wl) / (1.0 + alpha), la2 = (1.0 - alpha) / (1.0 + alpha);
    const auto z = [rate] (double f0, int n) { return std::polar (1.0, -2.0 * pi * f0 * n / rate); };
    const auto lowPassAt = [&] (double f0) { return std::abs ((lb0 + lb1 * z (f0, 1) + lb0 * z (f0, 2)) / (1.0 + la1 * z (f0, 1) + la2 * z (f0, 2))); };
    const auto shelfAt = [&] (double f0) { return std::abs ((b0 + b1 * z (f0, 1)) / (1.0 + h * z (f0, 1))); };

    // The loop gain: what is left of the round trip's loss at 1 kHz after the two filters.
    const double gain = std::pow (10.0, -std::max (lossDb + 20.0 * std::log10 (shelfAt (1000.0) * lowPassAt (1000.0)), 0.001) / 20.0);
    return gain * shelfAt (hz) * lowPassAt (hz);
}
} // namespace

TEST (SpringSound, EachLanesFirstPassHasItsWeightsThroughTheOutputLowPassAtTheLanesGain)
{
    // Per channel, so that a weight's sign or size cannot hide in a sum of the two; the
    // 4.5 kHz corner of the fourth-order output low-pass holds at both rates.
    for (const double rate : rates)
        for (const int springs : { 2, 3, 4 })
        {
            const auto out = impulseResponse (rate, 0.065, plainSetup (springs));
            const auto weights = weightsFor (springs);
            for (int t = 0; t < 4; ++t)
                for (const bool left : { true, false })
                {
                    SCOPED_TRACE (testing::Message() << rate << " Hz, " << springs << " springs, lane " << t << (left ? " left" : " right"));
                    const double weight = (left ? weights.left : weights.right)[t] * inputSign[t];
                    const auto& channel = left ? out.left : out.right;
                    const long start = windowStart (laneLength (t, rate), rate), length = windowLength (rate);
                    for (const double hz : { 1000.0, 3000.0, 4500.0, 6000.0 })
                    {
                        const double unit = laneGain * butterworthLowPass (4, hz, 4500.0, rate) * hermiteGain (laneReadFraction (t, rate), hz, rate);
                        const double measured = std::abs (spectrumAt (channel, start, length, hz, rate));
                        // A lane a channel does not hear may show the next lane's first
                        // samples at the window's end; the smallest weight is 0.35.
                        EXPECT_NEAR (measured, std::abs (weight) * unit, weight != 0.0 ? 0.04 * std::abs (weight) * unit : 0.15 * unit) << hz << " Hz";
                    }
                    if (weight != 0.0)
                    {
                        EXPECT_EQ (peakSign (channel, start, length), weight > 0.0 ? 1.0 : -1.0);
                    }
                }
        }
}

TEST (SpringSound, SecondPassesCarryTheLoopFiltersAndTheMixingRotation)
{
    // Two springs: lane 0 sounds left, lane 2 right. A lane's second pass has been read twice
    // more and through its loop's filters, then rotated into itself (cosine) or into the
    // other lane (sine; lane 2 goes into lane 0 with the opposite sign).
    struct Row
    {
        const char* what;
        bool left;
        int shownBy;    // the lane whose first pass the channel shows
        int loopedIn;   // the lane whose loop the second pass went round
        double factor;  // the rotation's share
    };
    const Row rows[] {
        { "lane 0 back into itself", true, 0, 0, rotationCos },
        { "lane 0 into lane 2", false, 2, 0, rotationSin },
        { "lane 2 into lane 0", true, 0, 2, -rotationSin },
        { "lane 2 back into itself", false, 2, 2, rotationCos },
    };
    constexpr double decay = 2.6;
    for (const double rate : rates)
    {
        const auto out = impulseResponse (rate, 0.14, plainSetup (2, decay));
        for (const auto& row : rows)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << row.what);
            const auto& channel = row.left ? out.left : out.right;
            const long length = windowLength (rate);
            const long first = windowStart (laneLength (row.shownBy, rate), rate);
            const long second = windowStart (2.0 * laneLength (row.loopedIn, rate) + laneLength (row.shownBy, rate), rate);
            for (const double hz : { 1000.0, 3000.0, 6000.0 })
            {
                const double read = hermiteGain (laneReadFraction (row.loopedIn, rate), hz, rate);
                const double expected = std::abs (row.factor) * read * read * loopFilterGain (row.loopedIn, decay, hz, rate);
                const double measured = std::abs (spectrumAt (channel, second, length, hz, rate)) / std::abs (spectrumAt (channel, first, length, hz, rate));
                EXPECT_NEAR (measured, expected, 0.025 * expected) << hz << " Hz";
            }
            EXPECT_EQ (peakSign (channel, second, length), peakSign (channel, first, length) * (row.factor > 0.0 ? 1.0 : -1.0));
        }
    }
}

TEST (SpringSound, ChirpLoopsAreFedAboveTheirCornerDampedAndOfOppositePolarity)
{
    // Before any lane sounds, each channel holds its chirp loop's first pass alone: the feed's
    // 4.8 kHz high-pass, the all-pass chain (flat), the Hermite read and the 6 kHz damping at
    // the chirps' gain; loop 1, on the right, is fed the inverted drive.
    for (const double rate : rates)
    {
        const auto out = impulseResponse (rate, 0.03, plainSetup());
        const long length = windowLength (rate, 0.0025);
        long start[2] {};
        for (int i = 0; i < 2; ++i)
        {
            const double read = chirpSeconds[i] * rate - 24.0;  // the two chains add 24 samples each way
            start[i] = windowStart (read, rate);
            for (const double hz : { 2000.0, 4800.0, 8000.0, 12000.0 })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, loop " << i << ", " << hz << " Hz");
                const double expected = chirpGain * butterworthHighPass2 (hz, 4800.0, rate) * onePoleLowPass (hz, 6000.0, rate)
                                        * hermiteGain (read - std::floor (read), hz, rate);
                EXPECT_NEAR (std::abs (spectrumAt (i == 0 ? out.left : out.right, start[i], length, hz, rate)), expected, 0.02 * expected);
            }
        }
        for (const double hz : { 4800.0, 8000.0 })
        {
            // The right's pass is the left's, later by the loops' difference and inverted.
            const auto ratio = spectrumAt (out.right, start[1], length, hz, rate) / spectrumAt (out.left, start[0], length, hz, rate)
                               * std::polar (1.0, 2.0 * pi * hz * (chirpSeconds[1] - chirpSeconds[0]));
            EXPECT_LT (ratio.real(), -0.9) << rate << " Hz, " << hz << " Hz";
        }
    }
}

TEST (SpringSound, ChirpLoopsRingForHalfTheDecay)
{
    // At 7 kHz the lanes are long gone (the output low-pass and their loop filters) and the
    // chirp loops, whose gains are set for that frequency, ring on for half the decay.
    for (const double decay : { 2.6, 4.0 })
    {
        const auto out = impulseResponse (48000.0, decay * 0.8, plainSetup (4, decay));
        for (const auto* channel : { &out.left, &out.right })
            EXPECT_NEAR (bandDecaySeconds (*channel, 48000.0, 7000.0) / (0.5 * decay), 1.0, 0.12) << "decay " << decay;
    }
}

TEST (SpringSound, ToneStageSwitchesOffAtTwentyKilohertzAndHoldsItsCornerTo10000)
{
    // The chirp's first pass is rich at 12 kHz: the tone stage's 12 dB/oct low-pass shows in
    // it against the same pass with the stage off.
    struct Row
    {
        double toneHz;
        double cornerHz;  // 0: off
    };
    const Row rows[] { { 19999.0, 10000.0 }, { 20000.0, 0.0 }, { 30000.0, 0.0 }, { 5000.0, 5000.0 } };
    constexpr double rate = 48000.0;
    const long start = windowStart (chirpSeconds[0] * rate - 24.0, rate), length = windowLength (rate, 0.0025);
    const auto off = impulseResponse (rate, 0.03, plainSetup());
    for (const auto& row : rows)
    {
        auto setup = plainSetup();
        setup.settings.toneHz = row.toneHz;
        const auto out = impulseResponse (rate, 0.03, setup);
        for (const double hz : { 3000.0, 12000.0 })
        {
            const double expected = row.cornerHz > 0.0 ? butterworthLowPass (2, hz, row.cornerHz, rate) : 1.0;
            const double measured = std::abs (spectrumAt (out.left, start, length, hz, rate)) / std::abs (spectrumAt (off.left, start, length, hz, rate));
            EXPECT_NEAR (measured, expected, 0.03 * expected) << "tone " << row.toneHz << " Hz at " << hz << " Hz";
        }
    }
}

TEST (SpringSound, ToneGlidesAtEightyOctavesPerSecond)
{
    // From 700 Hz (its lowest) up to 10 kHz and back, the corner (as g = tan(π·fc/rate)) moves by a factor
    // of 2^(80/rate) per sample until it reaches its target.
    for (const double rate : rates)
    {
        Spring spring;
        spring.prepare (rate);
        const SpringInspector in (spring);
        auto setup = plainSetup();
        const auto g = [rate] (double hz) { return static_cast<float> (std::tan (pi * hz / rate)); };
        const auto step = [&] (double toneHz, int samples) {
            setup.settings.toneHz = toneHz;
            const std::vector<float> silence (static_cast<std::size_t> (samples), 0.0f);
            std::vector<float> l (silence.size()), r (silence.size());
            spring.setParameters (setup.settings, setup.decay, setup.tank);
            spring.process (silence.data(), silence.data(), l.data(), r.data(), samples);
        };
        step (300.0, 1);
        EXPECT_FLOAT_EQ (in.toneG(), g (700.0)) << "the first setting after prepare jumps, held to 700 Hz";
        const int quarter = static_cast<int> (rate / 80.0);  // one octave of g
        step (10000.0, quarter);
        EXPECT_NEAR (in.toneG() / g (700.0), 2.0, 1e-3) << rate;
        step (10000.0, 2 * quarter);
        EXPECT_NEAR (in.toneG() / g (700.0), 8.0, 8e-3) << rate;
        const double octaves = std::log2 (g (10000.0) / g (700.0));
        step (10000.0, static_cast<int> (std::ceil ((octaves - 3.0) * quarter)) + 1);
        EXPECT_FLOAT_EQ (in.toneG(), g (10000.0)) << "it stops at its target";
        step (700.0, quarter);
        EXPECT_NEAR (g (10000.0) / in.toneG(), 2.0, 1e-3) << "down at the same rate";
    }
}

TEST (SpringSound, TensionAndDwellFollowTheirCurves)
{
    // Tension scales every lane's dispersion by its factor, capped at 0.75; dwell's drive
    // follows the cube root, from +18 dB clean down to −30 dB.
    struct TensionRow
    {
        double tension;
        float a[4];
    };
    const TensionRow tensions[] { { 0.0, { 0, 0, 0, 0 } },
                                  { 0.5, { 0.3f, 0.276f, 0.324f, 0.45f } },
                                  { 0.8, { 0.48f, 0.4416f, 0.5184f, 0.72f } },
                                  { 0.9, { 0.54f, 0.4968f, 0.5832f, 0.75f } },
                                  { 1.0, { 0.6f, 0.552f, 0.648f, 0.75f } } };
    for (const auto& row : tensions)
    {
        Spring spring;
        spring.prepare (48000.0);
        EngineSetup setup;
        setup.tank.tension = row.tension;
        spring.setParameters (setup.settings, setup.decay, setup.tank);
        const SpringInspector in (spring);
        for (int t = 0; t < 4; ++t)
            EXPECT_FLOAT_EQ (in.targetCoefficient (t), row.a[t]) << "tension " << row.tension << ", lane " << t;
    }

    struct DwellRow
    {
        double dwell, driveDb;
    };
    const DwellRow dwells[] { { 0.0, 18.0 }, { 0.001, 13.2 }, { 0.125, -6.0 }, { 0.5, 18.0 - 48.0 * std::cbrt (0.5) }, { 1.0, -30.0 } };
    for (const auto& row : dwells)
    {
        Spring spring;
        spring.prepare (48000.0);
        EngineSetup setup;
        setup.tank.dwell = row.dwell;
        spring.setParameters (setup.settings, setup.decay, setup.tank);
        EXPECT_NEAR (SpringInspector (spring).dwell().driveDb(), row.driveDb, 1e-6) << "dwell " << row.dwell;
    }
}

TEST (SpringSound, InputIsHeldToEightEitherWay)
{
    // Just past the limit stands for the limit; just inside it does not.
    struct Row
    {
        float input, standsFor;
        bool same;
    };
    const Row rows[] { { 8.5f, 8.0f, true }, { -9.0f, -8.0f, true }, { 7.9f, 8.0f, false }, { -7.9f, -8.0f, false } };
    for (const auto& row : rows)
    {
        const auto with = [] (float value) {
            auto s = burst (4800, 2400, 0.2f);
            s.left[100] = value;
            return s;
        };
        const auto a = renderFresh (48000.0, {}, with (row.input));
        const auto b = renderFresh (48000.0, {}, with (row.standsFor));
        EXPECT_EQ (sameBits (a, b), row.same) << row.input << " against " << row.standsFor;
    }
}
