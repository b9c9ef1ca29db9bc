// The still pictures are the live tank's first frame. With the parameters at the values whose
// poses stand every control where the room draws it, no hover, no audio (the springs at
// rest) and the planet at phase 0, the live view at 1000 × 500 hands the renderer the inputs
// the stills tool builds, and its picture matches the still rendered at that size and the
// committed still halved, within a tolerance; the still of another look does not.

#include "LiveTank.h"
#include "tests/tools/StillPictures.h"
#include "tools/headless/HeadlessGl.h"
#include "tools/stills/StillFrame.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{
using namespace verdell;
using namespace verdell::test;
using Settings = lumivex::Renderer::Settings;

// A 2:1 view, half the stills' size, at display scale 1.
constexpr int viewWidth = 1000, viewHeight = 500;

/** The normalised values whose poses stand every control at the travel the rig tables show
    it at: the decay wheel at 691.2° of its four turns (0.48 × 1440°, the carrier at 6 mm),
    the tension lever and the five knobs at the middle of their travel (0°), the selector at
    −40° (four springs, so every latch stays clear and holds nothing), the lock lever caged
    (0°) and the plunger home. */
constexpr std::array<std::pair<const char*, float>, 10> shownValues { {
    { "decay", 0.48f },
    { "dwell", 0.5f },
    { "tone", 0.5f },
    { "tension", 0.5f },
    { "springs", 1.0f },
    { "kick", 0.0f },
    { "lock", 1.0f },
    { "predelay", 0.5f },
    { "lowcut", 0.5f },
    { "mix", 0.5f },
} };

/** What the live view drew: its picture read back at the context's closing, the frame state
    it drew from and the renderer settings of its last frame. */
struct LiveFrame
{
    juce::Image picture;
    view::FrameState state;
    Settings settings;
    int framesDrawn = 0;
};

/** Opens the live tank on `model` and `look` and keeps the picture it shows once it is
    ready. The host ticks the view only until the GL side is ready: the view's clock, which
    turns the planet, runs only while the live picture shows, so every frame drawn is at
    phase 0. */
void takeLiveFrame (int model, int look, LiveFrame& out)
{
    std::mutex settingsLock; // outlives the tank, whose GL side calls the hook below
    LiveTank tank (model, look, viewWidth, viewHeight);
    auto& tree = tank.processor->getParameterTree();
    for (const auto& [id, value] : shownValues)
    {
        auto* parameter = tree.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (value);
    }

    // The fixture's small maps are replaced by a hook that only records the settings drawn.
    auto& hooks = tank.view->glTestHooks();
    hooks.settings = [&] (Settings& s) {
        const std::scoped_lock hold (settingsLock);
        out.settings = s;
    };
    tank.host->onTick = [&tank] {
        if (! tank.view->getGlSide().ready())
            tank.view->tick (0.0f);
    };
    tank.attach();
    ASSERT_TRUE (pumpUntil ([&] { return tank.view->getGlSide().ready(); }, buildTimeoutMs))
        << "no live picture; fallback: " << tank.fallbackReason;
    ASSERT_TRUE (tank.waitUntilIdle());

    out.state = tank.view->publishedFrame();
    out.framesDrawn = tank.view->framesDrawn();
    const auto generation = tank.view->generation();
    for (const auto& frame : tank.drawnFrames())
        EXPECT_TRUE (frame.full) << "frame " << frame.number << " was a sky-only frame";

    // The software renderer is slower than the view's three seconds for a first frame, so
    // the still stands in; one more tick lets the live picture take its place. A thirtieth
    // of a second on the view's clock is far from the next sky refresh: nothing is published
    // and nothing drawn, and the picture keeps the phase it was drawn at.
    tank.view->tick (1.0f / 30.0f);
    EXPECT_FALSE (tank.view->isStillInPlace());
    EXPECT_EQ (tank.view->generation(), generation) << "the tick published a frame";
    tank.view->requestKeptFrame();
    ASSERT_TRUE (tank.view->isCaptureArmed());
    tank.host->detach();
    EXPECT_EQ (tank.view->framesDrawn(), out.framesDrawn) << "a frame was drawn after the one read back";
    auto kept = tank.view->takeKeptFrame();
    ASSERT_TRUE (kept.isValid()) << "nothing read back";
    ASSERT_EQ (kept.image.getWidth(), viewWidth);
    ASSERT_EQ (kept.image.getHeight(), viewHeight);
    out.picture = kept.image;
}

RgbPicture rgbOf (const juce::Image& image)
{
    RgbPicture p;
    p.width = image.getWidth();
    p.height = image.getHeight();
    p.rgb.reserve (static_cast<std::size_t> (p.width * p.height * 3));
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            p.rgb.insert (p.rgb.end(), { c.getRed(), c.getGreen(), c.getBlue() });
        }
    return p;
}

