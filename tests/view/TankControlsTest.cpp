// The 3D controls without a picture: pose targets and smoothing, the latches' order, the
// node names' pose values, the mouse maths, and the kick plunger's timelines against the
// real kick controller on a fake clock.

#include "TankViewFixture.h"
#include "verdell/view/ControlPose.h"
#include "verdell/view/KickPlunger.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace verdell;
using namespace verdell::test;
using view::ControlState;
using view::PoseState;
using F = PoseState::Field;

// Takes normalised control values from 0 to 1. The defaults leave whatever a case omits at 0, and
// signs of 1 give the knob its positive turn.
ControlState stateOf (float springs, float lock, float decay = 0.0f, float tension = 0.0f, float dwell = 0.0f,
                      std::array<float, 5> signs = { 1, 1, 1, 1, 1 })
{
    // Zero-initialised because the controls not assigned below are also passed to `from`.
    std::array<float, view::controlCount> v {};
    v[view::springsControl] = springs;
    v[view::lockControl] = lock;
    v[view::decayControl] = decay;
    v[view::tensionControl] = tension;
    v[view::dwellControl] = dwell;
    return ControlState::from (v, signs);
}

TEST (TankPose, TargetsFollowTheControls)
{
    // `field` is an int rather than an enum value so that a case can address a latch as
    // `latchAngle0 + n`.
    struct Case { const char* what; ControlState state; int field; float target; };
    // Springs 0, 0.5 and 1 mean two, three and four springs, with the selector moving 40 degrees
    // either side of three. A value between them goes to the nearest: 0.76 × 2 = 1.52 rounds to 2,
    // which is four springs. The lock counts as caged from 0.5 upwards, so 0.4 is still free. The
    // first sign flips the dwell knob's angle from 135 to -135.
    const Case cases[] = {
        { "four turns of decay", stateOf (0.5f, 0, 1.0f), F::decayWheel, 1440.0f },
        { "decay clamped", stateOf (0.5f, 0, 3.0f), F::decayWheel, 1440.0f },
        { "tension low end", stateOf (0.5f, 0, 0, 0.0f), F::tensionLever, -30.0f },
        { "tension high end", stateOf (0.5f, 0, 0, 1.0f), F::tensionLever, 30.0f },
        { "two springs", stateOf (0.0f, 0), F::selector, 40.0f },
        { "three springs", stateOf (0.5f, 0), F::selector, 0.0f },
        { "four springs", stateOf (1.0f, 0), F::selector, -40.0f },
        { "0.74 rounds to four", stateOf (0.76f, 0), F::selector, -40.0f },
        { "caged", stateOf (0.5f, 0.5f), F::lockLever, 0.0f },
        { "free", stateOf (0.5f, 0.4f), F::lockLever, 90.0f },
        { "knob seen from the front", stateOf (0.5f, 0, 0, 0, 1.0f), F::dwellKnob, 135.0f },
        { "knob seen from behind", stateOf (0.5f, 0, 0, 0, 1.0f, { -1, 1, 1, 1, 1 }), F::dwellKnob, -135.0f },
        { "latch 1 with two", stateOf (0.0f, 0), F::latchAngle0 + 1, 40.0f },
        { "latch 1 with three", stateOf (0.5f, 0), F::latchAngle0 + 1, 0.0f },
        { "latch 2 with three", stateOf (0.5f, 0), F::latchAngle0 + 2, 40.0f },
        { "latch 2 weight with three", stateOf (0.5f, 0), F::latchWeight0 + 2, 1.0f },
        { "latch 2 with four", stateOf (1.0f, 0), F::latchAngle0 + 2, 0.0f },
        { "latch 0 never", stateOf (0.0f, 0), F::latchAngle0, 0.0f },
        { "latch 3 never", stateOf (0.0f, 0), F::latchWeight0 + 3, 0.0f },
        { "no strike", stateOf (0.0f, 0), F::strikeAge, -1.0f },
        { "strike strength", stateOf (0.0f, 0), F::strikeStrength, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (PoseState::targets (c.state)[c.field], c.target) << c.what;
    // Converting NaN to an integer is undefined in C++, so the state has to settle it beforehand:
    // a NaN springs value reads as two springs and a NaN lock as free.
    const auto nan = stateOf (std::nanf (""), std::nanf (""));
    EXPECT_EQ (nan.springs, 2);
    EXPECT_FALSE (nan.locked);
}

TEST (TankPose, EachValueEasesWithItsOwnTimeAndSnaps)
{
    // `tau` is the time constant of the exponential approach in seconds; `snap` is the distance
    // from the target, in the field's own units, within which the value lands exactly on it.
    struct Case { int field; float tau, snap; };
    const Case cases[] = {
        { F::decayWheel, 0.06f, 0.05f }, { F::tensionLever, 0.06f, 0.01f }, { F::selector, 0.05f, 0.01f },
        { F::lockLever, 0.07f, 0.05f }, { F::dwellKnob, 0.05f, 0.02f }, { F::mixKnob, 0.05f, 0.02f },
    };
    constexpr float dt = 0.02f;
    for (const auto& c : cases)
    {
        PoseState pose, target;
        target[c.field] = 10.0f;
        EXPECT_TRUE (pose.approach (target, dt));
        // One step from 0 covers the fraction 1 - exp(-dt / tau) of the way. For the selector that
        // is 1 - exp(-0.02 / 0.05) = 0.330, so the pose stands at about 3.30 of 10.
        EXPECT_NEAR (pose[c.field], 10.0f * (1.0f - std::exp (-dt / c.tau)), 1.0e-4f) << c.field;

        pose[c.field] = 10.0f - c.snap * 0.9f;
        pose.approach (target, dt);
        EXPECT_EQ (pose[c.field], 10.0f) << "snaps within " << c.snap;
        // The factor 1.5 is only just large enough. With a tau of 0.05 the step leaves 1.5 × 0.670
        // = 1.005 snap distances, so the value is outside the snap range both before and after
        // easing. A smaller factor would make the result depend on which of the two is measured.
        pose[c.field] = 10.0f - c.snap * 1.5f;
        pose.approach (target, dt);
        EXPECT_LT (pose[c.field], 10.0f) << "no snap beyond " << c.snap;
    }
    // `approach` must leave the plunger pull and the strike age alone, even when the target
    // differs, because the kick plunger writes them into the pose itself. A fresh pose has a
    // strike age of -1, which means no strike.
    PoseState pose, target;
    target[F::plungerPull] = 5.0f;
    target[F::strikeAge] = 1.0f;
    pose.approach (target, dt);
    EXPECT_EQ (pose[F::plungerPull], 0.0f);
    EXPECT_EQ (pose[F::strikeAge], -1.0f);
    // With the pose as its own target nothing can move, so the return value must be false.
    EXPECT_FALSE (pose.approach (pose, dt)) << "at rest";
}

TEST (TankPose, LatchesSwingBeforeTheyBearAndLetGoBeforeTheySwingBack)
{
    const auto three = PoseState::targets (stateOf (0.5f, 0));
    const auto four = PoseState::targets (stateOf (1.0f, 0));
    const int angle = F::latchAngle0 + 2, weight = F::latchWeight0 + 2;
    PoseState pose;
    // Starts with latch 2 at angle 0 and weight 0, its targets for four springs; going to three
    // springs is what engages it.
    pose.snapTo (four);

    // Engaging: the weight stays 0 until the angle is past 39°, then rises (slower).
    bool angleWasPast = false;
    // 120 ticks are two seconds, long enough for the angle and then the weight to settle exactly
    // on their targets.
    for (int i = 0; i < 120; ++i)
    {
        const float angleBefore = pose[angle];
        pose.approach (three, 1.0f / 60.0f);
        // Only ticks that both start and end at or below 39 are checked. The tick that crosses the
        // threshold is left out, as the weight may already start to rise in it.
        if (angleBefore <= 39.0f && pose[angle] <= 39.0f)
        {
            EXPECT_EQ (pose[weight], 0.0f) << "tick " << i;
        }
        angleWasPast |= pose[angle] > 39.0f;
    }
    // Guards the loop above: if the angle never passed 39, its check would hold without showing
    // that the latch engages.
    EXPECT_TRUE (angleWasPast);
    EXPECT_EQ (pose[angle], 40.0f);
    EXPECT_EQ (pose[weight], 1.0f);

    // Disengaging: the angle waits at 40° while the weight falls to 0.15.
    bool reportedMoving = true;
    for (int i = 0; i < 120; ++i)
    {
        const float weightBefore = pose[weight];
        reportedMoving = pose.approach (four, 1.0f / 60.0f);
        // The weight before the tick decides. A tick that starts at 0.15 or more must hold the
        // angle at 40, even if the weight drops below 0.15 during it.
        if (weightBefore >= 0.15f)
        {
            EXPECT_EQ (pose[angle], 40.0f) << "tick " << i;
        }
    }
    EXPECT_EQ (pose[angle], 0.0f);
    EXPECT_EQ (pose[weight], 0.0f);
    // Holds the result of the last tick only: once both values are home, `approach` reports no
    // more movement.
    EXPECT_FALSE (reportedMoving);
}

TEST (TankPose, NodeNamesMapToPoseValues)
{
    PoseState pose;
    // Every field gets its own value, 100 plus its index, so a wrong mapping shows which field was
    // read instead.
    for (int i = 0; i < F::fieldCount; ++i)
        pose[i] = 100.0f + (float) i;
    struct Case { const char* name; float value; };
    // The carrier follows the decay wheel scaled down, 12.5 at the full 1440, so a wheel at 100
    // gives about 0.868. The fallback of -7 equals no field's value, which makes an unknown name
    // easy to tell from a mapped one.
    const Case cases[] = {
        { "ctl_decay_wheel", 100.0f }, { "ctl_decay_carrier", 100.0f / 1440.0f * 12.5f },
        { "ctl_tension_lever", 101.0f }, { "ctl_springs_selector", 102.0f }, { "ctl_kick_plunger", 103.0f },
        { "ctl_lock_lever", 104.0f }, { "ctl_dwell_knob", 105.0f }, { "ctl_mix_knob", 109.0f },
        { "ctl_springs_latch0", 110.0f }, { "ctl_springs_latch3", 113.0f }, { "ctl_springs_latch/", 110.0f },
        // Only four latches: any other digit must not read past them.
        { "ctl_springs_latch4", -7.0f }, { "ctl_springs_latch7", -7.0f }, { "ctl_springs_latch~", -7.0f },
        { "ctl_springs_latch", -7.0f }, { "ctl_unknown", -7.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (view::poseValueFor (c.name, pose, -7.0f), c.value) << c.name;

    // The suffix goes only if a digit follows `_mk` and something is left in front of it, so
    // `_mk1` alone and `_mkx` stay whole.
    EXPECT_EQ (view::stripModelSuffix ("ctl_mix_knob_mk2"), "ctl_mix_knob");
    EXPECT_EQ (view::stripModelSuffix ("a_mk1"), "a");
    EXPECT_EQ (view::stripModelSuffix ("_mk1"), "_mk1");
    EXPECT_EQ (view::stripModelSuffix ("ctl_mix_knob_mkx"), "ctl_mix_knob_mkx");
    // Several nodes can belong to one control: the latches count as the springs and the carrier as
    // decay. A latch number without a latch gives -1 here.
    EXPECT_EQ (view::controlOfNode ("ctl_springs_latch2"), view::springsControl);
    EXPECT_EQ (view::controlOfNode ("ctl_decay_carrier"), view::decayControl);
    EXPECT_EQ (view::controlOfNode ("ctl_springs_latch7"), -1);
    // An index outside the table, too high or negative, yields the mix row instead of reading out
    // of bounds.
    EXPECT_EQ (view::controlRow (42).parameter, "mix");
    EXPECT_EQ (view::controlRow (-1).label, "MIX");
}

TEST (TankMouseMaths, DragsClicksAndWheelSteps)
{
    // `dy` is negative upwards. `anchor` is the `dy` at which `start` applies, so switching to
    // fine in mid-drag need not make the value jump. `steps` is the number of positions, or 0 for
    // a continuous control.
    struct Drag { const char* what; float start, dy, anchor; bool fine; int steps; float value; };
    // Stepped controls move one position per 30 px and round halves to even. With three positions,
    // 0.5 is position 1: 15 px up gives 1.5, which rounds to 2 and so to 1.0; 15 px down gives
    // 0.5, which rounds to 0. Rounding halves away from zero would leave the second at 0.5 and
    // would cage the lock at 15 px.
    const Drag drags[] = {
        { "170 px up covers the range", 0.0f, -170.0f, 0.0f, false, 0, 1.0f },
        { "half way", 0.5f, 85.0f, 0.0f, false, 0, 0.0f },
        { "1700 px with shift", 0.0f, -1700.0f, 0.0f, true, 0, 1.0f },
        { "170 px with shift is a tenth", 0.0f, -170.0f, 0.0f, true, 0, 0.1f },
        { "re-anchored: no jump at the anchor", 0.3f, -40.0f, -40.0f, true, 0, 0.3f },
        { "clamped", 0.9f, -400.0f, 0.0f, false, 0, 1.0f },
        { "springs: 30 px a step", 0.5f, -30.0f, 0.0f, false, 3, 1.0f },
        { "springs: half a step up, 1.5 to even", 0.5f, -15.0f, 0.0f, false, 3, 1.0f },
        { "springs: half a step down, 0.5 to even", 0.5f, 15.0f, 0.0f, false, 3, 0.0f },
        { "springs: 14 px down stays", 0.5f, 14.0f, 0.0f, false, 3, 0.5f },
        { "lock: half of 30 px goes to 0", 0.0f, -15.0f, 0.0f, false, 2, 0.0f },
        { "lock: 16 px up cages", 0.0f, -16.0f, 0.0f, false, 2, 1.0f },
        { "stepped ignores fine", 0.0f, -30.0f, 0.0f, true, 2, 1.0f },
    };
    for (const auto& d : drags)
        EXPECT_NEAR (view::dragValue (d.start, d.dy, d.anchor, d.fine, d.steps), d.value, 1.0e-6f) << d.what;

    // A click cycles through the three positions and wraps from four springs back to two.
    EXPECT_EQ (view::nextSpringsValue (0.0f), 0.5f);
    EXPECT_EQ (view::nextSpringsValue (0.5f), 1.0f);
    EXPECT_EQ (view::nextSpringsValue (1.0f), 0.0f);

    // One unit of wheel movement is a quarter of the range. The flag reverses the direction, and
    // the result is clamped to 0 and 1.
    EXPECT_FLOAT_EQ (view::wheelValue (0.5f, 1.0f, false), 0.75f);
    EXPECT_FLOAT_EQ (view::wheelValue (0.5f, 1.0f, true), 0.25f);
    EXPECT_EQ (view::wheelValue (0.9f, 1.0f, false), 1.0f);
    EXPECT_EQ (view::wheelValue (0.1f, 1.0f, true), 0.0f);

    for (int id : { 0, 1, 2, 3, 6, 7, 8, 9 })
        EXPECT_TRUE (view::isDragControl (id, false)) << id;
    // The springs can be dragged only with the second argument set; the kick cannot be dragged
    // even then.
    EXPECT_TRUE (view::isDragControl (view::springsControl, true));
    EXPECT_FALSE (view::isDragControl (view::springsControl, false));
    EXPECT_FALSE (view::isDragControl (view::kickControl, true));
    EXPECT_FALSE (view::isContinuousControl (view::lockControl));
    EXPECT_TRUE (view::isContinuousControl (view::mixControl));
}

/** A plunger on a fresh processor, stepped as the view steps it. */
struct Plunger
{
    // Both references point into `processor`, which is declared before `plunger` and is therefore
    // built first and destroyed last. Swapping the two members would break this.
    Plunger() : plunger (processor.getKickControl(), processor.getActivity())
    {
        kick = processor.getParameterTree().getParameter ("kick");
    }

    /** Ticks every 1/60 s for `seconds`; returns the first strike's time after now, or −1. */
    double run (double seconds)
    {
        double struck = -1.0;
        // The loop steps by 1/120 s. The small margin keeps rounding in the running sum from
        // adding a tick, so 0.3 s gives 36 steps. A length that is no multiple is rounded up: 0.08
        // s takes 10 steps.
        for (double done = 0.0; done < seconds - 1.0e-9; done += 1.0 / 120.0)
        {
            // The clock carries on from one `run` to the next, so a pull or click begun earlier
            // continues where it stood.
            time += 1.0 / 120.0;
            const int before = plunger.strikes();
            plunger.stepPull (time, 1.0f / 120.0f, pose);
            plunger.stepStrike (1.0f / 120.0f, pose);
            if (plunger.strikes() != before && struck < 0.0)
                struck = done + 1.0 / 120.0;
        }
        return struck;
    }
    // Converts the normalised value into the parameter's own range, the scale in which strengths
    // are compared.
    [[nodiscard]] float kickValue() const { return kick->convertFrom0to1 (kick->getValue()); }

    VerdellProcessor processor;
    view::KickPlunger plunger;
    juce::RangedAudioParameter* kick = nullptr;
    PoseState pose;
    double time = 100.0;
};

TEST (TankKick, PadPullsAndClicksStrikeOnTime)
{
    // A negative `strikeAfter` means that no strike may come at all.
    struct Case { const char* what; std::vector<float> pulls; bool click; double strikeAfter; float strength; };
    // The furthest pull decides, not just the last one. A pull that reached 0.3 and went back to
    // 0.1 is called off, while one that never got beyond 0.1 counts as a tap and strikes at full
    // strength.
    const Case cases[] = {
        { "pulled to 0.5", { 0.5f }, false, 0.035, 0.5f },
        { "pulled to 0.3, pushed back below 0.2", { 0.3f, 0.1f }, false, -1.0, 0.0f },
        { "pulled to 0.1 at most: a tap", { 0.05f, 0.1f }, false, 0.035, 1.0f },
        { "a click on the pad strikes at once", {}, true, 0.0, 1.0f },
    };
    for (const auto& c : cases)
    {
        Plunger p;
        GestureCount gestures (p.processor);
        p.plunger.arm();
        for (float amount : c.pulls)
        {
            p.plunger.pull (amount);
            p.run (1.0 / 30.0);
            EXPECT_FLOAT_EQ (p.pose[F::plungerPull], amount * p.plunger.travel) << c.what;
            EXPECT_FLOAT_EQ (p.plunger.level (p.pose), amount) << c.what;
        }
        // The empty check is needed because calling `back()` on an empty vector is undefined.
        p.plunger.releasePull (p.time, c.pulls.empty() ? 0.0f : c.pulls.back(), c.click, p.pose);
        if (c.click)
        {
            // No tick has run since the release, so the strike must have happened inside
            // `releasePull` itself.
            EXPECT_EQ (p.plunger.strikes(), 1) << c.what;
            EXPECT_FLOAT_EQ (p.kickValue(), 1.0f);
            continue;
        }
        const double struck = p.run (0.3);
        if (c.strikeAfter < 0.0)
        {
            EXPECT_EQ (struck, -1.0) << c.what;
            EXPECT_EQ (p.kickValue(), 0.0f) << c.what;
            // A pull that was called off must let go of the kick and end its gesture by itself;
            // nothing here calls `release`.
            EXPECT_FALSE (p.processor.getKickControl().isHeld());
            EXPECT_TRUE (gestures.balanced()) << c.what;
        }
        else
        {
            // Strikes are seen only on whole ticks. The 0.035 s falls between the fourth tick at
            // 0.0333 and the fifth at 0.0417, so the measured time may be up to one tick late.
            EXPECT_NEAR (struck, c.strikeAfter, 1.0 / 120.0 + 1.0e-9) << c.what;
            EXPECT_FLOAT_EQ (p.kickValue(), c.strength) << c.what;
            EXPECT_FLOAT_EQ (p.pose[F::strikeStrength], c.strength) << c.what;
            EXPECT_EQ (p.pose[F::plungerPull], 0.0f) << "home";
            // After a strike the gesture is ended by this release, so the balance is checked only
            // afterwards.
            p.processor.getKickControl().release();
            EXPECT_TRUE (gestures.balanced()) << c.what;
        }
    }
}

TEST (TankKick, ClickOnThePlungerPullsAndSnapsThenStrikes)
{
    Plunger p;
    p.plunger.click();
    p.run (0.075);
    // The pull follows a quarter sine over 0.15 s. Half way, at 0.075 s, it is sin(45°) × 20,
    // about 14.14.
    EXPECT_NEAR (p.pose[F::plungerPull], std::sin (0.075f * 3.14159265f / 2.0f / 0.15f) * 20.0f, 1.0e-3f);
    p.plunger.click(); // one click runs at a time
    // The strike is due 0.185 s after the first click: 0.15 s of pull and 0.035 s back home. Had
    // the second click restarted the movement, it would come 0.185 s from here instead of 0.11 s.
    EXPECT_NEAR (p.run (0.2), 0.185 - 0.075, 1.0 / 120.0 + 1.0e-9);
    EXPECT_FLOAT_EQ (p.kickValue(), 1.0f);
    EXPECT_EQ (p.plunger.strikes(), 1);
    p.processor.getKickControl().release();
}

TEST (TankKick, HostStrikesBumpAndShakeAndOwnStrikesCountOnce)
{
    Plunger p;
    auto& activity = p.processor.getActivity();
    activity.countStrike (0.8f, false); // the host's automation, fired by the audio side
    p.run (0.08);
    EXPECT_EQ (p.plunger.strikes(), 1);
    // The full travel is 20, so a strength of 0.8 lifts the plunger by 8 at the top of the bump.
    // The tolerance is there because the ticks need not meet the top exactly.
    EXPECT_NEAR (p.pose[F::plungerPull], 20.0f * 0.5f * 0.8f, 0.05f) << "half the travel times the strength at the top";
    EXPECT_FLOAT_EQ (p.pose[F::strikeStrength], 0.8f);
    p.run (0.1);
    EXPECT_EQ (p.pose[F::plungerPull], 0.0f);
    p.run (2.3);
    // The three runs make 10 + 12 + 276 ticks, about 2.48 s since the strike and just short of the
    // end of the shake. The six ticks further down carry it past 2.5 s.
    EXPECT_GE (p.pose[F::strikeAge], 2.45f);
    const auto [a, b] = view::KickPlunger::shakeOffsets (0.05f, 1.0f);
    EXPECT_NE (a, 0.0f);
    EXPECT_NE (b, 0.0f);
    p.run (0.05);
    EXPECT_EQ (p.pose[F::strikeAge], -1.0f) << "the shake ends after 2.5 s";
    EXPECT_EQ (view::KickPlunger::shakeOffsets (2.6f, 1.0f), std::make_pair (0.0f, 0.0f));

    // The view's strike counts when asked for, and not again when the audio side fires it.
    p.plunger.strike (p.time, 0.6f, p.pose);
    // Checked before any tick, since `strike` has to count at once.
    EXPECT_EQ (p.plunger.strikes(), 2);
    activity.countStrike (0.6f, true);
    p.run (0.1);
    EXPECT_EQ (p.plunger.strikes(), 2);
    // A host strike right after still counts.
    activity.countStrike (0.4f, false);
    p.run (0.02);
    // The skipped count of the view's own strike must not swallow the next one from the host.
    EXPECT_EQ (p.plunger.strikes(), 3);
    p.processor.getKickControl().release();
}

TEST (TankKick, ViewTicksThePoseAndEndsAPullAtDestruction)
{
    TankRig rig;
    GestureCount gestures (*rig.processor);
    rig.after (1.0 / 60.0);
    EXPECT_EQ (rig.view->getPose()[F::strikeAge], -1.0f);
    // The expected angle comes from the parameter's present value, so the test does not depend on
    // the default number of springs.
    EXPECT_FLOAT_EQ (rig.view->getPose()[F::selector], PoseState::targets (stateOf (
        rig.processor->getParameterTree().getParameter ("springs")->getValue(), 0))[F::selector]);

    rig.view->armKick();
    rig.view->pullKick (0.5f);
    rig.after (1.0 / 60.0);
    EXPECT_FLOAT_EQ (rig.view->kickLevel(), 0.5f);
    EXPECT_FLOAT_EQ (rig.view->getPose()[F::plungerPull], 10.0f);
    EXPECT_EQ (gestures.begins, 1);
    // Destroys the view in mid-pull. The processor lives on in the rig, and the gesture begun by
    // the pull must still be ended, or the host would be left with an open one.
    rig.view.reset();
    EXPECT_TRUE (gestures.balanced());
}
} // namespace
