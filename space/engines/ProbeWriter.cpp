/*
 * Averages the lanes' wave samples into frames and brackets each armed block with two published
 * counts, so that a reader can tell whole frames from overwritten ones.
 */
#include "space/engines/ProbeWriter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace brisquel::space::engines
{
ProbeWriter::Ring::Ring() noexcept
{
    for (auto& f : frames)
        f.store (0.0f, std::memory_order_relaxed);
}

void ProbeWriter::prepare (double sampleRate, bool withRing)
{
    constexpr double frameRate = 6000.0;
    samplesPerFrame = std::max (1, static_cast<int> (std::lround (sampleRate / frameRate)));
    inverse = 1.0f / static_cast<float> (samplesPerFrame);
    // An existing ring is kept, so a pointer to it stays valid across a change of rate.
    if (withRing && ringStore == nullptr)
    {
        ringStore = std::make_unique<Ring>();
        written = 0;
        ran = false;
    }
    if (ringStore != nullptr)
        ringStore->decimation.store (static_cast<std::uint32_t> (samplesPerFrame), std::memory_order_release);
}

void ProbeWriter::reset() noexcept
{
    counter = 0;
    std::fill (std::begin (sums), std::end (sums), 0.0f);
}

bool ProbeWriter::beginBlock (int numSamples) noexcept
{
    const bool armed = ringStore != nullptr && ringStore->armed.load (std::memory_order_acquire) != 0;
    if (armed)
    {
        if (! ran)
            reset();
        // With 8 samples per frame, 5 already gathered and 64 coming, 69 / 8 gives 8 whole frames.
        const auto coming = static_cast<std::uint32_t> ((std::max (numSamples, 0) + counter) / samplesPerFrame);
        ringStore->targetCount.store (written + coming, std::memory_order_release);
    }
    // Remembered for endBlock, which publishes the frames even if the reader disarms in mid-block.
    ran = armed;
    return armed;
}

void ProbeWriter::endBlock() noexcept
{
    if (ran)
        ringStore->writeCount.store (written, std::memory_order_release);
}
} // namespace brisquel::space::engines
