/*
 * Builds the tank's strike sound once per sample rate, as a stored wave, and arms it on each
 * start. prepare must come first, since it sizes the wave; reset and start only change state
 * around it.
 */
#include "space/engines/Strike.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brisquel::space::engines
{
void Strike::prepare (double sampleRate)
{
    stage.prepare (sampleRate, false);
    active = false;

    // Two Ricker wavelets, computed in double and scaled so that the peak is exactly 1.
    constexpr double pi = std::numbers::pi;
    constexpr double strikeSeconds = 0.02;
    const int n = static_cast<int> (std::ceil (strikeSeconds * sampleRate));
    std::vector<double> shape (static_cast<std::size_t> (n));
    double peak = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / sampleRate;
        // A 2500 Hz wavelet centred at 0.6 ms peaks at 0.5, and a 100 Hz one centred at 10 ms
        // peaks at 1.
        const double u = 2500.0 * pi * (t - 0.0006);
        const double v = 100.0 * pi * (t - 0.01);
        const double s = 0.5 * (1.0 - 2.0 * u * u) * std::exp (-u * u) + (1.0 - 2.0 * v * v) * std::exp (-v * v);
        shape[static_cast<std::size_t> (i)] = s;
        peak = std::max (peak, std::abs (s));
    }
    wave.resize (static_cast<std::size_t> (n));
    // Scaling needs a second pass because the peak is known only after the whole shape is
    // computed.
    for (std::size_t i = 0; i < shape.size(); ++i)
        wave[i] = static_cast<float> (shape[i] / peak);
    signalLength = n;
    at = n;
}

void Strike::reset() noexcept
{
    stage.clear();
    at = signalLength;
    active = false;
}

void Strike::start (double gain, const InputStage& input) noexcept
{
    // Gains outside 0..1 are clamped before doubling, so 0.5 gives 1 and 3 gives 2.
    gainNow = flush (static_cast<float> (2.0 * std::clamp (gain, 0.0, 1.0)));
    at = 0;
    // A restart during a sounding strike keeps the stage's current slope fader; only a start from
    // rest copies the main input's.
    if (! active)
    {
        stage.copySlopeFader (input);
        active = true;
    }
}
} // namespace brisquel::space::engines