RgbPicture rgbOf (const std::vector<std::uint8_t>& rgba, int width, int height)
{
    RgbPicture p { width, height, {} };
    p.rgb.reserve (rgba.size() / 4 * 3);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        p.rgb.insert (p.rgb.end(), { rgba[i], rgba[i + 1], rgba[i + 2] });
    return p;
}

juce::Image imageOf (const RgbPicture& p)
{
    juce::Image image (juce::Image::RGB, p.width, p.height, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const auto i = (static_cast<std::size_t> (y) * static_cast<std::size_t> (p.width) + static_cast<std::size_t> (x)) * 3;
            data.setPixelColour (x, y, juce::Colour (p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]));
        }
    return image;
}

/** `p` at half its width and height, each pixel the rounded mean of a 2 × 2 block. */
RgbPicture halved (const RgbPicture& p)
{
    RgbPicture h { p.width / 2, p.height / 2, {} };
    h.rgb.resize (static_cast<std::size_t> (h.width * h.height * 3));
    const auto at = [&p] (int x, int y, int c) {
        return int { p.rgb[(static_cast<std::size_t> (y) * static_cast<std::size_t> (p.width) + static_cast<std::size_t> (x)) * 3
                           + static_cast<std::size_t> (c)] };
    };
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const int sum = at (2 * x, 2 * y, c) + at (2 * x + 1, 2 * y, c) + at (2 * x, 2 * y + 1, c) + at (2 * x + 1, 2 * y + 1, c);
                h.rgb[(static_cast<std::size_t> (y) * static_cast<std::size_t> (h.width) + static_cast<std::size_t> (x)) * 3
                      + static_cast<std::size_t> (c)] = static_cast<std::uint8_t> ((sum + 2) / 4);
            }
    return h;
}

/** A still's inputs drawn at the live view's size by a renderer of its own, as the stills
    tool draws them, on a headless context. */
RgbPicture drawStill (const view::RoomData& room, const tools::StillFrame& frame, tools::HeadlessGl& context)
{
    lumivex::Renderer renderer { context.functions() };
    if (! tools::uploadFor (frame, room, renderer))
    {
        ADD_FAILURE() << "the still's upload failed: " << renderer.problems;
        renderer.release();
        return {};
    }
    tools::applyFrame (frame, renderer);
    renderer.render (frame.view, context.width(), context.height(), context.framebuffer(), {}, {});
    auto picture = rgbOf (context.readPixels(), context.width(), context.height());
    renderer.release();
    return picture;
}

float largestDifference (const lumivex::Matrix& a, const lumivex::Matrix& b)
{
    float worst = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

float largestDifference (const lumivex::Vec3& a, const lumivex::Vec3& b)
{
    return std::max ({ std::abs (a.x - b.x), std::abs (a.y - b.y), std::abs (a.z - b.z) });
}

/** The live view's frame state against the still's inputs: how far apart they are, in
    matrix elements and metres; the planet's turn and the camera's field of view in radians. */
void expectSameInputs (const LiveFrame& live, const tools::StillFrame& still, int model, int look)
{
    EXPECT_TRUE (live.settings == still.settings) << "the live view drew with other renderer settings";
    EXPECT_EQ (live.state.model, model);
    EXPECT_EQ (live.state.look, look);
    EXPECT_TRUE (live.state.hasCamera && live.state.cameraAtRest);
    EXPECT_TRUE (live.state.outline.empty()) << "a hover outline";

    ASSERT_EQ (live.state.poses.size(), still.poses.size());
    float poseGap = 0.0f;
    for (std::size_t i = 0; i < still.poses.size(); ++i)
        poseGap = std::max (poseGap, largestDifference (live.state.poses[i], still.poses[i]));

    const auto& a = live.state.springs;
    const auto& b = still.springs;
    ASSERT_EQ (a.lanes.size(), b.lanes.size());
    float laneGap = 0.0f;
    for (std::size_t i = 0; i < b.lanes.size(); ++i)
        laneGap = std::max ({ laneGap, largestDifference (a.lanes[i].a, b.lanes[i].a), largestDifference (a.lanes[i].b, b.lanes[i].b) });
    ASSERT_EQ (a.displacement.size(), b.displacement.size());
    float swing = 0.0f;
    for (std::size_t i = 0; i < a.displacement.size(); ++i)
        swing = std::max (swing, std::abs (a.displacement[i] - b.displacement[i]));

    const auto& v = live.state.view;
    const float cameraGap = std::max ({ largestDifference (v.eye, still.view.eye), largestDifference (v.dir, still.view.dir),
                                        largestDifference (v.up, still.view.up), std::abs (v.fov - still.view.fov) });

    std::printf ("inputs: poses %.2g apart, spring ends %.2g m, spring swing %.2g, camera %.2g, planet %d at phase %g\n",
                 static_cast<double> (poseGap), static_cast<double> (laneGap), static_cast<double> (swing),
                 static_cast<double> (cameraGap), live.state.jupiter, static_cast<double> (live.state.beatPhase));
    // The decay's skewed range gives back 0.48 within a float's rounding, and the static parts'
    // pose is the tank matrix times its inverse: both leave only rounding here. The poses are
    // checked here rather than in the pictures: the decay wheel 29° off its shown turn moves
    // the picture by less than 0.01 levels on the mean.
    EXPECT_LE (poseGap, 1e-4f) << "a control does not stand at its shown travel";
    EXPECT_LE (laneGap, 1e-6f) << "a latch pulls a spring end";
    EXPECT_EQ (swing, 0.0f) << "the springs move";
    EXPECT_LE (cameraGap, 1e-6f) << "another camera";
    EXPECT_GE (live.state.jupiter, 0);
    EXPECT_EQ (live.state.beatPhase, 0.0f) << "the planet turned";
    EXPECT_EQ (a.meanRadius, b.meanRadius);
    EXPECT_EQ (a.pitch, b.pitch);
}

struct Case
{
    int model;
    int look;
    int otherLook; ///< the look whose still must not match
};

std::string nameOf (int model, int look)
{
    return "mk" + std::to_string (model + 1) + "_" + static_cast<char> ('a' + look);
}
} // namespace

