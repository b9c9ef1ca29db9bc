// The springs' motion on synthetic probe frames, and the lock-free probe reader on synthetic
// probe rings: what a tick reads after a stall, what it leaves out as overwritten, and the
// rates the motion refuses.

#include "tests/support/AllocationCounter.h"
#include "verdell/view/ProbeReader.h"
#include "verdell/view/SpringMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using verdell::view::ProbeReader;
using verdell::view::SpringMotion;

// The motion and the reader are tested apart, on data whose right answer can be computed. The
// motion takes frames, a rate, the tank's inputs and a time step through `update`, and is judged
// by its output, levels and ring; its state carries over from tick to tick, so the order of
// updates within a test matters. The reader gets a hand-written ring in which a frame's value is
// its own number, so skipped and overwritten frames show in what `read` returns.
constexpr double probeRate = 6000.0;

/** `n` frames of a 220 Hz wave on every lane, starting at frame `first`. */
std::vector<float> ringing (int n, int first = 0, float amplitude = 0.2f)
{
    // Slots are interleaved, so frame i starts at i * frameSlots. Adding c radians to the phase
    // gives the slots different values at the same instant, and `first` lets a later block
    // continue the wave without a jump.
    std::vector<float> frames ((size_t) n * SpringMotion::frameSlots);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < SpringMotion::frameSlots; ++c)
            frames[(size_t) (i * SpringMotion::frameSlots + c)]
                = amplitude * std::sin (2.0f * 3.14159265f * 220.0f * (float) (first + i) / (float) probeRate + (float) c);
    return frames;
}

SpringMotion::Inputs freeTank()
{
    return {};
}

/** Feeds a 30 Hz tick's worth of ringing. */
void feed (SpringMotion& motion, const SpringMotion::Inputs& inputs, int ticks = 10)
{
    for (int t = 0; t < ticks; ++t)
    {
        // 6000 frames a second over 30 ticks is 200 frames, and tick t starts at frame t * 200, so
        // the wave runs on unbroken. The default ten ticks give 2000 frames, which still fit in
        // the 2048-frame ring.
        const auto frames = ringing (200, t * 200);
        motion.update (frames.data(), 200, probeRate, inputs, 1.0f / 30.0f);
    }
}

float laneMagnitude (const SpringMotion& motion, int lane)
{
    // The peak over the lane's own stretch of the output, so 0 means that the lane is still in all
    // its channels.
    float largest = 0.0f;
    for (int i = 0; i < SpringMotion::laneFloats; ++i)
        largest = std::max (largest, std::abs (motion.output()[(size_t) (lane * SpringMotion::laneFloats + i)]));
    return largest;
}

TEST (SpringMotion, RingingMovesEveryFreeLaneAndTheCageStillsThem)
{
    struct Case
    {
        const char* what;
        SpringMotion::Inputs inputs;
        std::array<bool, 4> moves;
    };
    SpringMotion::Inputs caged;
    caged.lockAngle = 0.0f;
    SpringMotion::Inputs latchedTwo;
    latchedTwo.latchAngles[2] = 40.0f;
    latchedTwo.latchWeights[2] = 1.0f;
    SpringMotion::Inputs weightOnly; // a latch that has just begun to take its spring's weight
    weightOnly.latchWeights[1] = 0.25f;
    const Case cases[] = {
        { "free", freeTank(), { true, true, true, true } },
        { "caged", caged, { false, false, false, false } },
        { "lane 2 latched", latchedTwo, { true, true, false, true } },
        { "lane 1 a quarter held", weightOnly, { true, false, true, true } },
    };
    for (const auto& c : cases)
    {
        // A fresh motion per case, so no ringing carries over from the case before.
        SpringMotion motion;
        feed (motion, c.inputs);
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_EQ (laneMagnitude (motion, lane) > 0.0f, c.moves[(size_t) lane]) << c.what << ", lane " << lane;
            EXPECT_GT (motion.levels()[(size_t) lane], -40.0f) << c.what << ": the level is the sound's, caged or not";
        }
        EXPECT_EQ (motion.nonZero(), c.moves[0] || c.moves[1]) << c.what;
    }
}

