#pragma once

#include "space/engines/SimdSupport.h"

#include <cstddef>
#include <vector>

namespace brisquel::space::engines
{
/** The springs' dispersion: 64 stretched all-pass stages (a + z^-M) / (1 + a z^-M) in
    normalised-lattice form, run on eight paths at once (lane t's lines A and B are paths t
    and 4 + t and share lane t's coefficient). Of the 64 stages the first `longStages` use a
    delay of M = stretch + 1 samples, the rest M = stretch, so that the chain's dispersion at
    any rate approximates that of a 9600 Hz chain of one-sample stages.

    The stages form four blocks of 16. Blocks 1 to 3 take the output block j - 1 latched one
    sample earlier, so the four blocks are independent within a sample (and run interleaved);
    the chain therefore adds `latency` samples of delay.

    Storage: the stages with delay B share one ring of B slots and the stages with delay
    B + 1 one ring of B + 1 slots; a slot holds, stage after stage, the eight path states.
    So every stage keeps a ring of its own delay per path, and the states one sample touches
    are two contiguous runs, a stage step being two 4-wide vector operations, or one 8-wide
    operation on the AVX2 path. */
class DispersionChain
{
public:
    static constexpr int stageCount = 64;      ///< All-pass stages per path.
    static constexpr int blockCount = 4;       ///< Latched blocks.
    static constexpr int stagesPerBlock = 16;  ///< Stages per block.
    static constexpr int pathCount = 8;        ///< Paths: lines A of lanes 0..3, then lines B.
    static constexpr int laneCount = 4;        ///< Lanes (each owns two paths).
    static constexpr int latency = blockCount - 1;  ///< Extra delay of the latched blocks.
    static constexpr float outputFloor = 0x1p-126f;  ///< Block outputs below this (the smallest normal float) are stored as 0.

    /** Sizes the rings for a stretch B >= 1 and C = longStages (0..64) stages of B + 1, zeroed;
        process runs on `path` from then on (AVX2 only where processorRunsAvx2). */
    void prepare (int stretch, int longStages, VectorPath path = VectorPath::sse2);

    /** Zeroes every state, the latched outputs and the ring positions. */
    void clear() noexcept;

    /** Zeroes the states and latched outputs of one lane's two paths. */
    void clearLane (int lane) noexcept;

    /** Sets lane t's coefficient a and its companion sqrt(1 - a^2). */
    void setCoefficient (int lane, float a, float companion) noexcept;

    /** One sample: in and out hold the eight paths (A0..A3, B0..B3). Vectorised, on the path
        chosen at prepare. */
    void process (const float* in, float* out) noexcept;

    /** The same sample in plain scalar code; bit-identical to process. */
    void processScalar (const float* in, float* out) noexcept;

    /** Floats of ring state. */
    [[nodiscard]] std::size_t stateCount() const noexcept { return states.size() * pathCount; }
    /** The vector path process runs on. */
    [[nodiscard]] VectorPath vectorPath() const noexcept { return path; }
    /** The stretch B. */
    [[nodiscard]] int stretch() const noexcept { return shortDelay; }
    /** The number C of stages with delay B + 1. */
    [[nodiscard]] int longStageCount() const noexcept { return longCount; }
    /** Lane t's coefficient. */
    [[nodiscard]] float coefficient (int lane) const noexcept { return a[lane]; }

private:
    // One stage's eight path states, on a boundary an 8-wide load may take whole.
    struct alignas (32) Slot
    {
        float state[pathCount];
    };
    struct Slots
    {
        Slot* longStages;   // stage k < C at longStages + k
        Slot* shortStages;  // stage k >= C at shortStages + k (offset folded in)
        [[nodiscard]] Slot* stage (int k, int longCount) const noexcept
        {
            return (k < longCount ? longStages : shortStages) + k;
        }
    };
    [[nodiscard]] Slots currentSlots() noexcept;
    void advance() noexcept;
    void processSse2 (const float* in, float* out) noexcept;
    // The 8-wide sample, compiled for AVX2 in a unit of its own; it sees only plain data, so
    // that no inline code is compiled there for AVX2 and shared with the rest of the engine.
    static void processAvx2 (Slot* longStages, Slot* shortStages, int longCount, const float* a, const float* e,
                             float (*latched)[pathCount], const float* in, float* out) noexcept;

    std::vector<Slot> states;  // the B + 1 ring first, then the B ring
    int shortDelay = 5;
    int longCount = 0;
    int shortPosition = 0;  // slot of the B ring
    int longPosition = 0;   // slot of the B + 1 ring
    VectorPath path = VectorPath::sse2;
    alignas (32) float latched[blockCount - 1][pathCount] {};
    alignas (16) float a[laneCount] {};
    alignas (16) float e[laneCount] { 1.0f, 1.0f, 1.0f, 1.0f };
};
} // namespace brisquel::space::engines
