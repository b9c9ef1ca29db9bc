#include "space/engines/ChirpLoops.h"

#include "space/engines/Numerics.h"
#include "space/engines/SimdSupport.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <numbers>


namespace brisquel::space::engines
{
namespace
{
constexpr double loopSeconds[ChirpLoops::loopCount] { 0.0139, 0.0153 };
} // namespace

void ChirpLoops::prepare (double sampleRate, VectorPath vectorPath)
{
    rate = sampleRate;
    path = vectorPath == VectorPath::avx2 && processorRunsAvx2() ? VectorPath::avx2 : VectorPath::sse2;
    constexpr int lineMargin = 16;
    for (int i = 0; i < loopCount; ++i)
    {
        const int length = static_cast<int> (std::ceil (loopSeconds[i] * rate)) + lineMargin;
        lineA[i].prepare (length);
        lineB[i].prepare (length);
    }
    constexpr double dampingHz = 6000.0;
    damping = static_cast<float> (1.0 - std::exp (-2.0 * std::numbers::pi * dampingHz / rate));
    clear();
}

double ChirpLoops::loopLength (int i) const noexcept { return loopSeconds[i] * rate; }

void ChirpLoops::setDecay (double decaySeconds) noexcept
{
    // Each chain delays low frequencies by 3 samples per stage (the all-pass's group delay at
    // DC); the loop gain is set for its length at 7 kHz, where the chirp lives.
    constexpr double chirpHz = 7000.0;
    constexpr double dcDelayPerStage = 3.0;
    const double extra = stagesPerChain * (0.75 / (1.25 - std::cos (2.0 * std::numbers::pi * chirpHz / rate)) - dcDelayPerStage);
    for (int i = 0; i < loopCount; ++i)
    {
        const double length = loopLength (i);
        gain[i] = static_cast<float> (std::pow (10.0, (length + extra) * 2.0 * -60.0 / (0.5 * decaySeconds * rate) / 20.0));
        delay[i] = length - stagesPerChain * dcDelayPerStage;
    }
}

void ChirpLoops::clear() noexcept
{
    for (int i = 0; i < loopCount; ++i)
    {
        lineA[i].clear();
        lineB[i].clear();
        damped[i] = 0.0f;
    }
    for (auto& stage : allPass)
        std::fill (std::begin (stage), std::end (stage), 0.0f);
}

namespace
{
// Eight all-pass stages on the four chains, sample after sample: v = x - a s; y = a v + s;
// s' = (v + bias) - bias. The stage states stay in registers across the run.
inline void runChains (float (&allPass)[ChirpLoops::stagesPerChain][4], float (*chains)[4], int count) noexcept
{
#if BRISQUEL_SPACE_SSE2
    const __m128 ca = _mm_set1_ps (ChirpLoops::coefficient);
    const __m128 bias = _mm_set1_ps (stateBias);
    __m128 state[ChirpLoops::stagesPerChain];
    for (int k = 0; k < ChirpLoops::stagesPerChain; ++k)
        state[k] = _mm_load_ps (allPass[k]);
    for (int j = 0; j < count; ++j)
    {
        __m128 x = _mm_load_ps (chains[j]);
        for (auto& s : state)
        {
            const __m128 v = _mm_sub_ps (x, _mm_mul_ps (ca, s));
            x = _mm_add_ps (_mm_mul_ps (ca, v), s);
            s = _mm_sub_ps (_mm_add_ps (v, bias), bias);
        }
        _mm_store_ps (chains[j], x);
    }
    for (int k = 0; k < ChirpLoops::stagesPerChain; ++k)
        _mm_store_ps (allPass[k], state[k]);
#else
    for (int j = 0; j < count; ++j)
    {
        for (auto& stage : allPass)
        {
            for (int c = 0; c < 4; ++c)
            {
                const float s = stage[c];
                const float v = chains[j][c] - ChirpLoops::coefficient * s;
                chains[j][c] = ChirpLoops::coefficient * v + s;
                stage[c] = biased (v);
            }
        }
    }
#endif
}
} // namespace

void ChirpLoops::tick (float feed, bool fading, float lockGain, float& out0, float& out1) noexcept
{
    processRun (&feed, &fading, &lockGain, 1, &out0, &out1);
}

void ChirpLoops::processRun (const float* feed, const bool* fading, const float* lockGain, int count, float* out0, float* out1) noexcept
{
    // chains[j] holds sample j's four chain values: loop 0 line A, loop 0 line B, loop 1
    // line A, loop 1 line B. Sample j would read at delay d after j more writes, which is
    // delay d - j now.
    alignas (16) float chains[maxRun][4];
    for (int i = 0; i < loopCount; ++i)
    {
        lineA[i].readHermiteRun (delay[i], count, &chains[0][2 * i], 4, path);
        lineB[i].readHermiteRun (delay[i], count, &chains[0][2 * i + 1], 4, path);
    }
    runChains (allPass, chains, count);

    float* outs[loopCount] { out0, out1 };
    for (int j = 0; j < count; ++j)
    {
        for (int i = 0; i < loopCount; ++i)
        {
            const float q = chains[j][2 * i];
            const float p2 = chains[j][2 * i + 1];
            lineB[i].write (flush (q));
            float v = (i == 0 ? feed[j] : -feed[j]) + p2 * gain[i];
            if (fading[j])
                v *= lockGain[j];
            lineA[i].write (flush (v));
            damped[i] = flush (damped[i] + (q - damped[i]) * damping);
            outs[i][j] = damped[i];
        }
    }
}
} // namespace brisquel::space::engines
