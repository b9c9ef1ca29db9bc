// The probe writer on its own: frames per rate, the means it writes and their slot order,
// the counts it publishes around each block, arming, and a second prepare.

#include "space/engines/ProbeWriter.h"

#include <gtest/gtest.h>

#include <vector>

using brisquel::space::engines::ProbeWriter;

namespace
{
using Ring = ProbeWriter::Ring;

/** Lane t's two line values at sample i of a run: distinct per lane, line and sample. */
float lineValue (int lane, int line, int i)
{
    return static_cast<float> ((lane + 1) * (line == 0 ? 1 : 10)) * static_cast<float> (i + 1);
}

/** One block of n samples with every lane in `lanes` sounding; returns what beginBlock said. */
bool block (ProbeWriter& writer, int n, std::vector<int> lanes = { 0, 1, 2, 3 }, int* sample = nullptr)
{
    const bool armed = writer.beginBlock (n);
    if (armed)
    {
        for (int j = 0; j < n; ++j)
        {
            const int i = sample != nullptr ? (*sample)++ : j;
            for (const int t : lanes)
                writer.add (t, lineValue (t, 0, i), lineValue (t, 1, i));
            writer.step();
        }
    }
    writer.endBlock();
    return armed;
}

ProbeWriter armedWriter (double rate)
{
    ProbeWriter writer;
    writer.prepare (rate, true);
    writer.ring()->armed.store (1);
    return writer;
}
} // namespace

TEST (ProbeWriter, OneFrameForAboutEverySixThousandthOfASecond)
{
    struct Case
    {
        double rate;
        int decimation;
    };
    for (const auto& c : { Case { 8000.0, 1 }, Case { 32000.0, 5 }, Case { 44100.0, 7 }, Case { 48000.0, 8 }, Case { 96000.0, 16 },
                           Case { 192000.0, 32 }, Case { 768000.0, 128 } })
    {
        ProbeWriter writer = armedWriter (c.rate);
        EXPECT_EQ (writer.decimation(), c.decimation) << c.rate;
        EXPECT_EQ (writer.ring()->decimation.load(), static_cast<std::uint32_t> (c.decimation)) << c.rate;
        (void) block (writer, 11 * c.decimation - 1);  // one sample short of the eleventh frame
        EXPECT_EQ (writer.frameCount(), 10u) << c.rate;
        EXPECT_EQ (writer.ring()->writeCount.load(), 10u) << c.rate;
    }

    // Without a ring nothing is armed and nothing is written.
    ProbeWriter none;
    none.prepare (48000.0, false);
    EXPECT_EQ (none.ring(), nullptr);
    EXPECT_FALSE (block (none, 512));
    EXPECT_EQ (none.frameCount(), 0u);
}

TEST (ProbeWriter, FramesAreMeansInTheViewersSpringOrder)
{
    struct Case
    {
        std::vector<int> lanes;  // the lanes sounding
    };
    // Slot pairs by lane: lane 0 -> 0, 1; lane 1 -> 2, 3; lane 3 -> 4, 5; lane 2 -> 6, 7.
    constexpr int slotOfLane[4] { 0, 2, 6, 4 };
    for (const auto& c : { Case { { 0, 1, 2, 3 } }, Case { { 0, 2 } }, Case { { 0, 1, 2 } }, Case { {} } })
    {
        ProbeWriter writer = armedWriter (48000.0);
        int sample = 0;
        (void) block (writer, 20, c.lanes, &sample);  // two frames and 4 samples of a third
        ASSERT_EQ (writer.ring()->writeCount.load(), 2u);
        for (std::uint32_t k = 0; k < 2; ++k)
        {
            float expected[8] {};
            for (const int t : c.lanes)
                for (int line = 0; line < 2; ++line)
                {
                    float sum = 0.0f;
                    for (int i = 0; i < 8; ++i)
                        sum += lineValue (t, line, static_cast<int> (k) * 8 + i);
                    expected[slotOfLane[t] + line] = sum * 0.125f;
                }
            for (int slot = 0; slot < 8; ++slot)
                EXPECT_EQ (writer.ring()->frames[k * 8 + static_cast<std::uint32_t> (slot)].load(), expected[slot])
                    << c.lanes.size() << " lanes, frame " << k << ", slot " << slot;
        }
        // The third frame carries on across blocks and holds only its own eight samples.
        (void) block (writer, 4, c.lanes, &sample);
        ASSERT_EQ (writer.ring()->writeCount.load(), 3u);
        if (! c.lanes.empty())
        {
            const int t = c.lanes.front();
            EXPECT_EQ (writer.ring()->frames[2 * 8 + static_cast<std::uint32_t> (slotOfLane[t])].load(),
                       lineValue (t, 0, 0) * (17 + 18 + 19 + 20 + 21 + 22 + 23 + 24) * 0.125f);
        }
    }
}

