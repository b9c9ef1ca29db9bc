// The per-sample signal road of the spring engine and the ramps that run inside it.

#include "space/engines/Spring.h"

#include "space/engines/Numerics.h"
#include "space/engines/SimdSupport.h"
#include "space/engines/SpringLanes.h"

#include <algorithm>
#include <cmath>

namespace brisquel::space::engines
{
namespace
{
constexpr float inputLimit = 8.0f;

[[nodiscard]] inline float sanitise (float x) noexcept
{
    return std::isfinite (x) ? std::clamp (x, -inputLimit, inputLimit) : 0.0f;
}
} // namespace

void Spring::process (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    if (! prepared)
    {
        std::fill (outL, outL + std::max (numSamples, 0), 0.0f);
        std::fill (outR, outR + std::max (numSamples, 0), 0.0f);
        return;
    }

    // Publishes the frame count there will be after the block (see ProbeWriter::Ring).
    const bool probed = probeWriter.beginBlock (numSamples);

    int i = 0;
    while (i < numSamples)
    {
        int length = std::min (numSamples - i, sweepInterval - sweepCounter);
        // A run ends at the sample where a lock completes, so that the tank it clears is
        // cleared after every pass of the run.
        if (const int lockAt = lock.samplesUntilLocked (length); lockAt > 0)
            length = lockAt;
        if (probed)
            processRun<true> (inL + i, inR + i, outL + i, outR + i, length);
        else
            processRun<false> (inL + i, inR + i, outL + i, outR + i, length);
        sweepCounter += length;
        if (sweepCounter == sweepInterval)
        {
            sweepCounter = 0;
            sweep();
        }
        i += length;
    }

    probeWriter.endBlock();
}

// A run (at most one sweep interval, ending where a lock completes) goes in four passes:
// the drive (input, strike, dwell and the two feeds), the tank, the chirp loops and the
// output stage. Each pass only depends on its own state and on what earlier passes left in
// the run's scratch, so the result is that of taking the whole road sample by sample, while
// the serial filter chains of neighbouring samples overlap. The chirp loops' reads reach
// back further than a run is long, so their pass takes its reads first.
template <bool probed>
void Spring::processRun (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
{
    run.open = 0;
    run.clearedAt = -1;
    // A lock completing in this run does so at its last sample (see process); the chirp feed
    // does not run at that sample.
    const int locksAt = lock.samplesUntilLocked (count) - 1;
    for (int j = 0; j < count; ++j)
        driveSample (inL[j], inR[j], j, j != locksAt);
    // Without ramps or fades the read delays and the active lanes hold for the whole run, and
    // every read reaches back further than the run: take them all first.
    run.readsTaken = ! dispersionRamp && ! laneFades.isFading() && ! lock.isFullyLocked();
    if (run.readsTaken)
    {
        for (int n = 0; n < laneFades.activeCount(); ++n)
        {
            const int t = laneFades.activeLane (n);
            lineA[t].readHermiteRun (readDelay[t], count, &run.readA[0][t], laneCount, path);
            lineB[t].readHermiteRun (readDelay[t], count, &run.readB[0][t], laneCount, path);
        }
    }
    for (int j = 0; j < count; ++j)
        processTank<probed> (j);

    chirps.processRun (run.chirpDrive, run.fading, run.lockGain, run.open, run.chirp0, run.chirp1);

    for (int j = 0; j < run.open; ++j)
    {
        float lowL = 0.0f, lowR = 0.0f, wetL = 0.0f, wetR = 0.0f;
        Svf::tickSideBySide (lowA, 0, run.sumL[j], lowA, 1, run.sumR[j], lowL, lowR);
        Svf::tickSideBySide (lowB, 0, lowL, lowB, 1, lowR, wetL, wetR);
        float l = laneOutputGain * wetL + chirpOutputGain * run.chirp0[j];
        float r = chirpOutputGain * run.chirp1[j] + laneOutputGain * wetR;
        tone.tick (l, r);
        if (run.fading[j])
        {
            l *= run.lockGain[j];
            r *= run.lockGain[j];
        }
        outL[j] = flush (l);
        outR[j] = flush (r);
    }
    for (int j = run.open; j < count; ++j)
    {
        // Fully locked: silent, with the tone stage resting on its targets. The lock cleared
        // the tank at this sample; the stages after it follow once they have run.
        if (j == run.clearedAt)
            clearOutputStages();
        tone.snap();
        outL[j] = outR[j] = 0.0f;
    }
}

inline void Spring::driveSample (float inL, float inR, int j, bool feedChirps) noexcept
{
    // Mono sum, pre-delay and low cut.
    const float m = flush ((sanitise (inL) + sanitise (inR)) * 0.5f);
    float x = input.tick (input.delay (m));

    if (strike.isActive())
        x += strike.step();

    // Drive, then the tank input (20 Hz high-pass) and the chirp feed (4.8 kHz high-pass) of
    // the same drive side by side. The chirp feed rests only at the sample where a lock
    // completes (it clears the tank).
    const float h = dwell.tick (x);
    if (feedChirps)
        Svf::tickSideBySide (dcBlock, 0, h, chirpFeed, 0, h, run.drive[j], run.chirpDrive[j]);
    else
        run.drive[j] = dcBlock.tick (0, h);
}

template <bool probed>
inline void Spring::processTank (int j) noexcept
{
    const float drive = run.drive[j];
    const bool rampRan = dispersionRamp;
    if (dispersionRamp)
        stepDispersion();

    if (laneFades.isFading())
        clearLanes (laneFades.step());
    // The chirp loops and the output stages run after the tank in each run; the run clears
    // them after they have run up to the sample at which a lock completes.
    if (lock.isFading() && lock.step())
    {
        clearTank (false);
        run.clearedAt = j;
    }

    if (lock.isFullyLocked())
    {
        if constexpr (probed)
            probeStep();
        return;
    }
    const bool fading = laneFades.isFading() || lock.isFading();

    alignas (16) float chainIn[DispersionChain::pathCount] {};
    alignas (16) float chainOut[DispersionChain::pathCount];
    if (run.readsTaken)
    {
        for (int n = 0; n < laneFades.activeCount(); ++n)
        {
            const int t = laneFades.activeLane (n);
            chainIn[t] = run.readA[j][t];
            chainIn[t + laneCount] = run.readB[j][t];
        }
    }
    else
    {
        for (int n = 0; n < laneFades.activeCount(); ++n)
        {
            const int t = laneFades.activeLane (n);
            double readA = 0.0, readB = 0.0;
            DelayLine::readHermitePair (lineA[t], lineB[t], readDelay[t], readA, readB);
            auto a = static_cast<float> (readA);
            auto b = static_cast<float> (readB);
            if (rampRan)
            {
                a *= jumpGain[t];
                b *= jumpGain[t];
            }
            chainIn[t] = a;
            chainIn[t + laneCount] = b;
        }
    }
    dispersion.process (chainIn, chainOut);

    // The lanes' output sums (ascending lane order) and their feedback filters: the in-loop
    // low-pass (transposed direct form II) and the shelf. All four lanes run side by side: an
    // inactive lane's states and chain paths are cleared, so it computes exact zeros.
    float sumL = 0.0f, sumR = 0.0f;
    for (int t = 0; t < laneCount; ++t)
    {
        sumL += chainOut[t] * laneFades.weightLeft (t);
        sumR += chainOut[t] * laneFades.weightRight (t);
    }
    for (int n = 0; n < laneFades.activeCount(); ++n)
    {
        const int t = laneFades.activeLane (n);
        lineB[t].write (flush (chainOut[t]));
    }
    alignas (16) float fb[laneCount];
#if BRISQUEL_SPACE_SSE2
    {
        const __m128 bias = _mm_set1_ps (stateBias);
        const auto biasedV = [bias] (__m128 v) { return _mm_sub_ps (_mm_add_ps (v, bias), bias); };
        const __m128 dB = _mm_load_ps (chainOut + laneCount);
        const __m128 s1 = _mm_load_ps (lowPassState1), s2 = _mm_load_ps (lowPassState2), st = _mm_load_ps (shelfState);
        const __m128 z = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (lowPassB0), dB), s1);
        _mm_store_ps (lowPassState1, biasedV (_mm_add_ps (_mm_sub_ps (_mm_mul_ps (_mm_set1_ps (lowPassB1), dB),
                                                                     _mm_mul_ps (_mm_set1_ps (lowPassA1), z)), s2)));
        _mm_store_ps (lowPassState2, biasedV (_mm_sub_ps (_mm_mul_ps (_mm_set1_ps (lowPassB2), dB),
                                                          _mm_mul_ps (_mm_set1_ps (lowPassA2), z))));
        const __m128 shelved = _mm_add_ps (_mm_mul_ps (_mm_load_ps (shelfB0), z), st);
        _mm_store_ps (fb, _mm_mul_ps (shelved, _mm_load_ps (loopGain)));
        _mm_store_ps (shelfState, biasedV (_mm_sub_ps (_mm_mul_ps (_mm_load_ps (shelfB1), z),
                                                       _mm_mul_ps (_mm_load_ps (shelfA1), shelved))));
    }
#else
    for (int t = 0; t < laneCount; ++t)
    {
        const float dB = chainOut[t + laneCount];
        const float z = lowPassB0 * dB + lowPassState1[t];
        lowPassState1[t] = biased (lowPassB1 * dB - lowPassA1 * z + lowPassState2[t]);
        lowPassState2[t] = biased (lowPassB2 * dB - lowPassA2 * z);
        const float shelved = shelfB0[t] * z + shelfState[t];
        fb[t] = shelved * loopGain[t];
        shelfState[t] = biased (shelfB1[t] * z - shelfA1[t] * shelved);
    }
#endif

