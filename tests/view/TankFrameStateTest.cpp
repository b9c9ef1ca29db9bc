// The frame state the tank view publishes for the GL side, on a fake clock, a fake GL side
// and a crafted room: nothing without GL, the rig's pose and the springs once GL draws, the
// springs following the engine's probe, the 8 Hz sky refresh while the tank rests, picking
// through the published poses, and hover changes that only repaint while GL cannot draw.

#include "FrameStateRoom.h"
#include "TankViewFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace verdell;
using namespace verdell::test;
using Stage = view::TankView::Stage;

/** A tank view of the crafted room, the lock free, its GL side drawing or not. */
struct FrameRig : TankRig
{
    explicit FrameRig (std::initializer_list<const char*> planets = { "jupiter", "mars", "jupiter" })
    {
        room->roomData = frameStateRoom (planets);
        set ("lock", 0.0f);
    }

    void set (const char* id, float v) { processor->getParameterTree().getParameter (id)->setValueNotifyingHost (v); }
    [[nodiscard]] std::uint64_t publishes() { return view->publishedFrame().publishCount; }
    [[nodiscard]] std::uint64_t skyTicks() { return view->publishedFrame().skyTick; }
    [[nodiscard]] brisquel::space::engines::Spring::Probe& probe() { return *processor->getActivity().probe; }

    /** Live and at rest: everything the first frames moved has settled. */
    void goLive()
    {
        gl.drawing (0, 0);
        paint();
        run (1.5);
    }

    /** Writes `n` frames of ringing into the engine's probe as the engine would. */
    void ring (int n)
    {
        auto& p = probe();
        const auto from = p.writeCount.load();
        p.targetCount.store (from + (std::uint32_t) n);
        for (std::uint32_t k = from; k != from + (std::uint32_t) n; ++k)
            for (std::uint32_t s = 0; s < 8; ++s)
                p.frames[(k & 4095u) * 8u + s].store (0.2f * std::sin ((float) k * 0.23f + (float) s));
        p.writeCount.store (from + (std::uint32_t) n);
    }

    juce::MouseEvent event (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 0.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, view.get(), view.get(), now, at, now, 1, false);
    }
};

// Where the parts fall on the 200 × 100 view (fov 2·atan(18/35)).
const juce::Point<float> knobAt { 41.6f, 50.0f }, leverDrawnAt { 158.4f, 50.0f }, leverFreeAt { 175.8f, 50.0f },
    wallAt { 100.0f, 20.0f };

float maxAbs (const std::vector<float>& values)
{
    float m = 0.0f;
    for (const float v : values)
        m = std::max (m, std::abs (v));
    return m;
}

TEST (TankFrameState, NothingIsPublishedWithoutGlAndEverythingOnceItDraws)
{
    FrameRig rig;
    rig.paint();
    rig.run (4.0); // the still takes the splash's place
    EXPECT_EQ (rig.view->generation(), 0u);
    EXPECT_FALSE (rig.view->isFramePublished());
    const auto before = rig.view->publishedFrame();
    EXPECT_EQ (before.publishCount, 0u);
    EXPECT_FALSE (before.hasCamera) << "the GL side would draw the room camera";
    EXPECT_EQ (before.model, 0);
    EXPECT_EQ (before.look, 0);
    EXPECT_EQ (rig.probe().armed.load(), 0) << "no probe frames while nothing can show them";

    rig.gl.drawing (0, 0);
    rig.after (1.0 / 60.0);
    EXPECT_TRUE (rig.view->isFramePublished());
    EXPECT_EQ (rig.probe().armed.load(), 1);
    const auto frame = rig.view->publishedFrame();
    EXPECT_GE (frame.publishCount, 1u);
    EXPECT_GT (rig.view->generation(), 0u);
    ASSERT_EQ (frame.poses.size(), (size_t) frameRoomDraws);
    EXPECT_EQ (frame.poses[roomFloor], (lumivex::Matrix { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }));
    EXPECT_NEAR (frame.poses[lockPart][12], 0.09f, 1.0e-6f) << "the free lock lever slid 90 mm";
    EXPECT_EQ (frame.springs.lanes.size(), 4u);
    EXPECT_EQ (frame.springs.displacement.size(), 4096u);
    EXPECT_TRUE (frame.hasCamera);
    EXPECT_TRUE (frame.cameraAtRest);
    EXPECT_EQ (frame.jupiter, 2) << "the last planet of that name";
    EXPECT_EQ (frame.outline.size(), 0u);

    // At rest nothing more is published.
    rig.run (0.5);
    const auto settled = rig.publishes();
    rig.run (1.0);
    EXPECT_EQ (rig.publishes(), settled);

    // GL gone: the probe is let go and the next GL start publishes again.
    rig.gl.live = false;
    rig.after (1.0 / 60.0);
    EXPECT_FALSE (rig.view->isFramePublished());
    EXPECT_EQ (rig.probe().armed.load(), 0);
    rig.gl.live = true;
    rig.after (1.0 / 60.0);
    EXPECT_EQ (rig.publishes(), settled + 1);
    EXPECT_EQ (rig.probe().armed.load(), 1);
    rig.view.reset();
    EXPECT_EQ (rig.probe().armed.load(), 0) << "the view lets go of the probe when it goes";
}

