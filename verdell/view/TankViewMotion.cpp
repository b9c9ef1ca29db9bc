// The springs' motion in the picture: each tick reads the engine's probe frames while the
// live picture runs and turns them into the springs' displacement table.

#include "verdell/view/TankView.h"

namespace verdell::view
{
void TankView::stepMotion (float dt)
{
    // The engine fills its probe only while the view has it armed, which it does only while
    // the live picture can show the springs.
    ProbeReader::Frames frames;
    auto* probe = activity.probe;
    if (probe != nullptr && isGlLive())
        frames = probeReader.read (*probe);
    else
        probeReader.disarm();

    double rate = 0.0; // without a probe there is no data
    if (probe != nullptr)
    {
        const auto decimation = probe->decimation.load (std::memory_order_acquire);
        rate = activity.sampleRate.load() / static_cast<double> (decimation < 2 ? 1u : decimation);
    }

    SpringMotion::Inputs inputs;
    inputs.lockAngle = pose[PoseState::lockLever];
    for (int k = 0; k < SpringMotion::lanes; ++k)
    {
        inputs.latchAngles[(size_t) k] = pose[PoseState::latchAngle0 + k];
        inputs.latchWeights[(size_t) k] = pose[PoseState::latchWeight0 + k];
    }
    motion.update (frames.data, frames.count, rate, inputs, dt);
}

void TankView::stopMotion() noexcept
{
    probeReader.disarm();
}
} // namespace verdell::view