TEST (SpringMotion, TheOutputHasTheShadersLayoutAndTapersToTheEnds)
{
    SpringMotion motion;
    feed (motion, freeTank());
    ASSERT_TRUE (motion.nonZero());
    for (int lane = 0; lane < 4; ++lane)
    {
        // A lane is 256 points of four floats, from IN to OUT. Channel 0 is the movement across, 1
        // the movement up and 3 the glow.
        const float* p = motion.output().data() + lane * SpringMotion::laneFloats;
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ (p[c], 0.0f) << "the IN end, lane " << lane << " channel " << c;
            EXPECT_EQ (p[255 * 4 + c], 0.0f) << "the OUT end, lane " << lane << " channel " << c;
        }
        float middle = 0.0f, nearEnd = 0.0f;
        for (int j = 0; j < 256; ++j)
        {
            EXPECT_FLOAT_EQ (p[j * 4 + 0], 0.35f * p[j * 4 + 1]) << "across follows up";
            EXPECT_LE (std::abs (p[j * 4 + 1]), 0.0032f * 1.6f + 1.0e-7f) << "at most the full amplitude";
            EXPECT_GE (p[j * 4 + 3], 0.0f);
            // The taper covers 0.06 of the length at either end. Point 16 lies at 16/255 = 0.063,
            // just clear of it, and 239 is its mirror image; points 3 and 252 lie inside, at 0.012
            // from their ends, where the gain is 0.012 / 0.06, about 0.2.
            if (j >= 16 && j <= 239)
                middle = std::max (middle, p[j * 4 + 3]);
            else if (j == 3 || j == 252)
                nearEnd = std::max (nearEnd, p[j * 4 + 3]);
        }
        // Three points in, the taper holds the glow to a fifth of its full gain.
        EXPECT_GT (middle, 0.0f);
        EXPECT_LE (nearEnd, middle * (3.0f / 255.0f / 0.06f) + 1.0e-6f) << "lane " << lane;
    }
}

TEST (SpringMotion, AQuarterSecondOfSilenceStillsTheSprings)
{
    SpringMotion motion;
    feed (motion, freeTank());
    const auto ringingOut = motion.output();
    // Without new frames the last ones are analysed again, unchanged.
    for (int t = 0; t < 7; ++t)
    {
        // Seven ticks of 1/30 s make 0.233 s, still short of the 0.25 s limit. The null pointer
        // goes with a frame count of 0.
        motion.update (nullptr, 0, probeRate, freeTank(), 1.0f / 30.0f);
        EXPECT_TRUE (motion.isActive());
        EXPECT_EQ (motion.output(), ringingOut);
        EXPECT_FALSE (motion.changed());
    }
    motion.update (nullptr, 0, probeRate, freeTank(), 1.0f / 30.0f); // 8/30 s ≥ 0.25 s
    EXPECT_FALSE (motion.isActive());
    // The tick that stills the springs reports a change, as the output goes to zero; the silent
    // tick after it reports none.
    EXPECT_TRUE (motion.changed());
    EXPECT_FALSE (motion.nonZero());
    for (const float level : motion.levels())
        EXPECT_EQ (level, -150.0f);
    EXPECT_EQ (motion.frameCount(), 0u);
    EXPECT_EQ (motion.read (0, 0.0), 0.0f) << "no stale frame after the reset";
    motion.update (nullptr, 0, probeRate, freeTank(), 1.0f / 30.0f);
    EXPECT_FALSE (motion.changed());
}

