// The engine's building blocks on their own: ring reads, filter responses, the vectorised
// dispersion chain against its scalar form, and the tone stage's coefficients.

#include "space/engines/ChirpLoops.h"
#include "space/engines/DelayLine.h"
#include "space/engines/DispersionChain.h"
#include "space/engines/InputStage.h"
#include "space/engines/Svf.h"
#include "space/engines/ToneStage.h"
#include "tests/space/SpringFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

using namespace brisquel::space::engines;
using namespace brisquel::space::test;

namespace
{
constexpr double rate = 48000.0;

double toDb (double gain) { return 20.0 * std::log10 (gain); }
} // namespace

TEST (DelayLine, HermiteReadsStoredSamplesAtWholeDelaysAndLinesExactly)
{
    DelayLine line;
    line.prepare (100);
    ASSERT_EQ (line.length(), 128);
    // Write a ramp that has wrapped the ring: sample written at time n holds n.
    constexpr int written = 300;
    for (int n = 0; n < written; ++n)
        line.write (static_cast<float> (n));

    for (const int d : { 1, 2, 3, 17, 64, 126 })
        EXPECT_EQ (line.read (d), static_cast<float> (written - d)) << "delay " << d;
    for (const int d : { 2, 3, 17, 64, 126 })
        EXPECT_EQ (line.readHermite (d), static_cast<double> (written - d)) << "delay " << d;
    // A cubic Hermite reproduces a straight line between its taps.
    for (const double d : { 2.25, 3.5, 40.75, 125.9 })
        EXPECT_NEAR (line.readHermite (d), written - d, 1e-9) << "delay " << d;
}

TEST (DelayLine, RunOfReadsMatchesReadsOneSampleAtATime)
{
    // A run of reads taken ahead must equal what each sample would read after the writes
    // before it, also where the span wraps the ring, on either vector path (the AVX2 path
    // runs only where the processor has it), for runs of whole and partial vectors.
    for (const int written : { 1000, 1024 + 30 })
    for (const VectorPath path : { VectorPath::sse2, widestVectorPath() })
    for (const int count : { 64, 13 })
    {
        DelayLine ahead, stepped;
        ahead.prepare (1024);
        stepped.prepare (1024);
        const auto signal = noise (static_cast<std::size_t> (written + 64), 1.0f, 5);
        for (int n = 0; n < written; ++n)
        {
            ahead.write (signal[static_cast<std::size_t> (n)]);
            stepped.write (signal[static_cast<std::size_t> (n)]);
        }
        for (const double delay : { 66.25, 333.5, 1000.875 })
        {
            float run[2 * 64];
            ahead.readHermiteRun (delay, count, run, 2, path);
            DelayLine copy = stepped;
            for (int j = 0; j < count; ++j)
            {
                EXPECT_EQ (run[2 * j], static_cast<float> (copy.readHermite (delay)))
                    << vectorPathName (path) << ", written " << written << ", count " << count << ", delay " << delay << ", j " << j;
                copy.write (signal[static_cast<std::size_t> (written + j)]);
            }
        }
    }
}

TEST (ChirpLoops, RunMatchesSampleBySample)
{
    ChirpLoops byRun, bySample;
    byRun.prepare (44100.0);
    bySample.prepare (44100.0);
    byRun.setDecay (2.0);
    bySample.setDecay (2.0);
    const auto feed = noise (64 * 40, 0.5f, 9);
    for (int block = 0; block < 40; ++block)
    {
        const int count = block % 3 == 0 ? 64 : 17;
        const float* f = feed.data() + block * 64;
        bool fading[64];
        float gain[64];
        for (int j = 0; j < 64; ++j)
        {
            fading[j] = block % 2 == 1;
            gain[j] = 0.5f + 0.005f * static_cast<float> (j);
        }
        float run0[64], run1[64];
        byRun.processRun (f, fading, gain, count, run0, run1);
        for (int j = 0; j < count; ++j)
        {
            float s0 = 0.0f, s1 = 0.0f;
            bySample.tick (f[j], fading[j], gain[j], s0, s1);
            ASSERT_EQ (run0[j], s0) << "block " << block << ", sample " << j;
            ASSERT_EQ (run1[j], s1) << "block " << block << ", sample " << j;
        }
    }
}