TEST (TankFrameState, TheSpringsFollowTheProbeAndFallStill)
{
    FrameRig rig;
    rig.goLive();
    ASSERT_EQ (rig.probe().armed.load(), 1);
    const auto atRest = rig.publishes();
    EXPECT_EQ (maxAbs (rig.view->publishedFrame().springs.displacement), 0.0f);

    for (int t = 0; t < 10; ++t)
    {
        rig.ring (100);
        rig.after (1.0 / 60.0);
    }
    EXPECT_EQ (rig.publishes(), atRest + 10) << "one publish a tick while the springs move";
    const auto ringing = rig.view->publishedFrame();
    EXPECT_GT (maxAbs (ringing.springs.displacement), 0.0f);
    EXPECT_TRUE (rig.view->getSpringMotion().nonZero());

    // Caged: the lever swings shut and the springs stop, though the probe still rings.
    rig.set ("lock", 1.0f);
    for (int t = 0; t < 45; ++t)
    {
        rig.ring (100);
        rig.after (1.0 / 60.0);
    }
    EXPECT_EQ (maxAbs (rig.view->publishedFrame().springs.displacement), 0.0f);

    // Free again, then silence: the springs fall still after a quarter second.
    rig.set ("lock", 0.0f);
    for (int t = 0; t < 30; ++t)
    {
        rig.ring (100);
        rig.after (1.0 / 60.0);
    }
    ASSERT_GT (maxAbs (rig.view->publishedFrame().springs.displacement), 0.0f);
    rig.run (0.2);
    EXPECT_GT (maxAbs (rig.view->publishedFrame().springs.displacement), 0.0f);
    rig.run (0.1);
    EXPECT_EQ (maxAbs (rig.view->publishedFrame().springs.displacement), 0.0f);
    rig.run (2.0 / 60.0); // the tick after the last change publishes once more
    const auto still = rig.publishes();
    rig.run (0.5);
    EXPECT_EQ (rig.publishes(), still);
}

TEST (TankFrameState, TheSkyRefreshesAtEightHertzWhileTheTankRests)
{
    FrameRig rig;
    rig.goLive();
    const auto publishes = rig.publishes();
    EXPECT_EQ (rig.skyTicks(), 0u) << "not before the GL side saw the planet";

    // The first refresh comes at once and starts the beat from now.
    rig.view->setJupiterVisible (true);
    rig.after (1.0 / 60.0);
    EXPECT_EQ (rig.skyTicks(), 1u);
    EXPECT_EQ (rig.view->getLastSkyTime(), rig.view->getViewClock());
    for (int t = 0; t < 60; ++t)
    {
        const auto ticks = rig.skyTicks();
        const auto generation = rig.view->generation();
        const double lastSky = rig.view->getLastSkyTime();
        rig.after (1.0 / 60.0);
        const auto frame = rig.view->publishedFrame();
        ASSERT_LE (frame.skyTick, ticks + 1) << "one refresh a tick at most";
        EXPECT_EQ (rig.view->generation(), generation + (frame.skyTick - ticks));
        if (frame.skyTick > ticks)
        {
            EXPECT_DOUBLE_EQ (rig.view->getLastSkyTime(), lastSky + 0.125);
            EXPECT_EQ (frame.jupiter, 2);
            const double turn = std::fmod (rig.view->getViewClock() * 2.0 * juce::MathConstants<double>::pi / 120.0,
                                           2.0 * juce::MathConstants<double>::pi);
            EXPECT_FLOAT_EQ (frame.beatPhase, (float) turn);
        }
    }
    EXPECT_EQ (rig.skyTicks(), 9u) << "eight refreshes a second";
    EXPECT_EQ (rig.publishes(), publishes) << "refreshes are not full publishes";

    // After a long step: one refresh, and a fresh start from now. After a step a little over
    // one refresh: one refresh, and the rest carried.
    struct Case { const char* what; float dt; bool rebased; };
    for (const auto& c : { Case { "a stall", 0.6f, true }, Case { "a long tick", 0.2f, false } })
    {
        // Right after a refresh, so that the lag left over is below a tick.
        for (auto ticks = rig.skyTicks(); rig.skyTicks() == ticks;)
            rig.after (1.0 / 60.0);
        const auto ticks = rig.skyTicks();
        const double lastSky = rig.view->getLastSkyTime();
        rig.after (c.dt);
        EXPECT_EQ (rig.skyTicks(), ticks + 1) << c.what;
        EXPECT_DOUBLE_EQ (rig.view->getLastSkyTime(), c.rebased ? rig.view->getViewClock() : lastSky + 0.125) << c.what;
    }

    // Out of sight, the planet is left alone.
    rig.view->setJupiterVisible (false);
    const auto hidden = rig.skyTicks();
    rig.run (1.0);
    EXPECT_EQ (rig.skyTicks(), hidden);
    EXPECT_EQ (rig.publishes(), publishes);
}

