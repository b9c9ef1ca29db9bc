// The 3D controls' table, the poses they take from the parameters and how the mouse maps
// onto values. Pure arithmetic, so it is tested without a view.

#include "verdell/view/ControlPose.h"

#include <algorithm>
#include <cmath>

namespace verdell::view
{
namespace
{
// Rows are indexed by ControlId, so their order must match that enum. Node slots left out are
// empty views, which controlOfNode skips.
constexpr std::array<ControlRow, controlCount> table { {
    { "decay", "DECAY", { "ctl_decay_wheel", "ctl_decay_carrier" } },
    { "dwell", "DWELL", { "ctl_dwell_knob" } },
    { "tone", "TONE", { "ctl_tone_knob" } },
    { "tension", "TENSION", { "ctl_tension_lever" } },
    { "springs", "SPRINGS", { "ctl_springs_selector", "ctl_springs_latch0", "ctl_springs_latch1",
                              "ctl_springs_latch2", "ctl_springs_latch3" } },
    { "kick", "KICK", { "ctl_kick_plunger" } },
    { "lock", "LOCK", { "ctl_lock_lever" } },
    { "predelay", "PRE-DELAY", { "ctl_predelay_knob" } },
    { "lowcut", "LOW CUT", { "ctl_lowcut_knob" } },
    { "mix", "MIX", { "ctl_mix_knob" } },
} };

// The index into this list also selects the sign in knobSigns and the field counted from
// dwellKnob, so all three must keep the same order.
constexpr std::array<int, 5> knobIds { dwellControl, toneControl, predelayControl, lowcutControl, mixControl };

// NaN becomes 0 here because std::clamp would let it through.
float clamp01 (float x) noexcept { return std::isnan (x) ? 0.0f : std::clamp (x, 0.0f, 1.0f); }

// Moves v toward t with time constant tau, snapping within s; returns whether v changed.
bool ease (float& v, float t, float dt, float tau, float s) noexcept
{
    // The exponential step makes the motion independent of the tick rate: a dt equal to tau covers
    // about 63% of the gap. The snap ends the endless tail, so the result turns false once the
    // value has settled.
    const float before = v;
    if (std::abs (t - v) <= s)
        v = t;
    else
        v += (t - v) * (1.0f - std::exp (-dt / tau));
    return v != before;
}
} // namespace

const ControlRow& controlRow (int id) noexcept
{
    return table[(size_t) (id >= 0 && id < controlCount ? id : controlCount - 1)];
}

std::string_view stripModelSuffix (std::string_view name) noexcept
{
    // "ctl_mix_knob_mk2" gives "ctl_mix_knob". A bare "_mk2" has only four characters and is
    // returned whole, so the result is not emptied by the cut.
    const auto n = name.size();
    if (n >= 5 && name.substr (n - 4, 3) == "_mk" && name[n - 1] >= '0' && name[n - 1] <= '9')
        return name.substr (0, n - 4);
    return name;
}

int controlOfNode (std::string_view strippedName) noexcept
{
    int found = -1;
    for (int id = 0; id < controlCount; ++id)
        for (auto node : table[(size_t) id].nodes)
            if (! node.empty() && node == strippedName)
                found = id;
    return found;
}

ControlState ControlState::from (const std::array<float, controlCount>& values, const std::array<float, 5>& signs) noexcept
{
    ControlState s;
    for (size_t i = 0; i < values.size(); ++i)
        s.values[i] = clamp01 (values[i]);
    static constexpr std::array<int, 3> counts { 2, 3, 4 };
    // The clamp above has already removed NaN, so lround gets a number. 0 gives 2 springs, 0.5
    // gives 3 and 1 gives 4; the borders at 0.25 and 0.75 round up, in step with nextSpringsValue.
    s.springs = counts[(size_t) std::clamp ((int) std::lround (s.values[springsControl] * 2.0f), 0, 2)];
    s.locked = s.values[lockControl] >= 0.5f;
    s.knobSigns = signs;
    return s;
}

PoseState PoseState::targets (const ControlState& s) noexcept
{
    PoseState p;
    // The full range is four turns of the wheel: 0.25 gives 360 degrees.
    p[decayWheel] = s.values[decayControl] * 1440.0f;
    p[tensionLever] = s.values[tensionControl] * 60.0f - 30.0f;
    p[selector] = s.springs == 2 ? 40.0f : (s.springs == 3 ? 0.0f : -40.0f);
    p[plungerPull] = 0.0f;
    p[lockLever] = s.locked ? 0.0f : 90.0f;
    for (size_t k = 0; k < knobIds.size(); ++k)
    {
        const float v = s.values[(size_t) knobIds[k]];
        // A negative sign mirrors the turn: a value of 1 gives 135 degrees with a positive sign
        // and -135 with a negative one, while 0.5 gives 0 either way.
        p[dwellKnob + (int) k] = s.knobSigns[k] >= 0.0f ? v * 270.0f - 135.0f : 135.0f - v * 270.0f;
    }
    // Latch 1 engages with two springs, latch 2 with two or three. Latches 0 and 3 keep the rest
    // angle of 0, and so get no weight below.
    p[latchAngle0 + 1] = s.springs == 2 ? 40.0f : 0.0f;
    p[latchAngle0 + 2] = s.springs <= 3 ? 40.0f : 0.0f;
    // Weights derive from the angles set above, so this must come after them. The exact comparison
    // works because the angles are assigned constants, not computed values.
    for (int k = 0; k < 4; ++k)
        p[latchWeight0 + k] = p[latchAngle0 + k] == 40.0f ? 1.0f : 0.0f;
    p[strikeAge] = -1.0f;
    p[strikeStrength] = 1.0f;
    return p;
}

bool PoseState::approach (const PoseState& t, float dt) noexcept
{
    bool moving = false;
    moving |= ease (v[decayWheel], t[decayWheel], dt, 0.06f, 0.05f);
    moving |= ease (v[tensionLever], t[tensionLever], dt, 0.06f, 0.01f);
    moving |= ease (v[selector], t[selector], dt, 0.05f, 0.01f);
    moving |= ease (v[lockLever], t[lockLever], dt, 0.07f, 0.05f);
    for (int k = dwellKnob; k <= mixKnob; ++k)
        moving |= ease (v[(size_t) k], t[k], dt, 0.05f, 0.02f);

    for (int k = 0; k < 4; ++k)
    {
        float& angle = v[(size_t) (latchAngle0 + k)];
        float& weight = v[(size_t) (latchWeight0 + k)];
        const float weightTarget = t[latchWeight0 + k];
        // The target weight alone decides the direction, so a change of springs halfway through a
        // swing turns the latch round from where it is.
        const bool engaging = weightTarget > 0.5f;
        // A latch swings in before it bears weight, and lets go of the weight before it swings out.
        if (engaging || weight < 0.15f)
        {
            moving |= ease (angle, t[latchAngle0 + k], dt, 0.08f, 0.05f);
            if (engaging)
            {
                // The target angle is 40, so weight starts to build in the last degree of the
                // swing.
                if (angle > 39.0f)
                    moving |= ease (weight, weightTarget, dt, 0.25f, 0.002f);
            }
            else
            {
                moving |= ease (weight, weightTarget, dt, 0.08f, 0.002f);
            }
        }
        else
        {
            // Only the weight moves in this branch. From full weight it takes about 0.15 s to fall
            // below 0.15, and the latch begins to swing out after that.
            moving |= ease (weight, weightTarget, dt, 0.08f, 0.002f);
        }
        if (! engaging && weight > 0.001f)
            moving = true;
    }
    return moving;
}

float poseValueFor (std::string_view name, const PoseState& pose, float shown) noexcept
{
    using F = PoseState::Field;
    if (name == "ctl_decay_wheel") return pose[F::decayWheel];
    // Ties the carrier to the animated wheel rather than to the parameter, so the two stay in step
    // while easing: 720 degrees gives 6.25.
    if (name == "ctl_decay_carrier") return pose[F::decayWheel] / 1440.0f * 12.5f;
    if (name == "ctl_tension_lever") return pose[F::tensionLever];
    if (name == "ctl_springs_selector") return pose[F::selector];
    if (name == "ctl_kick_plunger") return pose[F::plungerPull];
    if (name == "ctl_lock_lever") return pose[F::lockLever];
    constexpr std::string_view latch = "ctl_springs_latch";
    if (name.size() == latch.size() + 1 && name.substr (0, latch.size()) == latch)
    {
        // Only the four latches the pose holds; any other digit reads like an unknown node.
        const char c = name.back();
        if (c < '0')
            return pose[F::latchAngle0];
        if (c <= '3')
            return pose[F::latchAngle0 + (c - '0')];
        return shown;
    }
    for (size_t k = 0; k < knobIds.size(); ++k)
        if (name == controlRow (knobIds[k]).nodes[0])
            return pose[F::dwellKnob + (int) k];
    return shown;
}

bool isDragControl (int id, bool onSelector) noexcept
{
    // The springs control has latches as well as a selector, and a press on a latch must not start
    // a drag.
    if (id == springsControl)
        return onSelector;
    return id >= 0 && id < controlCount && id != kickControl;
}

bool isContinuousControl (int id) noexcept
{
    // Relies on the enum order: springs, kick and lock lie between the two ranges, so a new id
    // placed inside either range would count as continuous.
    return (id >= decayControl && id <= tensionControl) || (id >= predelayControl && id <= mixControl);
}

int controlSteps (int id) noexcept
{
    return id == springsControl ? 3 : (id == lockControl ? 2 : 0);
}

float dragValue (float start, float dy, float anchorY, bool fine, int steps) noexcept
{
    if (steps >= 2)
    {
        // Upward movement has a negative dy and raises the value. With 3 steps the range is 60
        // pixels: from 0, a dy of -30 gives 0.5, while -15 gives 0.25, which is half a step and
        // rounds to 0. The fine flag has no effect on stepped controls.
        const float range = (float) (steps - 1) * 30.0f;
        const float v = clamp01 (start - (dy - anchorY) / range);
        // Half way between two steps goes to the even one, so that the rule is symmetric.
        return (float) std::nearbyint ((double) v * (steps - 1)) / (float) (steps - 1);
    }
    float offset = (dy - anchorY) / 170.0f;
    if (fine)
        offset *= 0.1f;
    // From 0.2 with the anchor at 0, a dy of -85 gives 0.7, or 0.25 when fine.
    return clamp01 (start - offset);
}

float nextSpringsValue (float value) noexcept
{
    // Compares with the midpoints between steps, so a value slightly off 0, 0.5 or 1 still moves
    // on from its nearest step.
    return value < 0.25f ? 0.5f : (value < 0.75f ? 1.0f : 0.0f);
}

float wheelValue (float value, float deltaY, bool reversed) noexcept
{
    // A deltaY of 0.4 moves the value by 0.1, downwards when reversed.
    return clamp01 (value + (reversed ? -deltaY : deltaY) * 0.25f);
}
} // namespace verdell::view
