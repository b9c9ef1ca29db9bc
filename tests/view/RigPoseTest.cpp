// The rig pose on a crafted rig whose tank stands off the world origin: parts turning about
// their pivots and sliding in millimetres, the strike's shake, the latches pulling their
// springs' hooks, and the springs as the renderer gets them.

#include "verdell/view/RigPose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
using lumivex::Matrix;
using lumivex::Vec3;
using lumivex::verdell::Rig;
using verdell::view::RigInputs;
using verdell::view::rigInputValue;
using verdell::view::rigPose;

// Applies a column-major matrix to a point: the translation sits in m[12] to m[14], and the bottom
// row is ignored, so only affine matrices give the right answer.
Vec3 place (const Matrix& m, Vec3 p)
{
    return { m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
             m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] };
}

Vec3 add (Vec3 a, Vec3 b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}

// The tolerance is absolute. With 5 mm written as 0.005 in these tests, 1.0e-6 is a thousandth of
// a millimetre.
void expectNear (Vec3 actual, Vec3 expected, const char* what)
{
    EXPECT_NEAR (actual.x, expected.x, 1.0e-6f) << what;
    EXPECT_NEAR (actual.y, expected.y, 1.0e-6f) << what;
    EXPECT_NEAR (actual.z, expected.z, 1.0e-6f) << what;
}

// `shown` is the input value at which the room drew the part, so a pose holds only the difference
// from it. With `rotate` false the part slides along `axis`, and its input counts in millimetres.
Rig::Control control (const char* name, Vec3 pivot, Vec3 axis, bool rotate, float shown = 0.0f)
{
    Rig::Control c;
    c.name = name;
    c.pivot = pivot;
    c.axis = axis;
    c.rotate = rotate;
    c.shown = shown;
    return c;
}

// Indices into the pose list, in the order of `drawControl` in the crafted rig. A new draw must go
// into both at the same place, before `drawCount`.
enum Draw { lockDraw, plungerDraw, knobDraw, wheelDraw, carrierDraw, staticDraw, roomDraw, drawCount };

/** The tank frame (z up) turned into the y-up world and moved to (1, 0.5, −2). */
Rig craftedRig()
{
    Rig rig;
    // Tank x stays x, tank y becomes world −z and tank z becomes world y; then comes the move. So
    // the tank point (0, 0, 0.1) lands at (1, 0.6, −2).
    rig.tank = { 1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 1, 0.5f, -2, 1 };
    // The wheel and the carrier share one input and are drawn at matching values: 691.2 degrees is
    // 1.92 turns, and at 3.125 mm a turn that is the carrier's 6 mm.
    rig.controls = {
        control ("ctl_lock_lever", { 0.1f, 0.0f, 0.02f }, { 0, 1, 0 }, true),
        control ("ctl_kick_plunger", { -0.2f, 0.0f, 0.01f }, { -1, 0, 0 }, false),
        control ("ctl_mix_knob_mk2", { 0.2f, 0.05f, 0.03f }, { 0, 0, 1 }, true, 10.0f),
        control ("ctl_decay_wheel", { 0.0f, -0.06f, 0.08f }, { 0, 0, -1 }, true, 691.2f),
        control ("ctl_decay_carrier", { 0.0f, 0.0f, 0.0355f }, { 0, 0, 1 }, false, 6.0f),
    };
    // One entry per draw: the first five name a control by its index, `tankOnly` follows the shake
    // without a control, and `notTank` stays still.
    rig.drawControl = { 0, 1, 2, 3, 4, Rig::tankOnly, Rig::notTank };
    for (int lane = 0; lane < 4; ++lane)
    {
        // The lanes lie 22 mm apart about the middle, at y = −0.033, −0.011, 0.011 and 0.033.
        const float y = -0.033f + 0.022f * (float) lane;
        rig.laneIn.push_back ({ -0.165f, y, 0.019f });
        rig.laneOut.push_back ({ 0.165f, y, 0.019f });
    }
    rig.coilMeanRadius = 0.003f;
    rig.wireRadius = 0.0002f;
    rig.pitch = 0.00049969f;
    rig.coilEndX = 0.16f;
    return rig;
}