TEST (TankFrameState, ARoomWithoutJupiterNeverAsksForTheSky)
{
    FrameRig rig ({ "mars", "saturn" });
    rig.goLive();
    EXPECT_EQ (rig.view->jupiterPlanet(), -1);
    rig.view->setJupiterVisible (true);
    const auto publishes = rig.publishes();
    const auto generation = rig.view->generation();
    rig.run (2.0);
    EXPECT_EQ (rig.skyTicks(), 0u);
    EXPECT_EQ (rig.view->publishedFrame().jupiter, -1);
    EXPECT_EQ (rig.publishes(), publishes);
    EXPECT_EQ (rig.view->generation(), generation);
}

TEST (TankFrameState, PickingFollowsThePublishedPoses)
{
    FrameRig rig;
    rig.goLive();
    EXPECT_EQ (rig.view->pickControl (leverFreeAt), view::lockControl) << "where the live picture shows the lever";
    EXPECT_EQ (rig.view->pickControl (leverDrawnAt), -1) << "where the room drew it: the wall behind";
    EXPECT_EQ (rig.view->pickControl (knobAt), view::dwellControl);

    rig.gl.live = false; // the still shows the parts as the room drew them
    rig.after (1.0 / 60.0);
    EXPECT_EQ (rig.view->pickControl (leverDrawnAt), view::lockControl);
    EXPECT_EQ (rig.view->pickControl (leverFreeAt), -1);
}

/** Counts the view's repaints: whole ones and those of a child's area. */
struct RepaintCount final : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++whole; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}
    int whole = 0;
};

TEST (TankFrameState, HoverChangesOnlyRepaintWhileGlCannotDraw)
{
    FrameRig rig;
    rig.goLive();
    ASSERT_EQ (rig.view->getStage(), Stage::live);
    rig.view->setVisible (true);
    auto* repaints = new RepaintCount();
    rig.view->setCachedComponentImage (repaints); // the view owns it, and repaints once
    repaints->whole = 0;

    // The live picture draws the outline: a hover change publishes and repaints nothing.
    auto generation = rig.view->generation();
    rig.view->mouseMove (rig.event (knobAt));
    EXPECT_EQ (rig.view->hoveredControl(), view::dwellControl);
    EXPECT_EQ (rig.view->generation(), generation + 1);
    EXPECT_EQ (rig.view->publishedFrame().outline.size(), 48u);
    EXPECT_EQ (repaints->whole, 0);
    rig.view->mouseMove (rig.event (wallAt));
    EXPECT_EQ (rig.view->publishedFrame().outline.size(), 0u);

    // Without GL the still shows the outline: the view repaints and publishes nothing.
    rig.gl.live = false;
    rig.after (1.0 / 60.0);
    generation = rig.view->generation();
    const auto publishes = rig.publishes();
    repaints->whole = 0;
    rig.view->mouseMove (rig.event (knobAt));
    EXPECT_EQ (rig.view->hoveredControl(), view::dwellControl);
    EXPECT_GE (repaints->whole, 1);
    rig.view->mouseExit (rig.event (knobAt));
    EXPECT_EQ (rig.view->hoveredControl(), -1);
    EXPECT_EQ (rig.view->generation(), generation);
    EXPECT_EQ (rig.publishes(), publishes);
    rig.view->setCachedComponentImage (nullptr);
}
} // namespace