TEST (SpringMotion, ReadsInterpolateInsideTheRingAndGiveZeroOutside)
{
    SpringMotion motion;
    const int n = 3000;
    // Slot 3 of frame i holds i, so a correct read returns the very position it was asked for,
    // fractions included. The 3000 frames go in with one update and overrun the ring.
    std::vector<float> frames ((size_t) n * 8);
    for (int i = 0; i < n; ++i)
        frames[(size_t) i * 8 + 3] = (float) i;
    motion.update (frames.data(), n, probeRate, freeTank(), 1.0f / 30.0f);
    // 0.307 s * 6000 is 1842 frames, plus 4 is 1846, and the next power of two is 2048.
    ASSERT_EQ (motion.ringFrames(), 2048u) << "(0.057 + 0.25) s at 6 kHz and 4 frames, rounded up to a power of two";
    EXPECT_EQ (motion.frameCount(), 3000u);
    EXPECT_FLOAT_EQ (motion.read (3, 2999.0), 2999.0f);
    EXPECT_FLOAT_EQ (motion.read (3, 2500.25), 2500.25f);
    // Interpolating at 2999.5 would need frame 3000, which does not exist yet. At the other end,
    // 3000 written less 2048 kept makes 952 the oldest frame.
    EXPECT_EQ (motion.read (3, 2999.5), 0.0f) << "past the newest frame";
    EXPECT_FLOAT_EQ (motion.read (3, 952.0), 952.0f) << "the oldest frame the ring still holds";
    EXPECT_EQ (motion.read (3, 951.0), 0.0f) << "overwritten";
    EXPECT_EQ (motion.read (3, -1.0), 0.0f);
    EXPECT_EQ (motion.read (3, std::numeric_limits<double>::quiet_NaN()), 0.0f);
}

TEST (SpringMotion, ARateChangeResetsTheRing)
{
    SpringMotion motion;
    feed (motion, freeTank());
    ASSERT_EQ (motion.ringFrames(), 2048u);
    ASSERT_EQ (motion.frameCount(), 2000u);
    const auto frames = ringing (100);
    // At 12 kHz the same sizing gives 3684 + 4 = 3688 frames, rounded up to 4096. The 2000 old
    // frames must go, because their spacing in time does not match the new rate.
    motion.update (frames.data(), 100, 12000.0, freeTank(), 1.0f / 30.0f);
    EXPECT_EQ (motion.frameRate(), 12000.0);
    EXPECT_EQ (motion.ringFrames(), 4096u);
    EXPECT_EQ (motion.frameCount(), 100u) << "only the frames at the new rate";
    EXPECT_TRUE (motion.isActive());
}

TEST (SpringMotion, UnusableRatesReadAsNoDataAndAllocateNothing)
{
    // Usable rates run from 4 to 768000 inclusive, and 3.99 and 768001 sit just outside. Sized by
    // the usual rule, 1e12 would ask for a ring of about 3e11 frames.
    const double rates[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 1.0e12, 768001.0, 3.99, 0.0, -6000.0 };
    const auto frames = ringing (200);
    for (const double rate : rates)
    {
        // From the start: nothing is sized for the rate.
        {
            SpringMotion motion;
            // Made after the motion and the frames, so that their own allocations are not counted.
            const verdell::test::ScopedAllocationCounter allocations;
            motion.update (frames.data(), 200, rate, freeTank(), 1.0f / 30.0f);
            EXPECT_EQ (allocations.count(), 0u) << rate;
            EXPECT_FALSE (motion.nonZero()) << rate;
            EXPECT_EQ (motion.ringFrames(), 0u) << rate;
            for (const float level : motion.levels())
                EXPECT_EQ (level, -150.0f) << rate;
        }
        // While ringing: the springs fall still at once.
        SpringMotion motion;
        // The ring is allocated here, at a usable rate and before the counter starts; the bad rate
        // then has to clear the output without allocating.
        feed (motion, freeTank());
        ASSERT_TRUE (motion.nonZero());
        const verdell::test::ScopedAllocationCounter allocations;
        motion.update (frames.data(), 200, rate, freeTank(), 1.0f / 30.0f);
        EXPECT_EQ (allocations.count(), 0u) << rate;
        EXPECT_FALSE (motion.nonZero()) << rate;
        EXPECT_TRUE (motion.changed()) << rate;
        EXPECT_EQ (motion.levels()[0], -150.0f) << rate;
    }
    // The lowest and highest usable rates.
    for (const double rate : { 4.0, 768000.0 })
    {
        SpringMotion motion;
        motion.update (frames.data(), 200, rate, freeTank(), 1.0f / 30.0f);
        EXPECT_TRUE (motion.isActive()) << rate;
        EXPECT_GT (motion.ringFrames(), 0u) << rate;
    }
}