// Lets the tests write expected points in the tank's frame. It takes the crafted tank matrix, so a
// test that changes its own rig's matrix can't use it.
Vec3 world (Vec3 tankPoint)
{
    return place (craftedRig().tank, tankPoint);
}

// A pose is a movement in world space, applied to a point where the room already drew it. That is
// why the points go through `world` before `place`, and why an unmoved part has to give its own
// point back.
TEST (RigPose, PartsTurnAboutTheirPivotsAndSlideInMillimetres)
{
    const auto rig = craftedRig();
    RigInputs in;
    in.lockAngle = 90.0f;
    in.plungerPull = 5.0f;
    in.knobAngles[4] = 40.0f;   // mix: 30 degrees past the 10 it is drawn at
    in.decayAngle = 691.2f;     // the wheel and the carrier where the room drew them
    const auto pose = rigPose (rig, in, nullptr);
    // Stops the test here if the list is short, since the lines below index it by draw.
    ASSERT_EQ (pose.poses.size(), (size_t) drawCount);

    // A quarter turn about +y takes +x to −z.
    const Vec3 lockPivot { 0.1f, 0.0f, 0.02f };
    expectNear (place (pose.poses[lockDraw], world (add (lockPivot, { 0.01f, 0, 0 }))),
                world (add (lockPivot, { 0, 0, -0.01f })), "lock lever");
    // A turn about the world's or the tank's origin instead of the pivot would move this point.
    expectNear (place (pose.poses[lockDraw], world (lockPivot)), world (lockPivot), "the pivot stays");
    // The plunger's axis is −x, so a positive pull of 5 gives x = −0.005.
    expectNear (place (pose.poses[plungerDraw], world ({ 0, 0, 0 })), world ({ -0.005f, 0, 0 }), "plunger out by 5 mm");
    const float c = std::cos (30.0f * std::numbers::pi_v<float> / 180.0f), s = std::sin (30.0f * std::numbers::pi_v<float> / 180.0f);
    const Vec3 knobPivot { 0.2f, 0.05f, 0.03f };
    // Only the 30 degrees beyond the drawn 10 count: the point 10 mm out on x goes to about 8.66
    // mm on x and 5 mm on y.
    expectNear (place (pose.poses[knobDraw], world (add (knobPivot, { 0.01f, 0, 0 }))),
                world (add (knobPivot, { 0.01f * c, 0.01f * s, 0 })), "a model's own knob, its suffix stripped");
    // The point lies well off the wheel's axis, so a turn left over from the drawn angle would
    // show.
    expectNear (place (pose.poses[wheelDraw], world ({ 0.3f, 0.2f, 0.1f })), world ({ 0.3f, 0.2f, 0.1f }), "wheel as drawn");
    expectNear (place (pose.poses[carrierDraw], world ({ 0, 0, 0 })), world ({ 0, 0, 0 }), "carrier as drawn");

    // Four turns of the wheel lift the carrier 12.5 mm; it was drawn at 6 mm.
    in.decayAngle = 1440.0f;
    const auto lifted = rigPose (rig, in, nullptr);
    // Only the difference is applied: 12.5 − 6 = 6.5 mm along tank z.
    expectNear (place (lifted.poses[carrierDraw], world ({ 0, 0, 0 })), world ({ 0, 0, 0.0065f }), "carrier lifted");
    expectNear (place (lifted.poses[staticDraw], world ({ 0.3f, 0.2f, 0.1f })), world ({ 0.3f, 0.2f, 0.1f }), "static part");
}

