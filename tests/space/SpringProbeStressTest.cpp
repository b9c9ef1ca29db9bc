// A reader on another thread copies the probe ring while the engine writes it, following the
// published counts; every frame it keeps must be one the engine wrote completely, with the
// values a single-threaded run wrote at that index.

#include "tests/space/SpringFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace brisquel::space::engines;
using namespace brisquel::space::test;

namespace
{
constexpr int slots = Spring::Probe::slotsPerFrame;
constexpr std::uint32_t capacity = Spring::Probe::frameCapacity;

/** Input and block sizes of the run, identical for both engines. */
struct Script
{
    // Six seconds at 48 kHz: at one frame per 8 samples that is 36000 frames, enough to lap the
    // ring several times.
    Stereo input { 48000 * 6 };
    std::vector<int> blocks;

    Script()
    {
        const auto l = noise (input.size(), 0.5f, 21);
        const auto r = noise (input.size(), 0.5f, 22);
        input.left = l;
        input.right = r;
        std::size_t at = 0;
        for (int k = 0; at < input.size(); ++k)
        {
            // The sizes run 1, 38, 75 and so on; 37 shares no factor with 512, so every size from
            // 1 to 512 comes up before one repeats. The minimum trims the last block to end
            // exactly at the input's end.
            const int n = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (1 + (k * 37) % 512), input.size() - at));
            blocks.push_back (n);
            at += static_cast<std::size_t> (n);
        }
    }

    template <typename AfterBlock>
    void play (Spring& spring, AfterBlock&& afterBlock) const
    {
        std::vector<float> outL (512), outR (512);
        const Spring::Settings settings;
        const Spring::TankSettings tank;
        std::size_t at = 0;
        for (const int n : blocks)
        {
            spring.setParameters (settings, 2.6, tank);
            spring.process (input.left.data() + at, input.right.data() + at, outL.data(), outR.data(), n);
            at += static_cast<std::size_t> (n);
            // Runs on the playing thread between blocks, when the engine is not writing, so a
            // callback can read the ring without a race.
            afterBlock();
        }
    }
};
} // namespace

TEST (SpringProbeStress, ReaderSeesOnlyFullyPublishedFrames)
{
    const Script script;

    // The frames a single thread sees, by frame index.
    std::vector<float> expected;
    {
        Spring spring;
        spring.setProbeEnabled (true);
        spring.prepare (48000.0);
        Spring::Probe& probe = *spring.probe();
        probe.armed.store (1);
        std::uint32_t seen = 0;
        script.play (spring, [&] {
            // The count runs on without wrapping; only the slot index is taken modulo the ring. A
            // block of at most 512 samples adds few frames, so each is copied before the ring
            // comes round to it.
            for (const std::uint32_t w = probe.writeCount.load(); seen < w; ++seen)
                for (int s = 0; s < slots; ++s)
                    expected.push_back (probe.frames[(seen % capacity) * slots + static_cast<std::uint32_t> (s)].load());
        });
    }
    const auto expectedFrames = static_cast<std::uint32_t> (expected.size() / slots);
    // Without several laps the reader would hardly meet an overwrite. The check stands before the
    // thread starts, since a fatal failure returns at once.
    ASSERT_GT (expectedFrames, 4 * capacity);

    Spring spring;
    spring.setProbeEnabled (true);
    spring.prepare (48000.0);
    Spring::Probe& probe = *spring.probe();
    probe.armed.store (1);
    std::atomic<bool> done { false };

    // Plain integers will do: only the reader touches them until join, which makes its final
    // values visible here.
    std::uint32_t kept = 0, dropped = 0, wrong = 0;
    std::thread reader ([&] {
        std::vector<float> copy (capacity * slots);
        std::uint32_t r = probe.writeCount.load (std::memory_order_acquire);
        // After done is seen the loop goes on until the reader has caught up, so the last frames
        // are checked too.
        for (int pass = 0; ! done.load (std::memory_order_acquire) || r != probe.writeCount.load (std::memory_order_acquire); ++pass)
        {
            const std::uint32_t w = probe.writeCount.load (std::memory_order_acquire);
            // Frames more than a ring behind are gone, so the reader jumps to the oldest one left.
            // These do not count as dropped. The unsigned difference stays right even if the
            // counter wraps.
            if (w - r > capacity)
                r = w - capacity;
            const std::uint32_t n = w - r;
            for (std::uint32_t k = 0; k < n; ++k)
                for (int s = 0; s < slots; ++s)
                    copy[k * slots + static_cast<std::uint32_t> (s)] =
                        probe.frames[((r + k) % capacity) * slots + static_cast<std::uint32_t> (s)].load (std::memory_order_acquire);
            // Must be read after the copy: a value from before it would miss frames the writer
            // began to overwrite meanwhile. Writing frame j destroys frame j - capacity, so copies
            // below target - capacity are suspect. With capacity 4096, r = 1000 and target = 5100,
            // the first 4 are skipped.
            const std::uint32_t target = probe.targetCount.load (std::memory_order_acquire);
            // Signed, because a reader less than a ring behind gets a negative number, which as
            // unsigned would discard the whole copy.
            const auto overwritten = static_cast<std::int32_t> (target - r - capacity);
            const std::uint32_t skip = overwritten > 0 ? std::min (static_cast<std::uint32_t> (overwritten), n) : 0u;
            dropped += skip;
            for (std::uint32_t k = skip; k < n; ++k)
            {
                ++kept;
                if (std::memcmp (&copy[k * slots], &expected[(r + k) * slots], slots * sizeof (float)) != 0)
                    ++wrong;
            }
            r += n;
            // Now and then fall a whole ring behind, so that the next copy starts at the oldest
            // frame while the writer is overwriting it.
            if (pass % 16 == 15)
                while (! done.load (std::memory_order_acquire) && probe.writeCount.load (std::memory_order_acquire) - r < capacity + 512)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
    script.play (spring, [] {});
    done.store (true, std::memory_order_release);
    reader.join();

    EXPECT_EQ (wrong, 0u);
    // Keeps the test from passing with nothing compared. The dropped count depends on thread
    // timing, so it is only recorded.
    EXPECT_GT (kept, expectedFrames / 4);
    RecordProperty ("kept", static_cast<int> (kept));
    RecordProperty ("dropped", static_cast<int> (dropped));
}