// One look per model: MK-II's first look sees the planet through the door, so its phase
// shows in the picture; MK-I's second look sees the tank from its side and above.
TEST (TankStillMatch, TheLiveViewsFirstFrameMatchesTheStillOfItsModelAndLook)
{
    // As the stills tool pins it, before the process's first GL context.
    setenv ("LP_NATIVE_VECTOR_WIDTH", "256", 0);

    view::RoomData room;
    ASSERT_EQ (tools::loadRoomWithPixels (room), "");

    for (const Case c : { Case { 1, 0, 1 }, Case { 0, 1, 0 } })
    {
        const auto name = nameOf (c.model, c.look);
        SCOPED_TRACE (name);
        const auto started = std::chrono::steady_clock::now();
        LiveFrame live;
        ASSERT_NO_FATAL_FAILURE (takeLiveFrame (c.model, c.look, live));
        const double liveSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

        const auto frame = tools::stillFrame (room, c.model, c.look);
        expectSameInputs (live, frame, c.model, c.look);

        // A headless context of its own after each live view: one kept across a GL host's
        // start draws nothing.
        tools::HeadlessGl context;
        ASSERT_TRUE (context.open (viewWidth, viewHeight)) << context.lastError();
        const auto still = drawStill (room, frame, context);
        const auto other = drawStill (room, tools::stillFrame (room, c.model, c.otherLook), context);
        ASSERT_EQ (still.rgb.size(), static_cast<std::size_t> (viewWidth * viewHeight * 3));
        const auto committed = halved (embeddedPicture ("verdell_still_" + name + ".webp"));
        ASSERT_EQ (committed.width, viewWidth);

        const auto shown = rgbOf (live.picture);
        writePng (live.picture, "still_match_" + name + "_live");
        writePng (imageOf (still), "still_match_" + name + "_still");

        EXPECT_FALSE (isBlank (live.picture, 16));
        const auto toStill = differenceOf (shown, still);
        const double differing = differenceOf (shown, still, 0).farShare;
        const auto toCommitted = differenceOf (shown, committed);
        const auto toOther = differenceOf (shown, other);
        std::printf ("%s: live in %.1f s after %d frames; against the still mean %.6f, %.4f %% far, %.4f %% differing; the "
                     "committed still halved mean %.3f, %.3f %% far; look %c mean %.2f, %.2f %% far\n",
                     name.c_str(), liveSeconds, live.framesDrawn, toStill.mean, toStill.farShare * 100.0, differing * 100.0, toCommitted.mean,
                     toCommitted.farShare * 100.0, static_cast<char> ('a' + c.otherLook), toOther.mean, toOther.farShare * 100.0);

        // Drawn from the same inputs by the same renderer in one process, the two pictures
        // agree sample for sample here; the bounds leave room for a renderer whose threads
        // or vectors round differently, as the regeneration test does. The committed still
        // was drawn at twice the size, whose finer sampling of the soft shadows, the stars
        // and thin edges, halved, and WebP's coding leave about 1.3 levels. Another look of
        // the same model is more than 14 levels away.
        EXPECT_LE (toStill.mean, 0.5);
        EXPECT_LE (toStill.farShare, 0.001);
        EXPECT_LE (toCommitted.mean, 2.5);
        EXPECT_LE (toCommitted.farShare, 0.01);
        EXPECT_GE (toOther.mean, 5.0) << "the still of another look matches as well";
    }
}
