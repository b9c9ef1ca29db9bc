/*
 * Turns the engine's probe frames into the spring shader's table. Each update with new frames
 * appends them to a ring; analyse then rebuilds each lane from two channels read at delayed,
 * fractional positions, and shapeLane scales the result into the output. The scratch arrays wave,
 * sums and counts are shared by the lanes, so a lane must be shaped before the next is analysed.
 * Frame positions are absolute counts since the ring was last cleared, masked into it on access.
 * reset must size the ring before append runs, which update sees to.
 */
#include "verdell/view/SpringMotion.h"

#include <algorithm>
#include <cmath>

namespace verdell::view
{
namespace
{
constexpr float silenceSeconds = 0.25f;
constexpr int mostInstants = 64;
// 256 / 24 gives 10, halved to 5, so smooth averages eleven points.
constexpr int smoothHalfWidth = std::max (1, SpringMotion::points / 24) / 2;
constexpr float endTaper = 0.06f;

float longestTravel() noexcept
{
    float longest = 0.0f;
    for (const float t : SpringMotion::travel)
        longest = std::max (longest, t);
    return longest;
}

// A centred moving average over 2·smoothHalfWidth + 1 points; near the ends it takes the
// mean of the points there are.
void smooth (std::array<float, SpringMotion::points>& values) noexcept
{
    const auto source = values;
    for (int j = 0; j < SpringMotion::points; ++j)
    {
        const int lo = std::max (0, j - smoothHalfWidth);
        const int hi = std::min (SpringMotion::points - 1, j + smoothHalfWidth);
        double sum = 0.0;
        for (int i = lo; i <= hi; ++i)
            sum += source[(size_t) i];
        values[(size_t) j] = static_cast<float> (sum / (hi - lo + 1));
    }
}

double clamp01 (double x) noexcept
{
    return std::clamp (x, 0.0, 1.0);
}
} // namespace

SpringMotion::SpringMotion()
{
    laneLevels.fill (silentLevel);
}

void SpringMotion::update (const float* frames, int n, double newRate, const Inputs& inputs, float dt)
{
    if (! std::isfinite (dt))
        dt = 0.0f;
    // A rate outside this range would size the ring absurdly or, below 4 Hz, leave no instant
    // in a quarter second: such a probe is taken as silent.
    const bool usable = std::isfinite (newRate) && newRate >= lowestRate && newRate <= highestRate;
    if (! usable)
    {
        stop();
    }
    else
    {
        if (newRate != resetRate)
            reset (newRate);
        if (n > 0 && frames != nullptr)
        {
            append (frames, n);
            active = true;
            idle = 0.0f;
            lastDt = std::max (dt, 1.0f / 120.0f);
            analyse (inputs, lastDt);
        }
        else if (active)
        {
            // Without new frames the last tick is analysed again, so lever and latch movements
            // still show. Idle time adds up from dt, and at 0.25 s stop clears the ring.
            idle += std::max (dt, 0.0f);
            if (idle >= silenceSeconds)
                stop();
            else
                analyse (inputs, lastDt);
        }
    }
    if (! active)
    {
        out.fill (0.0f);
        laneLevels.fill (silentLevel);
    }

    outNonZero = std::any_of (out.begin(), out.end(), [] (float v) { return v != 0.0f; });
    outChanged = false;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != previous[i])
        {
            outChanged = true;
            break;
        }
    if (outChanged)
        previous = out;
}

void SpringMotion::reset (double newRate)
{
    rate = newRate;
    resetRate = newRate;
    // analyse reaches back one tick of at most 0.25 s plus the slowest crossing; the 4 extra
    // frames leave room for rounding and interpolation. At 6000 Hz that is about 0.307 · 6000 + 4
    // = 1846, raised to 2048. A power of two lets the frame index wrap with a mask.
    const auto needed = static_cast<std::size_t> (std::ceil ((longestTravel() + silenceSeconds) * rate + 4.0));
    std::size_t frames = 1;
    while (frames < needed)
        frames <<= 1;
    ringSize = frames;
    ring.assign (ringSize * frameSlots, 0.0f);
    sums.fill (0.0);
    counts.fill (0.0);
    wave.fill (0.0f);
    count = 0;
    active = false;
    idle = 0.0f;
}

void SpringMotion::stop() noexcept
{
    if (count > 0)
        std::fill (ring.begin(), ring.end(), 0.0f);
    count = 0;
    active = false;
    idle = 0.0f;
}

void SpringMotion::append (const float* frames, int n) noexcept
{
    // Frames older than the ring holds would be overwritten within this call anyway.
    auto first = static_cast<std::size_t> (n);
    std::size_t skipped = 0;
    if (first > ringSize)
    {
        skipped = first - ringSize;
        first = ringSize;
    }
    // Skipped frames still count, so positions stay true to time: 3000 frames into a ring of 2048
    // skip 952 and advance count by 3000.
    count += skipped;
    const auto* source = frames + skipped * frameSlots;
    const std::size_t mask = ringSize - 1;
    for (std::size_t i = 0; i < first; ++i, ++count)
        std::copy_n (source + i * frameSlots, frameSlots, ring.begin() + (std::ptrdiff_t) ((count & mask) * frameSlots));
}

