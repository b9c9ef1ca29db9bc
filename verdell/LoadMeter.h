#pragma once

#include <array>
#include <atomic>

namespace verdell
{
/** How much of each block's real-time budget the audio road uses: smoothed and worst
    percentages per stage and for the whole block, overruns, and a 12-second history of
    0.1-second maxima.

    `push` runs on the audio thread; the readers and `resetPeaks` may run on any other thread
    without a lock. Every shared value is its own atomic, loaded and stored relaxed: a reader
    may see values of different blocks, never a torn one. `prepare` belongs to the audio
    thread's contract (never concurrent with `push`). */
class LoadMeter
{
public:
    /** Room for stage entries plus the whole-block entry. */
    static constexpr int maxEntries = 9;
    /** Slots of the history ring. */
    static constexpr int historyLength = 120;
    /** Stage entries before the whole block: 0 the engine, 1 the rest of the block. */
    static constexpr int defaultStages = 2;

    LoadMeter() noexcept;

    /** Takes the sample rate (0 when not finite or not above 0) and the block length, and
        starts a new history period. */
    void prepare (double sampleRate, int blockSize) noexcept;

    /** Adds one block: `stageSeconds` holds stageCount() times, `wallSeconds` the whole block. */
    void push (const double* stageSeconds, double wallSeconds, int numSamples) noexcept;

    /** Clears the worst values, the overruns and the history; the means stay. */
    void resetPeaks() noexcept;

    /** Number of stage entries before the whole-block entry. */
    [[nodiscard]] int stageCount() const noexcept { return stages; }
    /** Smoothed percentage of entry i (0..stageCount(); stageCount() is the whole block). */
    [[nodiscard]] float mean (int entry) const noexcept;
    /** Largest percentage of entry i since the last clear. */
    [[nodiscard]] float worst (int entry) const noexcept;
    /** Blocks whose whole time exceeded their budget since the last clear. */
    [[nodiscard]] int overruns() const noexcept { return overrunCount.load (std::memory_order_relaxed); }
    /** History slot i (0..historyLength − 1): the largest whole-block percentage of one period. */
    [[nodiscard]] float history (int slot) const noexcept;
    /** The history slot written last. */
    [[nodiscard]] int historyIndex() const noexcept { return historyPos.load (std::memory_order_relaxed); }
    /** The sample rate the budget is computed for (0 until prepared). */
    [[nodiscard]] double sampleRate() const noexcept { return rate.load (std::memory_order_relaxed); }
    /** The processor's chunk length. */
    [[nodiscard]] int blockSize() const noexcept { return block.load (std::memory_order_relaxed); }

private:
    const int stages = defaultStages;
    std::array<std::atomic<float>, maxEntries> means;
    std::array<std::atomic<float>, maxEntries> worsts;
    std::atomic<int> overrunCount { 0 };
    std::array<std::atomic<float>, historyLength> historyValues;
    std::atomic<int> historyPos { 0 };
    std::atomic<double> rate { 0.0 };
    std::atomic<int> block { 0 };
    // Audio thread only.
    float periodMaximum = 0.0f;
    int periodSamples = 0;
};
} // namespace verdell
