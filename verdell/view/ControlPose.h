#pragma once

#include <array>
#include <string_view>

namespace verdell::view
{
/** The number of 3D controls, as on the 2D strip. */
inline constexpr int controlCount = 10;

/** Control ids, in table order. */
enum ControlId : int
{
    decayControl = 0, dwellControl, toneControl, tensionControl, springsControl,
    kickControl, lockControl, predelayControl, lowcutControl, mixControl
};

/** One 3D control: its parameter, its label and the scene nodes that make it up. */
struct ControlRow
{
    std::string_view parameter;               ///< the parameter id
    std::string_view label;                   ///< shown in the readout
    std::array<std::string_view, 5> nodes;    ///< node names, the moving one first; empty ones unused
};

/** The row of `id`; an id outside 0..9 gives the last row. */
[[nodiscard]] const ControlRow& controlRow (int id) noexcept;

/** `name` without a model suffix "_mk" + one digit (only when at least 5 characters long). */
[[nodiscard]] std::string_view stripModelSuffix (std::string_view name) noexcept;

/** The id of the last row whose nodes hold `strippedName`, or −1. */
[[nodiscard]] int controlOfNode (std::string_view strippedName) noexcept;

/** What the poses follow, read from the parameters each tick. */
struct ControlState
{
    std::array<float, controlCount> values {};   ///< normalised values in table order
    int springs = 3;                              ///< 2, 3 or 4
    bool locked = false;                          ///< lock ≥ 0.5
    std::array<float, 5> knobSigns { 1, 1, 1, 1, 1 }; ///< dwell, tone, pre-delay, low cut, mix

    /** Builds the state from the ten normalised values (each clamped to 0..1) and the signs. */
    [[nodiscard]] static ControlState from (const std::array<float, controlCount>& values,
                                            const std::array<float, 5>& signs) noexcept;
};

/** The animated pose of every control: degrees, millimetres or weights. */
struct PoseState
{
    enum Field : int
    {
        decayWheel = 0, tensionLever, selector, plungerPull, lockLever,
        dwellKnob, toneKnob, predelayKnob, lowcutKnob, mixKnob,
        latchAngle0 = 10, latchWeight0 = 14, strikeAge = 18, strikeStrength = 19,
        fieldCount = 20
    };

    /** Every value 0, with no strike running at strength 1. */
    std::array<float, fieldCount> v = [] {
        std::array<float, fieldCount> rest {};
        rest[strikeAge] = -1.0f;
        rest[strikeStrength] = 1.0f;
        return rest;
    }();

    /** The pose `state` asks for; the plunger pull is 0, no strike runs at strength 1. */
    [[nodiscard]] static PoseState targets (const ControlState& state) noexcept;

    /** Moves every smoothed value toward `target` over `dt` seconds (the plunger pull and
        the strike fields are left alone); a latch first swings, then takes its weight, and
        lets go of the weight before it swings back. Returns whether anything moves. */
    bool approach (const PoseState& target, float dt) noexcept;

    /** Copies every value from `target`. */
    void snapTo (const PoseState& target) noexcept { v = target.v; }

    [[nodiscard]] float operator[] (int field) const noexcept { return v[(size_t) field]; }
    float& operator[] (int field) noexcept { return v[(size_t) field]; }
};

/** The pose value the outline of the control node `strippedName` turns by; `shown` for a
    node the pose does not drive. A latch name whose digit is not 0..3 reads as `shown`. */
[[nodiscard]] float poseValueFor (std::string_view strippedName, const PoseState& pose, float shown) noexcept;

/** Whether a press on `id` drags (rather than clicks); the springs drag on the selector only. */
[[nodiscard]] bool isDragControl (int id, bool onSelector) noexcept;
/** Whether the wheel turns `id`. */
[[nodiscard]] bool isContinuousControl (int id) noexcept;
/** The steps of a stepped control (3 springs, 2 lock), else 0. */
[[nodiscard]] int controlSteps (int id) noexcept;

/** The value a vertical drag gives: from `start`, `dy` pixels down from the press, anchored
    at `anchorY`; 170 px the whole range (ten times that when `fine`) for a continuous control,
    30 px a step for a stepped one, rounded half to even. Clamped to 0..1. */
[[nodiscard]] float dragValue (float start, float dy, float anchorY, bool fine, int steps) noexcept;
/** The springs after a click: 2 → 3 → 4 → 2, as normalised values. */
[[nodiscard]] float nextSpringsValue (float value) noexcept;
/** One wheel step from `value`, clamped to 0..1. */
[[nodiscard]] float wheelValue (float value, float deltaY, bool reversed) noexcept;
} // namespace verdell::view