float SpringMotion::read (int channel, double x) const noexcept
{
    // The negated comparison also turns away NaN. The oldest position is worked out in double
    // because count − ringSize would wrap in unsigned arithmetic while the ring is filling.
    if (count == 0 || channel < 0 || channel >= frameSlots || ! (x >= 0.0) || x > static_cast<double> (count - 1)
        || x < static_cast<double> (count) - static_cast<double> (ringSize))
        return 0.0f;
    const double b = std::floor (x);
    const auto frame = static_cast<std::uint64_t> (b);
    const std::size_t mask = ringSize - 1;
    const float v = ring[(frame & mask) * frameSlots + (size_t) channel];
    if (frame + 1 >= count)
        return v;
    const float next = ring[((frame + 1) & mask) * frameSlots + (size_t) channel];
    return v + (next - v) * static_cast<float> (x - b);
}

void SpringMotion::analyse (const Inputs& inputs, float dt) noexcept
{
    const int mostInTick = std::max (1, static_cast<int> (std::trunc (rate * silenceSeconds)));
    const int n = std::clamp (static_cast<int> (std::lround (std::min (dt, silenceSeconds) * rate)), 1, mostInTick);
    // The instants are spread evenly over the tick. At 6000 Hz and a dt of 1/30 s, n is 200 frames
    // and m is 64 instants, about 3.16 frames apart.
    const int m = std::min (n, mostInstants);
    const double last = static_cast<double> (count) - 1.0;
    const double first = last - (n - 1);
    const double middle = last - (n - 1) * 0.5;

    for (int k = 0; k < lanes; ++k)
    {
        const int a = 2 * k, b = 2 * k + 1;
        const double crossing = rate * travel[(size_t) k]; // frames for a wave to cross the spring

        // The energy at each point over the tick's instants: the wave arriving from the IN
        // end and the one arriving from the OUT end, summed.
        sums.fill (0.0);
        counts.fill (0.0);
        for (int i = 0; i < m; ++i)
        {
            const double u = m < 2 ? last : first + (n - 1) * static_cast<double> (i) / (m - 1);
            for (int j = 0; j < points; ++j)
            {
                const double s = j / 255.0;
                // Channel a is read undelayed at s = 0 and a full crossing late at s = 1; channel
                // b runs the other way. Positions before the first frame read as 0.
                const double y = (double) read (b, u - crossing * (1.0 - s)) + (double) read (a, u - crossing * s);
                sums[(size_t) j] += y * y;
                counts[(size_t) j] += 1.0;
            }
        }

        // The shape at the middle instant.
        for (int j = 0; j < points; ++j)
        {
            const double s = j / 255.0;
            wave[(size_t) j] = read (b, middle - (1.0 - s) * crossing) + read (a, middle - s * crossing);
        }
        smooth (wave);
        smooth (wave);

        // A caged tank or a latched spring shows no motion.
        const double cage = (1.0 - clamp01 (inputs.latchAngles[(size_t) k] / 40.0)) * clamp01 (inputs.lockAngle / 90.0)
                            * (1.0 - clamp01 (4.0 * inputs.latchWeights[(size_t) k]));
        // The three cage factors multiply, so one at 0 stills the lane: a latch at 10 degrees, a
        // free lock and a weight of 0.1 give 0.75 · 1 · 0.6 = 0.45. The returned level ignores the
        // cage.
        laneLevels[(size_t) k] = shapeLane (k, static_cast<float> (cage));
    }
}

float SpringMotion::shapeLane (int lane, float cageGain) noexcept
{
    std::array<double, points> rms2 {};
    double total = 0.0, totalCount = 0.0;
    for (size_t j = 0; j < points; ++j)
    {
        rms2[j] = counts[j] > 0.0 ? sums[j] / counts[j] : 0.0;
        total += sums[j];
        totalCount += counts[j];
    }
    const double mean = total / std::max (totalCount, 1.0);
    const double level = 20.0 * std::log10 (std::sqrt (mean) + 1.0e-12);
    // Levels from −50 to −16 dB map to 0..1 before the curve: −33 dB gives 0.5, and 0.5^1.5 ·
    // 0.00512 is about 0.0018.
    const double amplitude = std::pow (clamp01 ((level + 50.0) / 34.0), 1.5) * 0.0032 * 1.6;

    double waveSquares = 0.0;
    for (const float w : wave)
        waveSquares += (double) w * w;
    // Dividing by twice the rms strips the wave of its loudness, so tanh sees only the shape and
    // amplitude carries the level. The small constant prevents a division by zero for a flat wave.
    const double waveScale = 2.0 * (std::sqrt (waveSquares / points) + 1.0e-12);

    float* target = out.data() + lane * laneFloats;
    for (int j = 0; j < points; ++j)
    {
        // The envelope: a triangular window of nine points over the squared rms.
        double window = 0.0;
        for (int d = -4; d <= 4; ++d)
            window += (5 - std::abs (d)) * rms2[(size_t) std::clamp (j + d, 0, points - 1)];
        const double envelope = std::sqrt (window / 25.0);

        const double s = j / 255.0;
        // 0 at both ends and full from s = 0.06 to 0.94, so the ends of the spring stay put.
        const double taper = std::min ({ 1.0, s / endTaper, (1.0 - s) / endTaper });
        const double g = cageGain * taper;
        const double displacement = std::tanh (wave[(size_t) j] / waveScale) * amplitude * g;
        const double e = clamp01 ((20.0 * std::log10 (envelope + 1.0e-12) + 50.0) / 34.0);
        target[j * channels + 0] = static_cast<float> (0.35 * displacement);
        target[j * channels + 1] = static_cast<float> (displacement);
        // At e = 0 the width is forced to 0; the formula alone would leave 0.0005 · g.
        target[j * channels + 2] = e > 0.0 ? static_cast<float> ((0.0015 * e + 0.0005) * g) : 0.0f;
        target[j * channels + 3] = static_cast<float> (0.45 * e * e * g);
    }
    return static_cast<float> (level);
}
} // namespace verdell::view
