#pragma once

#include "space/engines/Spring.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace brisquel::space::test
{
using engines::Spring;

/** Everything setParameters takes. */
struct EngineSetup
{
    Spring::Settings settings {};
    double decay = 2.6;
    Spring::TankSettings tank {};
};

/** A stereo signal. */
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (std::size_t n = 0) : left (n, 0.0f), right (n, 0.0f) {}
    [[nodiscard]] std::size_t size() const { return left.size(); }
};

/** Deterministic white noise in -amplitude..amplitude. */
inline std::vector<float> noise (std::size_t n, float amplitude, std::uint32_t seed = 1)
{
    std::vector<float> out (n);
    for (auto& v : out)
    {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

/** A stereo input: a unit impulse at sample 0 on both channels, then silence. */
inline Stereo impulse (std::size_t n)
{
    Stereo s (n);
    s.left[0] = s.right[0] = 1.0f;
    return s;
}

/** A stereo input: a noise burst of burst samples, then silence. */
inline Stereo burst (std::size_t n, std::size_t burstLength, float amplitude = 0.5f)
{
    Stereo s (n);
    const auto l = noise (burstLength, amplitude, 7);
    const auto r = noise (burstLength, amplitude, 11);
    std::copy (l.begin(), l.end(), s.left.begin());
    std::copy (r.begin(), r.end(), s.right.begin());
    return s;
}

/** Processes input in blocks of `block`, calling setParameters before every block as the
    processor does. */
inline Stereo render (Spring& spring, const EngineSetup& setup, const Stereo& input, int block)
{
    Stereo out (input.size());
    for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t> (block))
    {
        const int n = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (block), input.size() - at));
        spring.setParameters (setup.settings, setup.decay, setup.tank);
        spring.process (input.left.data() + at, input.right.data() + at, out.left.data() + at, out.right.data() + at, n);
    }
    return out;
}

/** A freshly prepared engine rendering input with one setup. */
inline Stereo renderFresh (double rate, const EngineSetup& setup, const Stereo& input, int block = 512)
{
    Spring spring;
    spring.prepare (rate);
    return render (spring, setup, input, block);
}

/** Processes input with `before` up to sample `at`, then with `after`, in blocks of 256 cut
    at the change, with a freshly prepared engine. */
inline Stereo renderChange (const EngineSetup& before, const EngineSetup& after, const Stereo& input, std::size_t at,
                            double rate = 48000.0, engines::VectorPath path = engines::VectorPath::avx2)
{
    Spring spring;
    spring.setVectorPathLimit (path);
    spring.prepare (rate);
    Stereo out (input.size());
    constexpr std::size_t block = 256;
    for (std::size_t i = 0; i < input.size();)
    {
        const EngineSetup& s = i < at ? before : after;
        const std::size_t n = std::min ({ block, input.size() - i, i < at ? at - i : block });
        spring.setParameters (s.settings, s.decay, s.tank);
        spring.process (input.left.data() + i, input.right.data() + i, out.left.data() + i, out.right.data() + i, static_cast<int> (n));
        i += n;
    }
    return out;
}

/** The block sizes the kernel's runs are checked at: one sample, either side of the 64-sample
    sweep, and a usual host block. */
inline constexpr int checkedBlockSizes[] { 1, 63, 64, 65, 512 };

/** A tank with every stage at work: a short pre-delay, a driven clipper, strong dispersion. */
inline EngineSetup busySetup()
{
    EngineSetup s;
    s.settings.preDelayMs = 3.0;
    s.tank.dwell = 0.6;  // drives the clipper and its make-up
    s.tank.tension = 0.8;
    return s;
}

/** A run whose output must not depend on the block size. */
struct BlockSizeCase
{
    const char* what;
    EngineSetup setup;
    bool strike;  // a strike starts before the first block
};

/** The busy tank steady, locking (its fade ends inside some block or other) and struck. */
inline std::vector<BlockSizeCase> blockSizeCases()
{
    EngineSetup locking = busySetup();
    locking.tank.lock = true;
    return { { "steady", busySetup(), false }, { "locking", locking, false }, { "struck", busySetup(), true } };
}

/** A case rendered in blocks of `block` by a freshly prepared engine. */
inline Stereo renderBlockSizeCase (const BlockSizeCase& c, const Stereo& input, int block, double rate = 48000.0,
                                   engines::VectorPath path = engines::VectorPath::avx2)
{
    Spring spring;
    spring.setVectorPathLimit (path);
    spring.prepare (rate);
    if (c.strike)
    {
        spring.setParameters (c.setup.settings, c.setup.decay, c.setup.tank);
        spring.startStrike (0.7);
    }
    return render (spring, c.setup, input, block);
}

/** A change of settings that must glide. */
struct GlideCase
{
    const char* what;
    EngineSetup before, after;
};