TEST (Svf, GainAtCutoffIsOneOverDamping)
{
    constexpr double cutoff = 1000.0;
    for (const double k : { 0.5, 0.7653668441552379, 1.0, 1.4142271248762552, 1.8477590655217213 })
    {
        Svf lp, hp;
        lp.prepare (rate, 1);
        lp.designLowPass (cutoff, k);
        hp.prepare (rate, 1);
        hp.designHighPass (cutoff, k);
        const double lowGain = sineGain ([&] (float x) { return lp.tick (0, x); }, cutoff, rate, 9600, 4800);
        const double highGain = sineGain ([&] (float x) { return hp.tick (0, x); }, cutoff, rate, 9600, 4800);
        EXPECT_NEAR (lowGain * k, 1.0, 1e-3) << "low-pass, k " << k;
        EXPECT_NEAR (highGain * k, 1.0, 1e-3) << "high-pass, k " << k;
    }
}

TEST (Svf, OutputPairIsFourthOrderButterworth)
{
    // The engine's two output sections at 4500 Hz: -3 dB at the cutoff and the warped
    // Butterworth magnitude 1 / sqrt(1 + W^8) around it.
    constexpr double cutoff = 4500.0;
    Svf a, b;
    a.prepare (rate, 2);
    a.designLowPass (cutoff, 1.8477590655217213);
    b.prepare (rate, 2);
    b.designLowPass (cutoff, 0.7653668441552379);
    for (const double ratio : { 0.5, 1.0, 1.5, 2.0 })
    {
        const double hz = cutoff * ratio;
        a.clear();
        b.clear();
        const double gain = sineGain ([&] (float x) { return b.tick (1, a.tick (1, x)); }, hz, rate, 9600, 9600);
        const double w = std::tan (std::numbers::pi * hz / rate) / std::tan (std::numbers::pi * cutoff / rate);
        const double expected = 1.0 / std::sqrt (1.0 + std::pow (w, 8.0));
        EXPECT_NEAR (toDb (gain), toDb (expected), 0.02) << hz << " Hz";
    }
}

TEST (InputStage, LowCutSlopesFallPerOctave)
{
    constexpr double cutoff = 250.0;
    struct Case
    {
        int slope;
        double dbPerOctave;
    };
    for (const auto& c : { Case { 6, 6.02 }, Case { 12, 12.04 }, Case { 24, 24.08 } })
    {
        InputStage stage;
        stage.prepare (rate, false);
        stage.setLowCut (cutoff);
        stage.setSlope (c.slope, true);
        // cutoff / 16 and cutoff / 8 have whole periods at 48 kHz (3072 and 1536 samples).
        const double low = sineGain ([&] (float x) { return stage.tick (x); }, cutoff / 16.0, rate, 4800, 3072 * 4);
        stage.clear();
        const double high = sineGain ([&] (float x) { return stage.tick (x); }, cutoff / 8.0, rate, 4800, 3072 * 4);
        EXPECT_NEAR (toDb (high) - toDb (low), c.dbPerOctave, 0.3) << c.slope << " dB/oct";
    }
}

