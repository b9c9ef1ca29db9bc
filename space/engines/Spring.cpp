#include "space/engines/Spring.h"

namespace brisquel::space::engines
{
Spring::Probe::Probe() noexcept
{
    for (auto& f : frames)
        f.store (0.0f, std::memory_order_relaxed);
}

Spring::Spring() = default;
Spring::~Spring() = default;

void Spring::setProbeEnabled (bool enabled) noexcept { probeEnabled = enabled; }

void Spring::prepare (double sampleRate)
{
    rate = sampleRate;
    if (probeEnabled && probeRing == nullptr)
        probeRing = std::make_unique<Probe>();
}

void Spring::setParameters (const Settings&, double, const TankSettings&) noexcept {}

void Spring::reset() noexcept {}

void Spring::process (const float*, const float*, float* outL, float* outR, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        outL[i] = outR[i] = 0.0f;
}

void Spring::startStrike (double) noexcept {}

bool Spring::canStrike() const noexcept { return false; }

Spring::Probe* Spring::probe() const noexcept { return probeRing.get(); }

double Spring::sampleRate() const noexcept { return rate; }
} // namespace brisquel::space::engines
