#pragma once

// Deterministic noise for the procedural textures and the sky: integer hashes, a small
// generator, and value and cell noise that tile over a whole number of cells.

#include <cmath>
#include <cstdint>

namespace roomgen
{
/** A 32-bit integer hash (a mix of multiplies and shifts, well spread over all bits). */
[[nodiscard]] inline std::uint32_t hash (std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

[[nodiscard]] inline std::uint32_t hash (std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    return hash (static_cast<std::uint32_t> (x) * 0x8da6b343U ^ hash (static_cast<std::uint32_t> (y) * 0xd8163841U ^ seed));
}

/** A hash as a float in [0, 1). */
[[nodiscard]] inline float unitHash (std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    return static_cast<float> (hash (x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

/** A small deterministic generator for scattering things. */
class Random
{
public:
    explicit Random (std::uint32_t seed) : state (hash (seed ^ 0x9e3779b9U) | 1U) {}

    /** The next float in [0, 1). */
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state >> 8) * (1.0f / 16777216.0f);
    }

    /** The next float in [lo, hi). */
    float range (float lo, float hi) { return lo + (hi - lo) * next(); }

private:
    std::uint32_t state;
};

[[nodiscard]] inline float smooth (float t) { return t * t * (3.0f - 2.0f * t); }

[[nodiscard]] inline int wrap (int i, int period) { return ((i % period) + period) % period; }

/** Value noise in [0, 1] over cells of size 1 that repeats every `periodX` cells along x
    and `periodY` along y. */
[[nodiscard]] inline float valueNoise (float x, float y, int periodX, int periodY, std::uint32_t seed)
{
    const float fx = std::floor (x), fy = std::floor (y);
    const int ix = static_cast<int> (fx), iy = static_cast<int> (fy);
    const float tx = smooth (x - fx), ty = smooth (y - fy);
    const int x0 = wrap (ix, periodX), x1 = wrap (ix + 1, periodX), y0 = wrap (iy, periodY), y1 = wrap (iy + 1, periodY);
    const float a = unitHash (x0, y0, seed), b = unitHash (x1, y0, seed), c = unitHash (x0, y1, seed), d = unitHash (x1, y1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

/** Octaves of value noise at u, v in [0, 1): the first octave has `cellsU` × `cellsV`
    cells over the tile, each further one twice as many on both axes at `gain` times the
    weight. Tiles over [0, 1) on both axes; unequal cell counts make streaks. */
[[nodiscard]] inline float fbm (float u, float v, int cellsU, int cellsV, int octaves, std::uint32_t seed, float gain = 0.5f)
{
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    int pu = cellsU, pv = cellsV;
    for (int o = 0; o < octaves; ++o)
    {
        sum += weight * valueNoise (u * static_cast<float> (pu), v * static_cast<float> (pv), pu, pv, seed + static_cast<std::uint32_t> (o) * 1013U);
        total += weight;
        weight *= gain;
        pu *= 2;
        pv *= 2;
    }
    return sum / total;
}

/** The same with equal cell counts on both axes. */
[[nodiscard]] inline float fbm (float u, float v, int cells, int octaves, std::uint32_t seed, float gain = 0.5f)
{
    return fbm (u, v, cells, cells, octaves, seed, gain);
}

/** Distances to the nearest and second-nearest cell points (cells of size 1, repeating
    every `period` cells), for stones, hammered metal and craters. */
struct CellDistance
{
    float nearest = 0.0f;
    float second = 0.0f;
    std::uint32_t id = 0; ///< a hash of the nearest point's cell
};

[[nodiscard]] inline CellDistance cellNoise (float x, float y, int period, std::uint32_t seed)
{
    const int ix = static_cast<int> (std::floor (x)), iy = static_cast<int> (std::floor (y));
    CellDistance d { 1e9f, 1e9f, 0 };
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
        {
            const int cx = ix + i, cy = iy + j;
            const int wx = wrap (cx, period), wy = wrap (cy, period);
            const float px = static_cast<float> (cx) + unitHash (wx, wy, seed);
            const float py = static_cast<float> (cy) + unitHash (wx, wy, seed + 7U);
            const float dist = std::hypot (px - x, py - y);
            if (dist < d.nearest)
            {
                d.second = d.nearest;
                d.nearest = dist;
                d.id = hash (wx, wy, seed + 13U);
            }
            else if (dist < d.second)
                d.second = dist;
        }
    return d;
}
} // namespace roomgen
