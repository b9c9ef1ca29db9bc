// The hand-over of the frame state between threads: the message thread ticks a live tank
// view whose controls, springs, hover and planet keep changing, while a fake GL thread
// watches the generation, copies the published record under the view mutex and reports the
// planet as seen. Run under the thread sanitizer, it shows the hand-over is free of races.

#include "FrameStateRoom.h"
#include "TankViewFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using namespace verdell;
using namespace verdell::test;

TEST (TankFrameHandover, TheGlThreadCopiesWhatTheMessageThreadPublishes)
{
    TankRig rig;
    rig.room->roomData = frameStateRoom ({ "jupiter" });
    auto& view = *rig.view;
    rig.gl.drawing (0, 0);
    rig.paint();
    rig.run (1.5);
    ASSERT_EQ (view.getStage(), view::TankView::Stage::live);

    std::atomic<bool> stop { false }, consistent { true };
    std::atomic<int> copies { 0 };
    std::thread glThread ([&] {
        std::uint64_t drawn = 0, lastPublish = 0, lastSky = 0;
        while (! stop.load())
        {
            const auto generation = view.generation();
            if (generation != drawn)
            {
                const auto frame = view.publishedFrame(); // a copy under the view mutex
                const bool ok = frame.publishCount >= lastPublish && frame.skyTick >= lastSky
                                && (frame.poses.empty() || frame.poses.size() == (size_t) frameRoomDraws)
                                && (frame.springs.displacement.empty() || frame.springs.displacement.size() == 4096u)
                                && (frame.outline.empty() || frame.outline.size() == 48u);
                if (! ok)
                    consistent.store (false);
                lastPublish = frame.publishCount;
                lastSky = frame.skyTick;
                drawn = generation;
                copies.fetch_add (1);
                view.setJupiterVisible (true);
            }
            std::this_thread::yield();
        }
    });

    auto* dwell = rig.processor->getParameterTree().getParameter ("dwell");
    auto& probe = *rig.processor->getActivity().probe;
    const auto now = juce::Time::getCurrentTime();
    for (int t = 0; t < 600; ++t)
    {
        // Movement and rest in turn: the rest shows the sky refreshes.
        if (t % 120 == 0)
            dwell->setValueNotifyingHost ((float) ((t / 120) % 2));
        if (t % 120 < 30)
        {
            // The engine's side of the probe, from this thread: the view reads it here too.
            const auto from = probe.writeCount.load();
            probe.targetCount.store (from + 100u);
            for (std::uint32_t k = from; k != from + 100u; ++k)
                for (std::uint32_t s = 0; s < 8; ++s)
                    probe.frames[(k & 4095u) * 8u + s].store (0.2f * std::sin ((float) k * 0.3f + (float) s));
            probe.writeCount.store (from + 100u);
        }
        if (t % 37 == 0)
        {
            const juce::Point<float> at (t % 74 == 0 ? 41.6f : 100.0f, 50.0f);
            view.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(),
                                              0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view, now, at, now, 1, false));
        }
        if (t == 300)
            view.clearFramePublished(); // as the editor does before a GL start
        rig.after (1.0 / 60.0);
    }
    stop.store (true);
    glThread.join();

    EXPECT_TRUE (consistent.load());
    EXPECT_GT (copies.load(), 10);
    const auto last = view.publishedFrame();
    EXPECT_GT (last.publishCount, 10u);
    EXPECT_GT (last.skyTick, 0u) << "the planet the GL thread saw turned while the tank rested";
}
} // namespace