TEST (RigPose, AShakeMovesTheTankAndItsSpringsButNotTheRoom)
{
    const auto rig = craftedRig();
    RigInputs in;
    in.lockAngle = 90.0f;
    // The lock is turned in both poses, so they differ by the shake alone.
    const auto still = rigPose (rig, in, nullptr);
    in.shakeX = 0.002f;
    in.shakeZ = -0.0008f;
    const auto shaken = rigPose (rig, in, nullptr);
    const Vec3 shake { 0.002f, 0.0f, -0.0008f };
    const Vec3 p { 0.05f, -0.02f, 0.04f };
    expectNear (place (shaken.poses[staticDraw], world (p)), world (add (p, shake)), "static tank part");
    // The shake comes after the control's own turn. The other way round, the quarter turn would
    // swing the x shake into −z. The offset added here is in world axes, where the tank's z shake
    // of −0.0008 is y.
    expectNear (place (shaken.poses[lockDraw], world (p)), add (place (still.poses[lockDraw], world (p)), { 0.002f, -0.0008f, 0.0f }),
                "a control, its own turn and the shake");
    for (size_t k = 0; k < 16; ++k)
        EXPECT_EQ (shaken.poses[roomDraw][k], (k % 5 == 0) ? 1.0f : 0.0f) << "outside the tank: identity";
    ASSERT_EQ (shaken.springs.lanes.size(), 4u);
    for (size_t lane = 0; lane < 4; ++lane)
    {
        expectNear (shaken.springs.lanes[lane].a, world (add (rig.laneIn[lane], shake)), "IN hook shaken");
        expectNear (shaken.springs.lanes[lane].b, world (add (rig.laneOut[lane], shake)), "OUT hook shaken");
    }
}

TEST (RigPose, LatchesPullTheirSpringsIntoTheClamps)
{
    const auto rig = craftedRig();
    // Four lanes of 256 points with four floats each, so a lane starts at a multiple of 1024. The
    // uneven values make a misplaced or dropped sample visible.
    std::vector<float> motion (4096);
    for (size_t i = 0; i < motion.size(); ++i)
        motion[i] = 1.0e-4f * (float) (i % 7);

    // Three springs: latch 2 swung in and holding.
    RigInputs three;
    three.latchAngles[2] = 40.0f;
    three.latchWeights[2] = 1.0f;
    const auto held = rigPose (rig, three, motion.data());
    ASSERT_EQ (held.springs.lanes.size(), 4u);
    // From its rest at y = 0.011, z = 0.019 the end moves 32.5 mm across and 11.6 mm up. Lane 1 is
    // pulled towards another place, (0.04, 0.027), in the half way case below.
    expectNear (held.springs.lanes[2].a, world ({ -0.165f, 0.0435f, 0.0306f }), "lane 2 IN end in its clamp");
    expectNear (held.springs.lanes[2].b, world ({ 0.165f, 0.0435f, 0.0306f }), "lane 2 OUT end in its clamp");
    for (const size_t lane : { 0u, 1u, 3u })
    {
        expectNear (held.springs.lanes[lane].a, world (rig.laneIn[lane]), "a free lane's IN end");
        expectNear (held.springs.lanes[lane].b, world (rig.laneOut[lane]), "a free lane's OUT end");
    }
    // Looks at the second float of each point in lane 2, the one the bow is added to.
    for (int j = 0; j < 256; ++j)
        EXPECT_NEAR (held.springs.displacement[(size_t) (2 * 1024 + j * 4 + 1)], motion[(size_t) (2 * 1024 + j * 4 + 1)], 1.0e-9f)
            << "no bow once the weight is taken";

    // Four springs: no latch, no end moves and the motion passes as it is.
    const auto four = rigPose (rig, RigInputs {}, motion.data());
    for (size_t lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ (four.springs.lanes[lane].a, world (rig.laneIn[lane]));
        EXPECT_EQ (four.springs.lanes[lane].b, world (rig.laneOut[lane]));
    }
    EXPECT_EQ (four.springs.displacement, motion);

    // Half way: the OUT end lifted by the swung latch and drawn further in than the IN end,
    // and the coil bowed most.
    RigInputs half;
    half.latchAngles[1] = 40.0f;
    half.latchWeights[1] = 0.5f;
    const auto bowed = rigPose (rig, half, motion.data());
    // Both are the smoothstep 3t² − 2t³, at t = 0.625 for the OUT end and 0.375 for the IN end, an
    // eighth either side of the weight. They come to about 0.684 and 0.316.
    const float d = (3.0f - 2.0f * 0.625f) * 0.625f * 0.625f, e = (3.0f - 2.0f * 0.375f) * 0.375f * 0.375f;
    const float y = rig.laneIn[1].y;
    expectNear (bowed.springs.lanes[1].a, world ({ -0.165f, y + (0.04f - y) * e, 0.019f + (0.027f - 0.019f) * e }), "IN end");
    // The swung latch lifts the OUT end by up to 2 mm, and the lift fades as the end is drawn in:
    // 0.019 + 0.002 × 0.316 is about 0.0196.
    const float lifted = 0.019f + 0.002f * (1.0f - d);
    expectNear (bowed.springs.lanes[1].b, world ({ 0.165f, y + (0.04f - y) * d, lifted + (0.027f - lifted) * d }), "OUT end");
    // Point 128 of 255 steps is next to the middle of lane 1, where the half sine is almost 1, so
    // the bow is about 2.5 mm.
    EXPECT_NEAR (bowed.springs.displacement[1024 + 128 * 4 + 1] - motion[1024 + 128 * 4 + 1],
                 std::sin (128.0f * std::numbers::pi_v<float> / 255.0f) * 0.0025f, 1.0e-7f);
    // The sine is zero at the first point, so the sample must come through unchanged and an exact
    // comparison holds.
    EXPECT_EQ (bowed.springs.displacement[1024 + 0 * 4 + 1], motion[1024 + 1]) << "the hooks do not bow";
}