/** Every kind of glide: tension, dwell, tone (also switching off), springs, low-cut slope. */
inline std::vector<GlideCase> glideCases()
{
    const auto with = [] (auto change) {
        EngineSetup s;
        s.settings.lowCutHz = 20.0;
        change (s);
        return s;
    };
    return {
        { "tension 0.1 to 1", with ([] (EngineSetup& s) { s.tank.tension = 0.1; }), with ([] (EngineSetup& s) { s.tank.tension = 1.0; }) },
        { "tension 1 to 0", with ([] (EngineSetup& s) { s.tank.tension = 1.0; }), with ([] (EngineSetup& s) { s.tank.tension = 0.0; }) },
        { "dwell 0 to 1", with ([] (EngineSetup&) {}), with ([] (EngineSetup& s) { s.tank.dwell = 1.0; }) },
        { "dwell 1 to 0.2", with ([] (EngineSetup& s) { s.tank.dwell = 1.0; }), with ([] (EngineSetup& s) { s.tank.dwell = 0.2; }) },
        { "tone 1 to 9 kHz", with ([] (EngineSetup& s) { s.settings.toneHz = 1000.0; }), with ([] (EngineSetup& s) { s.settings.toneHz = 9000.0; }) },
        { "tone 9 kHz to 700 Hz", with ([] (EngineSetup& s) { s.settings.toneHz = 9000.0; }), with ([] (EngineSetup& s) { s.settings.toneHz = 700.0; }) },
        { "tone 1 kHz to off", with ([] (EngineSetup& s) { s.settings.toneHz = 1000.0; }), with ([] (EngineSetup& s) { s.settings.toneHz = 20000.0; }) },
        { "springs 4 to 2", with ([] (EngineSetup&) {}), with ([] (EngineSetup& s) { s.tank.springs = 2; }) },
        { "springs 2 to 4", with ([] (EngineSetup& s) { s.tank.springs = 2; }), with ([] (EngineSetup&) {}) },
        { "springs 4 to 3", with ([] (EngineSetup&) {}), with ([] (EngineSetup& s) { s.tank.springs = 3; }) },
        { "slope 12 to 24", with ([] (EngineSetup& s) { s.settings.lowCutHz = 400.0; }),
          with ([] (EngineSetup& s) { s.settings.lowCutHz = 400.0; s.settings.lowCutSlope = 24; }) },
        { "slope 24 to 6", with ([] (EngineSetup& s) { s.settings.lowCutHz = 400.0; s.settings.lowCutSlope = 24; }),
          with ([] (EngineSetup& s) { s.settings.lowCutHz = 400.0; s.settings.lowCutSlope = 6; }) },
    };
}

/** True when both signals hold the same bits. */
inline bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

inline bool sameBits (const Stereo& a, const Stereo& b)
{
    return sameBits (a.left, b.left) && sameBits (a.right, b.right);
}

/** Index of the first sample where the two differ, or -1. */
inline long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (std::size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return static_cast<long> (i);
    return a.size() == b.size() ? -1 : static_cast<long> (std::min (a.size(), b.size()));
}

/** Largest step between neighbouring samples in [from, to). */
inline float largestStep (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    float worst = 0.0f;
    for (std::size_t i = std::max<std::size_t> (from, 1); i < std::min (to, x.size()); ++i)
        worst = std::max (worst, std::abs (x[i] - x[i - 1]));
    return worst;
}

/** Steady-state gain of a filter at hz: feeds a sine, then projects the last `measure`
    samples of the output on sine and cosine. */
template <typename Filter>
double sineGain (Filter&& filter, double hz, double rate, int settle, int measure)
{
    double s = 0.0, c = 0.0;
    const double w = 2.0 * std::numbers::pi * hz / rate;
    for (int i = 0; i < settle + measure; ++i)
    {
        const double y = filter (static_cast<float> (std::sin (w * i)));
        if (i >= settle)
        {
            s += y * std::sin (w * i);
            c += y * std::cos (w * i);
        }
    }
    return 2.0 * std::sqrt (s * s + c * c) / measure;
}

/** RBJ band-pass biquad (constant peak gain), run in double. */
class BandPass
{
public:
    BandPass (double hz, double q, double rate)
    {
        const double w = 2.0 * std::numbers::pi * hz / rate;
        const double alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double operator() (double x)
    {
        const double y = b0 * x + s1;
        s1 = -a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

private:
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;
};

/** Time in seconds for the 1 kHz band of a response to fall 60 dB, extrapolated from the
    Schroeder decay curve between -5 and -35 dB. */
inline double bandDecaySeconds (const std::vector<float>& response, double rate, double hz = 1000.0)
{
    BandPass first (hz, 4.0, rate), second (hz, 4.0, rate);
    std::vector<double> energy (response.size());
    for (std::size_t i = 0; i < response.size(); ++i)
    {
        const double y = second (first (response[i]));
        energy[i] = y * y;
    }
    for (std::size_t i = energy.size() - 1; i > 0; --i)
        energy[i - 1] += energy[i];
    const double total = energy[0];
    // Least-squares line through the curve in dB between the two levels.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (std::size_t i = 0; i < energy.size(); ++i)
    {
        const double db = 10.0 * std::log10 (energy[i] / total + 1e-300);
        if (db > -5.0)
            continue;
        if (db < -35.0)
            break;
        const double t = static_cast<double> (i) / rate;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
        ++count;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}
} // namespace brisquel::space::test
