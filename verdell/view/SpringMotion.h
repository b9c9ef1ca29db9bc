#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace verdell::view
{
/** The springs' motion in the picture, rebuilt from the engine's probe frames: the wave along
    each of the four springs at 256 points, how strongly each point moves, and the table the
    spring shader reads (per lane 256 points × across, up, glow half-width, glow strength).
    When no frame comes for 0.25 s the springs fall still.

    Framework-free and message thread only. `update` allocates only when the probe rate
    changes; a rate it cannot use reads as no data. */
class SpringMotion
{
public:
    static constexpr int lanes = 4;                        ///< springs
    static constexpr int points = 256;                     ///< points along a spring
    static constexpr int channels = 4;                     ///< floats per point
    static constexpr int laneFloats = points * channels;   ///< floats per lane in the output
    static constexpr int outputFloats = lanes * laneFloats; ///< floats in the output
    static constexpr int frameSlots = 8;                   ///< floats per probe frame, two per lane
    static constexpr float silentLevel = -150.0f;          ///< a silent lane's level, dB
    static constexpr double lowestRate = 4.0;              ///< below it a quarter second holds no frame
    static constexpr double highestRate = 768000.0;        ///< the engine's top sample rate

    /** What cages the springs: the lock lever and each lane's latch. */
    struct Inputs
    {
        float lockAngle = 90.0f;                  ///< 0 caged, 90 free
        std::array<float, lanes> latchAngles {};  ///< 0 clear of the spring, 40 against it
        std::array<float, lanes> latchWeights {}; ///< 1 where the latch holds the spring
    };

    SpringMotion();

    /** Appends `n` probe frames (8 floats each) arriving at `rate` frames per second and
        recomputes the output for a tick of `dt` seconds. A rate that is not finite, below
        4 Hz or above 768 kHz reads as no data. */
    void update (const float* frames, int n, double rate, const Inputs& inputs, float dt);

    /** The probe at fractional frame `x` of `channel`: 0 outside the frames the ring holds. */
    [[nodiscard]] float read (int channel, double x) const noexcept;

    /** The displacement table: lane k's points at floats k·1024 … k·1024 + 1023. */
    [[nodiscard]] const std::array<float, outputFloats>& output() const noexcept { return out; }
    /** Each lane's level in dB, −150 while silent. */
    [[nodiscard]] const std::array<float, lanes>& levels() const noexcept { return laneLevels; }
    /** Whether the last update changed the output. */
    [[nodiscard]] bool changed() const noexcept { return outChanged; }
    /** Whether the output holds a value other than 0. */
    [[nodiscard]] bool nonZero() const noexcept { return outNonZero; }
    /** Whether frames came within the last quarter second. */
    [[nodiscard]] bool isActive() const noexcept { return active; }
    /** Probe frames per second. */
    [[nodiscard]] double frameRate() const noexcept { return rate; }
    /** Frames appended since the last reset. */
    [[nodiscard]] std::uint64_t frameCount() const noexcept { return count; }
    /** Frames the ring holds at most. */
    [[nodiscard]] std::size_t ringFrames() const noexcept { return ringSize; }

    /** Each lane's travel time, seconds: how long a wave takes along the spring. */
    static constexpr std::array<float, lanes> travel { 0.0298f, 0.0316f, 0.057f, 0.0425f };

private:
    void reset (double newRate);
    void stop() noexcept;
    void append (const float* frames, int n) noexcept;
    void analyse (const Inputs& inputs, float dt) noexcept;
    [[nodiscard]] float shapeLane (int lane, float cageGain) noexcept;

    double rate = 6000.0;
    double resetRate = 0.0;       // the rate of the last reset; 0 before the first
    std::vector<float> ring;      // ringSize frames × 8 floats
    std::size_t ringSize = 0;     // a power of two once reset
    std::uint64_t count = 0;
    std::array<float, points> wave {};
    std::array<double, points> sums {};
    std::array<double, points> counts {};
    std::array<float, outputFloats> out {};
    std::array<float, outputFloats> previous {};
    std::array<float, lanes> laneLevels {};
    bool active = false;
    float idle = 0.0f;
    float lastDt = 1.0f / 30.0f;
    bool outNonZero = false, outChanged = false;
};
} // namespace verdell::view
