/*
 * Turns the measured time of each audio block into a percentage of the time its samples last, and
 * publishes the results through relaxed atomics. `prepare` has to supply a usable sample rate
 * first, because `push` discards blocks while the rate is 0. `push` then updates the means, worst
 * values, overrun count and history ring, which the accessors read from other threads without
 * waiting.
 */
#include "verdell/LoadMeter.h"

#include <algorithm>
#include <cmath>

namespace verdell
{
namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    /** Raises `slot` to at least `value`. A compare-and-swap rather than load-then-store, so
        that a reset from another thread is never overwritten by an older maximum. */
    void raiseTo (std::atomic<float>& slot, float value) noexcept
    {
        float current = slot.load (relaxed);
        // A failed exchange reloads `current`, so the loop ends as soon as the slot holds at least
        // `value`.
        while (value > current && ! slot.compare_exchange_weak (current, value, relaxed, relaxed))
        {
        }
    }
} // namespace

LoadMeter::LoadMeter() noexcept
{
    for (auto& m : means)
        m.store (0.0f, relaxed);
    for (auto& w : worsts)
        w.store (0.0f, relaxed);
    for (auto& h : historyValues)
        h.store (0.0f, relaxed);
}

void LoadMeter::prepare (double sampleRate, int blockSize) noexcept
{
    rate.store (std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 0.0, relaxed);
    block.store (blockSize, relaxed);
    periodMaximum = 0.0f;
    periodSamples = 0;
}

void LoadMeter::push (const double* stageSeconds, double wallSeconds, int numSamples) noexcept
{
    const double sr = rate.load (relaxed);
    // The negated comparison also turns away a NaN rate, and no division below sees a zero budget.
    if (numSamples <= 0 || ! (sr > 0.0) || ! std::isfinite (wallSeconds) || wallSeconds < 0.0)
        return;

    // For example, 480 samples at 48000 Hz last 0.01 s, so 0.004 s of work counts as 40 percent.
    const double budget = numSamples / sr;
    const double total = wallSeconds > 0.0 ? wallSeconds * 100.0 / budget : 0.0;
    // The block's own length smooths: a time constant of about a second at any block size.
    const auto smoothing = (float) std::min (budget, 1.0);

    for (int i = 0; i <= stages; ++i)
    {
        double value = total;
        if (i < stages)
        {
            const double s = stageSeconds[i];
            value = std::isfinite (s) && s > 0.0 ? s * 100.0 / budget : 0.0;
        }
        const auto v = (float) value;
        auto& m = means[(size_t) i];
        const float previous = m.load (relaxed);
        // A plain load and store is enough here, since after construction only `push` writes the
        // means. A 0.01 s block moves the mean by 1 percent of the difference.
        m.store (previous + (v - previous) * smoothing, relaxed);
        raiseTo (worsts[(size_t) i], v);
    }

    constexpr double fullBudget = 100.0;
    if (total > fullBudget)
        overrunCount.fetch_add (1, relaxed);

    periodMaximum = std::max (periodMaximum, (float) total);
    periodSamples += numSamples;

    constexpr double periodSeconds = 0.1;
    const int period = std::max ((int) (sr * periodSeconds), 1);
    if (periodSamples >= period)
    {
        const int next = (historyPos.load (relaxed) + 1) % historyLength;
        historyValues[(size_t) next].store (periodMaximum, relaxed);
        historyPos.store (next, relaxed);
        periodMaximum = 0.0f;
        // Samples beyond the period carry over: at 48000 Hz a count of 5000 leaves 200. A block of
        // 10000 fills just one slot and leaves 4799, the cap.
        periodSamples = std::min (std::max (period - 1, 0), periodSamples - period);
    }
}

void LoadMeter::resetPeaks() noexcept
{
    for (auto& w : worsts)
        w.store (0.0f, relaxed);
    overrunCount.store (0, relaxed);
    // The running period maximum belongs to the audio thread and stays, so the next slot written
    // can still include a block from before the reset.
    for (auto& h : historyValues)
        h.store (0.0f, relaxed);
}

float LoadMeter::mean (int entry) const noexcept
{
    return entry >= 0 && entry < maxEntries ? means[(size_t) entry].load (relaxed) : 0.0f;
}

float LoadMeter::worst (int entry) const noexcept
{
    return entry >= 0 && entry < maxEntries ? worsts[(size_t) entry].load (relaxed) : 0.0f;
}

float LoadMeter::history (int slot) const noexcept
{
    return slot >= 0 && slot < historyLength ? historyValues[(size_t) slot].load (relaxed) : 0.0f;
}
} // namespace verdell
