#pragma once

#include "space/engines/DelayLine.h"

namespace brisquel::space::engines
{
/** The two short high-frequency loops that give the spring its chirp: each loop runs a line
    pair A -> eight first-order all-passes (a = -0.5) -> B -> eight more -> back to A, fed by
    the 4.8 kHz high-passed drive in opposite polarity, and is damped at 6 kHz on the way out.
    The four 8-stage chains (loop 0 chain 1, loop 0 chain 2, loop 1 chain 1, loop 1 chain 2)
    are independent within a sample and run side by side. */
class ChirpLoops
{
public:
    static constexpr int loopCount = 2;        ///< Loops.
    static constexpr int stagesPerChain = 8;   ///< All-pass stages per chain.
    static constexpr float coefficient = -0.5f; ///< All-pass coefficient of every stage.

    /** Sizes and zeroes the four lines for the rate; sets the damping coefficient. The runs
        read their lines on `path` (AVX2 only where processorRunsAvx2). */
    void prepare (double sampleRate, VectorPath path = VectorPath::sse2);

    /** Sets feedback gains and read delays so the loops ring for half of decay T (seconds). */
    void setDecay (double decaySeconds) noexcept;

    /** Zeroes lines, all-pass and damping states. */
    void clear() noexcept;

    /** Longest run processRun takes. */
    static constexpr int maxRun = 64;

    /** One sample: feed is the high-passed drive; when fading the feedback is scaled by
        lockGain. Writes the damped output of each loop. */
    void tick (float feed, bool fading, float lockGain, float& out0, float& out1) noexcept;

    /** count (at most maxRun) consecutive samples, with the results of as many tick calls.
        Every read of a run reaches back further than the run is long, so the reads come
        first and the all-pass chains of consecutive samples overlap. */
    void processRun (const float* feed, const bool* fading, const float* lockGain, int count, float* out0, float* out1) noexcept;

    /** Loop i's nominal length in samples. */
    [[nodiscard]] double loopLength (int i) const noexcept;
    /** Loop i's read delay in samples. */
    [[nodiscard]] double readDelay (int i) const noexcept { return delay[i]; }
    /** Loop i's feedback gain. */
    [[nodiscard]] float feedbackGain (int i) const noexcept { return gain[i]; }
    /** Samples line A (and B) of loop i holds. */
    [[nodiscard]] int lineLength (int i) const noexcept { return lineA[i].length(); }

private:
    double rate = 48000.0;
    VectorPath path = VectorPath::sse2;
    DelayLine lineA[loopCount], lineB[loopCount];
    // State of stage k of chain c (0: loop 0 chain 1, 1: loop 0 chain 2, 2: loop 1 chain 1,
    // 3: loop 1 chain 2) at [k][c].
    alignas (16) float allPass[stagesPerChain][4] {};
    double delay[loopCount] { 643.2, 710.4 };
    float gain[loopCount] {};
    float damped[loopCount] {};
    float damping = 0.0f;
};
} // namespace brisquel::space::engines