TEST (SpringMotion, ABadStepCountsAsNone)
{
    SpringMotion motion;
    const auto frames = ringing (200);
    // The frames are analysed as usual and the NaN step adds no time. Let into a running sum, it
    // would stay there, since NaN plus anything is NaN.
    motion.update (frames.data(), 200, probeRate, freeTank(), std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (motion.isActive());
    for (const float v : motion.output())
        ASSERT_TRUE (std::isfinite (v));
    // Added to the silent time, infinity would pass the 0.25 s limit at once and still the
    // springs.
    motion.update (nullptr, 0, probeRate, freeTank(), std::numeric_limits<float>::infinity());
    EXPECT_TRUE (motion.isActive()) << "an endless step is no quarter second of silence";
}

// A synthetic probe ring as the engine would leave it: frame k holds its low 16 bits in
// every slot (exact in a float).
struct SyntheticProbe
{
    std::unique_ptr<ProbeReader::Probe> ring = std::make_unique<ProbeReader::Probe>();

    /** Writes frames up to `end` (exclusive) from `begin` and publishes `end`, with `target`
        as the count the block in progress will reach. */
    void write (std::uint32_t begin, std::uint32_t end, std::uint32_t target)
    {
        // The order matters to a reader: the target goes up before frames are overwritten, and the
        // write count follows once they are complete. It can thus tell which old frames may be
        // half replaced and which new ones are ready.
        ring->targetCount.store (target);
        // The test is `!=` and not `<` because the counts wrap: from 0xfffffff0 to 0x10 this
        // writes 32 frames. The mask keeps places in the ring continuous across the wrap, as 4096
        // divides 2^32.
        for (std::uint32_t k = begin; k != end; ++k)
            for (int s = 0; s < 8; ++s)
                ring->frames[(k & 4095u) * 8u + (std::uint32_t) s].store ((float) (k & 0xffffu));
        ring->writeCount.store (end);
    }
};

std::vector<std::uint32_t> frameNumbers (const ProbeReader::Frames& frames)
{
    std::vector<std::uint32_t> numbers;
    // Slot 5 can stand for the whole frame, as `write` fills the eight slots alike. Numbers come
    // back modulo 65536.
    for (int i = 0; i < frames.count; ++i)
        numbers.push_back ((std::uint32_t) frames.data[i * 8 + 5]);
    return numbers;
}

TEST (ProbeReader, ArmsTheProbeAndReadsFromItsWriteCountOn)
{
    SyntheticProbe probe;
    probe.write (0, 300, 300);
    ProbeReader reader;
    auto frames = reader.read (*probe.ring);
    EXPECT_EQ (probe.ring->armed.load(), 1);
    EXPECT_EQ (frames.count, 0) << "what was written before it was armed is not read";
    EXPECT_EQ (reader.readIndex(), 300u);

    probe.write (300, 500, 500);
    frames = reader.read (*probe.ring);
    ASSERT_EQ (frames.count, 200);
    EXPECT_EQ (frameNumbers (frames).front(), 300u);
    EXPECT_EQ (frameNumbers (frames).back(), 499u);
    EXPECT_EQ (reader.read (*probe.ring).count, 0) << "nothing new";

    // Another probe takes the first one's place.
    SyntheticProbe other;
    other.write (0, 40, 40);
    // Reading from a different probe moves the reader over to it, starting at its count of 40, so
    // the 40 frames already there are skipped.
    EXPECT_EQ (reader.read (*other.ring).count, 0);
    EXPECT_EQ (probe.ring->armed.load(), 0);
    EXPECT_EQ (other.ring->armed.load(), 1);
    EXPECT_EQ (reader.armedProbe(), other.ring.get());
    reader.disarm();
    EXPECT_EQ (other.ring->armed.load(), 0);
    EXPECT_EQ (reader.armedProbe(), nullptr);
}

TEST (ProbeReader, AfterAStallReadsTheNewestRingAndDropsWhatMayBeOverwritten)
{
    struct Case
    {
        const char* what;
        std::uint32_t start, written, target;
        int count, dropped;
        std::uint32_t first;
    };
    // Frames below target - 4096 may be overwritten. With 20000 written and a target of 20100, the
    // newest ring starts at 15904 but frames below 16004 are at risk, so 100 are dropped and 3996
    // kept. With a target of 9000 the limit is 4904, above the 1200 written, so the whole 200 go.
    // Frames that a long stall skips outright do not count as dropped.
    const Case cases[] = {
        { "a short block", 1000, 1200, 1200, 200, 0, 1000 },
        { "a long stall: the newest 4096 only", 1000, 20000, 20000, 4096, 0, 20000 - 4096 },
        { "the engine is 100 frames into its next block", 1000, 20000, 20100, 3996, 100, 20000 - 3996 },
        { "a block in progress that overwrites nothing yet", 1000, 3000, 3100, 2000, 0, 1000 },
        { "the counts wrap", 0xfffffff0u, 0x10u, 0x10u, 32, 0, 0xfffffff0u },
        { "everything copied may be overwritten", 1000, 1200, 9000, 0, 200, 0 },
    };
    for (const auto& c : cases)
    {
        SyntheticProbe probe;
        // An empty range writes no frames and just sets both counts, so the reader arms at
        // `start`.
        probe.write (c.start, c.start, c.start);
        ProbeReader reader;
        (void) reader.read (*probe.ring); // arms at the start
        probe.write (c.start, c.written, c.target);
        const auto frames = reader.read (*probe.ring);
        EXPECT_EQ (frames.count, c.count) << c.what;
        EXPECT_EQ (frames.dropped, c.dropped) << c.what;
        EXPECT_EQ (reader.readIndex(), c.written) << c.what << ": the dropped frames are passed over too";
        if (frames.count > 0)
        {
            const auto numbers = frameNumbers (frames);
            EXPECT_EQ (numbers.front(), c.first & 0xffffu) << c.what;
            EXPECT_EQ (numbers.back(), (c.written - 1) & 0xffffu) << c.what;
        }
    }
}

TEST (SpringMotion, ATickAfterAStallAnalysesOnlyTheNewestFrames)
{
    // A stalled view reads 4096 frames at once; the analysis spans at most a quarter second
    // of them and a ring's worth are kept.
    SpringMotion motion;
    const auto frames = ringing (4096, 0, 0.2f);
    // A 2 s step is longer than the silence limit, but new frames come with it, so the springs
    // keep moving.
    motion.update (frames.data(), 4096, probeRate, freeTank(), 2.0f);
    EXPECT_EQ (motion.frameCount(), 4096u);
    // This is frame 2047, one older than the oldest still held, 4096 - 2048 = 2048.
    EXPECT_EQ (motion.read (0, 4095.0 - 2048.0), 0.0f);
    EXPECT_NE (motion.read (0, 4095.0), 0.0f);
    EXPECT_TRUE (motion.nonZero());
    const verdell::test::ScopedAllocationCounter allocations;
    // The first update has already sized the storage for this rate.
    motion.update (frames.data(), 4096, probeRate, freeTank(), 2.0f);
    EXPECT_EQ (allocations.count(), 0u) << "a tick at a known rate allocates nothing";
}
} // namespace