    // Feedback mixing: lanes 0 and 2 always, lane 1 into 2 as far as lane 1 is faded in.
    constexpr float c = lanes::rotationCos, s = lanes::rotationSin;
    {
        const float f0 = fb[0], f2 = fb[2];
        fb[0] = f0 * c - f2 * s;
        fb[2] = f2 * c + f0 * s;
    }
    if (laneFades.inputWeight (1) == 1.0f)
    {
        const float f1 = fb[1], f2 = fb[2];
        fb[1] = f1 * c - f2 * s;
        fb[2] = f2 * c + f1 * s;
    }
    else if (laneFades.inputWeight (1) > 0.0f)
    {
        const float f1 = fb[1], f2 = fb[2], rc = laneFades.rotationCos(), rs = laneFades.rotationSin();
        fb[1] = f1 * rc - f2 * rs;
        fb[2] = f2 * rc + f1 * rs;
    }

    for (int n = 0; n < laneFades.activeCount(); ++n)
    {
        const int t = laneFades.activeLane (n);
        const float v = fading ? (drive * laneFades.inputWeight (t) * lanes::inputSign[t] + fb[t]) * lock.gain()
                               : drive * lanes::inputSign[t] + fb[t];
        lineA[t].write (flush (v));
    }

    run.sumL[j] = sumL;
    run.sumR[j] = sumR;
    run.fading[j] = fading;
    run.lockGain[j] = lock.gain();
    run.open = j + 1;

