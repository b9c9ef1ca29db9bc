// The audio thread writing the activity word and the load meter while the interface
// strikes and another thread polls and resets: run under TSan, this shows no race.

#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace verdell;

// Three threads share one processor: the audio thread runs blocks, a reader polls the activity and
// meter, and this thread strikes the kick. The checks at the end are loose because the
// interleaving differs from run to run.
TEST (AudioThreads, StrikesActivityAndMeterCrossThreadsWithoutARace)
{
    auto p = test::preparedProcessor (48000.0, 128);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> b (2, 128);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            b.clear();
            b.setSample (0, 0, 0.5f);
            p->processBlock (b, midi);
            // fetch_add returns the count before the increment, so blocks 0, 16, 32 and so on are
            // followed by a bypassed block, which puts that path under the same contention.
            if (blocks.fetch_add (1) % 16 == 0)
                p->processBlockBypassed (b, midi);
        }
    });

    std::atomic<std::uint64_t> seen { 0 };
    std::thread reader ([&]
    {
        auto& activity = p->getActivity();
        auto& meter = p->getLoadMeter();
        std::uint64_t polls = 0;
        float sink = 0.0f;
        while (! stop.load())
        {
            const auto strikes = activity.read();
            sink += strikes.strength + (float) strikes.strikes + (float) activity.droppedInterfaceStrikes.load();
            sink += (float) activity.sampleRate.load();
            for (int i = 0; i <= meter.stageCount(); ++i)
                sink += meter.mean (i) + meter.worst (i);
            sink += meter.history (meter.historyIndex()) + (float) meter.overruns() + (float) meter.blockSize();
            sink += (float) p->getKickControl().holdSeconds();
            if (++polls % 64 == 0)
                meter.resetPeaks();
        }
        // Folding sink into the stored result gives the reads above a visible use, so they can't
        // be dropped as dead code.
        seen.store (polls + (sink > 0.0f ? 1u : 0u));
    });

    // The message thread (this one) strikes and releases as the Kick pad does.
    auto& kick = p->getKickControl();
    int struck = 0;
    // The audio thread's progress ends the loop, not a strike count: 3000 blocks of 128 samples
    // are 8 seconds of audio at 48 kHz, run as fast as the machine allows.
    while (blocks.load() < 3000)
    {
        kick.arm();
        struck += kick.strike (VerdellProcessor::clockSeconds(), 0.2f + 0.1f * (float) (struck % 8)) ? 1 : 0;
        std::this_thread::yield();
        kick.release();
    }
    stop.store (true);
    audio.join();
    reader.join();

    const auto strikes = p->getActivity().read();
    EXPECT_GT (struck, 0);
    EXPECT_GT (seen.load(), 0u);
    EXPECT_GT (strikes.interfaceStrikes, 0);
    EXPECT_LE (strikes.interfaceStrikes, strikes.strikes);
}
} // namespace
