// The tank view's per-tick work on the message thread: the springs' motion for one 60 Hz
// tick of probe frames (100 frames at 6 kHz), the same after a stall (4096 frames and a
// quarter second of instants), a tick of silence that analyses the frames already there,
// and one rig pose of the embedded tank's size (15 controls, about 400 draws).

#include "verdell/view/RigPose.h"
#include "verdell/view/SpringMotion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using verdell::view::SpringMotion;

std::vector<float> ringing (int n)
{
    std::vector<float> frames ((size_t) n * 8);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = 0.2f * std::sin ((float) i * 0.013f);
    return frames;
}

void motionTick (benchmark::State& state)
{
    const int n = (int) state.range (0);
    const float dt = (float) state.range (1) / 1000.0f;
    const auto frames = ringing (n);
    SpringMotion motion;
    motion.update (frames.data(), n, 6000.0, {}, dt);
    for (auto _ : state)
    {
        motion.update (frames.data(), n, 6000.0, {}, dt);
        benchmark::DoNotOptimize (motion.output().data());
    }
    state.SetLabel (std::to_string (n) + " frames, dt " + std::to_string (state.range (1)) + " ms");
}
BENCHMARK (motionTick)->Args ({ 100, 16 })->Args ({ 4096, 250 })->Unit (benchmark::kMicrosecond);

void silentTick (benchmark::State& state)
{
    const auto frames = ringing (100);
    SpringMotion motion;
    motion.update (frames.data(), 100, 6000.0, {}, 1.0f / 60.0f);
    for (auto _ : state)
    {
        // Silence never reaches a quarter second here: every tick analyses the old frames.
        motion.update (nullptr, 0, 6000.0, {}, 0.0f);
        benchmark::DoNotOptimize (motion.output().data());
    }
}
BENCHMARK (silentTick)->Unit (benchmark::kMicrosecond);

void rigPoseOfATank (benchmark::State& state)
{
    lumivex::verdell::Rig rig;
    for (int c = 0; c < 15; ++c)
    {
        lumivex::verdell::Rig::Control control;
        control.name = c % 2 == 0 ? "ctl_dwell_knob" : "ctl_kick_plunger";
        control.axis = { 0, 0, 1 };
        control.rotate = c % 2 == 0;
        rig.controls.push_back (control);
    }
    for (int d = 0; d < 400; ++d)
        rig.drawControl.push_back (d % 3 == 0 ? d % 15 : (d % 3 == 1 ? -1 : -2));
    for (int lane = 0; lane < 4; ++lane)
    {
        rig.laneIn.push_back ({ -0.165f, 0.0f, 0.019f });
        rig.laneOut.push_back ({ 0.165f, 0.0f, 0.019f });
    }
    verdell::view::RigInputs inputs;
    inputs.knobAngles[0] = 30.0f;
    inputs.latchWeights[2] = 0.5f;
    std::vector<float> motion (4096, 0.0f);
    for (auto _ : state)
    {
        auto pose = verdell::view::rigPose (rig, inputs, motion.data());
        benchmark::DoNotOptimize (pose.poses.data());
    }
}
BENCHMARK (rigPoseOfATank)->Unit (benchmark::kMicrosecond);
} // namespace