TEST (DispersionChain, VectorisedMatchesScalarBitForBit)
{
    struct Case
    {
        int stretch, longStages;
        float a[4];
    };
    const Case cases[] {
        { 5, 0, { 0.3f, 0.276f, 0.324f, 0.45f } },   // 48 kHz, tension 0.5
        { 4, 30, { 0.6f, 0.552f, 0.648f, 0.75f } },  // 44.1 kHz, tension 1
        { 1, 12, { 0.0f, 0.75f, -0.2f, 0.1f } },
        { 2, 64, { 0.5f, -0.5f, 0.9f, 0.2f } },      // every stage one sample longer
        { 3, 32, { 0.1f, 0.2f, 0.3f, 0.4f } },       // the longer stages fill two blocks
    };
    // Both vector paths (the AVX2 path runs only where the processor has it).
    for (const VectorPath path : { VectorPath::sse2, widestVectorPath() })
    for (const auto& c : cases)
    {
        DispersionChain vector, scalar;
        vector.prepare (c.stretch, c.longStages, path);
        ASSERT_EQ (vector.vectorPath(), path);
        scalar.prepare (c.stretch, c.longStages);
        for (int t = 0; t < 4; ++t)
        {
            const auto e = static_cast<float> (std::sqrt (1.0 - static_cast<double> (c.a[t]) * c.a[t]));
            vector.setCoefficient (t, c.a[t], e);
            scalar.setCoefficient (t, c.a[t], e);
        }
        const auto input = noise (3000 * 8, 1.0f, 3);
        for (int n = 0; n < 3000; ++n)
        {
            float in[8], outV[8], outS[8];
            for (int p = 0; p < 8; ++p)
            {
                in[p] = input[static_cast<std::size_t> (n * 8 + p)];
                if (n > 2000)  // a fading tail: exercises the bias and the denormal flush
                    in[p] *= std::pow (1e-3f, static_cast<float> (n - 2000) / 50.0f);
            }
            vector.process (in, outV);
            scalar.processScalar (in, outS);
            ASSERT_EQ (std::memcmp (outV, outS, sizeof (outV)), 0)
                << vectorPathName (path) << ", stretch " << c.stretch << ", " << c.longStages << " longer, sample " << n;
        }
    }
}

TEST (DispersionChain, ZeroCoefficientIsPureDelayOfStagesPlusLatency)
{
    for (const auto& [stretch, longStages] : { std::pair { 5, 0 }, std::pair { 4, 30 } })
    {
        DispersionChain chain;
        chain.prepare (stretch, longStages);
        for (int t = 0; t < 4; ++t)
            chain.setCoefficient (t, 0.0f, 1.0f);
        const int expected = longStages * (stretch + 1) + (64 - longStages) * stretch + DispersionChain::latency;
        int arrival = -1;
        for (int n = 0; n < expected + 10; ++n)
        {
            float in[8] {}, out[8];
            if (n == 0)
                in[2] = in[6] = 1.0f;
            chain.process (in, out);
            if (out[2] != 0.0f && arrival < 0)
            {
                arrival = n;
                EXPECT_EQ (out[2], 1.0f);
                EXPECT_EQ (out[6], 1.0f);
            }
        }
        EXPECT_EQ (arrival, expected);
    }
}

TEST (ToneStage, CoefficientsFollowEverySettingOfTheCutoff)
{
    // Snapped on, jumped while off, and glided: each must pass a low tone at unity.
    constexpr double lowHz = 100.0;
    const auto gainAfter = [&] (ToneStage& tone) {
        return sineGain ([&] (float x) {
            float l = x, r = x;
            tone.tick (l, r);
            return static_cast<double> (l);
        },
                         lowHz, rate, 4800, 4800);
    };
    {
        ToneStage tone;
        tone.prepare (rate);
        tone.setTone (5000.0, true);
        EXPECT_NEAR (gainAfter (tone), 1.0, 1e-3) << "snapped";
    }
    {
        ToneStage tone;
        tone.prepare (rate);
        tone.setTone (25000.0, true);
        tone.setTone (3000.0, false);  // weight 0: the cutoff jumps, then the stage fades in
        EXPECT_NEAR (gainAfter (tone), 1.0, 1e-3) << "jumped while off";
        const double gc = tone.cutoffG();
        EXPECT_FLOAT_EQ (static_cast<float> (gc), static_cast<float> (std::tan (std::numbers::pi * 3000.0 / rate)));
    }
    {
        ToneStage tone;
        tone.prepare (rate);
        tone.setTone (700.0, true);
        tone.setTone (9000.0, false);
        EXPECT_NEAR (gainAfter (tone), 1.0, 1e-3) << "glided";
        EXPECT_EQ (tone.cutoffG(), tone.targetG());
    }
}
