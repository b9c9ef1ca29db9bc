#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace brisquel::space::engines
{
/** Writes decimated snapshots of the springs' travelling waves into a ring that a viewer on
    another thread reads without a lock, and publishes them block by block.

    Use: prepare (rate, withRing) once the engine knows its rate; per block beginBlock, then
    per sample add (for each sounding lane) and step while the block is armed, then endBlock;
    reset clears the frame in progress. prepare is the only call that allocates. */
class ProbeWriter
{
public:
    static constexpr int laneCount = 4;  ///< Lanes whose waves a frame holds.

    /** A ring of decimated snapshots of the two travelling waves of every lane, read without
        a lock by a viewer on another thread.

        Frame k lives at frames[(k % frameCapacity) * slotsPerFrame ...]. Its eight slots, in
        order: lane 0 line A, lane 0 line B, lane 1 line A, lane 1 line B, lane 3 line A,
        lane 3 line B, lane 2 line A, lane 2 line B (lanes 2 and 3 swap places so that pair p
        is the viewer's spring p: with 2 springs pairs 0 and 3 move, with 3 springs 0, 1 and 3).
        One frame is the mean of `decimation` samples.

        Publication, per processed block while armed: the engine stores targetCount (the frame
        count there will be after the block), then writes the block's frames, then stores
        writeCount; all three are release stores. A reader loads writeCount (acquire), copies
        frames below it with acquire loads, then loads targetCount (acquire): frames below
        targetCount - frameCapacity may have been overwritten during the copy and must be
        dropped. (A frame load that returns a newer block's value synchronises with that store,
        so the later targetCount load sees that block's target or a newer one.) Counts are
        unsigned and wrap. The armed flag is written by the reader only; the engine reads it
        once per block. */
    struct Ring
    {
        static constexpr std::uint32_t frameCapacity = 4096;  ///< Frames in the ring.
        static constexpr int slotsPerFrame = 8;               ///< Floats per frame.

        Ring() noexcept;

        std::atomic<float> frames[frameCapacity * slotsPerFrame];  ///< The ring, frame-major.
        std::atomic<std::uint32_t> writeCount { 0 };   ///< Frames fully written so far.
        std::atomic<std::uint32_t> targetCount { 0 };  ///< Frames there will be after the block in progress.
        std::atomic<std::uint32_t> decimation { 8 };   ///< Engine samples per frame.
        std::atomic<std::uint8_t> armed { 0 };         ///< Set by the reader while it wants frames.
    };

    /** Takes the rate (one frame per rate / 6000 samples, rounded) and tells the ring; when
        withRing and there is no ring yet, allocates one, empty. A ring once there stays. */
    void prepare (double sampleRate, bool withRing);

    /** Drops the frame in progress. */
    void reset() noexcept;

    /** Starts a block of numSamples: true when a ring exists and its reader has armed it, in
        which case the frame count after the block is published first. A block after one that
        was not armed starts a fresh frame. */
    [[nodiscard]] bool beginBlock (int numSamples) noexcept;

    /** Ends the block: when it was armed, publishes the frames written. */
    void endBlock() noexcept;

    /** Adds lane t's newest samples of lines A and B to the frame in progress (armed blocks only). */
    void add (int lane, float lineA, float lineB) noexcept
    {
        // Slot pairs in the viewer's spring order: lanes 0, 1, 3, 2.
        constexpr int slotOfLane[laneCount] { 0, 2, 6, 4 };
        sums[slotOfLane[lane]] += lineA;
        sums[slotOfLane[lane] + 1] += lineB;
    }

    /** Ends one sample (armed blocks only): the last sample of a frame writes its mean. */
    void step() noexcept
    {
        if (++counter < samplesPerFrame)
            return;
        const std::uint32_t base = (written % Ring::frameCapacity) * Ring::slotsPerFrame;
        for (int k = 0; k < Ring::slotsPerFrame; ++k)
        {
            // Release: a reader whose (acquire) load returns this value also sees the target
            // count stored before the block, and so knows whether the slot was overwritten.
            ringStore->frames[base + static_cast<std::uint32_t> (k)].store (sums[k] * inverse, std::memory_order_release);
            sums[k] = 0.0f;
        }
        ++written;
        counter = 0;
    }

    /** The ring, or null when none was asked for. */
    [[nodiscard]] Ring* ring() const noexcept { return ringStore.get(); }
    /** Samples per frame. */
    [[nodiscard]] int decimation() const noexcept { return samplesPerFrame; }
    /** Frames written so far (unsigned, wrapping). */
    [[nodiscard]] std::uint32_t frameCount() const noexcept { return written; }

private:
    std::unique_ptr<Ring> ringStore;
    int samplesPerFrame = 8;
    float inverse = 0.125f;
    int counter = 0;
    float sums[Ring::slotsPerFrame] {};
    std::uint32_t written = 0;
    bool ran = false;
};
} // namespace brisquel::space::engines