TEST (RigPose, TheSpringsTakeTheRigsCoilAndTheTanksUp)
{
    auto rig = craftedRig();
    const auto pose = rigPose (rig, RigInputs {}, nullptr);
    EXPECT_EQ (pose.springs.meanRadius, 0.003f);
    EXPECT_EQ (pose.springs.wireRadius, 0.0002f);
    EXPECT_EQ (pose.springs.pitch, 0.00049969f);
    EXPECT_EQ (pose.springs.halfLength, 0.16f);
    EXPECT_EQ (pose.springs.up, (Vec3 { 0, 1, 0 })) << "the tank's z is the world's y";
    // A null motion pointer still gives a buffer of full size, filled with zeros.
    EXPECT_EQ (pose.springs.displacement, std::vector<float> (4096, 0.0f)) << "no motion: at rest";
    EXPECT_EQ (pose.springs.steel, lumivex::SpringSet {}.steel);

    // Leaves three IN hooks against four OUT hooks. The result has to be no lanes, not the three
    // that still pair up.
    rig.laneIn.pop_back();
    EXPECT_TRUE (rigPose (rig, RigInputs {}, nullptr).springs.lanes.empty()) << "a rig without four lanes lays no springs";
}

TEST (RigPose, EachControlFollowsItsInput)
{
    // The inputs differ from one another, so a control reading its neighbour's input fails. The
    // knobs run dwell, tone, predelay, lowcut, mix.
    RigInputs in;
    in.lockAngle = 1;
    in.decayAngle = 720;
    in.tensionAngle = 3;
    in.selectorAngle = 4;
    in.plungerPull = 5;
    in.knobAngles = { 6, 7, 8, 9, 10 };
    in.latchAngles = { 11, 12, 13, 14 };
    struct Case { const char* name; float value; };
    // The carrier gets millimetres out of the wheel's angle: 720 degrees is two turns, or 6.25 mm.
    // A model suffix such as `_mk2` is ignored. The last four names look like controls or parts
    // but match none, and must give 0: there is no latch 7, for one.
    const Case cases[] = {
        { "ctl_lock_lever", 1 }, { "ctl_decay_wheel", 720 }, { "ctl_decay_carrier", 6.25f },
        { "ctl_tension_lever", 3 }, { "ctl_springs_selector", 4 }, { "ctl_kick_plunger", 5 },
        { "ctl_dwell_knob", 6 }, { "ctl_tone_knob", 7 }, { "ctl_predelay_knob_mk1", 8 }, { "ctl_lowcut_knob_mk2", 9 },
        { "ctl_mix_knob_mk1", 10 }, { "ctl_springs_latch0", 11 }, { "ctl_springs_latch3_mk2", 14 },
        { "ctl_springs_latch7", 0 }, { "ctl_springs_latch", 0 }, { "ctl_tone_knobs", 0 }, { "tank_root", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rigInputValue (control (c.name, {}, { 0, 0, 1 }, true), in), c.value) << c.name;
}
} // namespace