TEST (ProbeWriter, PublishesTheTargetBeforeAndTheWriteCountAfterEachBlock)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        ProbeWriter writer = armedWriter (rate);
        Ring& ring = *writer.ring();
        const auto d = static_cast<std::uint32_t> (writer.decimation());
        std::uint32_t samples = 0;
        for (const int n : { 1, 6, 7, 8, 9, 100, 0, -5, 513, 4096 * 8 + 3 })
        {
            const std::uint32_t before = ring.writeCount.load();
            ASSERT_TRUE (writer.beginBlock (n));
            const std::uint32_t count = n > 0 ? static_cast<std::uint32_t> (n) : 0u;
            EXPECT_EQ (ring.targetCount.load(), (samples + count) / d) << rate << ", block " << n;
            EXPECT_EQ (ring.writeCount.load(), before) << "nothing published before the frames are written";
            for (std::uint32_t j = 0; j < count; ++j)
            {
                writer.add (0, 1.0f, 1.0f);
                writer.step();
            }
            EXPECT_EQ (ring.writeCount.load(), before) << "nothing published before the block ends";
            writer.endBlock();
            samples += count;
            EXPECT_EQ (ring.writeCount.load(), samples / d) << rate << ", block " << n;
            EXPECT_EQ (ring.writeCount.load(), ring.targetCount.load());
        }
    }
}

TEST (ProbeWriter, DisarmedBlocksWriteNothingAndRearmingStartsAFreshFrame)
{
    ProbeWriter writer = armedWriter (48000.0);
    Ring& ring = *writer.ring();
    (void) block (writer, 5);  // five samples into the first frame
    ring.armed.store (0);
    EXPECT_FALSE (block (writer, 4800));
    EXPECT_EQ (ring.writeCount.load(), 0u);
    EXPECT_EQ (ring.targetCount.load(), 0u);
    ring.armed.store (1);
    int sample = 100;
    EXPECT_TRUE (block (writer, 3, { 0 }, &sample));  // would complete a frame had the five been kept
    EXPECT_EQ (ring.writeCount.load(), 0u);
    (void) block (writer, 5, { 0 }, &sample);
    ASSERT_EQ (ring.writeCount.load(), 1u);
    // The frame holds the eight samples after rearming only.
    EXPECT_EQ (ring.frames[0].load(), lineValue (0, 0, 0) * (101 + 102 + 103 + 104 + 105 + 106 + 107 + 108) * 0.125f);

    // reset drops the frame in progress likewise.
    (void) block (writer, 5);
    writer.reset();
    (void) block (writer, 7);
    EXPECT_EQ (ring.writeCount.load(), 1u);
    (void) block (writer, 1);
    EXPECT_EQ (ring.writeCount.load(), 2u);
}

TEST (ProbeWriter, ASecondPrepareKeepsTheRingAndTellsItTheNewDecimation)
{
    ProbeWriter writer = armedWriter (48000.0);
    Ring* const first = writer.ring();
    (void) block (writer, 80);
    writer.prepare (96000.0, false);
    EXPECT_EQ (writer.ring(), first);
    EXPECT_EQ (first->decimation.load(), 16u);
    writer.prepare (44100.0, true);
    EXPECT_EQ (writer.ring(), first);
    EXPECT_EQ (first->decimation.load(), 7u);
    // The counts go on from where they were: a reader never sees them step back.
    EXPECT_EQ (writer.frameCount(), 10u);
}