    if constexpr (probed)
        probeStep();
}

void Spring::sweep() noexcept
{
    dcBlock.sweep();
    lowA.sweep();
    lowB.sweep();
    chirpFeed.sweep();
    input.sweep();
    strike.sweep();
}

void Spring::probeStep() noexcept
{
    if (! lock.isFullyLocked())
        for (int t = 0; t < laneCount; ++t)
            if (laneFades.isActive (t))
                probeWriter.add (t, lineA[t].read (1), lineB[t].read (1));
    probeWriter.step();
}

void Spring::stepDispersion() noexcept
{
    // The read delay follows the coefficient (the chain's delay changes with it) but may move
    // only this far per sample; a larger move would be heard as a pitch jump. While it is held
    // back, the coefficient is the one whose delay matches the held read delay.
    constexpr double maxDelayStep = 0.01;
    constexpr float settleTolerance = 1e-6f;
    const double totalStageDelay = longStages * stretchLong + (DispersionChain::stageCount - longStages) * stretch;
    bool done = true;
    for (int t = 0; t < laneCount; ++t)
    {
        const float target = targetCoefficient[t];
        auto next = coefficient[t] + (target - coefficient[t]) * rampCoefficient;
        if (next == coefficient[t] || std::abs (target - next) < settleTolerance)
            next = target;
        double exact = next;
        double wanted = laneLength[t] - chainDelayAtDc (exact) - DispersionChain::latency;
        const double current = readDelay[t];
        if (std::abs (wanted - current) > maxDelayStep)
        {
            const double moved = current < wanted ? current + maxDelayStep : current - maxDelayStep;
            const double l = (laneLength[t] - DispersionChain::latency - moved) / totalStageDelay;
            exact = (1.0 - l) / (1.0 + l);
            wanted = laneLength[t] - chainDelayAtDc (exact) - DispersionChain::latency;
            next = static_cast<float> (exact);
        }
        jumpGain[t] = static_cast<float> (std::sqrt (1.0 - std::min (std::abs (wanted - current), 1.0)));
        coefficient[t] = next;
        companion[t] = static_cast<float> (std::sqrt (1.0 - static_cast<double> (next) * next));
        readDelay[t] = wanted;
        dispersion.setCoefficient (t, coefficient[t], companion[t]);
        if (next != target)
            done = false;
    }
    if (done)
        dispersionRamp = false;
}
} // namespace brisquel::space::engines
