// Camera frames, blends and picking against crafted scenes.

#include "UnitTriangle.h"
#include "verdell/view/ControlPose.h"
#include "verdell/view/TankCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace verdell::view;
using lumivex::Vec3;

// Checks the camera maths against values that can be worked out by hand. A view and a window size
// become a camera frame; `pickRay` turns a pixel into a ray from it, `projectPoint` goes the other
// way, and `pickDraw` tries the ray on a scene's draws. Blends, knob directions and outline
// circles are checked on simple poses. The helpers keep no state, and the tests build their own
// views and scenes.
float dot (Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length (Vec3 a) { return std::sqrt (dot (a, a)); }

void expectNear (Vec3 a, Vec3 b, float tolerance, const char* what)
{
    EXPECT_NEAR (a.x, b.x, tolerance) << what;
    EXPECT_NEAR (a.y, b.y, tolerance) << what;
    EXPECT_NEAR (a.z, b.z, tolerance) << what;
}

lumivex::Matrix translateScale (Vec3 t, float s)
{
    // The translation sits in elements 12 to 14, which the picking test relies on when it shifts
    // element 12. A scale of 0 gives a matrix without an inverse.
    return { s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, t.x, t.y, t.z, 1 };
}

/** One triangle round the origin in the z = 0 plane, placed by every draw. */
lumivex::Scene oneTriangleScene()
{
    lumivex::Scene scene;
    verdell::test::addUnitTriangle (scene);
    for (const auto& m : { translateScale ({ 0, 1.7f, -5 }, 1.0f),       // 0: far
                           translateScale ({ 0, 1.7f, -3 }, 0.5f),       // 1: nearer, smaller
                           translateScale ({ 0, 1.7f, -2 }, 0.0f),       // 2: singular, skipped
                           translateScale ({ 0, 1.7f, 3 }, 1.0f) })      // 3: behind the eye
    {
        // The draws differ in the matrix alone, and their order here gives the indices that the
        // picking cases expect.
        lumivex::Scene::Draw draw;
        draw.matrix = m;
        scene.draws.push_back (draw);
    }
    return scene;
}

TEST (TankCamera, FramesRaysAndProjectionsAgree)
{
    const lumivex::View view; // the default view: at 1.7 m looking down −z
    const auto frame = CameraFrame::of (view, 200.0f, 100.0f);
    // The default view spans 1.2 radians across, so half of it is 0.6; the tangent for the height
    // is scaled by 100/200.
    EXPECT_FLOAT_EQ (frame.tanX, std::tan (0.6f));
    EXPECT_FLOAT_EQ (frame.tanY, std::tan (0.6f) / 2.0f);
    EXPECT_FLOAT_EQ (CameraFrame::of (view, 200.0f, 0.5f).tanY, std::tan (0.6f) / 2.0f) << "aspect 2 without a height";
    expectNear (frame.right, { 1, 0, 0 }, 1.0e-6f, "right");
    expectNear (frame.up, { 0, 1, 0 }, 1.0e-6f, "up");

    expectNear (pickRay (frame, 100.0f, 50.0f, 200.0f, 100.0f).dir, { 0, 0, -1 }, 1.0e-6f, "centre");
    for (const auto& [x, y] : { std::pair { 10.0f, 20.0f }, { 150.0f, 90.0f }, { 199.0f, 1.0f } })
    {
        const auto ray = pickRay (frame, x, y, 200.0f, 100.0f);
        EXPECT_NEAR (length (ray.dir), 1.0f, 1.0e-6f);
        float px = 0, py = 0;
        // A point anywhere ahead on the ray must project back to the pixel the ray came from; 4
        // units along is one such point.
        ASSERT_TRUE (projectPoint (frame, { ray.origin.x + ray.dir.x * 4, ray.origin.y + ray.dir.y * 4, ray.origin.z + ray.dir.z * 4 },
                                   200.0f, 100.0f, px, py));
        EXPECT_NEAR (px, x, 1.0e-3f);
        EXPECT_NEAR (py, y, 1.0e-3f);
    }
    float px = 0, py = 0;
    EXPECT_FALSE (projectPoint (frame, { 0, 1.7f, 1 }, 200.0f, 100.0f, px, py)) << "behind the eye";
}

TEST (TankCamera, BlendsEaseTheEyeAndTurnTheShortWay)
{
    lumivex::View a, b;
    b.eye = { 2, 1, 0 };
    b.dir = { 1, 0, 0 };
    b.fov = 0.8f;
    b.near = 0.1f;
    b.far = 100.0f;
    EXPECT_EQ (blendPose (a, b, -0.5), a);
    EXPECT_EQ (blendPose (a, b, 0.0), a);
    EXPECT_EQ (blendPose (a, b, 1.0), b);

    const auto half = blendPose (a, b, 0.5);
    expectNear (half.eye, { 1, 1.35f, 0 }, 1.0e-6f, "eye half way");
    expectNear (half.dir, { std::sqrt (0.5f), 0, -std::sqrt (0.5f) }, 1.0e-5f, "dir half way");
    expectNear (half.up, { 0, 1, 0 }, 1.0e-5f, "up kept");
    EXPECT_FLOAT_EQ (half.fov, 1.0f);
    EXPECT_EQ (half.near, 0.1f);
    EXPECT_EQ (half.far, 100.0f);
    // 0.25² * (3 - 2 * 0.25) = 0.15625, which takes the eye 0.3125 along its way of 2 in x.
    const auto quarter = blendPose (a, b, 0.25); // smoothstep 0.15625
    EXPECT_NEAR (quarter.eye.x, 2.0f * 0.15625f, 1.0e-6f);

    // Turning 170° the other way round must not swing through the long side.
    lumivex::View c;
    // 3 radians is about 172°. The short way from −z passes through +x, so x stays at or above 0;
    // the long way would make it negative.
    c.dir = { std::sin (3.0f), 0, -std::cos (3.0f) };
    for (double x : { 0.1, 0.5, 0.9 })
    {
        const auto v = blendPose (a, c, x);
        EXPECT_NEAR (length (v.dir), 1.0f, 1.0e-5f);
        EXPECT_GE (v.dir.x, -1.0e-5f) << x;
    }
}

TEST (TankCamera, PickingFindsTheNearestHitDraw)
{
    const auto scene = oneTriangleScene();
    const auto frame = CameraFrame::of (lumivex::View {}, 200.0f, 100.0f);
    const auto all = [] (int) { return true; };
    struct Case { const char* what; float x, y; std::function<bool (int)> use; int draw; };
    // The draw is -1 for a miss. Pixel 114 is 14% of the half width right of the centre, so its
    // ray is 0.14 * tan 0.6 * 3 = 0.29 to the side at draw 1 and 0.48 at draw 0, which is twice
    // the size and still hit. Draw 2 stands nearest, but its zero scale rules it out.
    const Case cases[] = {
        { "the nearer triangle wins", 100.0f, 50.0f, all, 1 },
        { "beside the nearer one, the far one", 100.0f + 14.0f, 50.0f, all, 0 },
        { "without the nearer one", 100.0f, 50.0f, [] (int d) { return d != 1; }, 0 },
        { "a miss", 5.0f, 5.0f, all, -1 },
        { "behind the eye never hits", 100.0f, 50.0f, [] (int d) { return d == 3; }, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pickDraw (scene, pickRay (frame, c.x, c.y, 200.0f, 100.0f), c.use), c.draw) << c.what;

    // The published placement moves a draw out of the way.
    const auto moved = [&scene] (int d) {
        // A copy, so the scene keeps its own matrices.
        auto m = scene.draws[(size_t) d].matrix;
        if (d == 1)
            m[12] += 10.0f;
        return m;
    };
    EXPECT_EQ (pickDraw (scene, pickRay (frame, 100.0f, 50.0f, 200.0f, 100.0f), all, moved), 0);

    struct Tri { const char* what; Ray ray; float t; };
    // With directions of length 1, t is the distance to the hit, and -1 stands for a miss. Both
    // faces count. At height 0.9 the triangle reaches just 0.05 to either side, so x = 0.9 is past
    // the edge.
    const Tri triangles[] = {
        { "straight on", { { 0.2f, 0.0f, 2 }, { 0, 0, -1 } }, 2.0f },
        { "from behind", { { 0.0f, 0.0f, -2 }, { 0, 0, 1 } }, 2.0f },
        { "parallel", { { 0.0f, 0.0f, 2 }, { 1, 0, 0 } }, -1.0f },
        { "past the edge", { { 0.9f, 0.9f, 2 }, { 0, 0, -1 } }, -1.0f },
        { "pointing away", { { 0.0f, 0.0f, 2 }, { 0, 0, 1 } }, -1.0f },
    };
    for (const auto& c : triangles)
        EXPECT_FLOAT_EQ (rayHitsTriangle (c.ray, { -1, -1, 0 }, { 1, -1, 0 }, { 0, 1, 0 }), c.t) << c.what;
}

TEST (TankCamera, KnobsTurnClockwiseOnScreenFromEitherSide)
{
    const Vec3 pivot { 0, 0, 0 }, axis { 0, 0, 1 };
    std::array<float, controlCount> values {};
    values[dwellControl] = 1.0f;
    // The axis points towards the front viewer, who sees a positive right-handed turn as
    // anticlockwise, so clockwise needs -1. From behind, the same turn looks clockwise, which
    // gives 1.
    const float front = knobSign ({ 0, 0.2f, 2 }, pivot, axis);
    const float behind = knobSign ({ 0, 0.2f, -2 }, pivot, axis);
    EXPECT_EQ (front, -1.0f);
    EXPECT_EQ (behind, 1.0f);
    const auto frontPose = PoseState::targets (ControlState::from (values, { front, 1, 1, 1, 1 }));
    const auto behindPose = PoseState::targets (ControlState::from (values, { behind, 1, 1, 1, 1 }));
    EXPECT_EQ (frontPose[PoseState::dwellKnob], -behindPose[PoseState::dwellKnob]);

    // The axis is 2 long and must serve as a direction alone: the points stay 0.5 from the centre,
    // in the plane y = 2.
    const auto circle = outlineCircle ({ 1, 2, 3 }, { 0, 2, 0 }, 0.5f);
    ASSERT_EQ (circle.size(), 48u);
    for (const auto& p : circle)
    {
        const Vec3 d { p.x - 1, p.y - 2, p.z - 3 };
        EXPECT_NEAR (length (d), 0.5f, 1.0e-5f);
        EXPECT_NEAR (d.y, 0.0f, 1.0e-6f);
    }
}
} // namespace
